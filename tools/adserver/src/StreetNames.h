#pragma once

#include <cstdint>
#include <string>

namespace adserver {

// Names for the generated streets, parks and rivers, picked by a hash so that the same
// place always gets the same name.
class StreetNames {
public:
    // North-south streets: numbered locally ("12th Street"), named when they are larger.
    static std::string Column(long index, int level);
    // East-west streets: trees locally ("Walnut Street"), names when they are larger.
    static std::string Row(long index, int level);
    static std::string Diagonal(std::uint64_t hash);
    static std::string Park(std::uint64_t hash);
    static std::string River(std::uint64_t hash);
    // "1st", "2nd", "3rd", "4th", "11th", "21st", ...
    static std::string Ordinal(long number);
};

}  // namespace adserver
