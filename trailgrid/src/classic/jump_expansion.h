// The jump point search behind JPS_ONLY and JPS_pathfind, as templates over
// what a search counts: the library instantiates them once, counting
// nothing (jump_search.cpp); the probes for tests and benchmarks once more.
#ifndef TRAILGRID_JUMP_EXPANSION_H
#define TRAILGRID_JUMP_EXPANSION_H

#include <cstdint>
#include <limits>

#include "area/area_view.h"
#include "area/message.h"
#include "base/step_rule.h"
#include "classic/manhattan_cost.h"
#include "scan/diagonal_run.h"
#include "scan/scan.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"
#include "trailgrid/searcher.h"

namespace jump_expansion {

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

// What a search counts: nothing in the library; the probes that tests and
// benchmarks link count with a tally of their own.
struct NoTally {
    void Expansion() {}
    void Record() {}
    void Successor() {}
    void DiagonalCell() {}
    void StraightScan() {}
};

template <class Tally>
struct Search {
    HashHandle Table;
    HeapHandle Heap;
    std::int32_t GoalX;
    std::int32_t GoalY;
    AreaView Area;
    // Why a successor ended the search, when one did.
    trailgrid::SearchResult Failure;
    Tally Count;
};

// Offers cell (x, y) as a successor of c. False when its record could not
// be stored or queued, which ends the search.
template <class Tally>
bool AddSuccessor(Search<Tally>& search, SearchNode* c, std::int32_t x, std::int32_t y, std::int32_t code) {
    search.Count.Successor();
    const std::int64_t g = c->G + ManhattanCost(c->X, c->Y, x, y);
    const std::int64_t f = g + ManhattanCost(x, y, search.GoalX, search.GoalY);
    if (f > std::numeric_limits<std::int32_t>::max()) {
        search.Failure = trailgrid::SearchResult::CostOverflow;
        return false;
    }
    SearchNode* record = Hash_Search(search.Table, x, y);
    if (!record) {
        record = Hash_Add(search.Table, x, y, static_cast<std::int32_t>(f), static_cast<std::int32_t>(g), x,
                          y, Open, code, c, 0);
        if (!record) {
            search.Failure = trailgrid::SearchResult::OutOfMemory;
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
        search.Failure = trailgrid::SearchResult::OutOfMemory;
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
[[gnu::always_inline]] inline bool DiagonalRun(Search<Tally>& search, SearchNode* c) {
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
    return StepRefusedWords<false>(n.Row >> bit, target >> 1, target >> bit) & 1;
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
    if (from != NorthWest && !DiagonalBlocked<+1, +1>(n) && !DiagonalRun<SouthEast, +1, +1>(search, c)) return false;
    if (from != SouthWest && !DiagonalBlocked<+1, -1>(n) && !DiagonalRun<NorthEast, +1, -1>(search, c)) return false;
    if (from != NorthEast && !DiagonalBlocked<-1, +1>(n) && !DiagonalRun<SouthWest, -1, +1>(search, c)) return false;
    if (from != SouthEast && !DiagonalBlocked<-1, -1>(n) && !DiagonalRun<NorthWest, -1, -1>(search, c)) return false;
    return true;
}

// Takes records from the open list and expands them until the goal's record
// comes out, which it returns; null when the list runs dry or a successor
// fails. The goal counts only when its record leaves the open list: a
// cheaper way to it may still be found until then. A successor that could
// not be stored or queued gives no path rather than one that may miss its
// shortest way.
template <class Tally>
[[gnu::always_inline]] inline SearchNode* ExpandUntilGoal(Search<Tally>& search) {
    while (Heap_Size(search.Heap) != 0) {
        SearchNode* c = Heap_GetMin(search.Heap);
        if (c->X == search.GoalX && c->Y == search.GoalY) return c;
        if (!Expand(search, c)) return nullptr;
        c->State = Closed;
    }
    return nullptr;
}

// Makes the start's record and queues it; false, with the message of the
// exports, when a component refuses.
inline bool QueueStart(HashHandle table, HeapHandle& heap, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                std::int32_t goalY) {
    SearchNode* start = Hash_Add(table, startX, startY, static_cast<std::int32_t>(ManhattanCost(startX, startY, goalX, goalY)),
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

}  // namespace jump_expansion

#endif
