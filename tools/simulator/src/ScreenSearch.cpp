/*
 * Resolves a tap name to a control or softkey on the device's frame. Find walks the frame's
 * windows from the top, then the current form, and in each place tries FindByName, FindButton and
 * FindLabel, all built on FindShown's depth-first walk over shown controls.
 */
#include "ScreenSearch.h"

#include <functional>

#include "vuna/ui/Container.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"

namespace VunaSim {

using Osp::Base::String;
using Osp::Ui::Container;
using Osp::Ui::Control;

namespace {

// The first shown control under root, depth first, that matches.
const Control* FindShown(const Container& root, const std::function<bool(const Control&)>& matches)
{
    for (int i = 0; i < root.GetControlCount(); ++i) {
        const Control* pChild = root.GetControl(i);
        // A hidden child is skipped with its whole subtree, so nothing inside a hidden container
        // is found.
        if (!pChild->GetShowState()) {
            continue;
        }
        if (matches(*pChild)) {
            return pChild;
        }
        // Recursing before moving to the next sibling makes a match deep in an earlier child win
        // over a later sibling.
        if (const auto* pInner = dynamic_cast<const Container*>(pChild)) {
            if (const Control* pFound = FindShown(*pInner, matches)) {
                return pFound;
            }
        }
    }
    return nullptr;
}

const Control* FindByName(const Container& root, const String& name)
{
    return FindShown(root, [&name](const Control& control) { return control.GetName() == name; });
}

const Control* FindButton(const Container& root, const String& text)
{
    return FindShown(root, [&text](const Control& control) {
        const auto* pButton = dynamic_cast<const Osp::Ui::Controls::Button*>(&control);
        return pButton != nullptr && pButton->GetText() == text;
    });
}

const Control* FindLabel(const Container& root, const String& text)
{
    return FindShown(root, [&text](const Control& control) {
        const auto* pLabel = dynamic_cast<const Osp::Ui::Controls::Label*>(&control);
        return pLabel != nullptr && pLabel->GetText() == text;
    });
}

}  // namespace

TapTarget ScreenSearch::Find(const Osp::Ui::Controls::Frame& frame, const String& name)
{
    TapTarget target;
    // The highest window index is taken as the top, so the search goes from the top down.
    for (int i = frame.GetWindowCount() - 1; i >= 0; --i) {
        const Osp::Ui::Window& window = *frame.GetWindow(i);
        // The order is the priority: a control's name beats a button's text, which beats a label's
        // text.
        for (auto find : {FindByName, FindButton, FindLabel}) {
            target.pControl = find(window, name);
            if (target.pControl != nullptr) {
                return target;
            }
        }
        if (window.IsModal()) {
            return target;  // nothing beneath can be reached
        }
    }
    const Osp::Ui::Controls::Form* pForm = frame.GetCurrentForm();
    if (pForm == nullptr || !pForm->GetShowState()) {
        return target;
    }
    // On the form the label search waits until after the softkeys, so a softkey beats a label with
    // the same text.
    for (auto find : {FindByName, FindButton}) {
        target.pControl = find(*pForm, name);
        if (target.pControl != nullptr) {
            return target;
        }
    }
    if (pForm->HasSoftkeys()) {
        for (Osp::Ui::Controls::Softkey softkey : {Osp::Ui::Controls::SOFTKEY_0, Osp::Ui::Controls::SOFTKEY_1}) {
            // An empty name is refused here so it cannot match a softkey without text.
            if (!name.IsEmpty() && pForm->GetSoftkeyText(softkey) == name) {
                target.isSoftkey = true;
                target.softkey = softkey;
                return target;
            }
        }
    }
    target.pControl = FindLabel(*pForm, name);
    // When the label search also fails, pControl is null and isSoftkey is still false, so Found()
    // is false.
    return target;
}

}  // namespace VunaSim
