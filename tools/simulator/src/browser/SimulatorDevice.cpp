#include "SimulatorDevice.h"

#include "PlatformText.h"
#include "ScreenSearch.h"
#include "ScriptParser.h"
#include "Simulator.h"
#include "vuna/device/Screen.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Frame;

namespace {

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
    const int top = bounds.y + client.y + client.height;
    const int third = bounds.width / 3;
    const int x = softkey == Osp::Ui::Controls::SOFTKEY_0 ? bounds.x : bounds.x + bounds.width - third;
    return Rectangle(x, top, third, bounds.y + bounds.height - top);
}

}  // namespace

SimulatorDevice::SimulatorDevice(const SimOptions& options, const std::string& serverUrl, EventLog& events)
    : m_options(options), m_serverUrl(serverUrl), m_events(events)
{
    m_events.SetLineListener([this](const std::string& line) {
        if (m_pListener != nullptr) {
            m_pListener->OnEventLine(line);
        }
    });
}

SimulatorDevice::~SimulatorDevice()
{
    Finish();
    m_events.SetLineListener(nullptr);
}

bool SimulatorDevice::Start(std::string& error)
{
    m_pSimulator.reset(new Simulator(m_options, m_serverUrl, m_events));
    m_pSimulator->SetHandoffListener([this](const std::string& title, const std::vector<std::string>& arguments) {
        if (m_pListener != nullptr) {
            m_pListener->OnHandoff(title, arguments);
        }
    });
    if (!m_pSimulator->Start(error)) {
        m_pSimulator.reset();
        return false;
    }
    return true;
}

void SimulatorDevice::Finish()
{
    if (m_pSimulator) {
        m_pSimulator->Finish();
        m_pSimulator.reset();
    }
}

double SimulatorDevice::GetElapsedSeconds() const
{
    return m_pSimulator ? static_cast<double>(m_pSimulator->GetElapsedMs()) / 1000.0 : 0.0;
}

void SimulatorDevice::SetListener(Listener* pListener)
{
    m_pListener = pListener;
}

bool SimulatorDevice::RunRealTime(int sliceMs, double speed)
{
    if (!m_pSimulator) {
        return false;
    }
    return m_pSimulator->RunRealTime(sliceMs, speed);
}

bool SimulatorDevice::Touch(TouchPhase phase, int x, int y, std::string& error)
{
    if (!m_pSimulator) {
        error = "the app is not running";
        return false;
    }
    return m_pSimulator->Touch(StatusOf(phase), Osp::Graphics::Point(x, y), error);
}

bool SimulatorDevice::PressKey(StepKey key, std::string& error)
{
    ScriptStep step;
    step.kind = StepKind::Key;
    step.key = key;
    step.text = std::string("key ") + (key == StepKey::Softkey0 ? "softkey0" : key == StepKey::Softkey1 ? "softkey1"
                                                                                                        : "option");
    return RunStep(step, error);
}

bool SimulatorDevice::Rotate(std::string& error)
{
    ScriptStep step;
    step.kind = StepKind::Rotate;
    step.landscape = !GetState().landscape;
    step.text = step.landscape ? "rotate landscape" : "rotate portrait";
    return RunStep(step, error);
}

bool SimulatorDevice::SwitchForm(std::string& error)
{
    ScriptStep step;
    step.kind = StepKind::Form;
    step.secondForm = !GetState().secondForm;
    step.text = step.secondForm ? "form second" : "form main";
    return RunStep(step, error);
}

bool SimulatorDevice::SetProfile(ScreenChoice profile, std::string& error)
{
    Finish();
    m_options.screen = profile;
    return Start(error);
}

bool SimulatorDevice::Locate(const std::string& name, LocatedArea& area, std::string& error)
{
    const Frame* pFrame = m_pSimulator ? m_pSimulator->GetAppFrame() : nullptr;
    if (pFrame == nullptr) {
        error = "the app is not running";
        return false;
    }
    const TapTarget target = ScreenSearch::Find(*pFrame, FromUtf8(name));
    if (!target.Found()) {
        error = "nothing named or labelled \"" + name + "\" is on screen";
        return false;
    }
    Rectangle bounds;
    if (target.isSoftkey) {
        bounds = SoftkeyArea(*pFrame->GetCurrentForm(), target.softkey);
    } else {
        bounds = target.pControl->GetAbsoluteBounds();
    }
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
    return RunStep(step, error);
}

bool SimulatorDevice::RunStep(ScriptStep step, std::string& error)
{
    if (!m_pSimulator) {
        error = "the app is not running";
        return false;
    }
    step.line = ++m_stepCount;
    return m_pSimulator->RunStep(step, error);
}

bool SimulatorDevice::EncodeScreen(std::string& png)
{
    Frame* pFrame = m_pSimulator ? m_pSimulator->GetAppFrame() : nullptr;
    return pFrame != nullptr && !IsFailed(VunaDevice::Screen::EncodeScreenshot(*pFrame, png));
}

DeviceState SimulatorDevice::GetState() const
{
    DeviceState state;
    state.profile = m_options.screen;
    const Frame* pFrame = m_pSimulator ? m_pSimulator->GetAppFrame() : nullptr;
    if (pFrame == nullptr) {
        return state;
    }
    const Rectangle screen = pFrame->GetCanvasBounds();
    state.width = screen.width;
    state.height = screen.height;
    state.landscape = pFrame->GetOrientation() == Osp::Ui::ORIENTATION_LANDSCAPE ||
                      pFrame->GetOrientation() == Osp::Ui::ORIENTATION_LANDSCAPE_REVERSE;
    state.secondForm = m_pSimulator->IsSecondFormShown();
    return state;
}

bool SimulatorDevice::IsAppEnded() const
{
    return m_pSimulator && m_pSimulator->IsAppEnded();
}

}  // namespace VunaSim
