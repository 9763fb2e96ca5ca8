/*
 * Performs the same step as LibraryForm::ConstructForm for any Form, writing the service into the
 * caller's pointer instead of a member.
 */
#include "UI/LibraryFormConstruction.h"

#include "QEXService.h"
#include "vuna/base/Log.h"

namespace Tavro {

bool ConstructLibraryForm(Osp::Ui::Controls::Form& form, const wchar_t* resourceId, const char* className,
                          QEXService*& pService)
{
    if (IsFailed(form.Construct(resourceId))) {
        AppLogException("%s construct failed.", className);
        return false;
    }
    form.SetName(resourceId);
    // When Construct fails, pService is left as the caller passed it.
    pService = QEXService::getInstance();
    if (pService == nullptr) {
        AppLogException("Getting instance of QEXService failed.");
        return false;
    }
    return true;
}

}  // namespace Tavro
