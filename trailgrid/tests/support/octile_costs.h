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

#endif
