/*
 * Checks StreetGenerator::Generate. It builds a StreetNetwork of nodes, edges between node
 * indices, rivers and parks for a box in Mercator metres at a chosen street class. The tests rely
 * on the result depending only on place: the same box gives the same streets, and two boxes agree
 * where they overlap. Pieces reduces a network to the set of edges lying inside a box, so networks
 * of different boxes can be compared. DistanceToLine measures how close a point lies to a river's
 * polyline.
 */
#include "StreetGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

namespace adserver { namespace {

// Around Philadelphia City Hall, in Mercator metres.
const MercatorBox CENTRE_CITY{-8367500.0, 4858500.0, -8364500.0, 4861500.0};

std::set<std::tuple<std::uint64_t, std::uint64_t, std::string>> Pieces(const StreetNetwork& network,
                                                                       const MercatorBox& within)
{
    std::set<std::tuple<std::uint64_t, std::uint64_t, std::string>> pieces;
    const auto inside = [&within](const MercatorPoint& p) {
        // Strict comparisons: a point on the box's border counts as outside.
        return p.x > within.west && p.x < within.east && p.y > within.south && p.y < within.north;
    };
    for (const StreetEdge& edge : network.edges) {
        const StreetNode& a = network.nodes[edge.from];
        const StreetNode& b = network.nodes[edge.to];
        if (inside(a.at) && inside(b.at)) {
            // An edge is kept only if both its ends are inside. The smaller key goes first, so an
            // edge compares equal whichever way it runs.
            pieces.emplace(std::min(a.key, b.key), std::max(a.key, b.key), edge.name);
        }
    }
    return pieces;
}

double DistanceToLine(const MercatorPoint& p, const std::vector<MercatorPoint>& line)
{
    // Starts far above any real distance; a line of fewer than two points leaves it there.
    double best = 1e18;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const MercatorPoint& a = line[i];
        const MercatorPoint& b = line[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // t is the position of p's projection along the segment as a fraction of its length,
        // clamped to 0..1 so the nearest point stays on the segment.
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t));
    }
    return best;
}

TEST(StreetGeneratorTest, TheSamePlaceAlwaysGetsTheSameStreets)
{
    const StreetNetwork first = StreetGenerator::Generate(CENTRE_CITY, StreetClass::Local);
    const StreetNetwork second = StreetGenerator::Generate(CENTRE_CITY, StreetClass::Local);
    // More than 300 edges, so the comparison below covers a real grid.
    ASSERT_GT(first.edges.size(), 300u);
    ASSERT_EQ(first.edges.size(), second.edges.size());
    ASSERT_EQ(first.nodes.size(), second.nodes.size());
    for (std::size_t i = 0; i < first.edges.size(); ++i) {
        EXPECT_EQ(first.edges[i].name, second.edges[i].name);
        // Edges must match in order, name and start node, not only as a set.
        EXPECT_EQ(first.nodes[first.edges[i].from].key, second.nodes[second.edges[i].from].key);
    }
}

// Pictures of neighbouring tiles, and routes, are drawn from networks of different areas:
// where the areas overlap, they hold the same streets.
TEST(StreetGeneratorTest, OverlappingAreasAgreeWhereTheyOverlap)
{
    // west spans the first 2000 m, and east starts 1000 m in and reaches 1500 m past the centre
    // box, so they share a strip 1000 m wide.
    const MercatorBox west{CENTRE_CITY.west, CENTRE_CITY.south, CENTRE_CITY.west + 2000, CENTRE_CITY.north};
    const MercatorBox east{CENTRE_CITY.west + 1000, CENTRE_CITY.south, CENTRE_CITY.east + 1500, CENTRE_CITY.north};
    const MercatorBox overlap{CENTRE_CITY.west + 1000, CENTRE_CITY.south, CENTRE_CITY.west + 2000, CENTRE_CITY.north};
    const auto fromWest = Pieces(StreetGenerator::Generate(west, StreetClass::Local), overlap);
    const auto fromEast = Pieces(StreetGenerator::Generate(east, StreetClass::Local), overlap);
    // At least 50 shared pieces, so that equal sets mean more than two empty ones.
    EXPECT_GT(fromWest.size(), 50u);
    EXPECT_EQ(fromWest, fromEast);

    // The avenues of the local network are the avenues of the coarser one.
    const auto local = Pieces(StreetGenerator::Generate(CENTRE_CITY, StreetClass::Local), CENTRE_CITY);
    const StreetNetwork avenues = StreetGenerator::Generate(CENTRE_CITY, StreetClass::Avenue);
    // An Avenue network holds no Local edges.
    for (const StreetEdge& edge : avenues.edges) {
        EXPECT_NE(edge.kind, StreetClass::Local);
    }
    std::set<std::string> localNames;
    for (const auto& piece : local) {
        localNames.insert(std::get<2>(piece));
    }
    // Each avenue edge starting inside the box must bear the name of some local edge there, so the
    // finer network carries the coarser one's avenues.
    for (const StreetEdge& edge : avenues.edges) {
        const MercatorPoint& a = avenues.nodes[edge.from].at;
        if (a.x > CENTRE_CITY.west && a.x < CENTRE_CITY.east && a.y > CENTRE_CITY.south && a.y < CENTRE_CITY.north) {
            EXPECT_EQ(1u, localNames.count(edge.name)) << edge.name;
        }
    }
}

// Over a stretch of city there are named local streets and avenues, diagonals, parks and
// water, and streets meet the water only where they bridge it.
TEST(StreetGeneratorTest, ACityHasVarietyAndStreetsStopAtTheWater)
{
    // A stretch of city around the first river north of City Hall.
    const StreetNetwork region = StreetGenerator::Generate(
        MercatorBox{CENTRE_CITY.west, CENTRE_CITY.south, CENTRE_CITY.east, CENTRE_CITY.north + 20000},
        StreetClass::Avenue);
    ASSERT_FALSE(region.rivers.empty());
    // The river's middle point centres a 6 km box, so the local network below is built around
    // water.
    const MercatorPoint water = region.rivers[0].line[region.rivers[0].line.size() / 2];
    const MercatorBox city{water.x - 3000, water.y - 3000, water.x + 3000, water.y + 3000};
    const StreetNetwork network = StreetGenerator::Generate(city, StreetClass::Local);
    std::map<StreetClass, int> classes;
    int diagonal = 0;
    int bridges = 0;
    for (const StreetEdge& edge : network.edges) {
        ++classes[edge.kind];
        const MercatorPoint& a = network.nodes[edge.from].at;
        const MercatorPoint& b = network.nodes[edge.to].at;
        // Ends sharing x make a north-south edge, and ends sharing y an east-west one; anything
        // else counts as diagonal.
        const bool northSouth = std::fabs(a.x - b.x) < 1e-6;
        const bool eastWest = std::fabs(a.y - b.y) < 1e-6;
        if (!northSouth && !eastWest) {
            ++diagonal;
        }
        for (const River& river : network.rivers) {
            const MercatorPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
            const double distance = std::min(
                {DistanceToLine(a, river.line), DistanceToLine(b, river.line), DistanceToLine(middle, river.line)});
            // An edge whose end or middle lies within half the river's width is over the water and
            // counts as a bridge; it must not be an east-west edge.
            if (distance < river.width / 2) {
                ++bridges;
                EXPECT_FALSE(eastWest) << edge.name << " runs in the water of " << river.name;
            }
        }
    }
    EXPECT_GT(classes[StreetClass::Local], 1000);
    EXPECT_GT(classes[StreetClass::Avenue], 50);
    EXPECT_GT(diagonal, 0);
    EXPECT_FALSE(network.parks.empty());
    EXPECT_FALSE(network.rivers.empty());
    EXPECT_GT(bridges, 0);

    // No street runs through a park.
    for (const Park& park : network.parks) {
        for (const StreetEdge& edge : network.edges) {
            const MercatorPoint& a = network.nodes[edge.from].at;
            const MercatorPoint& b = network.nodes[edge.to].at;
            const MercatorPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
            // The 1 m margin lets a street run along a park's border; only a middle point clearly
            // inside fails.
            const bool inside = middle.x > park.southWest.x + 1 && middle.x < park.northEast.x - 1 &&
                                middle.y > park.southWest.y + 1 && middle.y < park.northEast.y - 1;
            EXPECT_FALSE(inside) << edge.name << " crosses " << park.name;
        }
    }
}

TEST(StreetGeneratorTest, StreetsHaveTheNamesOfAPlannedCity)
{
    const StreetNetwork network = StreetGenerator::Generate(CENTRE_CITY, StreetClass::Local);
    int numbered = 0;
    int named = 0;
    for (const StreetEdge& edge : network.edges) {
        ASSERT_FALSE(edge.name.empty());
        // A name starting with a digit from 1 to 9 counts as numbered, and any other name as
        // named.
        const bool number = edge.name[0] >= '1' && edge.name[0] <= '9';
        numbered += number ? 1 : 0;
        named += number ? 0 : 1;
    }
    EXPECT_GT(numbered, 100) << "north-south streets are numbered";
    EXPECT_GT(named, 100) << "east-west streets carry names";
}

TEST(StreetGeneratorTest, AnAreaTooLargeForTheDetailIsRefused)
{
    // A 1000 km square is too large for Local detail and must throw invalid_argument, while the
    // same box at Highway class is built.
    const MercatorBox country{-9000000.0, 4000000.0, -8000000.0, 5000000.0};
    EXPECT_THROW(StreetGenerator::Generate(country, StreetClass::Local), std::invalid_argument);
    EXPECT_NO_THROW(StreetGenerator::Generate(country, StreetClass::Highway));
}

}}  // namespace adserver
