#pragma once
// rapidxml recurses once for every element that is open, with no limit of
// its own, so an answer of a few hundred thousand nested tags would exhaust
// the stack. Before parsing text that came over the network, measure it
// here and refuse it when it is deeper than allowed.

#include <cstddef>
#include <limits>
#include <string>

namespace xmlguard {

// Real answers nest seven elements deep.
const std::size_t MAX_NESTING_DEPTH = 200;

// What NestingDepth gives for a text the parser would refuse with an error:
// deeper than any limit, so that the text is never parsed. The parser may
// already have recursed arbitrarily deep when it finds the error.
const std::size_t UNREADABLE_DEPTH = std::numeric_limits<std::size_t>::max();

// How many elements rapidxml (default flags) holds open at once while it
// parses text, read the way rapidxml reads it (its own character tables, its
// rules for names, attributes, references, comments, CDATA, processing
// instructions and DOCTYPE). Wherever the parser would stop with an error,
// or this reading is unsure, the answer is UNREADABLE_DEPTH: the result is
// never less than the depth the parser reaches. The text ends at its first
// zero byte, as it does for the parser.
std::size_t NestingDepth(const std::string& text);
// The same for a zero-terminated text (the buffer the parser will work on).
std::size_t NestingDepth(const char* text);

}  // namespace xmlguard
