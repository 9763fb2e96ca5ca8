/*
 * Generates a street network for a map box in which every random choice is a hash of a tag and
 * grid indices, so a choice depends only on where it is and not on the area asked for. Column and
 * row lines lie on a grid of BLOCK_X by BLOCK_Y metres, with every DISTRICT-th line an avenue and
 * higher powers boulevards and highways. Local lines are nudged off the grid by a hashed shift.
 * Builder collects crossing stops along each line, adds diagonal avenues through some districts,
 * and joins neighbouring stops into edges, closing some local pieces for dropped blocks, parks and
 * water. It then adds park rectangles and river polylines, and Compact renumbers the nodes so that
 * only those reached by an edge remain.
 */
#include "StreetGenerator.h"

#include "StreetNames.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace adserver {
namespace {

constexpr double PI = 3.14159265358979323846;
// Each share is the chance that Unit of the matching hash falls below it, so DROPPED_BLOCKS closes
// about 4 in 100 local block pieces.
constexpr double DROPPED_BLOCKS = 0.04;  // share of local blocks closed to traffic
constexpr double DIAGONAL_SHARE = 0.15;  // of districts
constexpr double PARK_SHARE = 0.6;       // of districts without a diagonal
constexpr double RIVER_SHARE = 0.5;      // of river bands
// BANK metres are added to half the water's width when a street piece is tested against a river.
constexpr double BANK = 8.0;             // a street this close to the water ends there

// Tags start at 1 and give each kind of choice its own hash stream, so a drop decision and a line
// shift for the same indices are drawn independently.
enum Tag : std::uint64_t {
    COLUMN_SHIFT = 1,
    ROW_SHIFT,
    DROP_COLUMN,
    DROP_ROW,
    DIAGONAL,
    PARK,
    RIVER,
    GRID_NODE,
    DIAGONAL_NODE,
};

// Scrambles all 64 bits so that neighbouring inputs give unrelated outputs; the unsigned
// arithmetic wraps modulo 2^64 as the language defines.
std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::uint64_t Hash(Tag tag, long a, long b = 0)
{
    // Arguments are mixed in turn, so Hash(tag, a, b) and Hash(tag, b, a) differ; negative indices
    // convert to large unsigned values and hash like any other.
    return Mix(Mix(Mix(tag) ^ static_cast<std::uint64_t>(a)) ^ static_cast<std::uint64_t>(b));
}

// A number in [0, 1) from a hash.
double Unit(std::uint64_t hash)
{
    // Keeps the top 53 bits, a double's precision, and scales them by 2^-53, so the result is
    // exact and stays below 1.
    return static_cast<double>(hash >> 11) * (1.0 / 9007199254740992.0);
}

long FloorDiv(long a, long b)
{
    // Rounds toward negative infinity rather than toward zero: FloorDiv(-1, 5) is 0 - 1 = -1 and
    // FloorDiv(-5, 5) is exactly -1, while -1 / 5 in C++ is 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int Level(StreetClass kind)
{
    // Uses the enum's numeric value as the class's rank, both in Step and in the comparisons in
    // Build.
    return static_cast<int>(kind);
}

long Step(StreetClass minimum)
{
    // DISTRICT raised to the minimum class's level: the gap, in line indices, between streets kept
    // at that detail.
    long step = 1;
    for (int i = 0; i < Level(minimum); ++i) {
        step *= StreetGenerator::DISTRICT;
    }
    return step;
}

struct ParkPlan {
    long firstColumn, lastColumn, firstRow, lastRow;  // the streets around it
    std::string name;
};

struct DiagonalPlan {
    bool rising;  // from the south-west corner to the north-east one
    std::string name;
};

struct RiverPlan {
    // Two sine waves, each with an amplitude, wavelength and phase, add up to the centre line;
    // width is the water's full width in metres.
    double base, amplitude1, wave1, phase1, amplitude2, wave2, phase2, width;
    std::string name;

    // The water's centre line, as y for a given x.
    double YAt(double x) const
    {
        return base + amplitude1 * std::sin(2 * PI * x / wave1 + phase1) +
               amplitude2 * std::sin(2 * PI * x / wave2 + phase2);
    }

    // How far a point is from the middle of the water, across the stream.
    double DistanceFrom(double x, double y) const
    {
        // The slope is the derivative of YAt. Dividing the vertical gap by sqrt(1 + slope squared)
        // approximates the distance across the stream: on a flat stretch it is the plain vertical
        // gap, and at 45 degrees about 0.71 of it.
        const double slope = amplitude1 * 2 * PI / wave1 * std::cos(2 * PI * x / wave1 + phase1) +
                             amplitude2 * 2 * PI / wave2 * std::cos(2 * PI * x / wave2 + phase2);
        return std::fabs(y - YAt(x)) / std::sqrt(1.0 + slope * slope);
    }
};

std::optional<DiagonalPlan> DiagonalIn(long districtX, long districtY)
{
    // About DIAGONAL_SHARE of districts get a diagonal; bit 8 of the same hash picks its
    // direction, and the bits from 16 on feed its name.
    const std::uint64_t h = Hash(DIAGONAL, districtX, districtY);
    if (Unit(h) >= DIAGONAL_SHARE) {
        return std::nullopt;
    }
    return DiagonalPlan{(h >> 8) % 2 == 0, StreetNames::Diagonal(h >> 16)};
}

std::optional<ParkPlan> ParkIn(long districtX, long districtY)
{
    const std::uint64_t h = Hash(PARK, districtX, districtY);
    // Districts with a diagonal never get a park, so the two never overlap.
    if (DiagonalIn(districtX, districtY) || Unit(h) >= PARK_SHARE) {
        return std::nullopt;
    }
    // Inside the district, clear of the avenues around it.
    const long width = 1 + static_cast<long>((h >> 8) % 3);
    const long height = 1 + static_cast<long>((h >> 12) % 2);
    const long x = 1 + static_cast<long>((h >> 16) % (StreetGenerator::DISTRICT - 1 - width));
    const long y = 1 + static_cast<long>((h >> 24) % (StreetGenerator::DISTRICT - 1 - height));
    const long d = StreetGenerator::DISTRICT;
    // Bounds are absolute line indices, so IsClosed compares them directly with line and block
    // numbers.
    return ParkPlan{districtX * d + x, districtX * d + x + width, districtY * d + y, districtY * d + y + height,
                    StreetNames::Park(h >> 32)};
}

std::optional<RiverPlan> RiverIn(long band)
{
    const std::uint64_t h = Hash(RIVER, band);
    // On average RIVER_SHARE of the bands carry a river.
    if (Unit(h) >= RIVER_SHARE) {
        return std::nullopt;
    }
    // Each parameter is drawn from its own remix of the river's hash, so they vary independently
    // of one another.
    const auto part = [h](int shift) { return Unit(Mix(h + static_cast<std::uint64_t>(shift))); };
    // The water stays between two neighbouring east-west avenues, half way: avenues never
    // run along it, and only north-south streets need bridges.
    const double avenues = StreetGenerator::BLOCK_Y * StreetGenerator::DISTRICT;
    RiverPlan plan;
    // The band centre, (band + 0.5) * RIVER_BAND, is snapped to the nearest avenue row and then
    // moved half an avenue gap north, between two avenues.
    plan.base = std::round((band + 0.5) * StreetGenerator::RIVER_BAND / avenues) * avenues + avenues / 2;
    plan.amplitude1 = 150.0 + 120.0 * part(1);
    plan.wave1 = 2500.0 + 2500.0 * part(2);
    plan.phase1 = 2 * PI * part(3);
    plan.amplitude2 = 40.0 + 60.0 * part(4);
    plan.wave2 = 700.0 + 600.0 * part(5);
    plan.phase2 = 2 * PI * part(6);
    plan.width = 60.0 + 80.0 * part(7);  // with the meanders, at most 470 of the 560 metres to an avenue
    plan.name = StreetNames::River(h >> 20);
    return plan;
}

// The rivers whose water may come within reach of y0..y1.
std::vector<RiverPlan> RiversNear(double y0, double y1)
{
    std::vector<RiverPlan> rivers;
    // Meanders reach at most 370 m from the base and half the water at most 70 m, so 1000 m covers
    // both plus BANK.
    const double reach = 1000.0;
    // Bands are indexed from y alone, so the rivers found near an area are the same ones any
    // overlapping area finds.
    const long first = static_cast<long>(std::floor((y0 - reach) / StreetGenerator::RIVER_BAND));
    const long last = static_cast<long>(std::floor((y1 + reach) / StreetGenerator::RIVER_BAND));
    for (long band = first; band <= last; ++band) {
        if (std::optional<RiverPlan> river = RiverIn(band)) {
            rivers.push_back(*river);
        }
    }
    return rivers;
}

bool TouchesWater(const MercatorPoint& a, const MercatorPoint& b, const std::vector<RiverPlan>& rivers)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Samples about every 10 m and always at both ends, so a 95 m piece is tested at 11 points.
    const int samples = 1 + static_cast<int>(length / 10.0);
    for (const RiverPlan& river : rivers) {
        for (int s = 0; s <= samples; ++s) {
            const double t = static_cast<double>(s) / samples;
            const double x = a.x + (b.x - a.x) * t;
            const double y = a.y + (b.y - a.y) * t;
            // The water plus BANK on each side counts as touching.
            if (river.DistanceFrom(x, y) < river.width / 2.0 + BANK) {
                return true;
            }
        }
    }
    return false;
}

// The block between line k and line k + 1 that holds the position (lines at lineAt(k)).
long BlockAt(double position, double block, double (*lineAt)(long))
{
    // The floor of position over block is a first guess. Local lines shift by up to 0.18 of a
    // block, so k is moved down or up until lineAt(k) <= position < lineAt(k + 1).
    long k = static_cast<long>(std::floor(position / block));
    while (lineAt(k) > position) {
        --k;
    }
    while (lineAt(k + 1) <= position) {
        ++k;
    }
    return k;
}

// A stop along a straight street: a crossing with another one.
struct Stop {
    double position;  // along the street
    // Shared by every street that meets here, so each of them gets the same node.
    std::uint64_t key;
    MercatorPoint at;
};

// Collects stops for each column and row line, keyed by line index, and turns them into one
// network; each Generate call uses a fresh Builder.
class Builder {
public:
    Builder(const MercatorBox& area, StreetClass minimum) : m_minimum(minimum), m_step(Step(minimum))
    {
        // LinesAcross counts lines at this detail plus four for the margins.
        const double columns = StreetGenerator::LinesAcross(area.east - area.west, StreetGenerator::BLOCK_X, minimum);
        const double rows = StreetGenerator::LinesAcross(area.north - area.south, StreetGenerator::BLOCK_Y, minimum);
        // The negated test also rejects NaN counts from infinite or invalid boxes.
        if (!(columns <= StreetGenerator::MAX_LINES && rows <= StreetGenerator::MAX_LINES)) {
            throw std::invalid_argument("the area holds too many streets for this detail");
        }
        // One street beyond the area on every side, so that pieces crossing its edge are there.
        m_firstColumn =
            FloorDiv(static_cast<long>(std::floor(area.west / StreetGenerator::BLOCK_X)) - 1, m_step) * m_step;
        // Bounds snap to multiples of m_step through FloorDiv, so negative coordinates round
        // outward too; the east and north ones add one more step so those margins are whole.
        m_lastColumn =
            (FloorDiv(static_cast<long>(std::ceil(area.east / StreetGenerator::BLOCK_X)) + 1, m_step) + 1) * m_step;
        m_firstRow =
            FloorDiv(static_cast<long>(std::floor(area.south / StreetGenerator::BLOCK_Y)) - 1, m_step) * m_step;
        m_lastRow =
            (FloorDiv(static_cast<long>(std::ceil(area.north / StreetGenerator::BLOCK_Y)) + 1, m_step) + 1) * m_step;
        // Rivers are chosen once for the whole row span, margins included, so IsClosed and
        // AddRivers see the same set.
        m_rivers = RiversNear(StreetGenerator::RowY(m_firstRow), StreetGenerator::RowY(m_lastRow));
    }

    StreetNetwork Build()
    {
        // Every kept column crosses every kept row at one grid node, pushed onto both lines with
        // the same key.
        for (long i = m_firstColumn; i <= m_lastColumn; i += m_step) {
            for (long j = m_firstRow; j <= m_lastRow; j += m_step) {
                const MercatorPoint at{StreetGenerator::ColumnX(i), StreetGenerator::RowY(j)};
                const std::uint64_t key = Hash(GRID_NODE, i, j);
                m_columns[i].push_back(Stop{at.y, key, at});
                m_rows[j].push_back(Stop{at.x, key, at});
            }
        }
        // Diagonals run before the streets are joined because they add crossing stops to the
        // column and row lists; they are built only at avenue detail or finer.
        if (Level(m_minimum) <= Level(StreetClass::Avenue)) {
            AddDiagonals();
        }
        for (auto& column : m_columns) {
            AddStreet(column.first, column.second, true);
        }
        for (auto& row : m_rows) {
            AddStreet(row.first, row.second, false);
        }
        // Parks are drawn only at local detail, the only detail whose pieces IsClosed can remove
        // inside them.
        if (m_minimum == StreetClass::Local) {
            AddParks();
        }
        AddRivers();
        return Compact();
    }

private:
    // A known key returns its existing index, so a crossing added from a column and from a row
    // becomes one node.
    int Node(std::uint64_t key, const MercatorPoint& at)
    {
        const auto found = m_nodeIndex.find(key);
        if (found != m_nodeIndex.end()) {
            return found->second;
        }
        const int index = static_cast<int>(m_network.nodes.size());
        m_network.nodes.push_back(StreetNode{at, key});
        m_nodeIndex[key] = index;
        return index;
    }

    void AddEdge(const Stop& a, const Stop& b, const std::string& name, StreetClass kind)
    {
        m_network.edges.push_back(StreetEdge{Node(a.key, a.at), Node(b.key, b.at), name, kind});
    }

    // Whether a local block piece is closed: dropped, inside a park, or ending at water.
    bool IsClosed(long line, bool column, const MercatorPoint& a, const MercatorPoint& b) const
    {
        // The piece's midpoint picks the block it lies in, counted along the line.
        const MercatorPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const long block = column ? BlockAt(middle.y, StreetGenerator::BLOCK_Y, &StreetGenerator::RowY)
                                  : BlockAt(middle.x, StreetGenerator::BLOCK_X, &StreetGenerator::ColumnX);
        if (Unit(Hash(column ? DROP_COLUMN : DROP_ROW, line, block)) < DROPPED_BLOCKS) {
            return true;
        }
        const long d = StreetGenerator::DISTRICT;
        const long lineDistrict = FloorDiv(line, d);
        const long blockDistrict = FloorDiv(block, d);
        // For a column the line index gives the x district and the block gives the y district; for
        // a row the roles swap.
        const std::optional<ParkPlan> park =
            column ? ParkIn(lineDistrict, blockDistrict) : ParkIn(blockDistrict, lineDistrict);
        if (park) {
            // Lines strictly between the park's edges are closed, so the edge streets stay open
            // around it; blocks count from the first edge up to, but not including, the last.
            const bool inside = column ? (line > park->firstColumn && line < park->lastColumn &&
                                          block >= park->firstRow && block < park->lastRow)
                                       : (line > park->firstRow && line < park->lastRow && block >= park->firstColumn &&
                                          block < park->lastColumn);
            if (inside) {
                return true;
            }
        }
        // Column lines whose index divides by 3 keep their pieces across water as bridges; rows
        // never do.
        const bool bridge = column && line % 3 == 0;
        return !bridge && TouchesWater(a, b, m_rivers);
    }

    void AddStreet(long line, std::vector<Stop>& stops, bool column)
    {
        // Stops arrive unsorted from the grid loop and from diagonals, so they are ordered along
        // the line before neighbours are joined.
        std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.position < b.position; });
        const StreetClass kind = StreetGenerator::LineClass(line);
        const std::string name = column ? StreetNames::Column(line, Level(kind)) : StreetNames::Row(line, Level(kind));
        for (std::size_t s = 0; s + 1 < stops.size(); ++s) {
            // Only local pieces can be closed; avenues and larger streets always connect.
            if (kind == StreetClass::Local && IsClosed(line, column, stops[s].at, stops[s + 1].at)) {
                continue;
            }
            AddEdge(stops[s], stops[s + 1], name, kind);
        }
    }

    void AddDiagonals()
    {
        const long d = StreetGenerator::DISTRICT;
        // District dx spans columns dx*d to (dx+1)*d, so only districts whose far edge lies within
        // the bounds get a diagonal.
        for (long dx = FloorDiv(m_firstColumn, d); dx < FloorDiv(m_lastColumn, d); ++dx) {
            for (long dy = FloorDiv(m_firstRow, d); dy < FloorDiv(m_lastRow, d); ++dy) {
                if (const std::optional<DiagonalPlan> plan = DiagonalIn(dx, dy)) {
                    AddDiagonal(dx, dy, *plan);
                }
            }
        }
    }

    void AddDiagonal(long dx, long dy, const DiagonalPlan& plan)
    {
        const long d = StreetGenerator::DISTRICT;
        // A rising diagonal runs from the district's south row to its north row and a falling one
        // the reverse, both going west to east.
        const long startRow = plan.rising ? dy * d : (dy + 1) * d;
        const long endRow = plan.rising ? (dy + 1) * d : dy * d;
        const MercatorPoint a{StreetGenerator::ColumnX(dx * d), StreetGenerator::RowY(startRow)};
        const MercatorPoint b{StreetGenerator::ColumnX((dx + 1) * d), StreetGenerator::RowY(endRow)};
        // The ends use grid node keys at the district corners, so they join the avenue crossings
        // already there.
        std::vector<Stop> stops = {Stop{0.0, Hash(GRID_NODE, dx * d, startRow), a},
                                   Stop{1.0, Hash(GRID_NODE, (dx + 1) * d, endRow), b}};
        // Where it crosses the streets inside the district; both streets stop there.
        const std::uint64_t diagonal = Hash(DIAGONAL, dx, dy);
        for (const bool column : {true, false}) {
            const long first = (column ? dx : dy) * d;
            // Only lines strictly inside the district at the current step are crossed; the edge
            // lines meet the diagonal at its ends.
            for (long k = first + m_step; k < first + d; k += m_step) {
                const double line = column ? StreetGenerator::ColumnX(k) : StreetGenerator::RowY(k);
                // t is the crossing's share of the way from a to b, so a line half way across
                // gives 0.5.
                const double t = column ? (line - a.x) / (b.x - a.x) : (line - a.y) / (b.y - a.y);
                const MercatorPoint at{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                // Using the column index, or -1 - k for rows, keeps a diagonal's column and row
                // crossings apart.
                const Stop stop{t, Hash(DIAGONAL_NODE, static_cast<long>(diagonal), column ? k : -1 - k), at};
                stops.push_back(stop);
                (column ? m_columns : m_rows)[k].push_back(Stop{column ? at.y : at.x, stop.key, at});
            }
        }
        // Sorting by t puts the column and row crossings in the order they are met along the
        // diagonal.
        std::sort(stops.begin(), stops.end(), [](const Stop& p, const Stop& q) { return p.position < q.position; });
        for (std::size_t s = 0; s + 1 < stops.size(); ++s) {
            AddEdge(stops[s], stops[s + 1], plan.name, StreetClass::Avenue);
        }
    }

    void AddParks()
    {
        const long d = StreetGenerator::DISTRICT;
        // Every district that touches the bounds is checked, the last partial one included, so
        // parks just past the edge are drawn.
        for (long dx = FloorDiv(m_firstColumn, d); dx <= FloorDiv(m_lastColumn, d); ++dx) {
            for (long dy = FloorDiv(m_firstRow, d); dy <= FloorDiv(m_lastRow, d); ++dy) {
                if (const std::optional<ParkPlan> plan = ParkIn(dx, dy)) {
                    m_network.parks.push_back(Park{
                        MercatorPoint{StreetGenerator::ColumnX(plan->firstColumn),
                                      StreetGenerator::RowY(plan->firstRow)},
                        MercatorPoint{StreetGenerator::ColumnX(plan->lastColumn), StreetGenerator::RowY(plan->lastRow)},
                        plan->name});
                }
            }
        }
    }

    void AddRivers()
    {
        const double west = StreetGenerator::ColumnX(m_firstColumn);
        const double east = StreetGenerator::ColumnX(m_lastColumn);
        // Fine enough to look smooth when the area is a few streets wide, and never too many points.
        const double step = std::max(15.0, (east - west) / 2000.0);
        for (const RiverPlan& plan : m_rivers) {
            River river;
            river.width = plan.width;
            river.name = plan.name;
            for (double x = west; x <= east + step; x += step) {
                river.line.push_back(MercatorPoint{x, plan.YAt(x)});
            }
            m_network.rivers.push_back(std::move(river));
        }
    }

    // Drops the nodes that no street reaches.
    StreetNetwork Compact()
    {
        std::vector<int> used(m_network.nodes.size(), -1);
        StreetNetwork out;
        out.parks = std::move(m_network.parks);
        out.rivers = std::move(m_network.rivers);
        // Edges keep their order and each end is renumbered on first use. A node no edge reaches,
        // such as a grid crossing whose local pieces were all closed, is never copied.
        for (StreetEdge edge : m_network.edges) {
            for (int* end : {&edge.from, &edge.to}) {
                if (used[*end] < 0) {
                    used[*end] = static_cast<int>(out.nodes.size());
                    out.nodes.push_back(m_network.nodes[*end]);
                }
                *end = used[*end];
            }
            out.edges.push_back(std::move(edge));
        }
        return out;
    }

    StreetClass m_minimum;
    long m_step;
    long m_firstColumn = 0;
    long m_lastColumn = 0;
    long m_firstRow = 0;
    long m_lastRow = 0;
    std::vector<RiverPlan> m_rivers;
    // The stops of each column and row, keyed by line index.
    std::map<long, std::vector<Stop>> m_columns;
    std::map<long, std::vector<Stop>> m_rows;
    // Node key to index in m_network.nodes.
    std::map<std::uint64_t, int> m_nodeIndex;
    StreetNetwork m_network;
};

}  // namespace

double StreetGenerator::ColumnX(long index)
{
    // Avenues and larger keep their place, so that every detail agrees on them.
    const double shift = LineClass(index) == StreetClass::Local ? Unit(Hash(COLUMN_SHIFT, index)) * 0.36 - 0.18 : 0.0;
    // A local line's shift lies between -0.18 and 0.18 of a block and is drawn once per index, so
    // local column 3 sits between 2.82 and 3.18 blocks east.
    return (static_cast<double>(index) + shift) * BLOCK_X;
}

double StreetGenerator::RowY(long index)
{
    const double shift = LineClass(index) == StreetClass::Local ? Unit(Hash(ROW_SHIFT, index)) * 0.36 - 0.18 : 0.0;
    return (static_cast<double>(index) + shift) * BLOCK_Y;
}

StreetClass StreetGenerator::LineClass(long index)
{
    // Multiples of DISTRICT cubed are highways, of DISTRICT squared boulevards, and of DISTRICT
    // avenues; index 0 and negative multiples leave remainder 0 and count the same.
    if (index % (DISTRICT * DISTRICT * DISTRICT) == 0) {
        return StreetClass::Highway;
    }
    if (index % (DISTRICT * DISTRICT) == 0) {
        return StreetClass::Boulevard;
    }
    return index % DISTRICT == 0 ? StreetClass::Avenue : StreetClass::Local;
}

double StreetGenerator::LinesAcross(double metres, double block, StreetClass minimum)
{
    // Lines kept across a span at this detail, plus four for the margin lines beyond the area.
    return metres / (block * static_cast<double>(Step(minimum))) + 4.0;
}

StreetNetwork StreetGenerator::Generate(const MercatorBox& area, StreetClass minimum)
{
    // The constructor throws std::invalid_argument before building anything when the area holds
    // too many lines.
    return Builder(area, minimum).Build();
}

}  // namespace adserver
