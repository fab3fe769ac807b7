#include "classic/a_star.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/step_rule.h"
#include "classic/manhattan_cost.h"
#include "classic/node_chain.h"

using trailgrid::SearchResult;

namespace {

constexpr std::int32_t StraightCost = 10;
constexpr std::int32_t DiagonalCost = 14;
constexpr std::int32_t Open = 1;
constexpr std::int32_t Closed = 2;

struct Step {
    std::int32_t dx;
    std::int32_t dy;
};

// Row by row from the top left. NB: the order decides which of two equally
// cheap ways to a cell is kept, so it is part of the result.
constexpr Step Neighbours[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Queues record. Keeps the old handle when the heap cannot grow, so that
// the caller still frees it.
bool Push(HeapHandle& heap, SearchNode* record) {
    HeapHandle grown = Heap_AddElement(heap, record);
    if (!grown) return false;
    heap = grown;
    return true;
}

// Runs the search until the goal's record is taken; sets goal to it.
SearchResult Explore(const AreaView& area, HashHandle table, HeapHandle& heap, std::int32_t startX,
                      std::int32_t startY, std::int32_t goalX, std::int32_t goalY, SearchNode*& goal) {
    const auto startF = ManhattanCost(startX, startY, goalX, goalY);
    SearchNode* start = Hash_Add(table, startX, startY, static_cast<std::int32_t>(startF), 0, startX, startY, 0, 0,
                                 nullptr, 0);
    if (!start || !Push(heap, start)) return SearchResult::OutOfMemory;

    while (Heap_Size(heap) != 0) {
        SearchNode* current = Heap_GetMin(heap);
        const std::int32_t cx = current->X;
        const std::int32_t cy = current->Y;
        if (cx == goalX && cy == goalY) {
            goal = current;
            return SearchResult::Found;
        }
        for (const Step& step : Neighbours) {
            const std::int32_t nx = cx + step.dx;
            const std::int32_t ny = cy + step.dy;
            if (WallAt(area, nx, ny)) continue;
            const bool diagonal = step.dx != 0 && step.dy != 0;
            if (diagonal && SidesRefuse<false>([&] { return WallAt(area, cx, ny) != 0; },
                                               [&] { return WallAt(area, nx, cy) != 0; }))
                continue;
            const std::int64_t g = std::int64_t{current->G} + (diagonal ? DiagonalCost : StraightCost);
            SearchNode* record = Hash_Search(table, nx, ny);
            if (!record) {
                // NB: G grows with the path, so on a huge area a long enough
                // search could leave the 32-bit range; it stops instead.
                const std::int64_t f = g + ManhattanCost(nx, ny, goalX, goalY);
                if (f > std::numeric_limits<std::int32_t>::max()) return SearchResult::CostOverflow;
                record = Hash_Add(table, nx, ny, static_cast<std::int32_t>(f), static_cast<std::int32_t>(g), nx, ny,
                                  Open, 0, current, 0);
                if (!record || !Push(heap, record)) return SearchResult::OutOfMemory;
            } else if (g < record->G && (record->State == Open || record->State == Closed)) {
                // Lower than a value that fits, so both fit.
                record->G = static_cast<std::int32_t>(g);
                record->F = static_cast<std::int32_t>(g + ManhattanCost(nx, ny, goalX, goalY));
                record->Parent = current;
                if (record->State == Open) {
                    Heap_Heapify(heap, record);
                } else {
                    record->State = Open;
                    if (!Push(heap, record)) return SearchResult::OutOfMemory;
                }
            }
        }
        current->State = Closed;
    }
    return SearchResult::NoPath;
}

}  // namespace

SearchResult FindAStarPath(const AreaView& area, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                           std::int32_t goalY, HashHandle table, HeapHandle& heap, PathList* path) {
    SearchNode* goal = nullptr;
    const SearchResult result = Explore(area, table, heap, startX, startY, goalX, goalY, goal);
    if (result != SearchResult::Found || !path) return result;
    try {
        ReadBackNodes(*path, goal);
    } catch (const std::bad_alloc&) {
        path->Clear();
        return SearchResult::OutOfMemory;
    }
    return SearchResult::Found;
}
