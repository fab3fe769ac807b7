#include "classic/jump_search.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "area/area.h"
#include "classic/call_components.h"
#include "path/corners.h"
#include "scan/diagonal_run.h"
#include "path/leg_cells.h"
#include "area/message.h"
#include "scan/scan.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"
#include "base/wide_code.h"

namespace {

constexpr std::int32_t Open = 1;
constexpr std::int32_t Closed = 2;

enum Direction : std::int32_t {
    East = 1,
    West = 2,
    South = 3,
    North = 4,
    SouthEast = 5,
    NorthEast = 6,
    SouthWest = 7,
    NorthWest = 8,
};

// NB: costs are summed in 64 bits. A cost that would not fit the record's
// 32-bit fields (only on areas of side above 2^14) ends the search
// as a failure instead of wrapping into a wrong path.
std::int64_t Cost(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return 10 * (std::llabs(std::int64_t{x1} - x0) + std::llabs(std::int64_t{y1} - y0));
}

// What a search counts: nothing in the exports, JumpCounts for CountJumpPath.
struct NoTally {
    void Expansion() {}
    void Record() {}
    void Successor() {}
    void DiagonalCell() {}
    void StraightScan() {}
};

struct CountingTally {
    JumpCounts* Counts;
    void Expansion() { ++Counts->Expansions; }
    void Record() { ++Counts->Records; }
    void Successor() { ++Counts->Successors; }
    void DiagonalCell() { ++Counts->DiagonalCells; }
    void StraightScan() { ++Counts->StraightScans; }
};

template <class Tally>
struct Search {
    HashHandle Table;
    HeapHandle Heap;
    std::int32_t GoalX;
    std::int32_t GoalY;
    AreaView Area;
    // Why a successor ended the search, when one did.
    SearchOutcome Failure;
    Tally Count;
};

// Offers cell (x, y) as a successor of c. False when its record could not
// be stored or queued, which ends the search.
template <class Tally>
bool AddSuccessor(Search<Tally>& search, SearchNode* c, std::int32_t x, std::int32_t y, std::int32_t code) {
    search.Count.Successor();
    const std::int64_t g = c->G + Cost(c->X, c->Y, x, y);
    const std::int64_t f = g + Cost(x, y, search.GoalX, search.GoalY);
    if (f > std::numeric_limits<std::int32_t>::max()) {
        search.Failure = SearchOutcome::CostOverflow;
        return false;
    }
    SearchNode* record = Hash_Search(search.Table, x, y);
    if (!record) {
        record = Hash_Add(search.Table, x, y, static_cast<std::int32_t>(f), static_cast<std::int32_t>(g), x,
                          y, Open, code, c, 0);
        if (!record) {
            search.Failure = SearchOutcome::OutOfMemory;
            return false;
        }
        search.Count.Record();
    } else {
        // An equally cheap later way never replaces the first.
        if (g >= record->G) return true;
        record->G = static_cast<std::int32_t>(g);
        record->F = static_cast<std::int32_t>(f);
        record->Parent = c;
        if (record->State == Open) {
            Heap_Heapify(search.Heap, record);
            return true;
        }
        record->State = Open;
    }
    HeapHandle heap = Heap_AddElement(search.Heap, record);
    if (!heap) {
        search.Failure = SearchOutcome::OutOfMemory;
        return false;
    }
    search.Heap = heap;
    return true;
}

// A straight jump gives a successor unless it met a dead end (0). It is
// started only on a free cell, so it never returns Side.
template <class Tally>
bool Jump(Search<Tally>& search, SearchNode* c, std::int32_t r, bool alongX, std::int32_t code) {
    search.Count.StraightScan();
    if (r == 0) return true;
    return alongX ? AddSuccessor(search, c, r, c->Y, code) : AddSuccessor(search, c, c->X, r, code);
}

// All that a diagonal run from c finds is a successor of c itself.
// The run starts on the first cell after c, whose step the caller found open.
template <std::int32_t Code, std::int32_t SX, std::int32_t SY, class Tally>
[[gnu::always_inline]] inline bool Run(Search<Tally>& search, SearchNode* c) {
    return WalkDiagonalFrom<SX, SY>(
        search.Area, c->X + SX, c->Y + SY, search.GoalX, search.GoalY,
        [&search, c](std::int32_t x, std::int32_t y) { return AddSuccessor(search, c, x, y, Code); },
        [&search] { search.Count.DiagonalCell(); });
}

// The walls around (x, y) [an inner cell], three bits a row: bit 2 holds
// x - 1, bit 1 x and bit 0 x + 1. One word load per row, where each of the
// sixteen wall tests of an expansion would load a byte.
struct Neighbourhood {
    std::uint32_t Above;
    std::uint32_t Row;
    std::uint32_t Below;
};

[[gnu::always_inline]] inline Neighbourhood NeighbourhoodOf(const AreaView& area, std::int32_t x, std::int32_t y) {
    const std::int64_t stride = area.BytesPerRow;
    const std::uint8_t* a = area.RowBitmap + (static_cast<std::int64_t>(y) - 1) * stride + ((x - 1) >> 3);
    const std::uint32_t shift = 61 - static_cast<std::uint32_t>((x - 1) & 7);
    return {static_cast<std::uint32_t>(LineWordAt(a) >> shift) & 7,
            static_cast<std::uint32_t>(LineWordAt(a + stride) >> shift) & 7,
            static_cast<std::uint32_t>(LineWordAt(a + 2 * stride) >> shift) & 7};
}

// Whether the diagonal step by (SX, SY) is blocked: both cells beside it are
// walls, or its target is one.
template <std::int32_t SX, std::int32_t SY>
[[gnu::always_inline]] inline bool DiagonalBlocked(const Neighbourhood& n) {
    const std::uint32_t bit = SX > 0 ? 0 : 2;
    const std::uint32_t target = SY > 0 ? n.Below : n.Above;
    return (((n.Row >> bit) & (target >> 1)) | (target >> bit)) & 1;
}

// Offers every successor of c in the fixed order east, west, south, north,
// then the four diagonal runs; a record never searches back the way it came.
// A jump whose first cell is a wall would return Side and find nothing, so
// a single wall test stands in for it; narrow corridors are full of them.
template <class Tally>
[[gnu::always_inline]] inline bool Expand(Search<Tally>& search, SearchNode* c) {
    search.Count.Expansion();
    const std::int32_t x = c->X;
    const std::int32_t y = c->Y;
    const std::int32_t gx = search.GoalX;
    const std::int32_t gy = search.GoalY;
    const std::int32_t from = c->Direction;
    const AreaView& area = search.Area;
    const Neighbourhood n = NeighbourhoodOf(area, x, y);
    if (from != West && !(n.Row & 1) &&
        !Jump(search, c, ScanLineForward(area, x + 1, y, area.RowBitmap, gx, gy), true, East))
        return false;
    if (from != East && !(n.Row & 4) &&
        !Jump(search, c, ScanLineBackward(area, x - 1, y, area.RowBitmap, gx, gy), true, West))
        return false;
    if (from != North && !(n.Below & 2) &&
        !Jump(search, c, ScanLineForward(area, y + 1, x, area.ColumnBitmap, gy, gx), false, South))
        return false;
    if (from != South && !(n.Above & 2) &&
        !Jump(search, c, ScanLineBackward(area, y - 1, x, area.ColumnBitmap, gy, gx), false, North))
        return false;
    if (from != NorthWest && !DiagonalBlocked<+1, +1>(n) && !Run<SouthEast, +1, +1>(search, c)) return false;
    if (from != SouthWest && !DiagonalBlocked<+1, -1>(n) && !Run<NorthEast, +1, -1>(search, c)) return false;
    if (from != NorthEast && !DiagonalBlocked<-1, +1>(n) && !Run<SouthWest, -1, +1>(search, c)) return false;
    if (from != SouthEast && !DiagonalBlocked<-1, -1>(n) && !Run<NorthWest, -1, -1>(search, c)) return false;
    return true;
}

// Takes records from the open list and expands them until the goal's record
// comes out, which it returns; null when the list runs dry or a successor
// fails. The goal counts only when its record leaves the open list: a
// cheaper way to it may still be found until then. A successor that could
// not be stored or queued gives no path rather than one that may miss its
// shortest way.
template <class Tally>
[[gnu::always_inline]] inline SearchNode* ExpandUntilGoalInline(Search<Tally>& search) {
    while (Heap_Size(search.Heap) != 0) {
        SearchNode* c = Heap_GetMin(search.Heap);
        if (c->X == search.GoalX && c->Y == search.GoalY) return c;
        if (!Expand(search, c)) return nullptr;
        c->State = Closed;
    }
    return nullptr;
}

// The same loop as portable code and, where built, as x86-64-v3 code; the
// counting copy is portable only.
template <class Tally>
SearchNode* ExpandUntilGoal(Search<Tally>& search) {
    return ExpandUntilGoalInline(search);
}
#if TRAILGRID_HAS_WIDE_CODE
TRAILGRID_WIDE_TARGET SearchNode* ExpandUntilGoalWide(Search<NoTally>& search) {
    return ExpandUntilGoalInline(search);
}
#endif

// Makes the start's record and queues it; false, with the message of the
// exports, when a component refuses.
bool QueueStart(HashHandle table, HeapHandle& heap, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                std::int32_t goalY) {
    SearchNode* start = Hash_Add(table, startX, startY, static_cast<std::int32_t>(Cost(startX, startY, goalX, goalY)),
                                 0, startX, startY, Open, 0, nullptr, 0);
    if (!start) {
        ShowMessage("debug", "l'élement n'a pas pu être ajouté à la Hash_table ");
        return false;
    }
    HeapHandle queued = Heap_AddElement(heap, start);
    if (!queued) {
        ShowMessage("debug", "Un element n'a pas pu etre ajouté au tas");
        return false;
    }
    heap = queued;
    return true;
}

// Puts the parent chain from the goal's record back to the start into the
// empty list, each point in front of the one before, then corners the legs.
void ReadBack(PathList& path, const SearchNode* goal, std::int32_t startX, std::int32_t startY) {
    for (const SearchNode* record = goal; record; record = record->Parent)
        path.Insert() = PathPoint{record->X, record->Y};
    InsertCorners(path, startX, startY);
}

}  // namespace

SearchOutcome FindJumpPath(const AreaView& area, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                           std::int32_t goalY, HashHandle table, HeapHandle& heap, PathList* path, bool everyCell) {
    if (!QueueStart(table, heap, startX, startY, goalX, goalY)) return SearchOutcome::OutOfMemory;
    Search<NoTally> search{table, heap, goalX, goalY, area, SearchOutcome::NoPath, {}};
#if TRAILGRID_HAS_WIDE_CODE
    SearchNode* goal = WideCodeEnabled() ? ExpandUntilGoalWide(search) : ExpandUntilGoal(search);
#else
    SearchNode* goal = ExpandUntilGoal(search);
#endif
    heap = search.Heap;
    if (!goal) return search.Failure;
    if (!path) return SearchOutcome::Found;
    try {
        ReadBack(*path, goal, startX, startY);
        if (everyCell) InsertLegCells(*path, startX, startY);
    } catch (const std::bad_alloc&) {
        path->Clear();
        return SearchOutcome::OutOfMemory;
    }
    return SearchOutcome::Found;
}

SearchOutcome CountJumpPath(const AreaView& area, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                            std::int32_t goalY, HashHandle table, HeapHandle& heap, JumpCounts& counts) {
    if (!QueueStart(table, heap, startX, startY, goalX, goalY)) return SearchOutcome::OutOfMemory;
    ++counts.Records;
    Search<CountingTally> search{table, heap, goalX, goalY, area, SearchOutcome::NoPath, {&counts}};
    SearchNode* goal = ExpandUntilGoal(search);
    heap = search.Heap;
    return goal ? SearchOutcome::Found : search.Failure;
}

namespace {

// The search behind both exports. Endpoints on the border ring or outside
// the area are refused, since the scans would read beyond the bitmaps. A
// component that fails, or a list that cannot grow, ends the search with 0
// and an empty list.
std::int32_t JumpSearch(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                        TrailgridArea* area, PathList* path, bool everyCell) {
    if (!area) {
        if (path) path->Clear();
        return 0;
    }
    SelectArea(area);
    const std::int32_t side = area->Side;
    if (!InInnerArea(startX, startY, side) || !InInnerArea(goalX, goalY, side)) {
        if (path) path->Clear();
        return 0;
    }
    CallComponents components;
    components.MakeTable(side);
    if (path) path->Clear();
    if (!components.Table) return 0;
    components.MakeHeap();
    if (!components.Heap) return 0;
    const SearchOutcome outcome = FindJumpPath(ViewOf(area), startX, startY, goalX, goalY, components.Table,
                                               components.Heap, path, everyCell);
    return outcome == SearchOutcome::Found ? 1 : 0;
}

}  // namespace

extern "C" TRAILGRID_API std::int32_t JPS_ONLY(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                               std::int32_t goalY, AreaHandle area, PathList* path) {
    return JumpSearch(startX, startY, goalX, goalY, area, path, false);
}

extern "C" TRAILGRID_API std::int32_t JPS_pathfind(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                                   std::int32_t goalY, AreaHandle area, PathList* path) {
    return JumpSearch(startX, startY, goalX, goalY, area, path, true);
}
