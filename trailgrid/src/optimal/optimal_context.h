// What the optimal jump point search keeps from query to query: its
// records, node table and open list. A Searcher owns one; a
// search clears it in O(records) and it grows only when a query reaches more
// cells than any before.
#ifndef TRAILGRID_OPTIMAL_CONTEXT_H
#define TRAILGRID_OPTIMAL_CONTEXT_H

#include <cstdint>
#include <vector>

#include "optimal/optimal_node_table.h"
#include "optimal/optimal_open_list.h"
#include "trailgrid/trailgrid.h"

// One reached jump point. Arrivals are bits of the directions it was
// reached by at cost G: Pending those still to expand, Expanded those done.
struct OptimalRecord {
    std::uint64_t G;
    std::int32_t X;
    std::int32_t Y;
    std::uint32_t Parent;  // the start's is itself
    std::uint16_t Pending;
    std::uint16_t Expanded;
};

struct OptimalContext {
    std::vector<OptimalRecord> Records;
    OptimalNodeTable Table;
    OptimalOpenList Open;
};

#endif
