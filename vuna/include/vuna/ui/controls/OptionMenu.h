#pragma once
// The menu a form opens with its option key: a list of items, each with a
// text and an action id, rising from the softkey bar over the form. A form
// typically makes, fills and shows it from its option key's action handler
// and keeps it (the menu is the form's to delete, see Window.h).
//
// Choosing an item (a tap on it) closes the menu and then raises the item's
// action id to the menu's action listeners, with the menu as the source. A
// touch outside the menu closes it and does nothing else; the option key
// closes it too; the softkeys still reach the form. The menu also closes
// when another form becomes current. Show a constructed menu to open it
// again (on top, laid out afresh).

#include "vuna/base/ListenerList.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/Window.h"

namespace Osp { namespace Ui { namespace Controls {

class Button;

class OptionMenu : public Osp::Ui::Window {
public:
    OptionMenu();
    ~OptionMenu() override;

    // E_INVALID_STATE when constructed already.
    result Construct();
    // Appends an item. E_INVALID_STATE before Construct.
    result AddItem(const Osp::Base::String& text, int actionId);
    // E_INVALID_STATE before Construct.
    result RemoveAllItems();
    int GetItemCount() const { return GetControlCount(); }
    Osp::Base::String GetItemText(int index) const;  // empty outside 0..count-1
    int GetItemActionId(int index) const;            // -1 outside 0..count-1

    // A listener is registered once however often it is added. See
    // IActionEventListener.h for what arrives.
    result AddActionEventListener(IActionEventListener& listener);     // not owned
    result RemoveActionEventListener(IActionEventListener& listener);  // E_OBJ_NOT_FOUND when absent

    // E_INVALID_STATE before Construct or when the device has no frame.
    result Show() override;

    OutsideTouch GetOutsideTouch() const override { return OutsideTouch::ClosesWindow; }
    bool BelongsToForm() const override { return true; }
    bool HandleBarKey(BarKey key) override;
    void LayOut(const Osp::Graphics::Rectangle& screen) override;
    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

private:
    // Hears the items' buttons.
    class ItemListener : public IActionEventListener {
    public:
        explicit ItemListener(OptionMenu& menu) : m_menu(menu) {}
        void OnActionPerformed(const Control& source, int actionId) override;

    private:
        OptionMenu& m_menu;
    };

    Button* GetItem(int index) const;
    void ChooseItem(int actionId);

    bool m_constructed = false;
    ItemListener m_itemListener;
    Osp::Base::ListenerList<IActionEventListener> m_actionListeners;
};

}}}  // namespace Osp::Ui::Controls
