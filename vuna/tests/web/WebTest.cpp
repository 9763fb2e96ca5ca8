/*
 * Tests the Web control on the fixture's form: its URL history of load, back and forward, with
 * forward entries dropped by a new load; how the address bar draws the URL it holds; and the blue
 * frame shown while the view has focus. AddressPixels renders the whole frame and copies only the
 * address-field rectangle into a bitmap of its own, so SamePixels can compare the bar's appearance
 * across renders.
 */
#include "vuna/web/controls/Web.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/UiTestSupport.h"

using Osp::Base::String;
using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Web::Controls::Web;
using VunaTest::CountPixels;
using VunaTest::PixelAt;
using VunaTest::Render;

namespace {

// Given in form coordinates; tests read absolute positions with GetAbsoluteBounds.
const Rectangle BOUNDS(0, 90, 480, 500);

// A web view on a form, as a web viewer screen makes it: constructed with
// its bounds, added, given the input focus.
class WebTest : public VunaTest::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_pWeb = new Web();
        ASSERT_EQ(E_SUCCESS, m_pWeb->Construct(BOUNDS));
        ASSERT_EQ(E_SUCCESS, m_pForm->AddControl(*m_pWeb));
    }

    // The address bar's field: where the address is written.
    Rectangle AddressField() const
    {
        const Rectangle at = m_pWeb->GetAbsoluteBounds();
        // The field is inset 24 pixels on each side and 12 from the top, and is 40 tall: at width
        // 480 it is 432 wide.
        return Rectangle(at.x + 24, at.y + 12, at.width - 48, 40);
    }
    std::unique_ptr<Bitmap> AddressPixels()
    {
        const std::unique_ptr<Bitmap> screen = Render(m_frame);
        const Rectangle field = AddressField();
        std::unique_ptr<Bitmap> copy(new Bitmap());
        Osp::Graphics::Canvas canvas;
        canvas.Construct(Rectangle(0, 0, field.width, field.height));
        // Drawing at the negated field origin moves the field's top-left to (0, 0), and the canvas
        // size clips away the rest of the screen.
        canvas.DrawBitmap(Point(-field.x, -field.y), *screen);
        return std::unique_ptr<Bitmap>(canvas.GetBitmapN());
    }
    // Walks a's size and stops at the first pixel that differs; b must be at least as large, which
    // holds for bitmaps that all come from AddressPixels.
    static bool SamePixels(const Bitmap& a, const Bitmap& b)
    {
        for (int y = 0; y < a.GetHeight(); ++y) {
            for (int x = 0; x < a.GetWidth(); ++x) {
                if (PixelAt(a, x, y) != PixelAt(b, x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

    Web* m_pWeb = nullptr;  // the form's
};

TEST_F(WebTest, HoldsTheAddressItLoadsAndKeepsAHistory)
{
    EXPECT_EQ(BOUNDS, m_pWeb->GetBounds());
    EXPECT_TRUE(m_pWeb->GetUrl().IsEmpty());
    // A new view has no history to go back to.
    EXPECT_FALSE(m_pWeb->CanGoBack());
    EXPECT_EQ(E_INVALID_ARG, m_pWeb->LoadUrl(""));

    ASSERT_EQ(E_SUCCESS, m_pWeb->LoadUrl("http://one.example/"));
    ASSERT_EQ(E_SUCCESS, m_pWeb->LoadUrl("http://two.example/"));
    EXPECT_EQ(String("http://two.example/"), m_pWeb->GetUrl());
    m_pWeb->GoBack();
    EXPECT_EQ(String("http://one.example/"), m_pWeb->GetUrl());
    m_pWeb->GoBack();  // at the oldest: nothing
    EXPECT_EQ(String("http://one.example/"), m_pWeb->GetUrl());
    EXPECT_TRUE(m_pWeb->CanGoForward());

    // Loading from the middle of the history drops what lay ahead.
    m_pWeb->LoadUrl("http://three.example/");
    // Loading three from one dropped two, which lay ahead in the history.
    EXPECT_FALSE(m_pWeb->CanGoForward());
    m_pWeb->GoBack();
    EXPECT_EQ(String("http://one.example/"), m_pWeb->GetUrl());
    m_pWeb->GoForward();
    EXPECT_EQ(String("http://three.example/"), m_pWeb->GetUrl());

    Web unbuilt;
    EXPECT_EQ(E_INVALID_STATE, unbuilt.LoadUrl("http://one.example/"));
    // A negative width is refused, 1 by 5 is accepted, and a second Construct on the same view is
    // refused.
    EXPECT_EQ(E_INVALID_ARG, unbuilt.Construct(Rectangle(0, 0, -1, 5)));
    ASSERT_EQ(E_SUCCESS, unbuilt.Construct(Rectangle(0, 0, 1, 5)));
    EXPECT_EQ(E_INVALID_STATE, unbuilt.Construct(Rectangle(0, 0, 1, 5)));
}

TEST_F(WebTest, ShowsTheAddressItHoldsInItsAddressBar)
{
    const std::unique_ptr<Bitmap> blank = AddressPixels();
    m_pWeb->LoadUrl("http://deli.example.com/philadelphia");
    const std::unique_ptr<Bitmap> deli = AddressPixels();
    m_pWeb->LoadUrl("http://books.example.org/");
    const std::unique_ptr<Bitmap> books = AddressPixels();
    m_pWeb->GoBack();
    const std::unique_ptr<Bitmap> deliAgain = AddressPixels();

    // More than 50 dark pixels show that text was drawn in the field.
    EXPECT_GT(CountPixels(*deli, Rectangle(0, 0, deli->GetWidth(), deli->GetHeight()), VunaTest::IsDark), 50)
        << "dark text on the light field";
    EXPECT_FALSE(SamePixels(*blank, *deli));
    EXPECT_FALSE(SamePixels(*deli, *books));
    // Going back to the same address gives identical field pixels, so the bar depends only on the
    // URL.
    EXPECT_TRUE(SamePixels(*deli, *deliAgain)) << "the same address looks the same";

    // The view stays within its bounds: the form's white beyond its bottom,
    // the page's own white inside, the grey address bar at its top.
    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    const Rectangle at = m_pWeb->GetAbsoluteBounds();
    const Color bar = PixelAt(*screen, at.x + 2, at.y + 2);
    // A red channel below 250 tells the bar's grey apart from the white page.
    EXPECT_LT(bar.GetRed(), 250);
    // Three pixels above the bottom edge still lies inside the view, on the page's white.
    EXPECT_EQ(Color(255, 255, 255), PixelAt(*screen, at.x + 2, at.y + at.height - 3));
}

TEST_F(WebTest, TheFocusedViewIsFramedInBlue)
{
    // Strong blue with little red marks a pixel of the focus frame.
    const auto blue = [](const Color& c) { return c.GetBlue() > 180 && c.GetRed() < 100; };
    const Rectangle at = m_pWeb->GetAbsoluteBounds();
    // A strip 2 pixels wide and 100 tall, starting 100 below the view's top, holds 200 pixels, so
    // a count of 200 means every one of them is blue.
    const Rectangle leftEdge(at.x, at.y + 100, 2, 100);
    EXPECT_EQ(0, CountPixels(*Render(m_frame), leftEdge, blue));

    ASSERT_EQ(E_SUCCESS, m_pWeb->SetFocus());
    EXPECT_TRUE(m_pWeb->HasFocus());
    EXPECT_EQ(200, CountPixels(*Render(m_frame), leftEdge, blue));

    // The focus moves to another control of the form.
    Osp::Ui::Controls::Label* pOther = AddLabel(Rectangle(0, 0, 10, 10), "");
    // Focusing another control of the same form takes the focus away from the web view.
    pOther->SetFocus();
    EXPECT_FALSE(m_pWeb->HasFocus());
    EXPECT_EQ(0, CountPixels(*Render(m_frame), leftEdge, blue));

    Web loose;
    loose.Construct(Rectangle(0, 0, 10, 10));
    // A view that was never added to a form cannot take focus.
    EXPECT_EQ(E_INVALID_STATE, loose.SetFocus()) << "only a control on a form takes the focus";
}

}  // namespace
