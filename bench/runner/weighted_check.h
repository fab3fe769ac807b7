// The runner's own judge of the weighted searches: a plain Dijkstra over the
// eight neighbours with exact sums, and the exact cost of a path.
#ifndef TRAILGRID_BENCH_WEIGHTED_CHECK_H
#define TRAILGRID_BENCH_WEIGHTED_CHECK_H

#include <cstdint>
#include <optional>
#include <vector>

#include <trailgrid/trailgrid.h>

#include "checks/step_rule.h"
#include "workload.h"

// Twice a cost: Straight + Diagonal x sqrt 2, both integers.
struct CostSums {
    std::int64_t Straight = 0;
    std::int64_t Diagonal = 0;
};

double CostOf(const CostSums& sums);

// The sums of the steps between neighbouring cells [each one step apart].
CostSums SumsAlong(const Workload& workload, const std::vector<PathPoint>& cells);

// The least cost from start to goal [area cells], none when no path leads.
std::optional<CostSums> LeastCost(const Workload& workload, PathPoint start, PathPoint goal, CornerRule rule);

#endif
