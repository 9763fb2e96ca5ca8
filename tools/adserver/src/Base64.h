#pragma once

#include <string>
#include <string_view>

namespace adserver {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): the form in which the
// library expects the picture bytes of a Halvex ad.
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
};

}  // namespace adserver
