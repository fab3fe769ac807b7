// Jump tables: for each free cell and each of the eight directions, how far
// the optimal search's jump from that cell goes before it stops, under one
// corner rule. The table search reads them instead of scanning the bitmaps.
//
// An area makes a rule's table on the first query that asks for it (one
// thread for all that ask at once) and keeps it until it is deleted. A wall
// edit repairs the entries it changes: those of the lines through and beside
// the cell, and the entries before them along each direction that depended
// on them. A repair that would touch more than a share of the table leaves
// it stale instead; the next query then rebuilds it.
#ifndef TRAILGRID_JUMP_TABLES_H
#define TRAILGRID_JUMP_TABLES_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "area/area_view.h"
#include "trailgrid/searcher.h"

struct TrailgridArea;

// Directions by number, as the optimal search numbers them: east,
// south-east, south, south-west, west, north-west, north, north-east (y
// grows downwards).
inline constexpr std::int32_t TableStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr std::int32_t TableStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// One entry: the steps k [1 .. side - 2] to where the jump stops, and how.
// A straight jump stops at a jump point (the first cell with a forced
// neighbour) or at a wall k steps on. A diagonal jump stops at the first
// cell that is a jump point (a forced neighbour) or whose straight jumps
// along the two parts of the direction find one, or its k-th step is
// refused. No jump starts at a wall and no entry reads a wall's entry, so
// the entries of wall cells are left unwritten.
// NB: 16 bits: a side of at most 2^15 keeps k in 15 bits.
using TableEntry = std::uint16_t;
inline constexpr TableEntry StopsAtPoint = 0x8000;
inline constexpr TableEntry StepMask = 0x7FFF;

inline std::int32_t EntrySteps(TableEntry e) { return e & StepMask; }
inline bool EntryAtPoint(TableEntry e) { return (e & StopsAtPoint) != 0; }

// The build's lines of walls and entries and its rows' free spans
// (tables/table_build.cpp), kept from build to build so that a rebuild of
// a small area costs no allocation.
struct BuildLines {
    struct Span {
        std::int32_t Lo;
        std::int32_t Hi;
    };
    std::vector<std::uint8_t> Walls;
    std::vector<std::uint16_t> Entries;
    std::vector<Span> Spans;
};

// The repair's lines (tables/table_repair.cpp), kept from edit to edit:
// four lines of walls, each holding the bytes of one row spread over a range
// of columns, and the lines of entries of two rows.
struct RepairLines {
    std::vector<std::uint8_t> Walls;
    std::int32_t Held[4] = {};  // the row each line of walls holds, or NoRow
    std::int32_t From[4] = {};  // and the columns it has spread: From .. To - 1
    std::int32_t To[4] = {};
    std::vector<std::uint16_t> Entries;
    // Of each row whose row entries were worked out again: the columns
    // whose row entries changed whether they stop at a jump point.
    std::vector<std::int32_t> RowChanges;
};

// Eight entries per cell, cell (x, y) at (y * side + x) * 8. NB: allocated
// without zeroing, so that the pages of areas that are walls only (the
// padding around a map) are never touched.
class EntryBuffer {
public:
    const TableEntry* data() const { return entries_.get(); }
    TableEntry* data() { return entries_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Holds count entries of unknown value; false when memory ran out (the
    // buffer is then empty).
    bool Reserve(std::size_t count) {
        if (count == size_) return true;
        entries_.reset(new (std::nothrow) TableEntry[count]);
        size_ = entries_ ? count : 0;
        return entries_ != nullptr;
    }
    void Release() {
        entries_.reset();
        size_ = 0;
        Lines = BuildLines{};
    }

    BuildLines Lines;

private:
    std::unique_ptr<TableEntry[]> entries_;
    std::size_t size_ = 0;
};

// One rule's table.
struct RuleTable {
    static constexpr std::uint64_t NeverFresh = ~std::uint64_t{0};

    // Held by the one thread that builds; the others wait on it.
    std::mutex Building;
    // The area's edit count that the entries describe. Released after a
    // build, so that a reader that sees its own count sees the entries.
    std::atomic<std::uint64_t> FreshAt{NeverFresh};
    // For the tests and the benchmarks: builds run, edits repaired, edits
    // that left the table stale.
    std::atomic<std::uint64_t> Builds{0};
    std::uint64_t Repairs = 0;
    std::uint64_t LeftStale = 0;
    std::uint64_t RepairedCells = 0;  // the cells the repairs worked out, summed
    double DiagonalSteps = 0;  // the mean steps of the diagonal entries at the last build
    std::int64_t FreeCells = 0;  // at the last build
    EntryBuffer Entries;
};

struct JumpTables {
    RuleTable Rules[2];  // by CornerRule: Corner, Strict
    RepairLines Repair;
};

// The largest side that gets tables (16 bytes per cell and rule: 4 GiB at
// this side); larger areas are always searched by scans.
constexpr std::int32_t LargestTabledSide = 1 << 14;

// Fills table with the entries of every cell of area from scratch; false
// when memory ran out (the table is then empty).
// diagonalSteps, when given, receives the mean steps of the free cells'
// diagonal entries, and freeCells the count of free cells.
bool BuildJumpTable(EntryBuffer& table, const AreaView& area, trailgrid::CornerRule rule,
                    double* diagonalSteps = nullptr, std::int64_t* freeCells = nullptr);

// The area's table of rule, fresh at its present edit count: builds it once
// when it is stale; null when it cannot be had (no memory, or a side above
// LargestTabledSide). Safe from many threads while nobody edits the area.
const TableEntry* FreshJumpTable(TrailgridArea* area, trailgrid::CornerRule rule);

// NB: where the diagonal entries are short (random walls: about one step),
// reading them costs more than the scans they save, which test a whole
// word of cells at once. A table whose free cells' diagonal entries take
// fewer steps than this on average, at its last build, is kept but not
// searched by. The tests set it to 0 to search by every table.
extern double PayingDiagonalSteps;

// A repair gives up, leaving the table stale, once it has worked out more
// cells than this share of the free cells at the last build (at least
// 1024): a rebuild is then the cheaper. The tests set it low to make
// repairs give up halfway.
extern double RepairShare;

// The fresh table of rule for the table search: FreshJumpTable's, or null
// when it does not pay (then the search scans, with the same answers).
const TableEntry* SearchTable(TrailgridArea* area, trailgrid::CornerRule rule);

// The area's tables as they are, made or not: for the tests and benchmarks.
const JumpTables* TablesOf(const TrailgridArea* area);

// Keeps the tables up with a wall edit of (x, y) that has just been made and
// counted; wasWall is the cell before it.
void FollowTableEdit(TrailgridArea* area, std::int32_t x, std::int32_t y, bool wasWall);

// The same for a bulk edit of the cells x0 .. x1 - 1, y0 .. y1 - 1 [inside
// the ring; none when empty], counted as one edit: each cell of the
// rectangle is repaired, unless the rectangle is too large to pay, which
// leaves the tables stale.
void FollowTableBulkEdit(TrailgridArea* area, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

// Frees the area's tables, if any, with the area.
void DeleteJumpTables(TrailgridArea* area);

#endif
