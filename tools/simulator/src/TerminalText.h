#pragma once
// Text that came from outside (a page's message, an ad server's answer, a
// log entry made of either) as it may be shown on a terminal: control
// characters would move the cursor, retitle the window or forge lines, so
// each is written as a visible escape instead.

#include <string>

namespace VunaSim {

// The text with "\n", "\r", "\t", "\\" and "\xNN" for the other C0 controls,
// DEL and bytes that are no UTF-8, and "\u0080".."\u009f" for the C1
// controls; everything else (printable UTF-8) stays as it is.
std::string EscapeControls(const std::string& text);

}  // namespace VunaSim
