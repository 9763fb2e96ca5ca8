#pragma once
// rapidxml recurses once for every element that is open, with no limit of
// its own, so an answer of a few hundred thousand nested tags would exhaust
// the stack. The answer handler measures the nesting before it parses and
// refuses an answer that is deeper than it allows.

#include <cstddef>
#include <string>

namespace Tavro { namespace util { namespace xml {

// Real answers nest seven elements deep.
const std::size_t MAX_NESTING_DEPTH = 200;

// How many elements rapidxml (default flags) would hold open at once while
// parsing text: never less than it really would. The text ends at its first
// zero byte, as it does for the parser. Comments, CDATA sections, processing
// instructions and DOCTYPE are skipped as the parser skips them, and quoted
// attribute values may hold any character.
std::size_t NestingDepth(const std::string& text);

}}}  // namespace Tavro::util::xml
