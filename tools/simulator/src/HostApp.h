#pragma once
// What the simulator needs from the app it runs on the device, whichever app
// that is. The device driver installs and starts it, watches its frame and
// asks whether it ended; the step runner switches its forms and hands it the
// host steps. Everything runs on the event thread.

#include <functional>
#include <memory>
#include <string>

#include "ScriptStep.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Ui { namespace Controls {
class Frame;
}}}  // namespace Osp::Ui::Controls

namespace VunaSim {

class DeviceObserver;
struct SimOptions;

enum class HostForm { Main, Second };

// What an app lets the device's steps do beyond a person's input: switch it
// between its main and second form (`form main|second`) and make its own
// calls into its ad library (`host ...`). The sample app does both; any
// other app neither.
struct AppAbilities {
    bool switchesForms = false;
    bool hostSteps = false;

    // False with a message when the step needs what the app lacks.
    bool Allows(const ScriptStep& step, std::string& error) const;
};

class HostApp {
public:
    virtual ~HostApp() = default;

    // Tells the device the app's name, version and resource folder
    // (VunaDevice::Apps::Install). Called before Start, once the device's
    // settings are made.
    virtual void Install() = 0;
    // Makes the app and starts it (VunaDevice::Apps::Start). observer records
    // the simulator's events, for an app that reports its own. False with a
    // message when the app does not start.
    virtual bool Start(DeviceObserver& observer, std::string& error) = 0;
    // Ends the app (VunaDevice::Apps::Finish) and deletes it; nothing when
    // it never started.
    virtual void Finish() = 0;

    // The app's frame; null when it is not running.
    virtual Osp::Ui::Controls::Frame* GetFrame() const = 0;
    // The user ended the app (its Exit); whoever runs the loop stops.
    virtual bool IsEnded() const = 0;
    // What the steps may ask of it beyond input (none by default).
    virtual AppAbilities GetAbilities() const { return AppAbilities(); }
    // "form main" and "form second", for an app that switches forms.
    virtual result ShowForm(HostForm form)
    {
        (void)form;
        return E_INVALID_STATE;
    }
    // The form on screen now (the app may have switched by itself); an app
    // with one form is always on its main one.
    virtual HostForm GetShownForm() const { return HostForm::Main; }

    // The host steps (StepKind::HostCheckin ... HostRelease): the app's own
    // calls into its ad library, for an app that has them.
    virtual bool RunHostStep(const ScriptStep& step, std::string& error) { return GetAbilities().Allows(step, error); }
    // The zoom level and centre of a map on screen, for the view events; ""
    // when none shows.
    virtual std::string DescribeMap() const { return std::string(); }
};

// Makes the host app for a session with these options: the front-end that
// restarts a session (on the other screen profile) makes its app anew.
typedef std::function<std::unique_ptr<HostApp>(const SimOptions& options)> HostAppFactory;

}  // namespace VunaSim
