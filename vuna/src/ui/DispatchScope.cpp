#include "ui/DispatchScope.h"

#include <utility>

#include "vuna/ui/Control.h"

namespace Osp { namespace Ui {

namespace {

// The event thread is the only one that touches controls.
int g_depth = 0;
Control* g_pCaptured = nullptr;

std::vector<std::unique_ptr<Control>>& Removed()
{
    static std::vector<std::unique_ptr<Control>> removed;
    return removed;
}

}  // namespace

DispatchScope::DispatchScope()
{
    ++g_depth;
}

DispatchScope::~DispatchScope()
{
    if (--g_depth > 0) {
        return;
    }
    // Deleting a control runs destructors of host classes, which may remove
    // more controls; those are deleted at once now that no scope is open.
    while (!Removed().empty()) {
        std::vector<std::unique_ptr<Control>> batch;
        batch.swap(Removed());
    }
}

bool DispatchScope::IsOpen()
{
    return g_depth > 0;
}

void DispatchScope::DeleteLater(std::unique_ptr<Control> control)
{
    if (g_depth == 0) {
        return;  // control goes out of scope here
    }
    Removed().push_back(std::move(control));
}

Control* TouchCapture::Get()
{
    return g_pCaptured;
}

void TouchCapture::Set(Control* pControl)
{
    g_pCaptured = pControl;
}

void TouchCapture::Forget(const Control& control)
{
    if (g_pCaptured == &control) {
        g_pCaptured = nullptr;
    }
}

}}  // namespace Osp::Ui
