/*
 * Turns street, park and river indices or hashes into display names taken from fixed lists, so the
 * same input always yields the same name. Local streets get computed names: north-south streets
 * are ordinals and east-west streets cycle through tree names. Larger classes and the other
 * features are picked by reducing a 64-bit hash modulo a list's length. For street indices, Spread
 * supplies that hash, and Row adds a different offset at each level, so Row and Column hash
 * different inputs.
 */
#include "StreetNames.h"

#include <iterator>

namespace adserver {
namespace {

// Twenty-four names. Row's level-0 step of 7 shares no factor with 24, so consecutive indices run
// through all 24 before any name repeats.
const char* const TREES[] = {"Walnut",  "Chestnut", "Spruce", "Pine",   "Locust",   "Cedar",  "Maple",   "Oak",
                             "Elm",     "Birch",    "Cherry", "Poplar", "Willow",   "Linden", "Hickory", "Magnolia",
                             "Juniper", "Laurel",   "Aspen",  "Holly",  "Sycamore", "Alder",  "Beech",   "Hazel"};
// Column level 1 appends " Avenue" to these.
const char* const AVENUES[] = {"Lincoln",   "Washington", "Jefferson", "Franklin",  "Madison",  "Monroe",
                               "Jackson",   "Harrison",   "Grant",     "Garfield",  "Columbus", "Lexington",
                               "Park",      "Lake",       "Highland",  "Fairmount", "Belmont",  "Prospect",
                               "Riverside", "Summit",     "Union",     "Liberty",   "Central",  "Hamilton"};
// Full names with their own suffix: Row level 1 returns them unchanged.
const char* const ROADS[] = {"Market Street", "Main Street",          "Commerce Street",  "Harbor Road",
                             "Mill Road",     "Station Road",         "Church Street",    "College Avenue",
                             "Bridge Street", "Spring Garden Street", "Lancaster Avenue", "Orchard Road",
                             "Meadow Road",   "Canal Street",         "Front Street",     "Water Street"};
// Shared by Column level 2, which appends " Boulevard", and Row level 2, which appends " Parkway".
const char* const BOULEVARDS[] = {"Roosevelt", "Kennedy",  "Memorial", "Veterans", "Olympic",
                                  "Pacific",   "Atlantic", "Sunset",   "Victory",  "Grand"};
// Diagonals, parks and rivers are picked with a hash the caller passes in, not with Spread.
const char* const DIAGONALS[] = {"Broadway",        "Ridge Avenue",     "Germantown Pike", "Old York Road",
                                 "Passyunk Avenue", "Frankford Avenue", "Diagonal Way",    "Kings Highway",
                                 "Turnpike Road",   "Post Road"};
const char* const PARKS[] = {"Washington Square", "Rittenhouse Park", "Logan Circle",     "Franklin Square",
                             "Clark Park",        "Penn Green",       "Meadowbrook Park", "Cedar Grove",
                             "Juniper Commons",   "Riverside Green",  "Hawthorne Park",   "Union Square"};
const char* const RIVERS[] = {"Mill River",   "Cedar Creek", "Stony Brook",  "Wissahickon Creek",
                              "Pine River",   "Otter Creek", "Blue River",   "Harbor River",
                              "Willow Creek", "Fox River",   "Laurel Creek", "Clear River"};

// Picks by remainder, so any 64-bit hash, 0 included, lands on a valid entry. N comes from the
// array type, so adding names to a list needs no other change.
template <std::size_t N>
const char* Pick(const char* const (&names)[N], std::uint64_t hash)
{
    return names[hash % N];
}

// Mixes an index into a 64-bit hash with multiplications and xor-shifts, so neighbouring indices
// pick unrelated entries. A negative index is converted to unsigned modulo 2^64, which the
// language defines.
std::uint64_t Spread(long index)
{
    std::uint64_t x = static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    return x ^ (x >> 32);
}

}  // namespace

// Example: for 112, lastTwo is 12, which lies inside 11..13, so "th" stays and the result is
// "112th". For 122, lastTwo is 22 and 122 % 10 is 2, so the result is "122nd".
std::string StreetNames::Ordinal(long number)
{
    const long lastTwo = number % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (number % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(number) + suffix;
}

std::string StreetNames::Column(long index, int level)
{
    switch (level) {
    case 0:
        // Numbers run east, as in a planned city; they start again every hundred streets.
        return Ordinal(((index % 100) + 100) % 100 + 1) + " Street";
    case 1:
        return std::string(Pick(AVENUES, Spread(index))) + " Avenue";
    case 2:
        return std::string(Pick(BOULEVARDS, Spread(index))) + " Boulevard";
    // Level 3 and anything above it land here: Spread % 90 + 10 gives route numbers from 10 to 99.
    default:
        return "Route " + std::to_string(Spread(index) % 90 + 10);
    }
}

std::string StreetNames::Row(long index, int level)
{
    switch (level) {
    case 0: {
        // Neighbours never share a name: the step is prime to the list's length.
        const long count = static_cast<long>(std::size(TREES));
        // The double modulo keeps the index within 0..23. Index -1 gives (-7 + 3) % 24 = -4, and
        // -4 + 24 = 20, so "Sycamore Street". Index 0 gives 3, which is "Pine Street".
        return std::string(TREES[(((index * 7 + 3) % count) + count) % count]) + " Street";
    }
    case 1:
        // The offsets +17, +5 and +3 make the road, parkway and highway names of one index come
        // from three different hashes, none equal to the hash Column uses for that index.
        return Pick(ROADS, Spread(index + 17));
    case 2:
        return std::string(Pick(BOULEVARDS, Spread(index + 5))) + " Parkway";
    default:
        // Spread % 80 + 20 gives highway numbers from 20 to 99.
        return "Highway " + std::to_string(Spread(index + 3) % 80 + 20);
    }
}

// These names stay stable only as long as the caller passes the same hash for the same feature.
std::string StreetNames::Diagonal(std::uint64_t hash)
{
    return Pick(DIAGONALS, hash);
}

std::string StreetNames::Park(std::uint64_t hash)
{
    return Pick(PARKS, hash);
}

std::string StreetNames::River(std::uint64_t hash)
{
    return Pick(RIVERS, hash);
}

}  // namespace adserver
