/*
 * Runs the app on the simulator for the browser, one Simulator session at a time in m_pSession.
 * Start builds it and Finish ends it, adding its device time to a running total. Keys, rotations
 * and form switches become script lines that go through the parser and the session's step runner,
 * numbered by one counter. Touches go straight to the driver and are observed at once. Event-log
 * lines reach the listener through OnEventLine, which also turns app-control events into
 * hand-offs. GetState reads the frame for size, orientation, form and key labels.
 */
#include "SimulatorDevice.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sstream>

#include "HandoffScreen.h"
#include "PlatformText.h"
#include "ScreenSearch.h"
#include "ScriptParser.h"
#include "Simulator.h"
#include "vuna/device/Screen.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/OptionMenu.h"

namespace VunaSim {

using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Frame;

namespace {

// The last return is reached only for a value outside the enum.
Osp::Ui::TouchStatus StatusOf(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::Pressed:
        return Osp::Ui::TOUCH_PRESSED;
    case TouchPhase::Moved:
        return Osp::Ui::TOUCH_MOVED;
    case TouchPhase::Released:
        return Osp::Ui::TOUCH_RELEASED;
    case TouchPhase::Long:
        return Osp::Ui::TOUCH_LONG_PRESSED;
    case TouchPhase::Double:
        return Osp::Ui::TOUCH_DOUBLE_PRESSED;
    }
    return Osp::Ui::TOUCH_RELEASED;
}

// The softkey bar is the strip of the form below its client area; softkey 0
// is drawn at its left end, softkey 1 at its right end, each about a third.
Rectangle SoftkeyArea(const Osp::Ui::Controls::Form& form, Osp::Ui::Controls::Softkey softkey)
{
    const Rectangle bounds = form.GetAbsoluteBounds();
    const Rectangle client = form.GetClientAreaBounds();
    // The bar starts below the client area. With bounds (0,0,240,400) and client y 30, height 320:
    // top is 350, third is 80, softkey 1 sits at x 160, and the height is 50.
    const int top = bounds.y + client.y + client.height;
    const int third = bounds.width / 3;
    const int x = softkey == Osp::Ui::Controls::SOFTKEY_0 ? bounds.x : bounds.x + bounds.width - third;
    return Rectangle(x, top, third, bounds.y + bounds.height - top);
}

// What each key below the screen does now, as a person reads it: the
// windows take keys first, from the top down (the screen of a hand-off takes
// every key and goes back with softkey 1; the option menu closes with the
// option key), then the form's softkey bar.
void ReadKeyLabels(const Frame& frame, DeviceState& state)
{
    bool optionTaken = false;
    // Windows are walked from the highest index down, the order the comment above calls top down.
    for (int i = frame.GetWindowCount() - 1; i >= 0; --i) {
        const Osp::Ui::Window* pWindow = frame.GetWindow(i);
        // A hand-off screen ends the search, so the form's labels are never read and softkey 0 and
        // the option key keep their default labels.
        if (dynamic_cast<const HandoffScreen*>(pWindow) != nullptr) {
            state.softkey1Label = HandoffScreen::BackLabel();
            return;
        }
        // Only the first option menu found sets the label; the flag also keeps the form's "Menu"
        // from replacing it.
        if (dynamic_cast<const Osp::Ui::Controls::OptionMenu*>(pWindow) != nullptr && !optionTaken) {
            state.optionLabel = "Close menu";
            optionTaken = true;
        }
    }
    const Osp::Ui::Controls::Form* pForm = frame.GetCurrentForm();
    if (pForm == nullptr) {
        return;
    }
    // Without softkeys both softkey labels keep their defaults.
    if (pForm->HasSoftkeys()) {
        state.softkey0Label = ToUtf8(pForm->GetSoftkeyText(Osp::Ui::Controls::SOFTKEY_0));
        state.softkey1Label = ToUtf8(pForm->GetSoftkeyText(Osp::Ui::Controls::SOFTKEY_1));
    }
    if (!optionTaken && pForm->HasOptionkey()) {
        state.optionLabel = "Menu";
    }
}

const char* KeyName(StepKey key)
{
    switch (key) {
    case StepKey::Softkey0:
        return "softkey0";
    case StepKey::Softkey1:
        return "softkey1";
    case StepKey::Option:
        return "option";
    }
    return "";
}

}  // namespace

SimulatorDevice::SimulatorDevice(const SimOptions& options, HostAppFactory makeHost, EventLog& events)
    : m_options(options), m_makeHost(std::move(makeHost)), m_events(events)
{
    // The lambda captures this, so the destructor clears the listener before the device is gone.
    m_events.SetLineListener([this](const std::string& line) { OnEventLine(line); });
}

SimulatorDevice::~SimulatorDevice()
{
    // Finish runs while the line listener is still set, so any lines logged as the session ends
    // still pass through OnEventLine.
    Finish();
    m_events.SetLineListener(nullptr);
}

bool SimulatorDevice::Start(std::string& error)
{
    // Each session gets a fresh host app from the factory, and the inspector is attached before
    // Start runs; a failed start drops the session, so m_pSession stays null.
    m_pSession.reset(new Simulator(m_options, m_makeHost(m_options), m_events));
    m_pSession->GetDriver().GetObserver().SetInspector(&m_inspector);
    if (!m_pSession->Start(error)) {
        m_pSession.reset();
        return false;
    }
    return true;
}

void SimulatorDevice::Finish()
{
    if (m_pSession) {
        m_pSession->Finish();
        // The driver's time is read after Finish and before the reset, so it survives a profile
        // change.
        m_endedSessionsMs += m_pSession->GetDriver().GetElapsedMs();
        m_pSession.reset();
    }
}

double SimulatorDevice::GetElapsedSeconds() const
{
    const std::int64_t runningMs = m_pSession ? m_pSession->GetDriver().GetElapsedMs() : 0;
    // With 4000 ms from ended sessions and 1500 ms running, this gives 5.5 seconds.
    return static_cast<double>(m_endedSessionsMs + runningMs) / 1000.0;
}

void SimulatorDevice::SetListener(Listener* pListener)
{
    m_pListener = pListener;
}

void SimulatorDevice::OnEventLine(const std::string& line)
{
    // Without a listener, hand-off events are not parsed either.
    if (m_pListener == nullptr) {
        return;
    }
    m_pListener->OnEventLine(line);
    // The hand-off's event names the application and its arguments.
    if (line.find("\"kind\":\"app-control\"") == std::string::npos) {
        return;
    }
    boost::property_tree::ptree event;
    try {
        std::istringstream in(line);
        boost::property_tree::read_json(in, event);
    } catch (const boost::property_tree::ptree_error&) {
        return;
    }
    std::vector<std::string> arguments;
    if (const auto args = event.get_child_optional("args")) {
        for (const auto& argument : *args) {
            // Each child of "args" gives its data, so a JSON array of strings yields its values in
            // order.
            arguments.push_back(argument.second.data());
        }
    }
    // A missing "id" hands an empty string to TitleFor.
    m_pListener->OnHandoff(HandoffScreen::TitleFor(event.get<std::string>("id", "")), arguments);
}

bool SimulatorDevice::RunRealTime(int sliceMs, double speed)
{
    if (!m_pSession) {
        return false;
    }
    DeviceDriver& driver = m_pSession->GetDriver();
    driver.RunRealTime(sliceMs, speed);
    const Frame* pFrame = driver.GetFrame();
    // After the slice, the result says whether the frame has a redraw pending, false when no frame
    // exists.
    return pFrame != nullptr && VunaDevice::Screen::IsRedrawPending(*pFrame);
}

bool SimulatorDevice::Touch(TouchPhase phase, int x, int y, std::string& error)
{
    if (!m_pSession || m_pSession->GetDriver().GetFrame() == nullptr) {
        error = "the app is not running";
        return false;
    }
    DeviceDriver& driver = m_pSession->GetDriver();
    const Osp::Graphics::Point point(x, y);
    // A point off the screen fails here, with the message filled in by IsOnScreen.
    if (!driver.IsOnScreen(point, error)) {
        return false;
    }
    driver.Touch(StatusOf(phase), point);
    // The loop runs on; only what the touch changed is read into the events now.
    driver.Observe();
    return true;
}

// The page's buttons run the same steps a script would, so that they show in
// the events as steps too.
bool SimulatorDevice::PressKey(StepKey key, std::string& error)
{
    return RunStepLine(std::string("key ") + KeyName(key), error);
}

bool SimulatorDevice::Rotate(std::string& error)
{
    // The current orientation picks the opposite, so each call toggles it.
    return RunStepLine(GetState().landscape ? "rotate portrait" : "rotate landscape", error);
}

bool SimulatorDevice::SwitchForm(std::string& error)
{
    // Switches to whichever form is not shown now.
    return RunStepLine(GetState().secondForm ? "form main" : "form second", error);
}

bool SimulatorDevice::SetProfile(ScreenChoice profile, std::string& error)
{
    // A profile change ends the session and starts a new one with the new screen, so the app
    // starts over; its earlier time carries on in m_endedSessionsMs. If Start fails, no session
    // runs.
    Finish();
    m_options.screen = profile;
    return Start(error);
}

bool SimulatorDevice::Locate(const std::string& name, LocatedArea& area, std::string& error)
{
    const Frame* pFrame = m_pSession ? m_pSession->GetDriver().GetFrame() : nullptr;
    if (pFrame == nullptr) {
        error = "the app is not running";
        return false;
    }
    // The page's UTF-8 name is converted to the platform's text for the search.
    const TapTarget target = ScreenSearch::Find(*pFrame, FromUtf8(name));
    if (!target.Found()) {
        error = "nothing named or labelled \"" + name + "\" is on screen";
        return false;
    }
    // A softkey is not a control, so its box is estimated from the form by SoftkeyArea.
    const Rectangle bounds = target.isSoftkey ? SoftkeyArea(*pFrame->GetCurrentForm(), target.softkey)
                                              : target.pControl->GetAbsoluteBounds();
    area.x = bounds.x;
    area.y = bounds.y;
    area.width = bounds.width;
    area.height = bounds.height;
    return true;
}

bool SimulatorDevice::RunStepLine(const std::string& line, std::string& error)
{
    ScriptStep step;
    if (!ScriptParser::ParseLine(line, step, error)) {
        return false;
    }
    if (step.kind == StepKind::Wait) {
        // A wait would hold the whole loop, pages included, for that long in
        // real time; here the clock runs on its own.
        error = "time passes by itself here: use the speed control to make it pass faster";
        return false;
    }
    return RunStep(step, error);
}

bool SimulatorDevice::RunStep(ScriptStep step, std::string& error)
{
    if (!m_pSession) {
        error = "the app is not running";
        return false;
    }
    // Steps are numbered from 1 by a counter that Start does not reset, so the numbers go on
    // rising across sessions.
    step.line = ++m_stepCount;
    return m_pSession->GetRunner().RunStep(step, error);
}

bool SimulatorDevice::EncodeScreen(std::string& png)
{
    // False when no session runs or the driver's encoding fails.
    return m_pSession && !IsFailed(m_pSession->GetDriver().EncodeScreen(png));
}

DeviceState SimulatorDevice::GetState() const
{
    DeviceState state;
    // Without a frame only the profile is set; every other field keeps DeviceState's defaults.
    state.profile = m_options.screen;
    const Frame* pFrame = m_pSession ? m_pSession->GetDriver().GetFrame() : nullptr;
    if (pFrame == nullptr) {
        return state;
    }
    const Rectangle screen = pFrame->GetCanvasBounds();
    state.width = screen.width;
    state.height = screen.height;
    // Either landscape orientation counts as landscape.
    state.landscape = pFrame->GetOrientation() == Osp::Ui::ORIENTATION_LANDSCAPE ||
                      pFrame->GetOrientation() == Osp::Ui::ORIENTATION_LANDSCAPE_REVERSE;
    state.secondForm = m_pSession->GetHost().GetShownForm() == HostForm::Second;
    state.switchesForms = m_pSession->GetHost().GetAbilities().switchesForms;
    ReadKeyLabels(*pFrame, state);
    return state;
}

bool SimulatorDevice::IsAppEnded() const
{
    return m_pSession && m_pSession->GetDriver().IsAppEnded();
}

}  // namespace VunaSim
