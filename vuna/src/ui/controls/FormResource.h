#pragma once
// A form's UI resource read from the app's resource folder (the format is
// described in Form.h): the form's settings and its controls, built but not
// yet added to any form.

#include <memory>
#include <vector>

#include "vuna/base/String.h"
#include "vuna/graphics/Color.h"
#include "vuna/ui/Control.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui { namespace Controls {

struct FormResource {
    bool hasTitle = false;
    Osp::Base::String title;
    bool hasSoftkeys = false;
    Osp::Base::String softkeyText[2];
    int softkeyAction[2] = {-1, -1};
    bool hasOptionkey = false;
    int optionkeyAction = -1;
    bool hasBackground = false;
    Osp::Graphics::Color background;
    std::vector<std::unique_ptr<Control>> controls;  // in document order

    // E_FILE_NOT_FOUND when there is no such file, E_INVALID_DATA when it is
    // malformed (or too large to be a form), E_INVALID_ARG for a bad id.
    static result Load(const Osp::Base::String& resourceId, ScreenProfile profile, FormResource& out);
};

}}}  // namespace Osp::Ui::Controls
