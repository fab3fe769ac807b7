// The eight-neighbour A* search behind A_pathfind, on an area view and on
// components that the caller makes and releases.
#ifndef TRAILGRID_A_STAR_H
#define TRAILGRID_A_STAR_H

#include <cstdint>

#include "area/area_view.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

// Searches from start [an inner cell] to goal [a cell of the area] with an
// empty table and heap; heap is updated when the open list moves as it
// grows. A path [empty on entry] receives every cell from start to goal; it
// is left empty unless the result is Found. Results: Found, NoPath,
// OutOfMemory, CostOverflow.
trailgrid::SearchResult FindAStarPath(const AreaView& area, std::int32_t startX, std::int32_t startY,
                                      std::int32_t goalX, std::int32_t goalY, HashHandle table, HeapHandle& heap,
                                      PathList* path);

#endif
