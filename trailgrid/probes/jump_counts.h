// What one jump point search of the exports did, for the tests and the
// benchmarks; not part of the library.
#ifndef TRAILGRID_JUMP_COUNTS_H
#define TRAILGRID_JUMP_COUNTS_H

#include <cstdint>

#include "area/area_view.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"
#include "trailgrid/searcher.h"

// Records expanded, successors offered (each looked up in the node table),
// records made (the start's included), cells reached by diagonal runs
// (each scans its row and its column) and straight scans started from
// expanded records.
struct JumpCounts {
    std::int64_t Expansions = 0;
    std::int64_t Successors = 0;
    std::int64_t Records = 0;
    std::int64_t DiagonalCells = 0;
    std::int64_t StraightScans = 0;
};

// FindJumpPath without a path, adding what the search did to counts: the
// library's own search, compiled with a counting tally (portable code).
trailgrid::SearchResult CountJumpPath(const AreaView& area, std::int32_t startX, std::int32_t startY,
                                      std::int32_t goalX, std::int32_t goalY, HashHandle table, HeapHandle& heap,
                                      JumpCounts& counts);

#endif
