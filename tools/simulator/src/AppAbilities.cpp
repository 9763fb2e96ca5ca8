/*
 * Checks a script step against what the host app can do: form switches need switchesForms, the
 * five host steps need hostSteps, and any other kind is allowed; a refusal fills error with the
 * step to use instead.
 */
#include "HostApp.h"

namespace VunaSim {

bool AppAbilities::Allows(const ScriptStep& step, std::string& error) const
{
    switch (step.kind) {
    case StepKind::Form:
        if (!switchesForms) {
            error = "`form main|second` switches the sample app's forms; this app switches its own: touch its "
                    "controls or softkeys (tap NAME, key softkey0|softkey1)";
            return false;
        }
        return true;
    case StepKind::HostCheckin:
    case StepKind::HostPersist:
    case StepKind::HostPersistTimer:
    case StepKind::HostStopPersist:
    case StepKind::HostRelease:
        if (!hostSteps) {
            error = "`host ...` steps make the sample app's calls into the library; this app makes its own, "
                    "from its code";
            return false;
        }
        return true;
    // Every other step kind, touches and keys included, works on any app.
    default:
        return true;
    }
}

}  // namespace VunaSim
