// The plain reference for the optimal search: Dijkstra over the eight
// neighbours in the octile measure (straight step 1, diagonal sqrt 2), with
// costs kept as step counts and compared exactly.
#ifndef TRAILGRID_TESTS_SUPPORT_OCTILE_COSTS_H
#define TRAILGRID_TESTS_SUPPORT_OCTILE_COSTS_H

#include <cstdint>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "checks/grid.h"
#include "checks/step_rule.h"

// A path's cost: Straight + Diagonal x sqrt 2.
struct OctileCost {
    std::int64_t Straight = 0;
    std::int64_t Diagonal = 0;
    friend bool operator==(const OctileCost&, const OctileCost&) = default;
};

// Whether a costs less than b, exactly.
bool Cheaper(const OctileCost& a, const OctileCost& b);

// The cost as a length, computed as the searches report it.
double OctileLength(const OctileCost& cost);

// The least cost from start [inside cells] to every cell, at
// cells.Index(x, y); Reached is 0 where no path leads.
struct OctileCosts {
    std::vector<OctileCost> Cost;
    std::vector<std::uint8_t> Reached;
};
OctileCosts CheapestOctileCosts(const Grid& cells, PathPoint start, CornerRule rule);

// The same from many sources [inside cells] at once: each cell's least cost
// to its nearest source.
OctileCosts CheapestOctileCostsFrom(const Grid& cells, const std::vector<PathPoint>& sources, CornerRule rule);

// The reached cell nearest to goal by octile distance with the walls
// ignored; of equally near ones the one of least cost, then least y, then
// least x. Found is false when costs reach no cell.
struct NearestReached {
    bool Found = false;
    PathPoint Cell{0, 0};
    OctileCost Cost;
};
NearestReached NearestReachedCell(const Grid& cells, const OctileCosts& costs, PathPoint goal);

#endif
