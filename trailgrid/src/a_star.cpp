#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "area.h"
#include "message.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"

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

std::int64_t Estimate(std::int32_t x, std::int32_t y, std::int32_t goalX, std::int32_t goalY) {
    return StraightCost * (std::int64_t{std::abs(goalX - x)} + std::abs(goalY - y));
}

enum class Outcome { Found, NoPath, Failed };

// The open list and the node table of one call, released however it ends.
struct Components {
    HashHandle Table;
    HeapHandle Heap;

    // The table is made first, then the heap; either may be missing.
    Components() : Table(Hash_New(CurrentArea.Side / 10, 15, CurrentArea.Side)), Heap(Heap_New()) {}
    Components(const Components&) = delete;
    Components& operator=(const Components&) = delete;
    ~Components() {
        if (Heap) Heap_Free(Heap_Clear(Heap));
        if (Table) Hash_Free(Table);
    }

    // Keeps the old handle when the heap cannot take the record, so that it
    // is still freed.
    bool Push(SearchNode* record) {
        HeapHandle grown = Heap_AddElement(Heap, record);
        if (!grown) return false;
        Heap = grown;
        return true;
    }
};

// Runs the search until the goal's record is taken; sets goal to it.
Outcome Explore(Components& search, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                std::int32_t goalY, SearchNode*& goal) {
    const auto startF = Estimate(startX, startY, goalX, goalY);
    SearchNode* start = Hash_Add(search.Table, startX, startY, static_cast<std::int32_t>(startF), 0, startX,
                                 startY, 0, 0, nullptr, 0);
    if (!start || !search.Push(start)) return Outcome::Failed;

    while (Heap_Size(search.Heap) != 0) {
        SearchNode* current = Heap_GetMin(search.Heap);
        const std::int32_t cx = current->X;
        const std::int32_t cy = current->Y;
        if (cx == goalX && cy == goalY) {
            goal = current;
            return Outcome::Found;
        }
        for (const Step& step : Neighbours) {
            const std::int32_t nx = cx + step.dx;
            const std::int32_t ny = cy + step.dy;
            if (WallAt(nx, ny)) continue;
            const bool diagonal = step.dx != 0 && step.dy != 0;
            if (diagonal && WallAt(cx, ny) && WallAt(nx, cy)) continue;
            const std::int64_t g = std::int64_t{current->G} + (diagonal ? DiagonalCost : StraightCost);
            SearchNode* record = Hash_Search(search.Table, nx, ny);
            if (!record) {
                // NB: G grows with the path, so on a huge area a long enough
                // search could leave the 32-bit range; it stops instead.
                const std::int64_t f = g + Estimate(nx, ny, goalX, goalY);
                if (f > std::numeric_limits<std::int32_t>::max()) return Outcome::Failed;
                record = Hash_Add(search.Table, nx, ny, static_cast<std::int32_t>(f), static_cast<std::int32_t>(g),
                                  nx, ny, Open, 0, current, 0);
                if (!record || !search.Push(record)) return Outcome::Failed;
            } else if (g < record->G && (record->State == Open || record->State == Closed)) {
                // Lower than a value that fits, so both fit.
                record->G = static_cast<std::int32_t>(g);
                record->F = static_cast<std::int32_t>(g + Estimate(nx, ny, goalX, goalY));
                record->Parent = current;
                if (record->State == Open) {
                    Heap_Heapify(search.Heap, record);
                } else {
                    record->State = Open;
                    if (!search.Push(record)) return Outcome::Failed;
                }
            }
        }
        current->State = Closed;
    }
    return Outcome::NoPath;
}

// Puts the cells from the start to goal into path; false when it cannot grow.
bool ReadBack(const SearchNode* goal, PathList& path) {
    std::size_t length = 0;
    for (const SearchNode* record = goal; record; record = record->Parent) ++length;
    try {
        path.reserve(length);
        // Each point goes in front of the one inserted before it.
        for (const SearchNode* record = goal; record; record = record->Parent) {
            PathPoint& point = path.Insert();
            point.X = record->X;
            point.Y = record->Y;
        }
    } catch (const std::bad_alloc&) {
        path.Clear();
        return false;
    }
    return true;
}

}  // namespace

extern "C" TRAILGRID_API std::int32_t A_pathfind(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                                 std::int32_t goalY, AreaHandle area, PathList* path) {
    if (!area) {
        if (path) path->Clear();
        return 0;
    }
    SelectArea(area);
    // NB: the neighbour tests read the bitmaps unchecked; only the wall ring
    // keeps them inside, and it does so only for a start within it.
    if (!InInnerArea(startX, startY, CurrentArea.Side) || !InArea(goalX, goalY, CurrentArea.Side)) {
        if (path) path->Clear();
        return 0;
    }

    Components search;
    if (!search.Heap) ShowMessage("Error", "Can't get a new heap");
    if (!search.Table) ShowMessage("Error", "Can't get a new hash Table");
    if (!search.Heap || !search.Table) return 0;
    if (path) path->Clear();

    SearchNode* goal = nullptr;
    if (Explore(search, startX, startY, goalX, goalY, goal) != Outcome::Found) return 0;
    if (path && !ReadBack(goal, *path)) return 0;
    return 1;
}
