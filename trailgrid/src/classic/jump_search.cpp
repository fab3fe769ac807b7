#include "classic/jump_search.h"

#include <new>

#include "base/wide_code.h"
#include "classic/jump_expansion.h"
#include "classic/node_chain.h"
#include "path/corners.h"
#include "path/leg_cells.h"

using trailgrid::SearchResult;

SearchResult FindJumpPath(const AreaView& area, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                          std::int32_t goalY, HashHandle table, HeapHandle& heap, PathList* path, bool everyCell) {
    using namespace jump_expansion;
    if (!QueueStart(table, heap, startX, startY, goalX, goalY)) return SearchResult::OutOfMemory;
    Search<NoTally> search{table, heap, goalX, goalY, area, SearchResult::NoPath, {}};
    SearchNode* goal = RunBestCode([&search]() __attribute__((always_inline)) { return ExpandUntilGoal(search); });
    heap = search.Heap;
    if (!goal) return search.Failure;
    if (!path) return SearchResult::Found;
    try {
        ReadBackNodes(*path, goal);
        InsertCorners(*path, startX, startY);
        if (everyCell) InsertLegCells(*path, startX, startY);
    } catch (const std::bad_alloc&) {
        path->Clear();
        return SearchResult::OutOfMemory;
    }
    return SearchResult::Found;
}
