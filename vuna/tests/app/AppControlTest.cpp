/*
 * Tests finding and starting app controls through AppManager. A fixture installs a
 * RecordingObserver for each test, and every Start call is checked against what the observer
 * recorded. The tests check which ids are found (exact match only, and only while enabled), how
 * text arguments reach the observer and the log, and that a list holding anything but texts is
 * refused without any start reaching the observer.
 */
#include "vuna/app/AppControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vuna/base/Log.h"

using Osp::App::AppControl;
using Osp::App::AppManager;
using Osp::Base::String;
using Osp::Base::Collection::ArrayList;

namespace {

// Records each start as a copy of the id and the argument texts, so a test can still check them
// after the caller has deleted its list.
class RecordingObserver : public Osp::App::IAppControlObserver {
public:
    void OnAppControlStarted(const String& appControlId, const std::vector<String>& arguments) override
    {
        started.push_back({appControlId, arguments});
    }
    struct Start {
        String id;
        std::vector<String> arguments;
    };
    std::vector<Start> started;
};

class AppControlTest : public testing::Test {
protected:
    void SetUp() override { AppControl::SetObserver(&m_observer); }
    // Both controls are made available again so that a failed case that disabled one cannot affect
    // the next test.
    void TearDown() override
    {
        AppControl::SetObserver(nullptr);
        AppManager::SetAvailable(APPCONTROL_BROWSER, true);
        AppManager::SetAvailable(APPCONTROL_CALL, true);
    }

    RecordingObserver m_observer;
};

TEST_F(AppControlTest, BrowserAndPhoneAreThereUnlessDisabled)
{
    // Each case gives an id, whether to disable it first, and whether it should be found; an
    // unknown id, a lowercase id and the empty id are never found.
    const struct {
        const wchar_t* id;
        bool disable;
        bool found;
    } cases[] = {
        {APPCONTROL_BROWSER, false, true},
        {APPCONTROL_CALL, false, true},
        {APPCONTROL_BROWSER, true, false},
        {APPCONTROL_CALL, true, false},
        {L"osp.appcontrol.CAMERA", false, false},
        {L"osp.appcontrol.browser", false, false},  // ids are exact
        {L"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.id)) + (c.disable ? " disabled" : ""));
        AppManager::SetAvailable(c.id, !c.disable);
        std::unique_ptr<AppControl> control(AppManager::FindAppControlN(c.id, ""));
        EXPECT_EQ(c.found, control != nullptr);
        // A miss sets E_OBJ_NOT_FOUND as the last result, not just a null return.
        EXPECT_EQ(c.found ? E_SUCCESS : E_OBJ_NOT_FOUND, GetLastResult());
        if (control) {
            EXPECT_EQ(String(c.id), control->GetAppControlId());
        }
        // The id is re-enabled after each case, so a disabled case does not carry over to the next
        // row.
        AppManager::SetAvailable(c.id, true);
    }
}

TEST_F(AppControlTest, StartHandsTheArgumentTextsToTheObserverAndTheLog)
{
    std::unique_ptr<AppControl> call(AppManager::FindAppControlN(APPCONTROL_CALL, ""));
    ASSERT_NE(nullptr, call);
    ArrayList arguments;
    arguments.Construct(10);
    arguments.Add(new String("tel:0123456789"));
    arguments.Add(new String("type:voice"));

    Osp::Base::LogCapture log;
    EXPECT_EQ(E_SUCCESS, call->Start(&arguments, nullptr));
    // The strings are deleted right after Start returns, so the checks below depend on the
    // observer having copied them.
    arguments.RemoveAll(true);

    ASSERT_EQ(1u, m_observer.started.size());
    EXPECT_EQ(String(APPCONTROL_CALL), m_observer.started[0].id);
    ASSERT_EQ(2u, m_observer.started[0].arguments.size());
    EXPECT_EQ(String("tel:0123456789"), m_observer.started[0].arguments[0]);
    EXPECT_EQ(String("type:voice"), m_observer.started[0].arguments[1]);
    EXPECT_TRUE(log.Contains("tel:0123456789"));

    std::unique_ptr<AppControl> browser(AppManager::FindAppControlN(APPCONTROL_BROWSER, ""));
    // A null argument list is accepted and reaches the observer as an empty argument list.
    EXPECT_EQ(E_SUCCESS, browser->Start(nullptr, nullptr));
    ASSERT_EQ(2u, m_observer.started.size());
    EXPECT_TRUE(m_observer.started[1].arguments.empty());
}

TEST_F(AppControlTest, ArgumentsMustBeTexts)
{
    std::unique_ptr<AppControl> browser(AppManager::FindAppControlN(APPCONTROL_BROWSER, ""));
    ASSERT_NE(nullptr, browser);
    String url("url:http://example.com/");
    ArrayList notOnlyTexts;
    notOnlyTexts.Construct();
    notOnlyTexts.Add(&url);
    // The list contains itself, an object that is not a String, so Start must refuse the whole
    // list with E_INVALID_ARG and report nothing to the observer.
    notOnlyTexts.Add(&notOnlyTexts);
    EXPECT_EQ(E_INVALID_ARG, browser->Start(&notOnlyTexts, nullptr));
    EXPECT_TRUE(m_observer.started.empty());
}

}  // namespace
