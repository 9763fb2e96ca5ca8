/*
 * Simulates application controls on a device that knows only the browser and call controls.
 * AppManager::FindAppControlN hands out a control for a known id unless the device hooks marked it
 * unavailable. AppControl::Start checks that every argument is a String, logs the hand-off and
 * passes the id and arguments to the observer the hooks installed. The observer and the
 * unavailable ids live in one function-local Device shared by both sides.
 */
#include "vuna/app/AppControl.h"

#include "vuna/hooks/AppControlHooks.h"

#include <new>
#include <set>
#include <string>

#include "base/LastResult.h"
#include "vuna/base/Log.h"

namespace Osp { namespace App {

using Osp::Base::String;

namespace {

// Disabled ids are kept as UTF-16 text so they compare directly with String::ToU16String.
struct Device {
    Osp::Hooks::IAppControlObserver* pObserver = nullptr;  // not owned
    std::set<std::u16string> disabled;
};

Device& TheDevice()
{
    static Device device;
    return device;
}

bool IsKnown(const String& id)
{
    return id == String(APPCONTROL_BROWSER) || id == String(APPCONTROL_CALL);
}

// Log text; the arguments are ASCII in practice ("url:...", "tel:...").
std::string ToLogText(const String& text)
{
    std::string out;
    for (char16_t c : text.ToU16String()) {
        // Anything outside printable ASCII becomes '?', so a String holding "é" logs as "?".
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    return out;
}

}  // namespace

result AppControl::Start(const Osp::Base::Collection::IList* pDataList, IAppControlEventListener*)
{
    // Arguments are copied out first so that a non-string item fails the call before anything is
    // logged or reported to the observer.
    std::vector<String> arguments;
    try {
        const int count = pDataList != nullptr ? pDataList->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            const String* pText = dynamic_cast<const String*>(pDataList->GetAt(i));
            if (pText == nullptr) {
                AppLogException("Argument %d of %s is not a string.", i, ToLogText(m_id).c_str());
                return Recorded(E_INVALID_ARG);
            }
            arguments.push_back(*pText);
        }
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }

    std::string joined;
    for (const String& argument : arguments) {
        // Each argument is quoted and separated by one space, so url:a and b log as "url:a" "b".
        joined += joined.empty() ? "" : " ";
        joined += "\"" + ToLogText(argument) + "\"";
    }
    AppLog("Starting %s with %s", ToLogText(m_id).c_str(), joined.empty() ? "no arguments" : joined.c_str());
    if (Osp::Hooks::IAppControlObserver* pObserver = TheDevice().pObserver) {
        pObserver->OnAppControlStarted(m_id, arguments);
    }
    return Recorded(E_SUCCESS);
}

AppControl* AppManager::FindAppControlN(const String& appControlId, const String&)
{
    if (!IsKnown(appControlId) || TheDevice().disabled.count(appControlId.ToU16String()) != 0) {
        AppLogDebug("No application control %s on this device.", ToLogText(appControlId).c_str());
        SetLastResult(E_OBJ_NOT_FOUND);
        return nullptr;
    }
    // Allocated here and not kept, so the caller must delete it; a failed allocation yields
    // nullptr with E_OUT_OF_MEMORY.
    AppControl* pControl = new (std::nothrow) AppControl(appControlId);
    SetLastResult(pControl != nullptr ? E_SUCCESS : E_OUT_OF_MEMORY);
    return pControl;
}

}}  // namespace Osp::App

namespace Osp { namespace Hooks {

using Osp::App::TheDevice;
using Osp::Base::String;

void AppControlHooks::SetObserver(IAppControlObserver* pObserver)
{
    TheDevice().pObserver = pObserver;
}

void AppControlHooks::SetAvailable(const String& appControlId, bool available)
{
    try {
        if (available) {
            TheDevice().disabled.erase(appControlId.ToU16String());
        } else {
            TheDevice().disabled.insert(appControlId.ToU16String());
        }
    } catch (const std::bad_alloc&) {
        AppLogException("No memory to change the device's applications.");
    }
}

}}  // namespace Osp::Hooks
