#pragma once
// The first of the two steps every library screen is built in: the form
// from the app's UI resource, named after the resource (so that it can be
// told apart on the frame), and the service it works for.

#include "vuna/ui/controls/Form.h"

namespace Tavro {

class QEXService;

// False, logged as "<className> construct failed." or "Getting instance of
// QEXService failed.", when the resource cannot be read or there is no
// service; pService then holds what was found.
bool ConstructLibraryForm(Osp::Ui::Controls::Form& form, const wchar_t* resourceId, const char* className,
                          QEXService*& pService);

}  // namespace Tavro
