// The coupon screen: the current ad's coupon picture and code, and the way
// back to the landing page.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"

namespace {

using namespace TavroTest;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;

class VoucherFormTest : public LibraryScreensTest {
protected:
    Label* PictureLabel() const { return PanelChild<Label>(L"IDF_VOUCHER_FORM", 0); }
    Label* CodeLabel() const { return PanelChild<Label>(L"IDF_VOUCHER_FORM", 1); }
    void OpenCoupon()
    {
        ASSERT_NO_FATAL_FAILURE(OpenLandingPage());
        TapLandingButton(COUPON);
        ASSERT_EQ("IDF_VOUCHER_FORM", CurrentFormName());
    }
};

// In both profiles: the coupon picture at the profile's size, whichever way
// the device turns, and the code.
TEST_F(VoucherFormTest, ShowsTheCouponOfTheCurrentAd)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        const char* pictureSize;
    };
    for (const Case& c : {Case{SCREEN_PROFILE_HIGH, "216x216"}, Case{SCREEN_PROFILE_LOW, "120x120"}}) {
        SCOPED_TRACE(ProfileFolder(c.profile));
        EndDevice();
        ShowRichAd(c.profile);
        OpenCoupon();
        EXPECT_EQ("halvex-coupon.png", Identify(PictureLabel()->GetBackgroundBitmap()));
        EXPECT_EQ("LATTE-42", Utf8(CodeLabel()->GetText()));
        // The panel keeps to the screen's height, so the code can be scrolled
        // into view in landscape.
        const Osp::Ui::Controls::Form& coupon = *Screen(L"IDF_VOUCHER_FORM");
        for (const auto orientation : {Osp::Ui::ORIENTATION_LANDSCAPE, Osp::Ui::ORIENTATION_PORTRAIT}) {
            Frame()->SetOrientation(orientation);
            const Osp::Graphics::Dimension size = PictureLabel()->GetSize();
            EXPECT_EQ(c.pictureSize, std::to_string(size.width) + "x" + std::to_string(size.height));
            EXPECT_EQ(coupon.GetClientAreaBounds().height, coupon.GetControl(L"IDF_SCROLLPANEL")->GetSize().height);
        }
    }
}

// An ad without a code and without a coupon picture: the code label is
// emptied and the picture label keeps what it had; the screen still shows.
TEST_F(VoucherFormTest, CouponWithoutCodeOrPicture)
{
    HalvexAdContent ad = RichAd();
    ad.couponCode = "";
    ad.couponPng = "";
    ShowRichAd(ad);
    OpenCoupon();
    EXPECT_EQ("", Utf8(CodeLabel()->GetText()));
    EXPECT_EQ("none", Identify(PictureLabel()->GetBackgroundBitmap()));
}

// Back returns to the landing page, which only puts its picture back; other
// action ids do nothing, and the coupon screen reports nothing itself.
TEST_F(VoucherFormTest, BackReturnsToTheLandingPage)
{
    ShowRichAd();
    OpenCoupon();
    const std::size_t reports = Sent("enduseractions").size();
    CurrentAd().m_clickActionResponseTypes = "MAP , ";

    Tavro::VoucherForm& coupon = *Screen<Tavro::VoucherForm>(L"IDF_VOUCHER_FORM");
    coupon.OnActionPerformed(coupon, 101);
    EXPECT_EQ("IDF_VOUCHER_FORM", CurrentFormName());

    Frame()->PressSoftkey(Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    EXPECT_EQ((std::vector<std::string>{"Call", "Web site", "Map", "Route", "Coupon"}), EnabledLandingButtons());
    EXPECT_EQ(reports, Sent("enduseractions").size());
}

}  // namespace
