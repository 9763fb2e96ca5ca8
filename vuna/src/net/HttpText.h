#pragma once
// Conversions between the platform's 16-bit strings and the UTF-8 text that
// goes over the wire.

#include <string>

#include "vuna/base/String.h"

namespace Osp { namespace Net { namespace Http {

// E_INVALID_ENCODING for an unpaired surrogate.
result ToUtf8(const Osp::Base::String& text, std::string& out);
// Equal when the ASCII letters match regardless of case, as field names compare.
bool EqualsNoCase(const std::string& a, const std::string& b);

}}}  // namespace Osp::Net::Http
