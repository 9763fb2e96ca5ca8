// The web viewer form: where it puts its web view for each screen profile
// and orientation, chosen at start by the width of its forward button.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"
#include "vuna/web/controls/Web.h"

namespace {

using namespace TavroTest;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;

class BrowserFormTest : public LibraryScreensTest {
protected:
    // The form as the service builds it, from the app's resource with the
    // forward button made that wide; owned by the frame.
    Tavro::BrowserForm* AddBrowserForm(int forwardButtonWidth)
    {
        std::string resource = ReadFormResource("IDF_BROWSER_FORM");
        const std::string::size_type width =
            resource.find("width=\"", resource.find("name=\"IDF_BUTTON_FORWARD\"")) + std::string("width=\"").size();
        resource.replace(width, resource.find('"', width) - width, std::to_string(forwardButtonWidth));
        WriteFormResource("IDF_BROWSER_FORM", resource);
        std::unique_ptr<Tavro::BrowserForm> pForm(new Tavro::BrowserForm());
        if (!pForm->ConstructForm() || IsFailed(Frame()->AddControl(*pForm))) {
            ADD_FAILURE() << "the web viewer form could not be built";
            return nullptr;
        }
        return pForm.release();
    }
    static Osp::Web::Controls::Web* WebViewOf(const Tavro::BrowserForm& form)
    {
        for (int i = 0; i < form.GetControlCount(); ++i) {
            if (auto* pWeb = dynamic_cast<Osp::Web::Controls::Web*>(form.GetControl(i))) {
                return pWeb;
            }
        }
        return nullptr;
    }
};

// A forward button up to 299 pixels wide (119 on the low-resolution screen)
// belongs to a portrait layout; one pixel more to a landscape one.
TEST_F(BrowserFormTest, WebViewBoundsFollowTheProfileAndTheForwardButton)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        int forwardButtonWidth;
        const char* bounds;
    };
    const Case cases[] = {
        {SCREEN_PROFILE_HIGH, 140, "(0, 90, 480, 580)"},   {SCREEN_PROFILE_HIGH, 299, "(0, 90, 480, 580)"},
        {SCREEN_PROFILE_HIGH, 300, "(150, 90, 500, 340)"}, {SCREEN_PROFILE_LOW, 100, "(10, 60, 220, 250)"},
        {SCREEN_PROFILE_LOW, 119, "(10, 60, 220, 250)"},   {SCREEN_PROFILE_LOW, 120, "(10, 60, 380, 180)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ProfileFolder(c.profile) + " " + std::to_string(c.forwardButtonWidth));
        EndDevice();
        StartDevice(c.profile);
        Tavro::BrowserForm* pForm = AddBrowserForm(c.forwardButtonWidth);
        ASSERT_NE(nullptr, pForm);
        const Osp::Web::Controls::Web* pWeb = WebViewOf(*pForm);
        ASSERT_NE(nullptr, pWeb);
        EXPECT_EQ(c.bounds, Box(pWeb->GetBounds()));
        EXPECT_TRUE(pWeb->HasFocus());
    }
}

// Turns take the column of the new orientation; a status that is no
// orientation changes nothing.
TEST_F(BrowserFormTest, WebViewFollowsTheDevicesTurns)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        const char* portrait;
        const char* landscape;
    };
    const Case cases[] = {
        {SCREEN_PROFILE_HIGH, "(0, 90, 480, 580)", "(150, 90, 500, 340)"},
        {SCREEN_PROFILE_LOW, "(10, 60, 220, 250)", "(10, 60, 380, 180)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ProfileFolder(c.profile));
        EndDevice();
        StartDevice(c.profile);
        Tavro::BrowserForm* pForm = AddBrowserForm(100);
        ASSERT_NE(nullptr, pForm);
        const Osp::Web::Controls::Web* pWeb = WebViewOf(*pForm);
        ASSERT_NE(nullptr, pWeb);

        Frame()->SetOrientation(Osp::Ui::ORIENTATION_LANDSCAPE_REVERSE);
        EXPECT_EQ(c.landscape, Box(pWeb->GetBounds()));
        Frame()->SetOrientation(Osp::Ui::ORIENTATION_PORTRAIT_REVERSE);
        EXPECT_EQ(c.portrait, Box(pWeb->GetBounds()));
        Frame()->SetOrientation(Osp::Ui::ORIENTATION_LANDSCAPE);
        pForm->OnOrientationChanged(*pForm, Osp::Ui::ORIENTATION_STATUS_NONE);
        pForm->OnOrientationChanged(*pForm, static_cast<Osp::Ui::OrientationStatus>(5));
        EXPECT_EQ(c.landscape, Box(pWeb->GetBounds()));
    }
}

}  // namespace
