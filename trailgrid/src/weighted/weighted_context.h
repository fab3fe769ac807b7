// What the weighted searches keep from query to query: records, the node
// table (shared in kind with the optimal search) and the open list. A
// Searcher owns one; it grows only when a query reaches more than any
// before.
#ifndef TRAILGRID_WEIGHTED_CONTEXT_H
#define TRAILGRID_WEIGHTED_CONTEXT_H

#include <cstdint>
#include <vector>

#include "optimal/optimal_node_table.h"
#include "trailgrid/trailgrid.h"
#include "weighted/weighted_cost.h"
#include "weighted/weighted_open_list.h"

// One reached cell. Arrivals are bits of the directions it was reached by
// at cost G: Pending those still to expand, Expanded those done.
struct WeightedRecord {
    WeightedCost G;
    std::int32_t X;
    std::int32_t Y;
    std::uint32_t Parent;  // the start's is itself
    std::uint16_t Pending;
    std::uint16_t Expanded;
};

struct WeightedContext {
    std::vector<WeightedRecord> Records;
    OptimalNodeTable Table;
    WeightedOpenList Open;
    std::vector<PathPoint> Chain;  // the read-back's scratch
};

#endif
