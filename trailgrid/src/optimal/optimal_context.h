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

// The cost of the searches on areas of side above 1024 (optimal_search.cpp).
__extension__ using WideCost = unsigned __int128;

// One reached jump point. Arrivals are bits of the directions it was
// reached by at cost G: Pending those still to expand, Expanded those done.
template <class Cost>
struct OptimalRecord {
    Cost G;
    std::int32_t X;
    std::int32_t Y;
    std::uint32_t Parent;  // the start's is itself
    std::uint16_t Pending;
    std::uint16_t Expanded;
};

// The records and open list of one cost type.
template <class Cost>
struct OptimalScratch {
    std::vector<OptimalRecord<Cost>> Records;
    OptimalOpenList<Cost> Open;
};

// NB: the two cost types keep apart scratch, so that the searches on areas
// of side 1024 or less keep their 24-byte records and 16-byte entries.
struct OptimalContext {
    OptimalScratch<std::uint64_t> Narrow;
    OptimalScratch<WideCost> Wide;
    OptimalNodeTable Table;
};

#endif
