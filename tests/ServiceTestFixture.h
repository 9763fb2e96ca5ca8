#pragma once
// The simulated device the service tests run on: a host app with a frame of
// the chosen screen profile and three host forms, the app's resource folder
// holding the library's built-in pictures (made by ImageMagick at test time,
// each in a colour of its own so that a copy shown by a control tells which
// file it came from), the device's IMEI, the virtual clock, a scripted ad
// server on 127.0.0.1, a host location listener, and observers of the
// device's HTTP requests and of its browser and phone hand-offs.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "ServiceTestAdServer.h"
#include "TestImageFolder.h"
#include "http/TestServer.h"
#include "vuna/app/AppControl.h"
#include "vuna/app/AppInfo.h"
#include "vuna/app/Application.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/device/AppControls.h"
#include "vuna/device/Apps.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/DeviceSettings.h"
#include "vuna/device/Network.h"
#include "vuna/device/Screen.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/system/SystemInfo.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"

namespace TavroTest {

// A picture of the app's resource folder (or one the ad server serves).
struct TestPicture {
    const char* name;
    int width;
    int height;
    std::uint32_t argb;
};

// The built-in pictures of both screen profiles, then the ad pictures (a
// rich ad's landing and coupon pictures, an image ad's, a rich ad's banner).
inline const std::vector<TestPicture>& TestPictures()
{
    static const std::vector<TestPicture> pictures = {
        {"ItsMe.png", 24, 24, 0xFF112233},
        {"redpin_on.png", 24, 24, 0xFF223344},
        {"BrowserButton-Normal-131x59.png", 131, 59, 0xFFA01010},
        {"BrowserButton-Pressed-131x59.png", 131, 59, 0xFFA02020},
        {"LandingPageButton-Normal-131x59.png", 131, 59, 0xFF10A010},
        {"LandingPageButton-Pressed-131x59.png", 131, 59, 0xFF20A020},
        {"Loading-failure-480x80.png", 480, 80, 0xFFC08000},
        {"Loading-failure-800x80.png", 800, 80, 0xFFC09000},
        {"BrowserButton-Normal-64x29.png", 64, 29, 0xFF5010A0},
        {"BrowserButton-Pressed-64x29.png", 64, 29, 0xFF5020A0},
        {"LandingPageButton-Normal-64x29.png", 64, 29, 0xFF1050A0},
        {"LandingPageButton-Pressed-64x29.png", 64, 29, 0xFF2050A0},
        {"Loading-failure-280x80.png", 280, 80, 0xFF808000},
        {"Loading-failure-400x80.png", 400, 80, 0xFF809000},
        {"halvex-landing.png", 216, 216, 0xFF66CC33},
        {"halvex-coupon.png", 216, 216, 0xFFCCAA33},
        {"image-ad.png", 600, 100, 0xFF3366CC},
        {"halvex-banner.png", 300, 50, 0xFFCC3366},
    };
    return pictures;
}

inline std::string ColourText(std::uint32_t argb)
{
    std::ostringstream out;
    out << std::hex << argb;
    return out.str();
}

// Which picture a control's bitmap copy shows: a picture's name when its
// size and colour match (an ad picture may have been scaled), "none" for
// null, "blank" for a transparent one, else its size and colour.
inline std::string Identify(const Osp::Graphics::Bitmap* pBitmap)
{
    if (pBitmap == nullptr) {
        return "none";
    }
    Osp::Graphics::Color colour;
    if (IsFailed(pBitmap->GetPixel(pBitmap->GetWidth() / 2, pBitmap->GetHeight() / 2, colour))) {
        return "unreadable";
    }
    if (colour.GetAlpha() == 0) {
        return "blank";
    }
    for (const TestPicture& picture : TestPictures()) {
        const bool isAdPicture = std::string(picture.name) == "image-ad.png";
        const bool sized =
            isAdPicture || (pBitmap->GetWidth() == picture.width && pBitmap->GetHeight() == picture.height);
        if (sized && colour.GetRGB32() == picture.argb) {
            return picture.name;
        }
    }
    return std::to_string(pBitmap->GetWidth()) + "x" + std::to_string(pBitmap->GetHeight()) + " #" +
           ColourText(colour.GetRGB32());
}

inline std::string Box(const Osp::Graphics::Rectangle& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

inline std::string Utf8(const Osp::Base::String& text)
{
    const std::unique_ptr<Osp::Base::ByteBuffer> pBytes(Osp::Base::Utility::StringUtil::StringToUtf8N(text));
    return pBytes != nullptr ? std::string(reinterpret_cast<const char*>(pBytes->GetPointer())) : std::string();
}

// The value of a query parameter of a request target or URL, "" when absent.
inline std::string Param(const std::string& url, const std::string& name)
{
    const std::string::size_type query = url.find('?');
    if (query == std::string::npos) {
        return "";
    }
    std::string::size_type at = query + 1;
    while (at < url.size()) {
        const std::string::size_type end = url.find('&', at);
        const std::string pair = url.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (pair.compare(0, name.size() + 1, name + "=") == 0) {
            return pair.substr(name.size() + 1);
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return "";
}

// A host form; a test may run something inside its drawing, as a host's own
// OnDraw would.
class HostForm : public Osp::Ui::Controls::Form {
public:
    result OnDraw() override
    {
        if (onDraw) {
            onDraw();
        }
        return E_SUCCESS;
    }

    std::function<void()> onDraw;
};

// The host: one frame and three forms. The main and second forms carry the
// banner; the plain form has none (the host's other screens).
class ServiceTestApp : public Osp::App::Application {
public:
    bool OnAppInitializing() override
    {
        using namespace Osp::Ui::Controls;
        std::unique_ptr<Frame> pFrame(new Frame());
        if (IsFailed(pFrame->Construct(profile)) || IsFailed(AddFrame(*pFrame))) {
            return false;
        }
        Frame* pAppFrame = pFrame.release();
        pMainForm = AddForm(*pAppFrame, L"Main");
        pSecondForm = AddForm(*pAppFrame, L"Second");
        pPlainForm = AddForm(*pAppFrame, L"Plain");
        if (pMainForm == nullptr || pSecondForm == nullptr || pPlainForm == nullptr) {
            return false;
        }
        VunaDevice::Screen::Turn(*pAppFrame, orientation);
        return true;
    }

    Osp::Ui::Controls::ScreenProfile profile = Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
    Osp::Ui::Orientation orientation = Osp::Ui::ORIENTATION_PORTRAIT;
    HostForm* pMainForm = nullptr;    // owned by the frame
    HostForm* pSecondForm = nullptr;  // owned by the frame
    HostForm* pPlainForm = nullptr;   // owned by the frame

private:
    static HostForm* AddForm(Osp::Ui::Controls::Frame& frame, const wchar_t* title)
    {
        HostForm* pForm = new HostForm();
        if (IsFailed(pForm->Construct(title, true, false))) {
            delete pForm;
            return nullptr;
        }
        return IsFailed(frame.AddControl(*pForm)) ? nullptr : pForm;
    }
};

// A host that answers each position request with the next scripted answer,
// and with (0, 0) and no keyword once they run out.
class ScriptedLocationListener : public Tavro::IAdLocationListener {
public:
    struct Answer {
        double latitude;
        double longitude;
        const wchar_t* keyword;
    };

    void OnAdLocationRequested(double& latitude, double& longitude, Osp::Base::String& keyword) override
    {
        // The library asks with a blank position and keyword.
        asked.push_back(latitude == 0 && longitude == 0 && keyword.IsEmpty());
        if (!answers.empty()) {
            latitude = answers.front().latitude;
            longitude = answers.front().longitude;
            keyword = answers.front().keyword;
            answers.pop_front();
        }
        if (inside) {
            inside();
        }
    }

    std::deque<Answer> answers;
    std::vector<bool> asked;       // one entry per call: whether it came blank
    std::function<void()> inside;  // what else the host does inside the call
};

class RecordingHttpRequests : public VunaDevice::ITrafficObserver {
public:
    void OnRequestSent(const VunaDevice::TrafficRequest& request) override
    {
        uris.push_back(request.uri);
        if (inside) {
            inside(request.uri);
        }
    }
    void OnAnswerReceived(const VunaDevice::TrafficAnswer&) override {}
    void OnExchangeFailed(const VunaDevice::TrafficFailure&) override {}

    std::vector<std::string> uris;
    std::function<void(const std::string& uri)> inside;  // what else a test notes as it is sent
};

class RecordingAppControls : public VunaDevice::IAppControlObserver {
public:
    struct Start {
        std::string id;
        std::vector<std::string> arguments;
    };

    void OnAppControlStarted(const Osp::Base::String& appControlId,
                             const std::vector<Osp::Base::String>& arguments) override
    {
        Start start{Utf8(appControlId), {}};
        for (const Osp::Base::String& argument : arguments) {
            start.arguments.push_back(Utf8(argument));
        }
        starts.push_back(start);
        if (inside) {
            inside();
        }
    }

    std::vector<Start> starts;
    std::function<void()> inside;  // what else the device does as the application starts
};

// The host's Constructor arguments.
struct ServiceSetup {
    bool withListener = true;
    bool withFrame = true;
    bool withForm = true;
    double latitude = 39.9526;
    double longitude = -75.1652;
    std::wstring appId = L"app42";
    std::wstring clientName = L"client7";
    std::wstring clientPassword = L"s3cret-Pass";
    std::string url;  // the test server's address unless set
    std::wstring countryCode = L"US";
    std::wstring keyword = L"coffee";
    Osp::Graphics::Point portraitCorner;
    Osp::Graphics::Point landscapeCorner;
};

class ServiceTest : public ::testing::Test {
protected:
    static constexpr const char* APP_NAME = "SvcTestApp";
    static constexpr const char* APP_VERSION = "1.2.3";
    static constexpr const wchar_t* IMEI = L"356938035643809";

    void SetUp() override
    {
        using VunaDevice::DeviceClock;
        DeviceClock::Reset();
        Osp::Base::DateTime start;
        ASSERT_EQ(E_SUCCESS, start.SetValue(2011, 3, 7, 9, 5, 3));
        DeviceClock::UseVirtualTime(start);
        VunaDevice::Network::ResetSettings();

        ASSERT_TRUE(MakePictures()) << "ImageMagick could not draw the test pictures";
        ASSERT_TRUE(InstallLibraryForms()) << "the sample app's screens for the library could not be copied";
        VunaDevice::Apps::Install(APP_NAME, APP_VERSION, m_resources.Path());
        VunaDevice::DeviceSettings::Reset();
        VunaDevice::DeviceSettings::SetValue(L"IMEI", IMEI);
        VunaDevice::AppControls::SetObserver(&m_appControls);
        VunaDevice::Network::SetTrafficObserver(&m_requests);
        m_server.reset(new ServiceTestAdServer());
        m_server->AddPicture("/images/ad.png", ReadPicture("image-ad.png"));
    }

    void TearDown() override
    {
        Tavro::QEXService::releaseInstance();
        VunaDevice::Apps::Finish(m_app);
        m_server.reset();
        DrainEventLoop();
        VunaDevice::AppControls::SetObserver(nullptr);
        VunaDevice::Network::SetTrafficObserver(nullptr);
        VunaDevice::AppControls::SetAvailable(APPCONTROL_BROWSER, true);
        VunaDevice::AppControls::SetAvailable(APPCONTROL_CALL, true);
        VunaDevice::DeviceSettings::Reset();
        VunaDevice::Apps::Install("", "", "");
        VunaDevice::Network::ResetSettings();
        VunaDevice::DeviceClock::Reset();
    }

    // Runs the host app on a frame of that profile and orientation; the
    // banner corners follow the profile (bottom of the portrait client area,
    // middle of the landscape one).
    void StartDevice(Osp::Ui::Controls::ScreenProfile profile = Osp::Ui::Controls::SCREEN_PROFILE_HIGH,
                     Osp::Ui::Orientation orientation = Osp::Ui::ORIENTATION_PORTRAIT)
    {
        m_app.profile = profile;
        m_app.orientation = orientation;
        ASSERT_EQ(E_SUCCESS, VunaDevice::Apps::Start(m_app));
        const bool high = profile == Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
        m_setup.portraitCorner = high ? Osp::Graphics::Point(0, 500) : Osp::Graphics::Point(0, 250);
        m_setup.landscapeCorner = high ? Osp::Graphics::Point(0, 200) : Osp::Graphics::Point(0, 100);
    }

    // Ends the service and the host app, and starts a fresh app: for tables
    // of cases that each need a new setup.
    void RestartDevice(Osp::Ui::Controls::ScreenProfile profile = Osp::Ui::Controls::SCREEN_PROFILE_HIGH)
    {
        Tavro::QEXService::releaseInstance();
        VunaDevice::Apps::Finish(m_app);
        StartDevice(profile);
    }

    // getInstance and Constructor with m_setup.
    result ConstructService()
    {
        const ServiceSetup& s = m_setup;
        return Service()->Constructor(s.withListener ? &m_listener : nullptr, s.withFrame ? Frame() : nullptr,
                                      s.withForm ? m_app.pMainForm : nullptr, s.latitude, s.longitude, s.appId.c_str(),
                                      s.clientName.c_str(), s.clientPassword.c_str(),
                                      (s.url.empty() ? m_server->GetAddress() : s.url).c_str(), s.countryCode.c_str(),
                                      s.keyword.c_str(), s.portraitCorner, s.landscapeCorner);
    }

    // The usual start: device, service, configuration answer, first check-in
    // answered (with what the test queued, "no ad" otherwise).
    void StartAdCycle(Osp::Ui::Controls::ScreenProfile profile = Osp::Ui::Controls::SCREEN_PROFILE_HIGH)
    {
        StartDevice(profile);
        RunService();
    }
    // The same on the running device.
    void RunService()
    {
        const int answersBefore = AnswersHandled();
        ASSERT_EQ(E_SUCCESS, ConstructService());
        AwaitAnswers(answersBefore + 2);
        Settle();
    }

    static Tavro::QEXService* Service() { return Tavro::QEXService::getInstance(); }
    Osp::Ui::Controls::Frame* Frame() const { return m_app.GetAppFrame(); }
    Tavro::QEXEndUserCheckinResponse& CurrentAd() const { return *Service()->m_pEUCheckinRes; }

    static Osp::Ui::Controls::Label* Panel(const Osp::Ui::Controls::Form* pForm)
    {
        return dynamic_cast<Osp::Ui::Controls::Label*>(pForm->GetControl(L"MainBannerControl"));
    }
    static Osp::Ui::Controls::Label* Content(const Osp::Ui::Controls::Form* pForm)
    {
        return dynamic_cast<Osp::Ui::Controls::Label*>(pForm->GetControl(L"BannerImageControl"));
    }
    static Osp::Ui::Controls::Button* BannerButton(const Osp::Ui::Controls::Form* pForm)
    {
        return dynamic_cast<Osp::Ui::Controls::Button*>(pForm->GetControl(L"BannerButtonControl"));
    }

    // Request URLs the device sent, in order, whose "a" parameter is kind
    // ("sdkconfigxml", "endusercheckin", "enduseractions").
    std::vector<std::string> Sent(const std::string& kind) const
    {
        std::vector<std::string> urls;
        for (const std::string& uri : m_requests.uris) {
            if (uri.find("a=" + kind + "&") != std::string::npos) {
                urls.push_back(uri);
            }
        }
        return urls;
    }
    std::size_t CheckinsSent() const { return Sent("endusercheckin").size(); }
    // Downloads of the picture at path that the device started.
    int PictureDownloads(const std::string& path) const
    {
        int count = 0;
        for (const std::string& uri : m_requests.uris) {
            count += uri == m_server->GetAddress() + path ? 1 : 0;
        }
        return count;
    }

    // Runs the event loop until no exchange is on the wire and what their
    // ends posted (a downloaded picture's delivery) has run.
    void Settle()
    {
        EXPECT_TRUE(RunUntil([] { return VunaDevice::Network::GetExchangesInFlight() == 0; }))
            << VunaDevice::Network::GetExchangesInFlight() << " exchanges still on the wire";
        DrainEventLoop();
    }

    // Answers to configuration requests and check-ins the library has
    // handled (stored and shown), or seen fail.
    int AnswersHandled() const
    {
        static const char* const CLASSIFIED[] = {"No Ads.\n", "text Ads.\n", "image Ads.\n", "halvex Ads.\n",
                                                 "Ad Configuration.\n"};
        int count = 0;
        for (const VunaDevice::LogEntry& entry : m_log.Entries()) {
            if (entry.function.find("QEXRequestHandler::TransactionFailed") != std::string::npos) {
                ++count;
                continue;
            }
            if (entry.function.find("QEXRequestHandler::TransactionDataReceived") == std::string::npos) {
                continue;
            }
            for (const char* text : CLASSIFIED) {
                count += entry.message == text ? 1 : 0;
            }
        }
        return count;
    }
    void AwaitAnswers(int count)
    {
        EXPECT_TRUE(RunUntil([&] { return AnswersHandled() >= count; }))
            << "the library handled " << AnswersHandled() << " answers, not " << count;
    }
    // Expects the next check-in exactly ms from now, then lets it be answered.
    void ExpectCheckinAfter(std::int64_t ms)
    {
        const std::size_t before = CheckinsSent();
        Pass(ms - 1);
        EXPECT_EQ(before, CheckinsSent()) << "a check-in came before " << ms << " ms";
        Pass(1);
        EXPECT_EQ(before + 1, CheckinsSent()) << "no check-in at " << ms << " ms";
        Settle();
    }
    // Moves virtual time on; due timers fire on the way. Tests end each step
    // at a moment they expect something, so that network work started by a
    // timer runs before the platform's network time-outs could fall due.
    static void Pass(std::int64_t ms) { VunaDevice::DeviceClock::Advance(ms); }

    std::string ReadPicture(const std::string& name) const
    {
        const std::vector<char> bytes = m_resources.Read(name);
        return std::string(bytes.begin(), bytes.end());
    }

    // The screens of the library, as the app ships them for both screen
    // profiles ("480x800", "240x400").
    static const std::vector<std::string>& LibraryFormIds()
    {
        static const std::vector<std::string> ids = {"IDF_PROMO_PAGE_FORM", "IDF_BROWSER_FORM",
                                                     "IDF_VOUCHER_FORM",    "IDF_ROUTE_MAP_FORM",
                                                     "IDF_STORE_MAP_FORM",  "IDF_ROUTE_TURN_LIST_FORM"};
        return ids;
    }
    static std::string ProfileFolder(Osp::Ui::Controls::ScreenProfile profile)
    {
        return profile == Osp::Ui::Controls::SCREEN_PROFILE_LOW ? "240x400" : "480x800";
    }
    // The resource file of a form for the device's screen profile.
    std::string FormResourcePath(const std::string& id) const
    {
        return m_resources.Path() + "/" + ProfileFolder(m_app.profile) + "/" + id + ".xml";
    }
    std::string ReadFormResource(const std::string& id) const
    {
        std::ifstream in(FormResourcePath(id), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteFormResource(const std::string& id, const std::string& text) const
    {
        std::ofstream(FormResourcePath(id), std::ios::binary | std::ios::trunc) << text;
    }

    // Leaves only these built-in pictures in the resource folder.
    void KeepOnlyPictures(const std::vector<std::string>& names)
    {
        for (const TestPicture& picture : TestPictures()) {
            bool keep = false;
            for (const std::string& name : names) {
                keep = keep || name == picture.name;
            }
            if (!keep) {
                std::remove(m_resources.FilePath(picture.name).c_str());
            }
        }
    }

    TestImageFolder m_resources;
    VunaDevice::LogCapture m_log;
    std::unique_ptr<ServiceTestAdServer> m_server;
    ServiceTestApp m_app;
    ServiceSetup m_setup;
    ScriptedLocationListener m_listener;
    RecordingAppControls m_appControls;
    RecordingHttpRequests m_requests;

private:
    // The library's own forms, as the source tree holds them, rather than
    // copies in the tests.
    bool InstallLibraryForms() const
    {
        std::error_code error;
        for (const char* profile : {"480x800", "240x400"}) {
            const std::filesystem::path folder = std::filesystem::path(m_resources.Path()) / profile;
            std::filesystem::create_directories(folder, error);
            for (const std::string& id : LibraryFormIds()) {
                const std::filesystem::path source =
                    std::filesystem::path(TAVRO_LIBRARY_RES_SOURCE_DIR) / profile / (id + ".xml");
                std::filesystem::copy_file(source, folder / (id + ".xml"),
                                           std::filesystem::copy_options::overwrite_existing, error);
                if (error) {
                    return false;
                }
            }
        }
        return true;
    }

    // One ImageMagick run draws every picture.
    bool MakePictures() const
    {
        std::string arguments;
        const std::vector<TestPicture>& pictures = TestPictures();
        for (std::size_t i = 0; i + 1 < pictures.size(); ++i) {
            arguments +=
                Canvas(pictures[i]) + " -write 'PNG32:" + m_resources.FilePath(pictures[i].name) + "' +delete ";
        }
        return m_resources.Convert(arguments + Canvas(pictures.back()), pictures.back().name, "PNG32:");
    }
    static std::string Canvas(const TestPicture& picture)
    {
        std::string rgb = ColourText(picture.argb & 0xFFFFFF);
        rgb.insert(0, 6 - rgb.size(), '0');
        return "-size " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + " 'xc:#" + rgb + "'";
    }
};

}  // namespace TavroTest
