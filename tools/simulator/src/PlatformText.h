#pragma once
// Conversions between the platform's 16-bit strings and UTF-8.

#include <string>

#include "vuna/base/String.h"

namespace VunaSim {

// "" when the text cannot be converted.
std::string ToUtf8(const Osp::Base::String& text);
// An empty string when utf8 is not UTF-8.
Osp::Base::String FromUtf8(const std::string& utf8);

}  // namespace VunaSim
