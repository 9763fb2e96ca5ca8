#include "HandoffScreen.h"

#include <algorithm>
#include <memory>

#include "PlatformText.h"
#include "vuna/app/AppControl.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/web/controls/Web.h"

namespace VunaSim {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Label;

namespace {

// Colours for the bars and texts; the bars are filled in Paint, and the text colours go to the
// labels.
const Color BROWSER_TITLE_BAR(0x1E, 0x5A, 0x9E);
const Color CALL_TITLE_BAR(0x1F, 0x6E, 0x43);
const Color CALL_BACKGROUND(0x12, 0x2A, 0x1E);
const Color TITLE_TEXT(0xFF, 0xFF, 0xFF);
const Color SOFTKEY_BAR(0x2B, 0x2B, 0x2B);
const Color SOFTKEY_EDGE(0x60, 0x60, 0x60);
const Color SOFTKEY_PRESSED(0x4A, 0x4A, 0x4A);
const Color CALL_TEXT(0xFF, 0xFF, 0xFF);
const Color CALL_NOTE(0xA8, 0xD5, 0xB8);

const char* const BROWSER = "osp.appcontrol.BROWSER";
const char* const CALL = "osp.appcontrol.CALL";

// The text after prefix in the first argument that starts with it, or null.
const std::string* After(const std::vector<std::string>& arguments, const std::string& prefix, std::string& rest)
{
    // compare with a length past a short argument's end just compares the whole argument, so an
    // argument shorter than the prefix never matches.
    for (const std::string& argument : arguments) {
        if (argument.compare(0, prefix.size(), prefix) == 0) {
            rest = argument.substr(prefix.size());
            return &argument;
        }
    }
    return nullptr;
}

Label* AddLabel(Osp::Ui::Container& parent, const char* name, const std::string& text, int size, bool bold,
                const Color& color)
{
    // Held by unique_ptr until AddControl succeeds in the call, then released so the label lives
    // on as the parent's child.
    std::unique_ptr<Label> label(new Label());
    // Empty bounds and size 0 are placeholders; LayOut sets the real bounds and text size.
    label->Construct(Rectangle(), FromUtf8(text));
    label->SetName(name);
    label->SetTextConfig(size,
                         bold ? Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD : Osp::Ui::Controls::LABEL_TEXT_STYLE_NORMAL);
    label->SetTextColor(color);
    label->SetTextHorizontalAlignment(Osp::Ui::Controls::ALIGNMENT_CENTER);
    parent.AddControl(*label);
    return label.release();
}

}  // namespace

HandoffScreen::HandoffScreen(const std::string& appControlId, const std::vector<std::string>& arguments)
    : m_title(TitleFor(appControlId)), m_subject(SubjectFor(appControlId, arguments)),
      m_isBrowser(appControlId == BROWSER)
{
    SetName(FromUtf8(m_title));
    // Controls are added in a fixed order: Page (or Status, then Number) first, then Title and
    // BackKey. LayOut reaches the first one or two by position, so this order must stay.
    if (m_isBrowser) {
        std::unique_ptr<Osp::Web::Controls::Web> page(new Osp::Web::Controls::Web());
        page->Construct(Rectangle());
        page->SetName(L"Page");
        // An empty subject loads nothing, leaving a blank page.
        if (!m_subject.empty()) {
            page->LoadUrl(FromUtf8(m_subject));
        }
        AddControl(*page);
        page.release();
    } else {
        SetBackgroundColor(CALL_BACKGROUND);
        // Only the call id shows "Calling"; any other non-browser id shows "Started with" above
        // its joined arguments.
        AddLabel(*this, "Status", appControlId == CALL ? "Calling" : "Started with", 0, false, CALL_NOTE);
        AddLabel(*this, "Number", m_subject, 0, true, CALL_TEXT);
    }
    AddLabel(*this, "Title", m_title, 0, true, TITLE_TEXT)
        ->SetTextHorizontalAlignment(Osp::Ui::Controls::ALIGNMENT_LEFT);
    // Disabled, so that touches on the key reach the screen, which acts on them.
    AddLabel(*this, "BackKey", BackLabel(), 0, true, TITLE_TEXT)->SetEnabled(false);
}

HandoffScreen::~HandoffScreen() = default;

std::string HandoffScreen::TitleFor(const std::string& appControlId)
{
    // Known ids get a short title; any other id is shown as it is.
    return appControlId == BROWSER ? "Browser" : appControlId == CALL ? "Call" : appControlId;
}

std::string HandoffScreen::SubjectFor(const std::string& appControlId, const std::vector<std::string>& arguments)
{
    std::string rest;
    // Only the first argument with the matching prefix is used; without one, a browser or call
    // falls through to the joined arguments like any other id.
    if (appControlId == BROWSER && After(arguments, "url:", rest) != nullptr) {
        return rest;
    }
    if (appControlId == CALL && After(arguments, "tel:", rest) != nullptr) {
        return rest;
    }
    std::string joined;
    for (const std::string& argument : arguments) {
        // For example {"a", "b"} gives "a b"; no arguments give "".
        joined += (joined.empty() ? "" : " ") + argument;
    }
    return joined;
}

int HandoffScreen::Scale(int highResolutionPixels) const
{
    // Sizes are given for the 480-pixel-wide screen; the small one halves them.
    const Rectangle bounds = GetBounds();
    // Uses the shorter side, so the result is the same in either orientation: 480x800 keeps
    // Scale(60)=60, 240x400 gives 30. Integer division truncates, so small sizes can reach 0.
    return highResolutionPixels * std::min(bounds.width, bounds.height) / 480;
}

Rectangle HandoffScreen::TitleBar() const
{
    return Rectangle(0, 0, GetBounds().width, Scale(60));
}

Rectangle HandoffScreen::SoftkeyBar() const
{
    const int height = Scale(80);
    // Anchored to the bottom: on 480x800 the bar is 80 high at y 720.
    return Rectangle(0, GetBounds().height - height, GetBounds().width, height);
}

Rectangle HandoffScreen::BackKey() const
{
    // Softkey 1 is the right-hand key, as on the app's forms.
    const Rectangle bar = SoftkeyBar();
    // The right-hand two fifths of the bar: 192 wide at x 288 on a 480-wide screen.
    const int width = bar.width * 2 / 5;
    return Rectangle(bar.x + bar.width - width, bar.y, width, bar.height);
}

void HandoffScreen::LayOut(const Rectangle& screen)
{
    SetBounds(screen);
    const Rectangle title = TitleBar();
    const Rectangle bar = SoftkeyBar();
    // The body is the space between the bars, e.g. y 60, height 660 on 480x800.
    const Rectangle body(0, title.height, screen.width, bar.y - title.height);
    Label* pTitle = static_cast<Label*>(GetControl(L"Title"));
    pTitle->SetTextConfig(Scale(28), Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD);
    pTitle->SetBounds(Rectangle(Scale(8), title.y, title.width - Scale(16), title.height));
    Label* pBack = static_cast<Label*>(GetControl(L"BackKey"));
    pBack->SetTextConfig(Scale(26), Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD);
    pBack->SetBounds(BackKey());
    if (m_isBrowser) {
        // Index 0 is the Web page in the browser case, which fills the whole body.
        GetControl(0)->SetBounds(body);
        return;
    }
    const int margin = Scale(24);
    Label* pStatus = static_cast<Label*>(GetControl(0));
    Label* pNumber = static_cast<Label*>(GetControl(1));
    pStatus->SetTextConfig(Scale(28), Osp::Ui::Controls::LABEL_TEXT_STYLE_NORMAL);
    pNumber->SetTextConfig(Scale(44), Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD);
    // Status sits a quarter of the way down the body, and Number 56 scaled pixels below it, both
    // inset by the margin on each side.
    pStatus->SetBounds(Rectangle(margin, body.y + body.height / 4, body.width - 2 * margin, Scale(48)));
    pNumber->SetBounds(Rectangle(margin, body.y + body.height / 4 + Scale(56), body.width - 2 * margin, Scale(120)));
}

void HandoffScreen::Paint(Canvas& screen, const Point& origin)
{
    // The bars go under the labels that name the screen and its key.
    const Osp::Graphics::Dimension size = GetSize();
    const Color background = GetBackgroundColor();
    // Drawn back to front: background, then bars, then the pressed highlight, and last the
    // children, so the Title and BackKey labels show on the bars.
    screen.FillRectangle(background, Rectangle(origin, size));
    const Rectangle title = TitleBar();
    screen.FillRectangle(m_isBrowser ? BROWSER_TITLE_BAR : CALL_TITLE_BAR,
                         Rectangle(origin.x + title.x, origin.y + title.y, title.width, title.height));
    const Rectangle bar = SoftkeyBar();
    screen.FillRectangle(SOFTKEY_BAR, Rectangle(origin.x + bar.x, origin.y + bar.y, bar.width, bar.height));
    // The top edge line is kept at least 1 pixel even when Scale(2) truncates to 0 on a small
    // screen.
    screen.FillRectangle(SOFTKEY_EDGE, Rectangle(origin.x + bar.x, origin.y + bar.y, bar.width, std::max(1, Scale(2))));
    if (m_backPressed) {
        const Rectangle back = BackKey();
        // Starts below the edge line so the line stays visible while Back is pressed.
        screen.FillRectangle(SOFTKEY_PRESSED, Rectangle(origin.x + back.x, origin.y + back.y + Scale(2), back.width,
                                                        back.height - Scale(2)));
    }
    Container::Paint(screen, origin);
}

bool HandoffScreen::HandleBarKey(Osp::Ui::BarKey key)
{
    // Only Softkey1 hides the screen; every other key is still swallowed.
    if (key == Osp::Ui::BarKey::Softkey1) {
        SetShowState(false);
    }
    return true;  // the app beneath hears no key while this screen is up
}

void HandoffScreen::DispatchTouch(Osp::Ui::TouchStatus status, const Point& localPosition,
                                  const Osp::Ui::TouchEventInfo& info)
{
    // The screen's own softkey bar: "Back" counts when the finger goes up on it.
    if (status == Osp::Ui::TOUCH_PRESSED) {
        // Remembers whether the press began on Back, and redraws so the highlight appears or
        // clears.
        m_backPressed = BackKey().Contains(localPosition);
        RequestRedraw(true);
    } else if (status == Osp::Ui::TOUCH_RELEASED) {
        // It counts only when both press and release fall inside the Back key, so a finger that
        // slides off cancels it.
        const bool back = m_backPressed && BackKey().Contains(localPosition);
        m_backPressed = false;
        RequestRedraw(true);
        if (back) {
            SetShowState(false);
            // A release on Back hides the screen and is not passed on to the children.
            return;
        }
    }
    Window::DispatchTouch(status, localPosition, info);
}

}  // namespace VunaSim
