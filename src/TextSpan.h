#pragma once
// The one plain-text search the answer readers share: the text between two
// fixed markers, first occurrence wins, no nesting.

#include <string>

namespace Tavro {

// True when text holds open and, at or after it, close; out is then the text
// between them ("" when close begins inside open, which only overlapping
// markers can make). An empty marker is never found.
bool FindSpan(const std::string& text, const std::string& open, const std::string& close, std::string& out);

}  // namespace Tavro
