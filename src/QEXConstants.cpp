/*
 * Maps ad type text to EAdType, entry i giving value i + 1; no match leaves type unchanged.
 */
#include "QEXConstants.h"

namespace Tavro {

bool AdTypeFromText(const std::string& typeText, EAdType& type)
{
    for (int i = 0; i < 4; ++i) {
        if (typeText == enAdType[i]) {
            type = static_cast<EAdType>(i + 1);
            return true;
        }
    }
    return false;
}

}  // namespace Tavro
