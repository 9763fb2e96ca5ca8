/*
 * Tests Form in three groups: building a form and its controls from an XML resource, the client
 * area left between the title and softkey bars, and the form's drawing layer together with OnDraw.
 * FormResourceTest constructs a Frame first, because the frame's screen profile selects the folder
 * Form::Construct(id) reads: "480x800" for high and "240x400" for low. TempResources writes the
 * files into those folders. Resources that are malformed or nested too deeply must fail with
 * E_INVALID_DATA and leave the form unconstructed. FormLayerTest uses ProbeForm, whose log counts
 * OnDraw calls, and DrainEvents, which runs redraws queued for the event thread.
 */
#include "vuna/ui/controls/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/UiTestSupport.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Panel.h"
#include "vuna/ui/controls/ScrollPanel.h"
#include "vuna/web/controls/Web.h"

using Osp::Base::String;
using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::Panel;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;
using Osp::Ui::Controls::ScreenProfile;
using VunaTest::PixelAt;
using VunaTest::Render;

namespace {

// The resource covers a numeric character reference and &amp; in the title, both softkeys, the
// option key, colours with and without an alpha pair, a nested panel, and a negative y. The
// expectations below check each of these.
const char STORE_FORM[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- the landing page -->
<form title="Caf&#233; &amp; Co" softkey0="Back" softkey0Action="100" softkey1="Menu" softkey1Action="106"
      optionkey="true" optionkeyAction="107" background="#102030">
  <label name="IDC_NAME" x="10" y="20" width="200" height="40" text="Store name" textSize="30" bold="true"
         color="#FF0000" background="#80112233"/>
  <panel name="IDF_SCROLLPANEL" x="0" y="100" width="480" height="400" background="#EEEEEE">
    <label name="first" x="5" y="5" width="100" height="30" text="first" italic="true"/>
    <button name="call" x="5" y="50" width="120" height="50" text="Call" actionId="101"/>
  </panel>
  <button name="ok" x="300" y="-5" width="100" height="50" text="OK" actionId="102"/>
</form>
)";

class FormResourceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(E_SUCCESS, m_frame.Construct(SCREEN_PROFILE_HIGH)); }

    VunaTest::TempResources m_resources;
    Frame m_frame;  // makes the device's screen high resolution
};

TEST_F(FormResourceTest, BuildsTheFormAndItsControlsFromTheResource)
{
    // The resource goes under the folder of the high profile, which the fixture's frame selected.
    m_resources.Write("480x800", "IDF_STORE", STORE_FORM);
    Form form;
    ASSERT_EQ(E_SUCCESS, form.Construct("IDF_STORE"));

    // The XML references in the title attribute are decoded into the characters they name.
    EXPECT_EQ(String(L"Caf\u00e9 & Co"), form.GetTitleText());
    EXPECT_TRUE(form.HasTitle());
    EXPECT_TRUE(form.HasSoftkeys());
    EXPECT_EQ(String("Back"), form.GetSoftkeyText(Osp::Ui::Controls::SOFTKEY_0));
    EXPECT_EQ(100, form.GetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_0));
    EXPECT_EQ(String("Menu"), form.GetSoftkeyText(Osp::Ui::Controls::SOFTKEY_1));
    EXPECT_EQ(106, form.GetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_1));
    EXPECT_TRUE(form.HasOptionkey());
    EXPECT_EQ(107, form.GetOptionkeyActionId());
    EXPECT_EQ(Color(0x10, 0x20, 0x30), form.GetBackgroundColor());
    // The form takes the full canvas of the high profile, 480 by 800, since the resource gives no
    // size for it.
    EXPECT_EQ(Rectangle(0, 0, 480, 800), form.GetBounds());

    // Controls appear in document order, and the panel's two children belong to the panel, not to
    // the form.
    ASSERT_EQ(3, form.GetControlCount());
    const Label* pName = dynamic_cast<const Label*>(form.GetControl(0));
    ASSERT_NE(nullptr, pName);
    EXPECT_EQ(String("IDC_NAME"), pName->GetName());
    EXPECT_EQ(Rectangle(10, 20, 200, 40), pName->GetBounds());
    EXPECT_EQ(String("Store name"), pName->GetText());
    EXPECT_EQ(30, pName->GetTextSize());
    EXPECT_EQ(Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD, pName->GetTextStyle());
    EXPECT_EQ(Color(255, 0, 0), pName->GetTextColor());
    // With eight hex digits the first pair is taken as alpha, so #80112233 gives the ARGB value
    // 0x80112233.
    EXPECT_EQ(Color(0x80112233u), pName->GetBackgroundColor());

    const Panel* pPanel = dynamic_cast<const Panel*>(form.GetControl("IDF_SCROLLPANEL", false));
    ASSERT_NE(nullptr, pPanel);
    EXPECT_EQ(Color(0xEE, 0xEE, 0xEE), pPanel->GetBackgroundColor());
    ASSERT_EQ(2, pPanel->GetControlCount());
    const Label* pFirst = dynamic_cast<const Label*>(pPanel->GetControl(0));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(Osp::Ui::Controls::LABEL_TEXT_STYLE_ITALIC, pFirst->GetTextStyle());
    const Button* pCall = dynamic_cast<const Button*>(pPanel->GetControl(1));
    ASSERT_NE(nullptr, pCall);
    EXPECT_EQ(pCall, form.GetControl("call", true));
    // call sits inside the panel, so only a recursive search finds it.
    EXPECT_EQ(nullptr, form.GetControl("call", false));
    EXPECT_EQ(101, pCall->GetActionId());
    EXPECT_EQ(String("Call"), pCall->GetText());

    const Button* pOk = dynamic_cast<const Button*>(form.GetControl(2));
    ASSERT_NE(nullptr, pOk);
    // A negative y in the resource is kept as written, just as SetPosition accepts negative
    // positions.
    EXPECT_EQ(Rectangle(300, -5, 100, 50), pOk->GetBounds());
    EXPECT_EQ(102, pOk->GetActionId());

    // Construct succeeds only once per form; a second call fails with E_INVALID_STATE even for the
    // same valid resource.
    EXPECT_EQ(E_INVALID_STATE, form.Construct("IDF_STORE"));
}

TEST_F(FormResourceTest, DeclaresScrollPanelsWebViewsAndTheKeysOfTheSoftkeyBar)
{
    m_resources.Write("480x800", "IDF_PAGE", R"(<form title="Store" softkey1="Back" softkey1Action="100"
      optionkey="true" optionkeyAction="102">
  <scrollpanel name="IDF_SCROLLPANEL" x="0" y="0" width="480" height="500" background="#F0F0F0">
    <label name="name" x="10" y="10" width="460" height="40" text="Corner Cafe" align="center"/>
    <label name="details" x="10" y="60" width="460" height="400" text="Open daily" align="right"/>
    <button name="call" x="10" y="480" width="220" height="60" text="Call" actionId="101"/>
    <button name="coupon" x="10" y="560" width="220" height="60" text="Coupon" actionId="105"/>
  </scrollpanel>
  <web name="IDC_WEB" x="0" y="510" width="480" height="150" url="http://example.com/menu"/>
  <web name="IDC_BLANK" x="0" y="0" width="10" height="10"/>
</form>
)");
    Form form;
    ASSERT_EQ(E_SUCCESS, form.Construct("IDF_PAGE"));
    EXPECT_EQ(String("Back"), form.GetSoftkeyText(Osp::Ui::Controls::SOFTKEY_1));
    EXPECT_EQ(100, form.GetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_1));
    // The resource gives no softkey 0, so its action id reads -1.
    EXPECT_EQ(-1, form.GetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_0));
    EXPECT_TRUE(form.HasOptionkey());
    EXPECT_EQ(102, form.GetOptionkeyActionId());

    const auto* pPanel = dynamic_cast<const Osp::Ui::Controls::ScrollPanel*>(form.GetControl("IDF_SCROLLPANEL", false));
    ASSERT_NE(nullptr, pPanel);
    EXPECT_EQ(Rectangle(0, 0, 480, 500), pPanel->GetBounds());
    EXPECT_EQ(Color(0xF0, 0xF0, 0xF0), pPanel->GetBackgroundColor());
    ASSERT_EQ(4, pPanel->GetControlCount());
    // Here the content height is the bottom edge of coupon, 560 + 60 = 620, which exceeds the
    // panel's height of 500.
    EXPECT_EQ(620, pPanel->GetContentHeight()) << "taller than the panel: it scrolls";
    const auto* pName = dynamic_cast<const Label*>(pPanel->GetControl(0));
    const auto* pDetails = dynamic_cast<const Label*>(pPanel->GetControl(1));
    const auto* pCall = dynamic_cast<const Button*>(pPanel->GetControl(2));
    const auto* pCoupon = dynamic_cast<const Button*>(pPanel->GetControl(3));
    ASSERT_TRUE(pName != nullptr && pDetails != nullptr && pCall != nullptr && pCoupon != nullptr);
    EXPECT_EQ(Osp::Ui::Controls::ALIGNMENT_CENTER, pName->GetTextHorizontalAlignment());
    EXPECT_EQ(Osp::Ui::Controls::ALIGNMENT_RIGHT, pDetails->GetTextHorizontalAlignment());
    EXPECT_EQ(String("Coupon"), pCoupon->GetText());
    EXPECT_EQ(105, pCoupon->GetActionId());

    const auto* pWeb = dynamic_cast<const Osp::Web::Controls::Web*>(form.GetControl("IDC_WEB", false));
    ASSERT_NE(nullptr, pWeb);
    EXPECT_EQ(Rectangle(0, 510, 480, 150), pWeb->GetBounds());
    EXPECT_EQ(String("http://example.com/menu"), pWeb->GetUrl());
    const auto* pBlank = dynamic_cast<const Osp::Web::Controls::Web*>(form.GetControl("IDC_BLANK", false));
    ASSERT_NE(nullptr, pBlank);
    EXPECT_TRUE(pBlank->GetUrl().IsEmpty());
}

TEST_F(FormResourceTest, EachScreenProfileReadsItsOwnFolder)
{
    m_resources.Write("480x800", "IDF_MAIN", R"(<form title="high"/>)");
    m_resources.Write("240x400", "IDF_MAIN", R"(<form title="low"/>)");
    // IDF_HIGH_ONLY exists only in the high folder, so the case below shows that the low profile
    // does not fall back to it.
    m_resources.Write("480x800", "IDF_HIGH_ONLY", R"(<form title="high"/>)");

    const struct {
        ScreenProfile profile;
        const char* id;
        result expected;
        const char* title;
    } cases[] = {
        {SCREEN_PROFILE_HIGH, "IDF_MAIN", E_SUCCESS, "high"},
        {SCREEN_PROFILE_LOW, "IDF_MAIN", E_SUCCESS, "low"},
        {SCREEN_PROFILE_HIGH, "IDF_HIGH_ONLY", E_SUCCESS, "high"},
        {SCREEN_PROFILE_LOW, "IDF_HIGH_ONLY", E_FILE_NOT_FOUND, ""},
        {SCREEN_PROFILE_HIGH, "IDF_ABSENT", E_FILE_NOT_FOUND, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.profile == SCREEN_PROFILE_LOW ? " low" : " high"));
        // Each case builds its own frame, because constructing a frame sets the profile that
        // Form::Construct reads from.
        Frame device;
        ASSERT_EQ(E_SUCCESS, device.Construct(c.profile));
        Form form;
        EXPECT_EQ(c.expected, form.Construct(c.id));
        // After a failure the title stays empty, which is why those cases expect an empty title.
        EXPECT_EQ(String(c.title), form.GetTitleText());
        if (c.expected == E_SUCCESS) {
            // A loaded form takes the canvas bounds of whichever profile its frame set.
            EXPECT_EQ(device.GetCanvasBounds(), form.GetBounds());
        }
    }
}

TEST_F(FormResourceTest, MalformedResourcesAreInvalidDataAndLeaveTheFormUntouched)
{
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"not XML", "this is no form"},
        {"empty file", ""},
        {"unclosed element", "<form title=\"x\"><label width=\"1\" height=\"1\"></form>"},
        {"mismatched closing tag", "<form><panel width=\"1\" height=\"1\"></label></form>"},
        {"another root", "<screen title=\"x\"/>"},
        {"two roots", "<form/><form/>"},
        {"unknown control", "<form><slider width=\"10\" height=\"10\"/></form>"},
        {"unknown attribute", "<form><label width=\"10\" height=\"10\" colour=\"#FFFFFF\"/></form>"},
        {"text among controls", "<form>hello<label width=\"10\" height=\"10\"/></form>"},
        {"width missing", "<form><label height=\"10\"/></form>"},
        {"negative height", "<form><label width=\"10\" height=\"-1\"/></form>"},
        {"number with junk", "<form><label x=\"12px\" width=\"10\" height=\"10\"/></form>"},
        {"empty number", "<form><button width=\"\" height=\"10\"/></form>"},
        {"bad colour", "<form background=\"#12345\"/>"},
        {"colour without hash", "<form><label width=\"1\" height=\"1\" color=\"FF0000\"/></form>"},
        {"bad boolean", "<form optionkey=\"yes\"/>"},
        {"bold and italic", "<form><label width=\"1\" height=\"1\" bold=\"true\" italic=\"true\"/></form>"},
        {"bad action id", "<form softkey0Action=\"back\"/>"},
        {"bad child of a panel",
         "<form><panel width=\"9\" height=\"9\"><image width=\"1\" height=\"1\"/></panel></form>"},
        {"bad child of a scroll panel",
         "<form><scrollpanel width=\"9\" height=\"9\"><label height=\"1\"/></scrollpanel></form>"},
        {"unknown alignment", "<form><label width=\"1\" height=\"1\" align=\"middle\"/></form>"},
        {"web view with text", "<form><web width=\"9\" height=\"9\" text=\"x\"/></form>"},
        {"web view without a size", "<form><web url=\"http://example.com/\"/></form>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same id, replacing the previous case's file.
        m_resources.Write("480x800", "IDF_BROKEN", c.text);
        Form form;
        EXPECT_EQ(E_INVALID_DATA, form.Construct("IDF_BROKEN"));
        // A failed Construct must add no controls and set no title or softkeys, even when valid
        // elements come before the error, as in the mismatched closing tag.
        EXPECT_EQ(0, form.GetControlCount());
        EXPECT_FALSE(form.HasTitle());
        EXPECT_FALSE(form.HasSoftkeys());
        // Still unconstructed: a good resource builds it afterwards.
        m_resources.Write("480x800", "IDF_GOOD", R"(<form title="good"><label width="1" height="1"/></form>)");
        EXPECT_EQ(E_SUCCESS, form.Construct("IDF_GOOD"));
        EXPECT_EQ(1, form.GetControlCount());
    }
}

TEST_F(FormResourceTest, NestingBeyondAnyFormIsRefusedBeforeTheParserRecursesIntoIt)
{
    // Builds a form with depth copies of open followed by depth copies of close, so every element
    // is open at the deepest point.
    const auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string text = "<form>";
        for (int i = 0; i < depth; ++i) {
            text += open;
        }
        for (int i = 0; i < depth; ++i) {
            text += close;
        }
        return text + "</form>";
    };
    const struct {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        // Just under the size limit, every element open at once: parsed as they
        // stand, both would exhaust the stack.
        {"145,000 nested elements", nested("<a>", "</a>", 145000), "nests deeper than 200 elements"},
        {"340,000 elements never closed", nested("<a>", "", 340000), "is not well-formed XML"},
        {"one level past the parser's limit", nested("<a>", "</a>", 200), "nests deeper than 200 elements"},
        {"within the parser's limit, past the panels' limit",
         nested("<panel width=\"1\" height=\"1\">", "</panel>", 17), "panels nest deeper than 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_resources.Write("480x800", "IDF_DEEP", c.text);
        // LogCapture collects what is logged during the case. The expected message shows which
        // check refused the resource: element depth, well-formedness or panel depth.
        Osp::Base::LogCapture capture;
        Form form;
        EXPECT_EQ(E_INVALID_DATA, form.Construct("IDF_DEEP"));
        EXPECT_EQ(0, form.GetControlCount());
        // IsConstructed being false confirms that no partly built form survives the refusal.
        EXPECT_FALSE(form.IsConstructed());
        EXPECT_TRUE(capture.Contains(c.logged));
    }
}

TEST_F(FormResourceTest, ResourceIdsNameFilesInTheFolderOnly)
{
    m_resources.Write("480x800", "IDF_MAIN", R"(<form title="x"/>)");
    // The empty id and both ids that name a path are refused, even though the first path leads
    // back to the existing IDF_MAIN file.
    for (const char* id : {"", "../480x800/IDF_MAIN", "480x800/IDF_MAIN"}) {
        Form form;
        EXPECT_EQ(E_INVALID_ARG, form.Construct(id)) << id;
    }
}

TEST(FormGeometryTest, ClientAreaLiesBetweenTheBarsInEveryOrientation)
{
    // The title bar is 60 pixels tall and the softkey bar 80 on the high profile, 30 and 40 on the
    // low one. For example, high portrait gives 800 - 60 - 80 = 660, and high landscape gives 480
    // - 60 - 80 = 340.
    const struct {
        ScreenProfile profile;
        Osp::Ui::Orientation orientation;
        bool title;
        bool softkeys;
        Rectangle client;
    } cases[] = {
        {SCREEN_PROFILE_HIGH, Osp::Ui::ORIENTATION_PORTRAIT, true, true, Rectangle(0, 60, 480, 660)},
        {SCREEN_PROFILE_HIGH, Osp::Ui::ORIENTATION_LANDSCAPE, true, true, Rectangle(0, 60, 800, 340)},
        {SCREEN_PROFILE_HIGH, Osp::Ui::ORIENTATION_PORTRAIT_REVERSE, true, false, Rectangle(0, 60, 480, 740)},
        {SCREEN_PROFILE_HIGH, Osp::Ui::ORIENTATION_LANDSCAPE_REVERSE, false, true, Rectangle(0, 0, 800, 400)},
        {SCREEN_PROFILE_LOW, Osp::Ui::ORIENTATION_PORTRAIT, true, true, Rectangle(0, 30, 240, 330)},
        {SCREEN_PROFILE_LOW, Osp::Ui::ORIENTATION_LANDSCAPE, true, true, Rectangle(0, 30, 400, 170)},
        {SCREEN_PROFILE_LOW, Osp::Ui::ORIENTATION_PORTRAIT, false, false, Rectangle(0, 0, 240, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.client));
        Frame frame;
        ASSERT_EQ(E_SUCCESS, frame.Construct(c.profile));
        Form* pForm = new Form();
        // An empty title gives a form with no title bar, so its client area starts at y 0.
        ASSERT_EQ(E_SUCCESS, pForm->Construct(c.title ? "Title" : "", c.softkeys, false));
        ASSERT_EQ(E_SUCCESS, frame.AddControl(*pForm));
        frame.SetOrientation(c.orientation);
        EXPECT_EQ(c.client, pForm->GetClientAreaBounds());
        EXPECT_EQ(frame.GetCanvasBounds(), pForm->GetBounds());
        // The check relies on Orientation and OrientationStatus sharing values for these four
        // orientations.
        EXPECT_EQ(static_cast<Osp::Ui::OrientationStatus>(c.orientation), pForm->GetOrientationStatus());
    }
}

class FormLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(E_SUCCESS, m_frame.Construct(SCREEN_PROFILE_HIGH));
        m_pForm = new VunaTest::ProbeForm(m_log);
        ASSERT_EQ(E_SUCCESS, m_pForm->Construct("Layer", true, false));
        ASSERT_EQ(E_SUCCESS, m_frame.AddControl(*m_pForm));
        Render(m_frame);  // the first redraw is over
        // Zeroing the count after that first render lets each test count only the OnDraw calls it
        // causes itself.
        m_log.drawn = 0;
    }
    // Events left queued by a test are run before the frame and the form are destroyed.
    void TearDown() override { VunaTest::DrainEvents(); }

    VunaTest::ProbeForm::Log m_log;
    Frame m_frame;
    VunaTest::ProbeForm* m_pForm = nullptr;
};

TEST_F(FormLayerTest, CanvasPaintsTheClientAreaUnderTheControls)
{
    const Rectangle client = m_pForm->GetClientAreaBounds();
    std::unique_ptr<Canvas> canvas(m_pForm->GetCanvasN());
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(client.width, canvas->GetBounds().width);
    EXPECT_EQ(client.height, canvas->GetBounds().height);
    // The rectangle reaches far beyond the client area, yet the title bar stays unpainted, as
    // checked below. The canvas is cut to the client area, and its origin is the area's top-left
    // corner.
    ASSERT_EQ(E_SUCCESS, canvas->FillRectangle(Color(200, 0, 0), Rectangle(0, -100, 2000, 2000)));
    Label* pLabel = new Label();
    pLabel->Construct(Rectangle(10, 10, 50, 50), "");
    pLabel->SetBackgroundColor(Color(0, 0, 200));
    m_pForm->AddControl(*pLabel);

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    EXPECT_EQ(Color(200, 0, 0), PixelAt(*screen, 5, client.y + 5));
    // The client area's last pixel is painted as well, so the canvas covers the whole area.
    EXPECT_EQ(Color(200, 0, 0), PixelAt(*screen, client.width - 1, client.y + client.height - 1));
    EXPECT_EQ(Color(0, 0, 200), PixelAt(*screen, 20, client.y + 20));
    EXPECT_NE(Color(200, 0, 0), PixelAt(*screen, 5, client.y - 5)) << "the title bar";
    EXPECT_NE(Color(200, 0, 0), PixelAt(*screen, 5, client.y + client.height)) << "the softkey bar";

    // A canvas on part of the form takes the form's coordinates.
    std::unique_ptr<Canvas> part(m_pForm->GetCanvasN(Rectangle(100, client.y + 100, 10, 10)));
    ASSERT_NE(nullptr, part);
    part->FillRectangle(Color(0, 200, 0), Rectangle(0, 0, 10, 10));
    // The part canvas's (5, 5) lands at form point (105, client.y + 105), because that canvas's
    // origin is the corner of the rectangle it was given.
    EXPECT_EQ(Color(0, 200, 0), PixelAt(*Render(m_frame), 105, client.y + 105));
}

TEST_F(FormLayerTest, LayerKeepsItsPixelsUntilTheFormIsRedrawn)
{
    const Rectangle client = m_pForm->GetClientAreaBounds();
    std::unique_ptr<Canvas> canvas(m_pForm->GetCanvasN());
    ASSERT_NE(nullptr, canvas);
    canvas->FillRectangle(Color(0, 150, 0), Rectangle(0, 0, 50, 50));
    ASSERT_EQ(E_SUCCESS, canvas->Show());
    // Show only marks the frame for a redraw. The painted pixels then survive repeated renders.
    EXPECT_TRUE(m_frame.IsRedrawPending());

    EXPECT_EQ(Color(0, 150, 0), PixelAt(*Render(m_frame), 10, client.y + 10));
    EXPECT_EQ(Color(0, 150, 0), PixelAt(*Render(m_frame), 10, client.y + 10));
    EXPECT_EQ(0, m_log.drawn) << "showing a canvas does not run OnDraw";

    // A redraw clears the layer and lets OnDraw paint it anew.
    m_pForm->onDraw = [this] {
        std::unique_ptr<Canvas> fresh(m_pForm->GetCanvasN());
        fresh->FillRectangle(Color(150, 0, 150), Rectangle(40, 40, 10, 10));
    };
    m_pForm->RequestRedraw(true);
    EXPECT_EQ(0, m_log.drawn) << "later, on the event thread";
    VunaTest::DrainEvents();
    EXPECT_EQ(1, m_log.drawn);
    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    EXPECT_EQ(1, m_log.drawn) << "nothing pending any more";
    // (10, client.y + 10) was green before the redraw and is now white, while (45, 45) lies inside
    // the 10 by 10 square that OnDraw fills at (40, 40).
    EXPECT_EQ(Color(255, 255, 255), PixelAt(*screen, 10, client.y + 10));
    EXPECT_EQ(Color(150, 0, 150), PixelAt(*screen, 45, client.y + 45));
}

TEST_F(FormLayerTest, OnDrawRunsForEveryKindOfRedraw)
{
    // drawsAtOnce counts the OnDraw calls made inside the call itself; the rest are queued. In
    // every case exactly one OnDraw has run once Render has drawn the frame, and draining events
    // afterwards adds none.
    const struct {
        const char* what;
        std::function<void()> redraw;
        int drawsAtOnce;
    } cases[] = {
        {"form draw", [this] { m_pForm->Draw(); }, 1},
        {"form show", [this] { m_pForm->Show(); }, 1},
        {"frame draw", [this] { m_frame.Draw(); }, 1},
        {"frame redraw request", [this] { m_frame.RequestRedraw(true); }, 0},
        {"form redraw request", [this] { m_pForm->RequestRedraw(false); }, 0},
        {"becoming current", [this] { m_frame.SetCurrentForm(*m_pForm); }, 0},
        {"device turning", [this] { m_frame.SetOrientation(Osp::Ui::ORIENTATION_LANDSCAPE); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.drawn = 0;
        c.redraw();
        EXPECT_EQ(c.drawsAtOnce, m_log.drawn);
        Render(m_frame);
        EXPECT_EQ(1, m_log.drawn);
        VunaTest::DrainEvents();
        EXPECT_EQ(1, m_log.drawn);
    }
}

TEST_F(FormLayerTest, RedrawOfAControlLeavesTheFormsLayerAlone)
{
    Label* pLabel = new Label();
    pLabel->Construct(Rectangle(0, 0, 10, 10), "");
    m_pForm->AddControl(*pLabel);
    pLabel->RequestRedraw(true);
    pLabel->Draw();
    VunaTest::DrainEvents();
    Render(m_frame);
    // Redrawing a label on its own must neither call the form's OnDraw nor leave a frame redraw
    // pending.
    EXPECT_EQ(0, m_log.drawn);
    EXPECT_FALSE(m_frame.IsRedrawPending());
}

}  // namespace
