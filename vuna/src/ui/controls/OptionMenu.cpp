/*
 * Shows a list of rows as a window rising from the softkey bar. Each row is an OptionMenuItem
 * button added as a child control, and its action goes to m_itemListener. That listener hides the
 * menu and passes the row's action id on to the menu's own listeners. The menu is laid out across
 * the full screen width above the softkey bar, and it is laid out again when items are added or
 * removed while a frame shows it. The option key closes it.
 */
#include "vuna/ui/controls/OptionMenu.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/LastResult.h"
#include "graphics/TextPainter.h"
#include "ui/ScreenMetrics.h"
#include "ui/controls/OptionMenuItem.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Color MENU(0x2B, 0x2B, 0x2B);
const Color MENU_EDGE(0x5B, 0x8B, 0xD0);
const Color ROW_PRESSED(0x4A, 0x5A, 0x70);
const Color SEPARATOR(0x48, 0x48, 0x48);
const Color ITEM_TEXT(0xFF, 0xFF, 0xFF);
const Color ITEM_TEXT_DISABLED(0x80, 0x80, 0x80);

}  // namespace

OptionMenuItem::~OptionMenuItem() = default;

void OptionMenuItem::Paint(Canvas& screen, const Point& origin)
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Rectangle row(origin, GetSize());
    if (IsPressed()) {
        screen.FillRectangle(ROW_PRESSED, row);
    }
    screen.FillRectangle(
        SEPARATOR, Rectangle(row.x + metrics.padding, row.y + row.height - 1, row.width - 2 * metrics.padding, 1));
    Osp::Graphics::TextStyle style;
    style.sizePx = metrics.defaultTextSize;
    style.color = IsEnabled() ? ITEM_TEXT : ITEM_TEXT_DISABLED;
    style.vertical = Osp::Graphics::TextAlign::Center;
    style.wrap = false;
    Osp::Graphics::TextPainter::Paint(
        screen, Rectangle(row.x + 2 * metrics.padding, row.y, row.width - 4 * metrics.padding, row.height), GetText(),
        style, nullptr);
}

// m_itemListener is bound to this menu so that every row's action comes back to ChooseItem; the
// MENU colour becomes the ground that Window::Paint fills.
OptionMenu::OptionMenu() : m_itemListener(*this)
{
    SetBackgroundColor(MENU);
}

OptionMenu::~OptionMenu() = default;

result OptionMenu::Construct()
{
    // Construct only marks the menu as constructed; AddItem, RemoveAllItems and Show refuse to run
    // before it.
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

result OptionMenu::AddItem(const Osp::Base::String& text, int actionId)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // With nothrow new, an allocation failure arrives as a null pointer and is reported as
    // E_OUT_OF_MEMORY.
    std::unique_ptr<OptionMenuItem> item(new (std::nothrow) OptionMenuItem());
    if (!item) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    // The row starts with an empty rectangle; LayOut gives it its real place and size.
    item->Construct(Rectangle(), text);
    item->SetActionId(actionId);
    const result listening = item->AddActionEventListener(m_itemListener);
    // On this failure and on the next one, the unique_ptr still owns the row and deletes it on
    // return.
    if (IsFailed(listening)) {
        return Recorded(listening);
    }
    const result added = AddControl(*item);
    if (IsFailed(added)) {
        return Recorded(added);
    }
    // The row is released only after AddControl has succeeded, so every failing path above frees
    // it.
    item.release();  // the menu owns it now
    // While no frame shows the menu, no layout happens here.
    if (Controls::Frame* pFrame = GetShowingFrame()) {
        LayOut(pFrame->GetCanvasBounds());
    }
    return Recorded(E_SUCCESS);
}

result OptionMenu::RemoveAllItems()
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // Children are removed from the last index down, so the index passed is always valid for the
    // shrinking list.
    while (GetControlCount() > 0) {
        RemoveControl(*GetControl(GetControlCount() - 1));
    }
    if (Controls::Frame* pFrame = GetShowingFrame()) {
        LayOut(pFrame->GetCanvasBounds());
    }
    return Recorded(E_SUCCESS);
}

Button* OptionMenu::GetItem(int index) const
{
    // The dynamic_cast yields null for a child that is not a Button; GetItemText then gives an
    // empty string and GetItemActionId gives -1.
    return dynamic_cast<Button*>(GetControl(index));
}

Osp::Base::String OptionMenu::GetItemText(int index) const
{
    const Button* pItem = GetItem(index);
    return pItem != nullptr ? pItem->GetText() : Osp::Base::String();
}

int OptionMenu::GetItemActionId(int index) const
{
    const Button* pItem = GetItem(index);
    return pItem != nullptr ? pItem->GetActionId() : -1;
}

result OptionMenu::AddActionEventListener(IActionEventListener& listener)
{
    return Recorded(m_actionListeners.Add(listener));
}

result OptionMenu::RemoveActionEventListener(IActionEventListener& listener)
{
    return Recorded(m_actionListeners.Remove(listener));
}

result OptionMenu::Show()
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    return Window::Show();
}

bool OptionMenu::HandleBarKey(BarKey key)
{
    // Softkeys return false, so Frame passes them on to lower windows or the form; only the option
    // key is taken, and it closes the menu.
    if (key != BarKey::Option) {
        return false;
    }
    SetShowState(false);
    return true;
}

void OptionMenu::LayOut(const Rectangle& screen)
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Controls::Frame* pFrame = GetShowingFrame();
    const Controls::Form* pForm = pFrame != nullptr ? pFrame->GetCurrentForm() : nullptr;
    // The menu rises from the softkey bar, which stays usable below it.
    const int bottom = screen.height - (pForm != nullptr && pForm->HasSoftkeys() ? metrics.softkeyBarHeight : 0);
    // The edge strip is a quarter of the padding thick and at least 1 pixel; for example, padding
    // 8 gives 2.
    const int edge = std::max(1, metrics.padding / 4);
    // An empty menu is still one row tall.
    const int rows = std::max(1, GetItemCount());
    // The height is capped at the space above the bar, so the menu never starts above the screen's
    // top. For example, with bottom 300, edge 2 and three rows of 40, the height is 122 and the
    // menu's y is 178.
    const int height = std::min(bottom, edge + rows * metrics.listRowHeight);
    SetBounds(Rectangle(0, bottom - height, screen.width, height));
    for (int i = 0; i < GetItemCount(); ++i) {
        // Rows are stacked under the edge strip, each one full width and one list row tall.
        GetControl(i)->SetBounds(Rectangle(0, edge + i * metrics.listRowHeight, screen.width, metrics.listRowHeight));
    }
}

void OptionMenu::Paint(Canvas& screen, const Point& origin)
{
    Window::Paint(screen, origin);
    const int edge = std::max(1, ScreenMetrics::Of(*this).padding / 4);
    // The edge is drawn over the top of the painted window, matching the gap that LayOut leaves
    // above the first row.
    screen.FillRectangle(MENU_EDGE, Rectangle(origin.x, origin.y, GetSize().width, edge));
}

void OptionMenu::ItemListener::OnActionPerformed(const Control&, int actionId)
{
    // Every row's action arrives here with that row's action id.
    m_menu.ChooseItem(actionId);
}

void OptionMenu::ChooseItem(int actionId)
{
    // The menu is hidden before any listener runs, so listeners see it already closed.
    SetShowState(false);
    // A listener may delete the menu (its form owns it); nothing here
    // touches the menu afterwards.
    m_actionListeners.Notify(
        [this, actionId](IActionEventListener& listener) { listener.OnActionPerformed(*this, actionId); });
}

}}}  // namespace Osp::Ui::Controls
