// The plain reference for the searches' path costs: Dijkstra over the eight
// neighbours under the movement rule.
#ifndef TRAILGRID_TESTS_SUPPORT_CHEAPEST_COSTS_H
#define TRAILGRID_TESTS_SUPPORT_CHEAPEST_COSTS_H

#include <cstdint>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "checks/grid.h"
#include "checks/step_rule.h"

inline constexpr std::int64_t Unreached = -1;

// The cheapest cost from start [inside cells] to every cell, at
// cells.Index(x, y); Unreached where no path leads. The start may be a wall:
// it is left like any other cell, as the searches do.
std::vector<std::int64_t> CheapestCosts(const Grid& cells, PathPoint start, StepCosts costs,
                                        CornerRule rule = CornerRule::OneSideFree);

#endif
