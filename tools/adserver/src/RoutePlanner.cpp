#include "RoutePlanner.h"

#include "RouteInstructions.h"
#include "StreetGenerator.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace adserver {
namespace {

// How far around a waypoint a long route still takes the streets of each class: far enough
// to meet the next larger class (avenues every 8 streets, boulevards every 64, highways every
// 512), so that the pieces join.
constexpr double REACH[] = {1200.0, 10000.0, 80000.0};
// A waypoint farther than this from any street of the network has no route.
constexpr double MAX_SNAP = 2500.0;
// The most streets across an area routed at one detail.
constexpr double MAX_ROUTED_LINES = 160.0;

struct Street {
    double weight = 0.0;
    int edge = 0;  // index into the network's edges
};

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property, Street>;

double Length(const MercatorPoint& a, const MercatorPoint& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Metres on the ground of a Mercator piece.
double GroundLength(const MercatorPoint& a, const MercatorPoint& b)
{
    return Length(a, b) * Mercator::GroundScale(MercatorPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

Graph BuildGraph(const StreetNetwork& network, RouteGoal goal)
{
    Graph graph(network.nodes.size());
    for (std::size_t e = 0; e < network.edges.size(); ++e) {
        const StreetEdge& edge = network.edges[e];
        const double metres = GroundLength(network.nodes[edge.from].at, network.nodes[edge.to].at);
        const double weight = goal == RouteGoal::Fastest ? metres / RouteInstructions::Speed(edge.kind, goal) : metres;
        boost::add_edge(edge.from, edge.to, Street{weight, static_cast<int>(e)}, graph);
    }
    return graph;
}

// Takes the point onto the nearest street of the main part of the network, splitting that
// street there; returns the node it stands on, or -1 when there is no street.
int Snap(StreetNetwork& network, std::vector<char>& reachable, const MercatorPoint& point)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    double bestT = 0.0;
    for (std::size_t e = 0; e < network.edges.size(); ++e) {
        const StreetEdge& edge = network.edges[e];
        if (!reachable[edge.from]) {
            continue;
        }
        const MercatorPoint& a = network.nodes[edge.from].at;
        const MercatorPoint& b = network.nodes[edge.to].at;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double squared = dx * dx + dy * dy;
        const double t =
            squared > 0.0 ? std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / squared, 0.0, 1.0) : 0.0;
        const double distance = Length(point, MercatorPoint{a.x + dx * t, a.y + dy * t});
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(e);
            bestT = t;
        }
    }
    if (best < 0 || bestDistance > MAX_SNAP) {
        return -1;
    }
    const StreetEdge edge = network.edges[best];
    if (bestT <= 1e-9) {
        return edge.from;
    }
    if (bestT >= 1.0 - 1e-9) {
        return edge.to;
    }
    const MercatorPoint& a = network.nodes[edge.from].at;
    const MercatorPoint& b = network.nodes[edge.to].at;
    const int node = static_cast<int>(network.nodes.size());
    network.nodes.push_back(StreetNode{MercatorPoint{a.x + (b.x - a.x) * bestT, a.y + (b.y - a.y) * bestT}, 0});
    reachable.push_back(1);
    network.edges[best].to = node;
    network.edges.push_back(StreetEdge{node, edge.to, edge.name, edge.kind});
    return node;
}

// The detail at which an area of this size is routed.
StreetClass DetailFor(const MercatorBox& area)
{
    for (StreetClass kind : {StreetClass::Local, StreetClass::Avenue, StreetClass::Boulevard}) {
        if (StreetGenerator::LinesAcross(area.east - area.west, StreetGenerator::BLOCK_X, kind) <= MAX_ROUTED_LINES &&
            StreetGenerator::LinesAcross(area.north - area.south, StreetGenerator::BLOCK_Y, kind) <= MAX_ROUTED_LINES) {
            return kind;
        }
    }
    return StreetClass::Highway;
}

// Adds the streets of another network, a crossing both have becoming one node.
void Merge(StreetNetwork& into, const StreetNetwork& from)
{
    std::map<std::uint64_t, int> known;
    for (std::size_t n = 0; n < into.nodes.size(); ++n) {
        known[into.nodes[n].key] = static_cast<int>(n);
    }
    std::vector<int> index(from.nodes.size());
    for (std::size_t n = 0; n < from.nodes.size(); ++n) {
        const auto found = known.find(from.nodes[n].key);
        if (found != known.end()) {
            index[n] = found->second;
        } else {
            index[n] = static_cast<int>(into.nodes.size());
            known[from.nodes[n].key] = index[n];
            into.nodes.push_back(from.nodes[n]);
        }
    }
    for (StreetEdge edge : from.edges) {
        edge.from = index[edge.from];
        edge.to = index[edge.to];
        into.edges.push_back(std::move(edge));
    }
}

}  // namespace

std::optional<PlannedRoute> RoutePlanner::Plan(const std::vector<MercatorPoint>& waypoints, RouteGoal goal)
{
    if (waypoints.size() < 2) {
        return std::nullopt;
    }
    MercatorBox area = MercatorBox::Around(waypoints);
    const double span = std::max(area.east - area.west, area.north - area.south);
    if (span > MAX_SPAN) {
        return std::nullopt;
    }
    // Room for a way round a park or along a river to the next bridge.
    const double margin = std::max(1500.0, span * 0.25);
    area = MercatorBox{area.west - margin, area.south - margin, area.east + margin, area.north + margin};
    const StreetClass detail = DetailFor(area);
    StreetNetwork network = StreetGenerator::Generate(area, detail);
    for (int level = 0; level < static_cast<int>(detail); ++level) {
        const double reach = REACH[level];
        for (const MercatorPoint& point : waypoints) {
            Merge(network, StreetGenerator::Generate(
                               MercatorBox{point.x - reach, point.y - reach, point.x + reach, point.y + reach},
                               static_cast<StreetClass>(level)));
        }
    }
    return PlanOn(std::move(network), waypoints, goal);
}

std::optional<PlannedRoute> RoutePlanner::PlanOn(StreetNetwork network, const std::vector<MercatorPoint>& waypoints,
                                                 RouteGoal goal)
{
    if (waypoints.size() < 2 || network.edges.empty()) {
        return std::nullopt;
    }
    // Only the largest connected part: a street cut off by parks and water leads nowhere.
    std::vector<char> reachable(network.nodes.size(), 0);
    {
        const Graph graph = BuildGraph(network, goal);
        std::vector<int> component(network.nodes.size());
        const int count = boost::connected_components(graph, component.data());
        std::vector<std::size_t> sizes(static_cast<std::size_t>(count), 0);
        for (std::size_t n = 0; n < network.nodes.size(); ++n) {
            if (boost::out_degree(n, graph) > 0) {
                ++sizes[component[n]];
            }
        }
        const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        for (std::size_t n = 0; n < network.nodes.size(); ++n) {
            reachable[n] = component[n] == largest ? 1 : 0;
        }
    }
    std::vector<int> stops;
    for (const MercatorPoint& point : waypoints) {
        const int node = Snap(network, reachable, point);
        if (node < 0) {
            return std::nullopt;
        }
        stops.push_back(node);
    }

    const Graph graph = BuildGraph(network, goal);
    std::vector<int> path = {stops[0]};  // nodes
    std::vector<int> streets;            // the edge taken to each node after the first
    for (std::size_t leg = 0; leg + 1 < stops.size(); ++leg) {
        std::vector<Graph::vertex_descriptor> previous(boost::num_vertices(graph));
        std::vector<double> distance(boost::num_vertices(graph));
        boost::dijkstra_shortest_paths(graph, static_cast<Graph::vertex_descriptor>(stops[leg]),
                                       boost::predecessor_map(previous.data())
                                           .distance_map(distance.data())
                                           .weight_map(boost::get(&Street::weight, graph)));
        const std::size_t target = static_cast<std::size_t>(stops[leg + 1]);
        if (target != static_cast<std::size_t>(stops[leg]) && previous[target] == target) {
            return std::nullopt;  // not reached
        }
        std::vector<int> back;
        for (std::size_t v = target; v != static_cast<std::size_t>(stops[leg]); v = previous[v]) {
            back.push_back(static_cast<int>(v));
        }
        for (auto it = back.rbegin(); it != back.rend(); ++it) {
            const int from = path.back();
            // Of parallel streets between the two nodes, the one the search weighed lightest.
            int best = -1;
            double bestWeight = std::numeric_limits<double>::infinity();
            for (auto [e, end] = boost::out_edges(from, graph); e != end; ++e) {
                if (static_cast<int>(boost::target(*e, graph)) == *it && graph[*e].weight < bestWeight) {
                    bestWeight = graph[*e].weight;
                    best = graph[*e].edge;
                }
            }
            streets.push_back(best);
            path.push_back(*it);
        }
    }
    return RouteInstructions::Describe(network, path, streets, goal);
}

}  // namespace adserver
