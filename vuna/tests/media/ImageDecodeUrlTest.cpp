/*
 * Drives Image::DecodeUrl against a local test HTTP server from HttpClientTest and records every
 * listener callback as a Delivery, so each test can check what arrived and when. Each test serves
 * a canned response, usually an orange PNG made by ImageMagick, and starts a decode. It then pumps
 * the event loop with RunUntil or DrainEventLoop and moves DeviceClock forward to reach time-outs.
 * The fixture holds the Image in a unique_ptr so a test can delete it mid-request and show that no
 * callback follows. SetUp skips every test when the ImageMagick convert tool is absent.
 */
#include "vuna/media/Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "net/HttpTestSupport.h"
#include "vuna/base/Uri.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Network.h"

using Osp::Base::String;
using VunaDevice::DeviceClock;
using Osp::Base::Utility::Uri;
using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Media::Image;
using Osp::Media::RequestId;

namespace VunaTest { namespace {

// Every decode in this file asks for 32-bit ARGB, so the corner pixel can be compared with an
// exact Color.
const Osp::Graphics::BitmapPixelFormat ARGB = Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;

// Snapshot of one listener callback, copied out during the callback because the Bitmap pointer is
// not kept; size and corner stay default when no bitmap came.
struct Delivery {
    RequestId id;
    bool hadBitmap;
    Dimension size;
    Color corner;
    result r;
    std::string errorCode;
};

// Appends one Delivery per callback in arrival order, then runs the optional after hook, which
// lets a test act from inside the callback.
class RecordingDecodeListener : public Osp::Media::IImageDecodeUrlEventListener {
public:
    void OnImageDecodeUrlReceived(RequestId reqId, Bitmap* pBitmap, result r, const String errorCode,
                                  const String) override
    {
        // size and corner start default, so a delivery without a bitmap still holds defined
        // values; errorCode is filled below.
        Delivery d{reqId, pBitmap != nullptr, Dimension(), Color(), r, ""};
        if (pBitmap != nullptr) {
            d.size = pBitmap->GetSize();
            pBitmap->GetPixel(0, 0, d.corner);
        }
        // Narrows each UTF-16 unit to a char, so codes such as "404" compare directly with
        // std::string literals.
        for (char16_t c : errorCode.ToU16String()) {
            d.errorCode.push_back(static_cast<char>(c));
        }
        deliveries.push_back(d);
        // Runs only after the Delivery is stored, so a hook that deletes the Image still leaves
        // this delivery counted.
        if (after) {
            after();
        }
    }

    std::vector<Delivery> deliveries;
    std::function<void()> after;
};

// The base class supplies StartServer, m_server, RunUntil and DrainEventLoop; this fixture adds
// the Image, the recording listener and the decode helpers.
class ImageDecodeUrlTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        // X_OK checks that the convert binary exists and can be run; GTEST_SKIP in SetUp also
        // skips the test body.
        if (access(IMAGEMAGICK_CONVERT, X_OK) != 0) {
            GTEST_SKIP() << "ImageMagick is not installed at " IMAGEMAGICK_CONVERT;
        }
        // A fresh Image for each test; tests that reset m_image leave it null, which reset in
        // TearDown accepts.
        m_image.reset(new Image());
        ASSERT_EQ(E_SUCCESS, m_image->Construct());
    }
    void TearDown() override
    {
        // Releases the Image, and with it any pending request, before the base class tears down
        // its server.
        m_image.reset();
        HttpClientTest::TearDown();
    }

    // A 40 x 20 PNG, orange, made by ImageMagick.
    static std::string OrangePng()
    {
        // mkstemp replaces the XXXXXX with a unique suffix and creates that file; only the name is
        // wanted, so the descriptor is closed at once.
        char pattern[] = "/tmp/vuna-decodeurl-XXXXXX";
        const int fd = mkstemp(pattern);
        EXPECT_NE(-1, fd);
        close(fd);
        // The PNG32: prefix forces the coder, and the .png name keeps the output next to the
        // mkstemp file.
        const std::string path = std::string(pattern) + ".png";
        const std::string command = std::string(IMAGEMAGICK_CONVERT) + " -size 40x20 xc:#FF8000 -strip PNG32:" + path;
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Removes both the converted .png and the empty file mkstemp created.
        std::filesystem::remove(path);
        std::filesystem::remove(pattern);
        // Must be longer than the 8-byte PNG signature, so an empty or failed conversion is caught
        // here.
        EXPECT_GT(bytes.size(), 8u);
        return bytes;
    }

    // Serves every request with this status and body.
    TestHttpServer& Serve(int status, const std::string& body)
    {
        // StartServer sets up the fixture's m_server; the handler captures status and body by
        // value because it is called long after this function returns.
        TestHttpServer& server = StartServer();
        server.SetHandler([status, body](ServerConnection& connection, const ReceivedRequest&) {
            // Every response is labelled image/png, including the error bodies, so only the status
            // or the content can cause a failure.
            connection.Send(TestHttpServer::Response(status, body, "Content-Type: image/png\r\n"));
        });
        return server;
    }

    // Builds the URL from the running server and the path, then starts the decode; on E_SUCCESS,
    // id holds this request's RequestId. A width or height of 0 or below keeps the picture's own
    // size, as KeepsTheSizeWhenNoOtherIsAsked checks.
    result Decode(const std::string& path, int width, int height, RequestId& id, long timeoutMs = 10000)
    {
        Uri uri;
        EXPECT_EQ(E_SUCCESS, uri.SetUri(String(m_server->Url(path).c_str())));
        return m_image->DecodeUrl(uri, ARGB, width, height, id, m_listener, timeoutMs);
    }

    // Pumps the event loop until at least count deliveries exist; false means RunUntil gave up
    // first.
    bool RunUntilDelivered(std::size_t count = 1)
    {
        return RunUntil([this, count] { return m_listener.deliveries.size() >= count; });
    }

    std::unique_ptr<Image> m_image;
    RecordingDecodeListener m_listener;
};

TEST_F(ImageDecodeUrlTest, DeliversThePictureScaledToTheTargetSize)
{
    Serve(200, OrangePng());
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, Decode("/banner.png", 20, 10, id));
    EXPECT_TRUE(m_listener.deliveries.empty()) << "never during the call";

    ASSERT_TRUE(RunUntilDelivered());
    ASSERT_EQ(1u, m_listener.deliveries.size());
    const Delivery& d = m_listener.deliveries[0];
    EXPECT_EQ(id, d.id);
    EXPECT_EQ(E_SUCCESS, d.r);
    ASSERT_TRUE(d.hadBitmap);
    EXPECT_EQ(Dimension(20, 10), d.size);
    // The flat orange must survive scaling from 40 x 20 to 20 x 10 exactly, down to the corner
    // pixel.
    EXPECT_EQ(Color(0xFF, 0x80, 0x00), d.corner);
    EXPECT_EQ("/banner.png", m_server->GetRequests().at(0).target);
    EXPECT_EQ("GET", m_server->GetRequests().at(0).method);

    // The time-out was cancelled with the delivery.
    DeviceClock::Advance(20000);
    DrainEventLoop();
    EXPECT_EQ(1u, m_listener.deliveries.size());
}

// Pictures have their own cap (Image::MAX_FILE_BYTES), not the HTTP client's
// process-wide one, which would otherwise refuse them first.
TEST_F(ImageDecodeUrlTest, PicturesAreCappedByTheDecodersLimitNotTheClientsDefault)
{
    const std::string png = OrangePng();
    // Sets the HTTP client's body cap to half the PNG, so a picture arriving here shows that
    // DecodeUrl applies its own limit instead.
    VunaDevice::Network::Settings().maxBodyBytes = png.size() / 2;
    Serve(200, png);
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, Decode("/banner.png", 0, 0, id));
    ASSERT_TRUE(RunUntilDelivered());
    EXPECT_EQ(E_SUCCESS, m_listener.deliveries[0].r);
    EXPECT_TRUE(m_listener.deliveries[0].hadBitmap);

    // An announced size above the decoder's limit is refused before any of it is read.
    m_server->SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        // Sends only headers: a Content-Length one byte over Image::MAX_FILE_BYTES and no body, so
        // the refusal cannot come from reading data.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Image::MAX_FILE_BYTES + 1) + "\r\n\r\n");
    });
    ASSERT_EQ(E_SUCCESS, Decode("/huge.png", 0, 0, id));
    // The refused request is the second delivery; deliveries[0] is still the earlier success.
    ASSERT_TRUE(RunUntilDelivered(2));
    EXPECT_EQ(E_MAX_EXCEEDED, m_listener.deliveries[1].r);
    EXPECT_FALSE(m_listener.deliveries[1].hadBitmap);
}

TEST_F(ImageDecodeUrlTest, KeepsTheSizeWhenNoOtherIsAsked)
{
    Serve(200, OrangePng());
    // {0, 0} and {-1, 5} show that a non-positive side keeps the original 40 x 20; with {-1, 5},
    // one such side is enough to keep both. {40, 20} asks for exactly the original.
    const struct {
        int width;
        int height;
    } targets[] = {{0, 0}, {40, 20}, {-1, 5}};
    for (const auto& t : targets) {
        RequestId id = 0;
        ASSERT_EQ(E_SUCCESS, Decode("/p.png", t.width, t.height, id));
        // Counted after the call, which never delivers by itself, so each pass waits for exactly
        // one new delivery.
        const std::size_t before = m_listener.deliveries.size();
        ASSERT_TRUE(RunUntilDelivered(before + 1));
        EXPECT_EQ(Dimension(40, 20), m_listener.deliveries.back().size) << t.width << " x " << t.height;
    }
}

TEST_F(ImageDecodeUrlTest, FailuresReachTheListenerWithoutAPicture)
{
    // HTTP errors report their status as the error code. The 200 cases fail in decoding, where
    // only a non-empty code is required; the cut picture is the first 40 bytes of a valid PNG.
    const struct {
        const char* what;
        int status;
        std::string body;
        std::string errorCode;  // empty: any
    } cases[] = {
        {"not found", 404, "no such picture", "404"},         {"server error", 500, "", "500"},
        {"garbage", 200, "this is not a picture at all", ""}, {"empty body", 200, "", ""},
        {"cut picture", 200, OrangePng().substr(0, 40), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Serve starts a server for each case, and the list is emptied first, so deliveries[0]
        // always belongs to this case.
        m_listener.deliveries.clear();
        Serve(c.status, c.body);
        RequestId id = 0;
        ASSERT_EQ(E_SUCCESS, Decode("/x.png", 20, 10, id));
        ASSERT_TRUE(RunUntilDelivered());
        const Delivery& d = m_listener.deliveries[0];
        EXPECT_EQ(id, d.id);
        EXPECT_FALSE(d.hadBitmap);
        EXPECT_TRUE(IsFailed(d.r));
        EXPECT_FALSE(d.errorCode.empty());
        if (!c.errorCode.empty()) {
            EXPECT_EQ(c.errorCode, d.errorCode);
        }
    }
}

TEST_F(ImageDecodeUrlTest, ServerThatNeverAnswersTimesOutOnThePlatformClock)
{
    TestHttpServer& server = StartServer();
    server.SetHandler([](ServerConnection&, const ReceivedRequest&) {});  // silence
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, Decode("/slow.png", 20, 10, id, 5000));
    // Waits until the request has reached the server, so the clock moves only while the request is
    // in flight.
    ASSERT_TRUE(RunUntil([&server] { return server.GetRequests().size() == 1; }));

    // At 4999 of the 5000 ms nothing may arrive; one more millisecond must deliver E_TIMEOUT,
    // exactly at the limit.
    DeviceClock::Advance(4999);
    DrainEventLoop();
    EXPECT_TRUE(m_listener.deliveries.empty());
    DeviceClock::Advance(1);
    DrainEventLoop();
    ASSERT_EQ(1u, m_listener.deliveries.size());
    EXPECT_EQ(E_TIMEOUT, m_listener.deliveries[0].r);
    EXPECT_FALSE(m_listener.deliveries[0].hadBitmap);

    // Whatever the HTTP client does later, nothing more arrives.
    DeviceClock::Advance(60000);
    DrainEventLoop();
    EXPECT_EQ(1u, m_listener.deliveries.size());
}

TEST_F(ImageDecodeUrlTest, RefusedConnectionIsAnError)
{
    Serve(200, "");
    const std::string url = m_server->Url("/gone.png");
    // The URL came from a real server that is now destroyed, so connecting to its port is refused.
    m_server.reset();  // nothing listens there any more
    Uri uri;
    ASSERT_EQ(E_SUCCESS, uri.SetUri(String(url.c_str())));
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, m_image->DecodeUrl(uri, ARGB, 20, 10, id, m_listener, 10000));
    ASSERT_TRUE(RunUntilDelivered());
    EXPECT_TRUE(IsFailed(m_listener.deliveries[0].r));
    // The refusal must be reported as a failure of its own, not by waiting out the 10 s time-out.
    EXPECT_NE(E_TIMEOUT, m_listener.deliveries[0].r);
}

TEST_F(ImageDecodeUrlTest, DeletingTheImageBeforeTheRequestGoesOutCancelsIt)
{
    Serve(200, OrangePng());
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, Decode("/a.png", 20, 10, id));
    // Deleted while the request is still queued, before the event loop has run at all.
    m_image.reset();
    DrainEventLoop();
    // Moves past the 10 s time-out, to show that the cancelled time-out does not fire either.
    DeviceClock::Advance(20000);
    DrainEventLoop();
    EXPECT_TRUE(m_listener.deliveries.empty());
}

TEST_F(ImageDecodeUrlTest, DeletingTheImageWhileTheServerAnswersCancelsIt)
{
    TestHttpServer& server = StartServer();
    ServerConnection* pHeld = nullptr;
    // Keeps the connection without answering, so the response can be sent after the Image is gone.
    server.SetHandler([&pHeld](ServerConnection& connection, const ReceivedRequest&) { pHeld = &connection; });
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, Decode("/held.png", 20, 10, id));
    ASSERT_TRUE(RunUntil([&pHeld] { return pHeld != nullptr; }));

    m_image.reset();
    pHeld->Send(TestHttpServer::Response(200, OrangePng()));
    // The client drops the connection it no longer needs.
    ASSERT_TRUE(RunUntil([&server] { return server.GetEndedCount() == 1; }));
    DrainEventLoop();
    DeviceClock::Advance(20000);
    DrainEventLoop();
    EXPECT_TRUE(m_listener.deliveries.empty());
}

TEST_F(ImageDecodeUrlTest, ListenerMayDeleteTheImageWhileOthersArePending)
{
    Serve(200, OrangePng());
    RequestId first = 0;
    RequestId second = 0;
    ASSERT_EQ(E_SUCCESS, Decode("/1.png", 20, 10, first));
    ASSERT_EQ(E_SUCCESS, Decode("/2.png", 20, 10, second));
    // Each DecodeUrl call gets its own RequestId.
    EXPECT_NE(first, second);
    // Deleting the Image from inside the first callback must cancel the second request too, with
    // no callback afterwards.
    m_listener.after = [this] { m_image.reset(); };

    ASSERT_TRUE(RunUntilDelivered());
    DrainEventLoop();
    DeviceClock::Advance(20000);
    DrainEventLoop();
    EXPECT_EQ(1u, m_listener.deliveries.size());
}

TEST_F(ImageDecodeUrlTest, RefusesWhatItCannotDownload)
{
    // A separate listener, so the refused calls can be shown never to call back.
    RecordingDecodeListener listener;
    // A marker value: a refused call must leave id untouched.
    RequestId id = 77;
    const struct {
        const char* what;
        const char* url;
        long timeoutMs;
    } cases[] = {
        {"ftp", "ftp://127.0.0.1/a.png", 1000},
        {"file", "file:///tmp/a.png", 1000},
        {"relative", "/a.png", 1000},
        {"no time to wait", "http://127.0.0.1/a.png", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Uri uri;
        ASSERT_EQ(E_SUCCESS, uri.SetUri(String(c.url)));
        // ftp, file and relative URLs, and a zero time-out, are each refused synchronously with
        // E_INVALID_ARG.
        EXPECT_EQ(E_INVALID_ARG, m_image->DecodeUrl(uri, ARGB, 10, 10, id, listener, c.timeoutMs));
    }
    // An Image on which Construct was never called refuses with E_INVALID_STATE, before the URL is
    // considered.
    Image unconstructed;
    Uri uri;
    uri.SetUri("http://127.0.0.1/a.png");
    EXPECT_EQ(E_INVALID_STATE, unconstructed.DecodeUrl(uri, ARGB, 10, 10, id, listener, 1000));
    EXPECT_EQ(77u, id);
    // Draining the event loop shows that no refused call queued a deferred callback.
    DrainEventLoop();
    EXPECT_TRUE(listener.deliveries.empty());
}

}}  // namespace VunaTest
