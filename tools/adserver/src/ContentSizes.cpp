/*
 * Turns size codes into pixel sizes with one small table per picture kind. Each table ends with
 * its high-resolution size, which Lookup returns when no code matches.
 */
#include "ContentSizes.h"

namespace adserver {
namespace {

struct SizeEntry {
    std::string_view code;
    PictureSize size;
};

// The last entry of each table is the high-resolution size, used for unknown codes.
template <std::size_t N>
PictureSize Lookup(const SizeEntry (&table)[N], std::string_view code)
{
    // A linear search by exact text: "104 " or an empty code finds nothing.
    for (const SizeEntry& entry : table) {
        if (entry.code == code) {
            return entry.size;
        }
    }
    // Example: Banner("999") gives 300x50 and MainImage("") gives 216x216, because 203 sits last
    // in its table although its code is not the highest.
    return table[N - 1].size;
}

}  // namespace

PictureSize ContentSizes::Banner(std::string_view code)
{
    static const SizeEntry TABLE[] = {{"101", {168, 28}}, {"102", {192, 32}}, {"103", {216, 36}}, {"104", {300, 50}}};
    return Lookup(TABLE, code);
}

PictureSize ContentSizes::MainImage(std::string_view code)
{
    static const SizeEntry TABLE[] = {{"201", {80, 80}}, {"202", {120, 120}}, {"204", {320, 320}}, {"203", {216, 216}}};
    return Lookup(TABLE, code);
}

PictureSize ContentSizes::Coupon(std::string_view code)
{
    static const SizeEntry TABLE[] = {{"301", {80, 80}}, {"302", {120, 120}}, {"304", {320, 320}}, {"303", {216, 216}}};
    return Lookup(TABLE, code);
}

PictureSize ContentSizes::Icon(std::string_view code)
{
    static const SizeEntry TABLE[] = {{"1", {12, 12}}, {"2", {16, 16}}, {"3", {20, 20}}, {"4", {24, 24}}};
    return Lookup(TABLE, code);
}

}  // namespace adserver
