#pragma once
// Text written into an XML document, as element content or as an attribute
// value in double quotes, escaped so that it cannot end the element or the
// attribute early: the one escaping of the platform and the tools.

#include <string>

namespace xmlguard {

// Whether an apostrophe is written as "&apos;". Double-quoted attributes and
// element content need no escaped apostrophe; a reader that takes the text
// without decoding entities (the library reading a text ad) would show the
// entity itself, so such writers keep it.
enum class Apostrophe { Kept, Escaped };

// text with & < > " written as &amp; &lt; &gt; &quot; (and ' as &apos; when
// asked). Every other byte is copied as it is.
std::string EscapeText(const std::string& text, Apostrophe apostrophe);

}  // namespace xmlguard
