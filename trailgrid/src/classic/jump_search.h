// The jump point search behind JPS_ONLY and JPS_pathfind, on an area view
// and on components that the caller makes and releases.
#ifndef TRAILGRID_JUMP_SEARCH_H
#define TRAILGRID_JUMP_SEARCH_H

#include <cstdint>

#include "area/area_view.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

// Searches from start to goal [both inner cells of the area] with an empty
// table and heap; heap is updated when the open list moves as it grows.
// With a path [empty on entry] it receives the start, the jump points, the
// corners and the goal, or with everyCell every cell of the path; it is
// left empty unless the result is Found. A start record that the
// components refuse is reported ("debug") as by the exports. Both
// components are left holding the search's records. Results: Found,
// NoPath, OutOfMemory, CostOverflow.
trailgrid::SearchResult FindJumpPath(const AreaView& area, std::int32_t startX, std::int32_t startY,
                                     std::int32_t goalX, std::int32_t goalY, HashHandle table, HeapHandle& heap,
                                     PathList* path, bool everyCell);

#endif
