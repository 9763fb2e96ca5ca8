/*
 * Returns the text between the first open marker and the first close marker found at or after it,
 * clearing out first so that any failed search leaves it empty.
 */
#include "TextSpan.h"

namespace Tavro {

bool FindSpan(const std::string& text, const std::string& open, const std::string& close, std::string& out)
{
    out.clear();
    if (open.empty() || close.empty()) {
        return false;
    }
    const std::string::size_type openPos = text.find(open);
    if (openPos == std::string::npos) {
        return false;
    }
    // The close search starts at openPos, not after open, so overlapping markers can match early:
    // text "<a>x" with open "<a>" and close "a>" gives closePos 1 below start 3, so out stays ""
    // and true is returned.
    const std::string::size_type closePos = text.find(close, openPos);
    if (closePos == std::string::npos) {
        return false;
    }
    const std::string::size_type start = openPos + open.size();
    if (closePos >= start) {
        out.assign(text, start, closePos - start);
    }
    return true;
}

}  // namespace Tavro
