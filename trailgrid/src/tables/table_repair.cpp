#include "tables/table_repair.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "base/wide_code.h"
#include "tables/row_code.h"

namespace {

using table_rows::Block;
using table_rows::Margin;
using table_rows::Point;
using table_rows::RowBuild;
using table_rows::SpreadBytes;

constexpr std::int32_t NoRow = INT32_MIN;

// The last wall of row y at or before column x, and the first at or after
// it. NB: the border ring makes columns 0 and side - 1 walls, so both
// searches end inside the row.
std::int32_t WallBefore(const AreaView& area, std::int32_t y, std::int32_t x) {
    const std::uint8_t* row = area.RowBitmap + static_cast<std::int64_t>(y) * area.BytesPerRow;
    std::int32_t b = x >> 3;
    auto byte = static_cast<std::uint8_t>(row[b] & (0xFFu << (7 - (x & 7))));
    while (byte == 0) byte = row[--b];
    return b * 8 + 7 - std::countr_zero(byte);
}

std::int32_t WallAfter(const AreaView& area, std::int32_t y, std::int32_t x) {
    const std::uint8_t* row = area.RowBitmap + static_cast<std::int64_t>(y) * area.BytesPerRow;
    std::int32_t b = x >> 3;
    auto byte = static_cast<std::uint8_t>(row[b] & (0xFFu >> (x & 7)));
    while (byte == 0) byte = row[++b];
    return b * 8 + std::countl_zero(byte);
}

// Four entries as they lie in a cell's memory, as one word.
constexpr bool Little = std::endian::native == std::endian::little;
constexpr std::uint64_t FirstEntry = Little ? 0xFFFF : std::uint64_t{0xFFFF} << 48;
[[gnu::always_inline]] inline std::uint64_t FourEntries(std::uint16_t e0, std::uint16_t e1, std::uint16_t e2,
                                                        std::uint16_t e3) {
    return Little ? (std::uint64_t{e0} | std::uint64_t{e1} << 16 | std::uint64_t{e2} << 32 | std::uint64_t{e3} << 48)
                  : (std::uint64_t{e3} | std::uint64_t{e2} << 16 | std::uint64_t{e1} << 32 | std::uint64_t{e0} << 48);
}

struct Range {
    std::int32_t Lo = INT32_MAX;
    std::int32_t Hi = INT32_MIN;
    bool Empty() const { return Lo > Hi; }
    void Add(std::int32_t lo, std::int32_t hi) { Lo = std::min(Lo, lo), Hi = std::max(Hi, hi); }
};

template <bool Strict, bool Wide>
struct Repair {
    using Code = RowBuild<Strict, Wide>;
    using Span = BuildLines::Span;

    const AreaView& Area;
    TableEntry* Table;
    RepairLines& Lines;
    EditedRect Rect;
    std::int32_t Side;
    std::int64_t Line;  // cells of a line: Side + 2 * Margin
    std::int64_t Limit;
    std::int64_t& Work;

    [[gnu::always_inline]] Repair(TableEntry* table, RepairLines& lines, const AreaView& area, EditedRect rect,
                                  std::int64_t limit, std::int64_t& work)
        : Area(area), Table(table), Lines(lines), Rect(rect), Side(area.Side), Line(area.Side + 2 * Margin),
          Limit(limit), Work(work) {
        // NB: the margins of the lines of walls stay walls: only the
        // columns of the area are ever spread into them.
        if (Lines.Walls.size() != static_cast<std::size_t>(4 * Line))
            Lines.Walls.assign(static_cast<std::size_t>(4 * Line), 1);
        if (Lines.Entries.size() != static_cast<std::size_t>(12 * Line))
            Lines.Entries.assign(static_cast<std::size_t>(12 * Line), 0);
        for (std::int32_t& held : Lines.Held) held = NoRow;
        // NB: rows that RowEntries skips changed no row entry.
        Lines.RowChanges.resize(static_cast<std::size_t>(2 * (Rect.Y1 - Rect.Y0 + 2)));
        for (std::size_t i = 0; i < Lines.RowChanges.size(); i += 2) {
            Lines.RowChanges[i] = INT32_MAX;
            Lines.RowChanges[i + 1] = INT32_MIN;
        }
    }

    TableEntry* Cell(std::int32_t x, std::int32_t y) const {
        return Table + (static_cast<std::int64_t>(y) * Side + x) * 8;
    }
    std::uint16_t* Entry(int slot) { return Lines.Entries.data() + slot * Line + Margin; }

    // Row y's walls as bytes [y from -1 to Side], right at least over the
    // cells from .. to [inside the line's margins]. NB: four lines, row y
    // in line y % 4, since a sweep reads three rows at a time; a line keeps
    // what it has spread, so that the next row's window mostly finds it.
    const std::uint8_t* Walls(std::int32_t y, std::int32_t from, std::int32_t to) {
        const auto slot = static_cast<std::size_t>(y & 3);
        std::uint8_t* line = Lines.Walls.data() + static_cast<std::int64_t>(slot) * Line + Margin;
        if (y < 0 || y >= Side) {
            if (Lines.Held[slot] != y) {
                std::memset(line, 1, static_cast<std::size_t>(Side));
                Lines.Held[slot] = y;
                Lines.From[slot] = -static_cast<std::int32_t>(Margin);
                Lines.To[slot] = Side + static_cast<std::int32_t>(Margin);
            }
            return line;
        }
        if (Lines.Held[slot] == y && Lines.From[slot] <= from && to < Lines.To[slot]) return line;
        std::int32_t lo = std::max(from, 0) / 8 - 1, hi = std::min(to, Side - 1) / 8 + 1;
        if (Lines.Held[slot] == y) {
            lo = std::min(lo, Lines.From[slot] / 8);
            hi = std::max(hi, (Lines.To[slot] - 1) / 8);
        }
        lo = std::max(lo, 0);
        hi = std::min(hi, Side / 8 - 1);
        const std::uint8_t* bits = Area.RowBitmap + static_cast<std::int64_t>(y) * Area.BytesPerRow;
        for (std::int32_t b = lo; b <= hi; ++b) {
            std::uint64_t bytes = SpreadBytes[bits[b]];
            if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
            std::memcpy(line + 8 * b, &bytes, sizeof bytes);
        }
        Lines.Held[slot] = y;
        Lines.From[slot] = lo == 0 ? -static_cast<std::int32_t>(Margin) : lo * 8;
        Lines.To[slot] = hi == Side / 8 - 1 ? Side + static_cast<std::int32_t>(Margin) : (hi + 1) * 8;
        return line;
    }

    // A freed cell's entries are new: 0 is no free cell's entry, so each of
    // them reads as changed, and none is read unwritten.
    void ClearFreedCells() {
        for (std::int32_t y = Rect.Y0; y < Rect.Y1; ++y)
            for (std::int32_t x = Rect.X0; x < Rect.X1; ++x)
                if (!WallAt(Area, x, y)) std::memset(Cell(x, y), 0, 8 * sizeof(TableEntry));
    }

    // The row entries of the rows through and beside the rectangle, whose
    // stops may have changed. Each row's run from the wall before the
    // rectangle to the wall after it is worked out whole, since its walls
    // bound what its entries read. Notes the columns whose row entries
    // changed whether they stop at a jump point.
    bool RowEntries() {
        const std::int32_t first = std::max(1, Rect.Y0 - 1), last = std::min(Side - 2, Rect.Y1);
        for (std::int32_t y = first; y <= last; ++y) {
            // NB: a wall stops a row jump whatever its neighbours, so the
            // walls nearest to the rectangle outside it bound the run.
            const std::int32_t before = WallBefore(Area, y, Rect.X0 - 1);
            const std::int32_t after = WallAfter(Area, y, Rect.X1);
            const Span s{before + 1, after - 1};
            if (s.Lo > s.Hi) continue;
            const std::int32_t from = s.Lo - 2, to = s.Hi + Block + 2;
            const std::uint8_t* c = Walls(y, from, to);
            const std::uint8_t* up = Walls(y - 1, from, to);
            const std::uint8_t* down = Walls(y + 1, from, to);
            std::uint16_t* east = Entry(0);
            std::uint16_t* west = Entry(1);
#if TRAILGRID_HAS_WIDE_CODE
            if constexpr (Wide) Code::WideRowEntries(c, up, down, s, east, west);
            else
#endif
                Code::RowEntries(c, up, down, s, Entry(2), Entry(3), east, west);
            Range changed;
            for (std::int32_t x = s.Lo; x <= s.Hi; ++x) {
                if (c[x]) continue;
                TableEntry* cell = Cell(x, y);
                if (((cell[0] ^ east[x]) | (cell[4] ^ west[x])) & Point) changed.Add(x, x);
                cell[0] = east[x];
                cell[4] = west[x];
            }
            const auto at = static_cast<std::size_t>(2 * (y - (Rect.Y0 - 1)));
            Lines.RowChanges[at] = changed.Lo;
            Lines.RowChanges[at + 1] = changed.Hi;
            Work += s.Hi - s.Lo + 1;
            if (Work > Limit) return false;
        }
        return true;
    }

    // The column and diagonal entries of the sweep by dy (south, south-east,
    // south-west for dy 1, going up the rows; north, north-west, north-east
    // for dy -1, going down), row after row from the rectangle on. A row's
    // window holds the columns whose inputs changed: walls within two rows
    // and two columns of the rectangle, row entries of the row before that
    // changed kind, and entries of the row before that changed, one column
    // either side, since each entry reads the row before at its own column
    // and the columns beside it. The sweep ends at the first row with none.
    bool Sweep(std::int32_t dy) {
        const std::int32_t directLo = dy > 0 ? Rect.Y0 - 2 : Rect.Y0;
        const std::int32_t directHi = dy > 0 ? Rect.Y1 - 1 : Rect.Y1 + 1;
        const std::int32_t rowsLo = Rect.Y0 - 1, rowsHi = Rect.Y1;  // the rows of RowEntries
        // The four entries of a cell that a sweep makes lie together: east,
        // south-east, south, south-west going up; west, north-west, north,
        // north-east going down (tables/row_code.h, StoreRow).
        const int half = dy > 0 ? 0 : 4;
        const int aheadAt = dy > 0 ? 1 : 3, behindAt = dy > 0 ? 3 : 1;
        int before = 0, now = 5;  // slots: east, west, straight, ahead, behind
        bool held = false;        // whether the before lines hold the row before over done
        Range done, changed;
        for (std::int32_t y = dy > 0 ? Rect.Y1 - 1 : Rect.Y0; y >= 1 && y <= Side - 2; y -= dy) {
            Range window;
            if (y >= directLo && y <= directHi) window.Add(Rect.X0 - 2, Rect.X1 + 1);
            const std::int32_t next = y + dy;
            if (next >= rowsLo && next <= rowsHi && next >= 1 && next <= Side - 2) {
                const auto at = static_cast<std::size_t>(2 * (next - rowsLo));
                if (Lines.RowChanges[at] <= Lines.RowChanges[at + 1])
                    window.Add(Lines.RowChanges[at] - 1, Lines.RowChanges[at + 1] + 1);
            }
            if (!changed.Empty()) window.Add(changed.Lo - 1, changed.Hi + 1);
            window.Lo = std::max(window.Lo, 1);
            window.Hi = std::min(window.Hi, Side - 2);
            if (window.Empty()) break;
            const Span s{window.Lo, window.Hi};
            const std::int32_t from = s.Lo - 2, to = s.Hi + Block + 2;
            const std::uint8_t* c = Walls(y, from, to);
            const std::uint8_t* n = Walls(next, from, to);
            const std::uint8_t* nn = Walls(y + 2 * dy, from, to);
            std::uint16_t* bE = Entry(before);
            std::uint16_t* bW = Entry(before + 1);
            std::uint16_t* bS = Entry(before + 2);
            std::uint16_t* bA = Entry(before + 3);
            std::uint16_t* bB = Entry(before + 4);
            // The row before's entries that the last row did not leave in
            // the lines, from the table. NB: a wall's entries may be
            // unwritten; the selects drop them, so 0 stands in.
            for (std::int32_t x = s.Lo - 1; x <= s.Hi + 1; ++x) {
                if (held && x >= done.Lo && x <= done.Hi) {
                    x = done.Hi;
                    continue;
                }
                if (n[x]) {
                    bE[x] = bW[x] = bS[x] = bA[x] = bB[x] = 0;
                    continue;
                }
                const TableEntry* cell = Cell(x, next);
                bE[x] = cell[0];
                bW[x] = cell[4];
                bS[x] = cell[half + 2];
                bA[x] = cell[half + aheadAt];
                bB[x] = cell[half + behindAt];
            }
            std::uint16_t* nE = Entry(now);
            std::uint16_t* nW = Entry(now + 1);
            std::uint16_t* nS = Entry(now + 2);
            std::uint16_t* nA = Entry(now + 3);
            std::uint16_t* nB = Entry(now + 4);
#if TRAILGRID_HAS_WIDE_CODE
            if constexpr (Wide) Code::WideColumnEntries(c, n, nn, s, bE, bW, bS, bA, bB, nS, nA, nB);
            else
#endif
                Code::ColumnEntries(c, n, nn, s, bE, bW, bS, bA, bB, nS, nA, nB);
            // NB: each cell's four entries of the sweep as one word, the
            // row entry kept, so that a cell costs one load, one store and
            // no branch but the wall's.
            // NB: the table's rows lie a side of cells apart, each on its
            // own pages, so that no hardware prefetch finds the next row:
            // its window's cells are fetched ahead, while this row works.
            const std::int32_t ahead = y - 4 * dy;
            if (ahead >= 1 && ahead <= Side - 2)
                for (std::int32_t x = std::max(s.Lo - 2, 0); x <= std::min(s.Hi + 2, Side - 1); x += 4)
                    __builtin_prefetch(Cell(x, ahead), 1);
            const std::uint16_t* e1 = dy > 0 ? nA : nB;
            const std::uint16_t* e3 = dy > 0 ? nB : nA;
            changed = Range{};
            for (std::int32_t x = s.Lo; x <= s.Hi; ++x) {
                if (c[x]) {
                    nE[x] = nW[x] = 0;
                    continue;
                }
                TableEntry* cell = Cell(x, y);
                nE[x] = cell[0];
                nW[x] = cell[4];
                std::uint64_t was;
                std::memcpy(&was, cell + half, sizeof was);
                const std::uint64_t word = FourEntries(0, e1[x], nS[x], e3[x]) | (was & FirstEntry);
                std::memcpy(cell + half, &word, sizeof word);
                const bool differs = word != was;
                changed.Hi = differs ? x : changed.Hi;
                changed.Lo = differs && changed.Lo == INT32_MAX ? x : changed.Lo;
            }
            Work += s.Hi - s.Lo + 1;
            if (Work > Limit) return false;
            std::swap(before, now);
            held = true;
            done = Range{s.Lo, s.Hi};
        }
        return true;
    }

    [[gnu::always_inline]] bool Run() {
        ClearFreedCells();
        return RowEntries() && Sweep(1) && Sweep(-1);
    }
};

template <bool Strict>
bool RepairInBestCode(TableEntry* table, RepairLines& lines, const AreaView& area, EditedRect rect,
                      std::int64_t limit, std::int64_t& work) {
#if TRAILGRID_HAS_WIDE_CODE
    if (WideCodeEnabled()) {
        auto loop = [&]() __attribute__((always_inline)) {
            return Repair<Strict, true>(table, lines, area, rect, limit, work).Run();
        };
        return RunWideCode(loop);
    }
#endif
    auto loop = [&]() __attribute__((always_inline)) {
        return Repair<Strict, false>(table, lines, area, rect, limit, work).Run();
    };
    return RunPortableCode(loop);
}

}  // namespace

bool RepairTableRows(TableEntry* table, RepairLines& lines, const AreaView& area, bool strict, EditedRect rect,
                     std::int64_t limit, std::int64_t& work) {
    return strict ? RepairInBestCode<true>(table, lines, area, rect, limit, work)
                  : RepairInBestCode<false>(table, lines, area, rect, limit, work);
}
