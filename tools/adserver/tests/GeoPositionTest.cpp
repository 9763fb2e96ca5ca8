/*
 * Checks GeoPosition parsing, distances and moves. Parse must accept only plain
 * "latitude,longitude" decimal text within range. DistanceTo must measure great-circle distance on
 * a sphere of radius 6371008.8 m, and Moved must shift a position by metres north and east and
 * keep the result on the globe.
 */
#include "GeoPosition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace adserver { namespace {

TEST(GeoPositionTest, ParsesTheRequestLayout)
{
    struct Case {
        const char* text;
        double latitude;
        double longitude;
    };
    // The cases allow an explicit plus sign, integers without a fraction, and both range ends, ±90
    // and ±180.
    const Case cases[] = {
        {"39.952600,-75.165200", 39.9526, -75.1652},
        {"0.000000,0.000000", 0.0, 0.0},
        {"-90.000000,180.000000", -90.0, 180.0},
        {"+37.5665,126.978", 37.5665, 126.978},
        {"1,2", 1.0, 2.0},
    };
    for (const Case& c : cases) {
        const std::optional<GeoPosition> position = GeoPosition::Parse(c.text);
        ASSERT_TRUE(position.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(position->latitude, c.latitude) << c.text;
        EXPECT_DOUBLE_EQ(position->longitude, c.longitude) << c.text;
    }
}

TEST(GeoPositionTest, RefusesWhatIsNotAPosition)
{
    // Rejected inputs include missing halves, a wrong separator, surrounding spaces, exponent,
    // hex, nan and inf forms, extra fields, malformed signs or dots, values just beyond ±90 or
    // ±180, and a 65-digit number.
    for (const char* text :
         {"",      ",",           "1,",       ",1",
          "abc,1", "1;2",         " 1,2",     "1,2 ",
          "1e5,2", "nan,1",       "inf,1",    "0x1p3,1",
          "1,2,3", "--1,2",       "1..2,3",   "-,1",
          ".,1",   "90.000001,0", "0,-180.5", "12345678901234567890123456789012345678901234567890123456789012345,0"}) {
        EXPECT_FALSE(GeoPosition::Parse(text).has_value()) << text;
    }
}

TEST(GeoPositionTest, MeasuresGreatCircleDistances)
{
    // A quarter of the circumference: πr/2 ≈ 10,007,557 m for r = 6371008.8.
    const double quarter = 6371008.8 * 3.14159265358979323846 / 2;
    EXPECT_NEAR(GeoPosition({0, 0}).DistanceTo({0, 90}), quarter, 1.0);
    EXPECT_NEAR(GeoPosition({0, 0}).DistanceTo({90, 0}), quarter, 1.0);
    EXPECT_NEAR(GeoPosition({0, 0}).DistanceTo({0, 180}), 2 * quarter, 1.0);
    // Across the date line the short way round.
    EXPECT_NEAR(GeoPosition({0, 179.5}).DistanceTo({0, -179.5}), quarter / 90, 1.0);
    EXPECT_DOUBLE_EQ(GeoPosition({39.9526, -75.1652}).DistanceTo({39.9526, -75.1652}), 0.0);
}

TEST(GeoPositionTest, MovesByMetresAndStaysOnTheGlobe)
{
    struct Case {
        GeoPosition from;
        double north;
        double east;
        double latitude;  // where it lands
        double longitude;
    };
    // About 111,195 m, the length of one degree of latitude.
    const double degree = 6371008.8 * 3.14159265358979323846 / 180;  // metres along a meridian
    const Case cases[] = {
        {{0, 0}, degree, 0, 1, 0},           {{0, 0}, 0, -degree, 0, -1},
        {{60, 10}, 0, degree / 2, 60, 11},  // a degree east is half as long at 60 degrees
        {{89.5, 0}, degree, 0, 88.5, 0},    // past the pole it goes south instead
        {{-89.5, 0}, -degree, 0, -88.5, 0},  {{0, 179.5}, 0, degree, 0, -179.5},  // round the date line
        {{0, -179.5}, 0, -degree, 0, 179.5},
    };
    for (const Case& c : cases) {
        const GeoPosition moved = c.from.Moved(c.north, c.east);
        EXPECT_NEAR(moved.latitude, c.latitude, 1e-9) << c.from.latitude << "," << c.from.longitude;
        EXPECT_NEAR(moved.longitude, c.longitude, 1e-9) << c.from.latitude << "," << c.from.longitude;
    }
    // At the pole itself a move east stays a finite position on the globe.
    const GeoPosition pole = GeoPosition{90, 0}.Moved(250, 200);
    EXPECT_LE(std::abs(pole.latitude), 90.0);
    EXPECT_LE(std::abs(pole.longitude), 180.0);
    // The distance from the pole is expected to equal the 250 m north component alone.
    EXPECT_NEAR(GeoPosition({90, 0}).DistanceTo(pole), 250, 1.0);
}

}}  // namespace adserver
