#include "tables/jump_tables.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <new>

#include "area/area.h"
#include "base/line_word.h"
#include "tables/table_build.h"
#include "tables/table_repair.h"

using trailgrid::CornerRule;

namespace {

// The free cells of the area, a word at a time.
std::int64_t FreeCells(const AreaView& area) {
    std::int64_t free = 0;
    const std::int64_t bytes = area.BytesPerRow * area.Side;
    for (std::int64_t i = 0; i + 8 <= bytes; i += 8) free += 64 - std::popcount(LineWordAt(area.RowBitmap + i));
    return free;
}

JumpTables* MakeTables(TrailgridArea* area) {
    JumpTables* tables = area->Tables.load(std::memory_order_acquire);
    if (tables) return tables;
    auto* made = new (std::nothrow) JumpTables;
    if (!made) return nullptr;
    if (area->Tables.compare_exchange_strong(tables, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    delete made;
    return tables;
}

// The cells a repair may work out before a rebuild is the better buy: a
// cell that the repair works out costs about what a free cell costs the
// build (2–4 ns on the 512 maps and arena, jump_tables_bench).
std::int64_t RepairLimit(const RuleTable& table) {
    return static_cast<std::int64_t>(RepairShare * static_cast<double>(std::max<std::int64_t>(table.FreeCells, 1024)));
}

}  // namespace

bool BuildJumpTable(EntryBuffer& table, const AreaView& area, CornerRule rule, double* diagonalSteps,
                    std::int64_t* freeCells) {
    const auto count = static_cast<std::size_t>(area.Side) * static_cast<std::size_t>(area.Side) * 8;
    if (!table.Reserve(count)) return false;
    std::int64_t steps = 0;
    try {
        steps = BuildTableRows(table.data(), table.Lines, area, rule == CornerRule::Strict);
    } catch (const std::bad_alloc&) {
        table.Release();
        return false;
    }
    if (diagonalSteps || freeCells) {
        const std::int64_t free = FreeCells(area);
        if (freeCells) *freeCells = free;
        if (diagonalSteps)
        *diagonalSteps = free > 0 ? static_cast<double>(steps) / (4.0 * static_cast<double>(free)) : 0;
    }
    return true;
}

const TableEntry* FreshJumpTable(TrailgridArea* area, CornerRule rule) {
    if (area->Side > LargestTabledSide) return nullptr;
    JumpTables* tables = MakeTables(area);
    if (!tables) return nullptr;
    RuleTable& table = tables->Rules[rule == CornerRule::Strict ? 1 : 0];
    const std::uint64_t edits = area->Edits.load(std::memory_order_acquire);
    if (table.FreshAt.load(std::memory_order_acquire) == edits) return table.Entries.data();
    const std::lock_guard<std::mutex> hold(table.Building);
    if (table.FreshAt.load(std::memory_order_relaxed) == edits) return table.Entries.data();
    double steps = 0;
    std::int64_t free = 0;
    if (!BuildJumpTable(table.Entries, ViewOf(area), rule, &steps, &free)) return nullptr;
    table.DiagonalSteps = steps;
    table.FreeCells = free;
    table.Builds.fetch_add(1, std::memory_order_relaxed);
    table.FreshAt.store(edits, std::memory_order_release);
    return table.Entries.data();
}

double PayingDiagonalSteps = 1.75;
double RepairShare = 1.0;

const TableEntry* SearchTable(TrailgridArea* area, CornerRule rule) {
    const TableEntry* table = FreshJumpTable(area, rule);
    if (!table) return nullptr;
    const RuleTable& kept = area->Tables.load(std::memory_order_acquire)->Rules[rule == CornerRule::Strict ? 1 : 0];
    return kept.DiagonalSteps >= PayingDiagonalSteps ? table : nullptr;
}

const JumpTables* TablesOf(const TrailgridArea* area) { return area->Tables.load(std::memory_order_acquire); }

namespace {

// Repairs the tables after an edit of the cells x0 .. x1 - 1, y0 .. y1 - 1
// [inside the area] that has just been made and counted as one; changed
// says whether any cell changed.
void FollowRectEdit(TrailgridArea* area, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                    bool changed) {
    JumpTables* tables = area->Tables.load(std::memory_order_acquire);
    if (!tables) return;
    const std::uint64_t edits = area->Edits.load(std::memory_order_relaxed);
    const AreaView view = ViewOf(area);
    for (int r = 0; r < 2; ++r) {
        RuleTable& table = tables->Rules[r];
        if (table.FreshAt.load(std::memory_order_relaxed) != edits - 1) continue;
        bool kept = !changed;
        if (!kept) {
            const std::int64_t limit = RepairLimit(table);
            std::int64_t work = 0;
            try {
                kept = static_cast<std::int64_t>(x1 - x0) * (y1 - y0) <= limit &&
                       RepairTableRows(table.Entries.data(), tables->Repair, view, r == 1, {x0, y0, x1, y1}, limit,
                                       work);
            } catch (const std::bad_alloc&) {
                kept = false;
            }
            if (kept) ++table.Repairs;
            else ++table.LeftStale;
            table.RepairedCells += static_cast<std::uint64_t>(work);
        }
        if (kept) table.FreshAt.store(edits, std::memory_order_release);
    }
}

}  // namespace

void FollowTableEdit(TrailgridArea* area, std::int32_t x, std::int32_t y, bool wasWall) {
    const bool isWall = WallAt(ViewOf(area), x, y) != 0;
    FollowRectEdit(area, x, y, x + 1, y + 1, isWall != wasWall);
}

void FollowTableBulkEdit(TrailgridArea* area, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    FollowRectEdit(area, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1),
                   static_cast<std::int32_t>(y1), x0 < x1 && y0 < y1);
}

void DeleteJumpTables(TrailgridArea* area) { delete area->Tables.exchange(nullptr, std::memory_order_acq_rel); }
