#include "jump_counts.h"

#include "classic/jump_expansion.h"

namespace {

struct CountingTally {
    JumpCounts* Counts;
    void Expansion() { ++Counts->Expansions; }
    void Record() { ++Counts->Records; }
    void Successor() { ++Counts->Successors; }
    void DiagonalCell() { ++Counts->DiagonalCells; }
    void StraightScan() { ++Counts->StraightScans; }
};

}  // namespace

trailgrid::SearchResult CountJumpPath(const AreaView& area, std::int32_t startX, std::int32_t startY,
                                      std::int32_t goalX, std::int32_t goalY, HashHandle table, HeapHandle& heap,
                                      JumpCounts& counts) {
    using namespace jump_expansion;
    if (!QueueStart(table, heap, startX, startY, goalX, goalY)) return trailgrid::SearchResult::OutOfMemory;
    ++counts.Records;
    Search<CountingTally> search{table, heap, goalX, goalY, area, trailgrid::SearchResult::NoPath, {&counts}};
    SearchNode* goal = ExpandUntilGoal(search);
    heap = search.Heap;
    return goal ? trailgrid::SearchResult::Found : search.Failure;
}
