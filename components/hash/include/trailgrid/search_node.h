// The record of one reached cell, shared by the node table (which owns it),
// the open list (which points at it) and the searches.
#ifndef TRAILGRID_SEARCH_NODE_H
#define TRAILGRID_SEARCH_NODE_H

#include <cstdint>

struct SearchNode {
    std::int32_t F;          // G + estimate to the goal; the open list's key
    std::int32_t G;          // cost of the best known way from the start
    std::int32_t X;
    std::int32_t Y;
    std::int32_t State;      // 1 open, 2 closed (0: the A* start record)
    std::int32_t Direction;  // jump that first reached the cell, 1..8; 0 for the start and in A*
    SearchNode* Parent;      // null for the start
    // No search uses it. NB: the open list keeps the record's heap slot here,
    // so that Heap_Heapify finds it without a scan.
    std::int32_t Spare;
};

#endif
