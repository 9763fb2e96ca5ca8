/*
 * RunStep refuses a step when the app has no frame or the host's abilities forbid it. Otherwise it
 * records the step and hands it by kind to Tap, Gesture or PressKey (device input), to the GPS, or
 * to the host app. After every kind but Wait, it calls Observe and then Settle. The helpers return
 * false with a message in error; a failure still reaches Observe and Settle, so whatever the step
 * did before failing is in the events.
 */
#include "StepRunner.h"

#include "DeviceDriver.h"
#include "HostApp.h"
#include "JsonLine.h"
#include "PlatformText.h"
#include "ScreenTapper.h"
#include "vuna/device/Gps.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

using Osp::Graphics::Point;
using Osp::Ui::Control;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;

StepRunner::StepRunner(DeviceDriver& driver, HostApp& host) : m_driver(driver), m_host(host) {}

bool StepRunner::RunStep(const ScriptStep& step, std::string& error)
{
    // Tap and PressKey dereference GetFrame without a check of their own, so this test must stay
    // first.
    if (m_driver.GetFrame() == nullptr) {
        error = "the app is not running";
        return false;
    }
    if (!m_host.GetAbilities().Allows(step, error)) {
        return false;
    }
    // Recorded only after both checks pass, so a refused step leaves no "step" event.
    m_driver.GetObserver().Record("step", JsonLine().Add("line", step.line).Add("text", step.text));
    bool ok = true;
    switch (step.kind) {
    case StepKind::Wait:
        m_driver.Wait(step.waitMs);
        // Returns before Observe and Settle, unlike every other kind.
        return true;
    case StepKind::TapBanner:
    case StepKind::TapPoint:
    case StepKind::TapName:
        ok = Tap(step, error);
        break;
    case StepKind::Drag:
    case StepKind::DoublePress:
        ok = Gesture(step, error);
        break;
    case StepKind::Gps: {
        const result r = VunaDevice::Gps::SetPosition(step.latitude, step.longitude, 0.0f);
        if (IsFailed(r)) {
            error = std::string("the GPS cannot take that position: ") + GetErrorMessage(r);
            ok = false;
        }
        break;
    }
    case StepKind::Key:
        ok = PressKey(step.key, error);
        break;
    case StepKind::Rotate:
        m_driver.Turn(step.landscape ? Osp::Ui::ORIENTATION_LANDSCAPE : Osp::Ui::ORIENTATION_PORTRAIT);
        break;
    case StepKind::Form: {
        const result r = m_host.ShowForm(step.secondForm ? HostForm::Second : HostForm::Main);
        if (IsFailed(r)) {
            error = std::string("the app could not switch forms: ") + GetErrorMessage(r);
            ok = false;
        }
        break;
    }
    case StepKind::HostCheckin:
    case StepKind::HostPersist:
    case StepKind::HostPersistTimer:
    case StepKind::HostStopPersist:
    case StepKind::HostRelease:
        ok = m_host.RunHostStep(step, error);
        break;
    case StepKind::Shot:
        ok = m_driver.SaveShot(step.name, step.caption, error);
        break;
    }
    // Reached whether ok is true or false, so a partly done step is still observed and settled.
    m_driver.Observe();
    m_driver.Settle();
    return ok;
}

bool StepRunner::Tap(const ScriptStep& step, std::string& error)
{
    Frame& frame = *m_driver.GetFrame();
    // Used as it is for TapPoint; TapBanner replaces it with the banner's centre, and TapName
    // never uses it.
    Point point(step.x, step.y);
    if (step.kind == StepKind::TapName) {
        // A named target is found and checked by ScreenTapper, so the IsOnScreen test below does
        // not apply to it.
        return ScreenTapper::Tap(frame, FromUtf8(step.name), error);
    }
    if (step.kind == StepKind::TapBanner) {
        const Form* pForm = frame.GetCurrentForm();
        // The banner is looked up by the fixed name "MainBannerControl" on whatever form is
        // current; a missing form counts as no banner.
        const Control* pBanner = pForm != nullptr ? pForm->GetControl(L"MainBannerControl", false) : nullptr;
        if (pBanner == nullptr) {
            error = "the form on screen has no banner";
            return false;
        }
        point = ScreenTapper::CentreOf(*pBanner);
    }
    if (!m_driver.IsOnScreen(point, error)) {
        return false;
    }
    m_driver.Tap(point);
    return true;
}

bool StepRunner::Gesture(const ScriptStep& step, std::string& error)
{
    const Point from(step.x, step.y);
    if (!m_driver.IsOnScreen(from, error)) {
        return false;
    }
    // A tap first, then pressed, double-pressed and released at the same point, all without
    // moving.
    if (step.kind == StepKind::DoublePress) {
        // The second press of the pair is the double press.
        m_driver.Tap(from);
        m_driver.Touch(Osp::Ui::TOUCH_PRESSED, from);
        m_driver.Touch(Osp::Ui::TOUCH_DOUBLE_PRESSED, from);
        m_driver.Touch(Osp::Ui::TOUCH_RELEASED, from);
        return true;
    }
    const Point to(step.x2, step.y2);
    if (!m_driver.IsOnScreen(to, error)) {
        return false;
    }
    // A finger moves in even steps, as a touch screen reports it.
    const int MOVES = 8;
    m_driver.Touch(Osp::Ui::TOUCH_PRESSED, from);
    for (int i = 1; i <= MOVES; ++i) {
        m_driver.Touch(Osp::Ui::TOUCH_MOVED,
                       Point(from.x + (to.x - from.x) * i / MOVES, from.y + (to.y - from.y) * i / MOVES));
        // Observing after each move lets the app's reaction to every move reach the events before
        // the next one.
        m_driver.Observe();
    }
    m_driver.Touch(Osp::Ui::TOUCH_RELEASED, to);
    return true;
}

bool StepRunner::PressKey(StepKey key, std::string& error)
{
    const Frame& frame = *m_driver.GetFrame();
    switch (key) {
    case StepKey::Softkey0:
        m_driver.PressSoftkey(Osp::Ui::Controls::SOFTKEY_0);
        return true;
    case StepKey::Softkey1:
        m_driver.PressSoftkey(Osp::Ui::Controls::SOFTKEY_1);
        return true;
    case StepKey::Option: {
        // While any window is open over the form, the key is pressed without asking whether the
        // form has an option key.
        const bool overForm = frame.GetWindowCount() > 0;
        if (!overForm && (frame.GetCurrentForm() == nullptr || !frame.GetCurrentForm()->HasOptionkey())) {
            error = "the form on screen has no option key";
            return false;
        }
        m_driver.PressOptionkey();
        return true;
    }
    }
    // Reached only by a StepKey that the switch lists no case for; error is left untouched.
    return false;
}

}  // namespace VunaSim
