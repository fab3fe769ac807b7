#include "tables/table_build.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/line_word.h"
#include "base/wide_code.h"
#include "scan/block_scan.h"
#include "scan/forced_mask.h"

// NB: GCC's vector code for the stores of StoreRow is slower than plain
// stores; clang has no such switch.
#if defined(__GNUC__) && !defined(__clang__)
#define TRAILGRID_SCALAR_CODE [[gnu::noinline, gnu::optimize("no-tree-vectorize")]]
#else
#define TRAILGRID_SCALAR_CODE [[gnu::noinline]]
#endif

namespace {

// The eight bytes (0 free, 1 wall) of a bitmap byte, in memory order.
constexpr std::array<std::uint64_t, 256> SpreadBytes = [] {
    std::array<std::uint64_t, 256> spread{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint64_t bytes = 0;
        for (unsigned i = 0; i < 8; ++i) bytes |= std::uint64_t{(b >> (7 - i)) & 1u} << (8 * i);
        spread[b] = bytes;
    }
    return spread;
}();
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

constexpr std::uint32_t Point = StopsAtPoint;

// NB: every line of bytes has Margin spare cells before position 0 and
// after the last, so that the reads two cells beyond a row's free span
// stay inside it; rows outside the area read as walls.
constexpr std::int64_t Margin = 8;

template <bool Strict>
struct RowBuild {
    const AreaView& Area;
    TableEntry* Table;
    std::int64_t Side;
    std::int64_t Line;  // bytes of one spread row: Side + 2 * Margin
    // NB: a ring of spread rows, row y in line (y + 2) % 8: a sweep reads
    // four rows at a time, and spreads each once as it comes to it.
    std::vector<std::uint8_t> Walls;
    std::int32_t Held[8] = {};  // the row each line holds
    // The entries of the row before in the sweep and of this one, by
    // direction, each line Margin cells in.
    std::vector<std::uint16_t> Entries;
    struct Span {
        std::int32_t Lo;
        std::int32_t Hi;
    };
    std::vector<Span> Spans;  // of each row: its first and last free cell, none when Lo > Hi

    [[gnu::always_inline]] RowBuild(const AreaView& area, TableEntry* table)
        : Area(area), Table(table), Side(area.Side), Line(area.Side + 2 * Margin),
          Walls(static_cast<std::size_t>(8 * (area.Side + 2 * Margin)), 1),
          Entries(static_cast<std::size_t>(10 * (area.Side + 2 * Margin)), 0),
          Spans(static_cast<std::size_t>(area.Side)) {
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(Side); ++y) Spans[static_cast<std::size_t>(y)] = FreeSpan(y);
        for (std::int32_t& y : Held) y = -3;  // no row: all walls
    }

    // Row y's wall bytes [y from -2 to Side + 1], cell x at [x].
    const std::uint8_t* Wall(std::int32_t y) {
        const auto line = static_cast<std::size_t>((y + 2) & 7);
        std::uint8_t* to = Walls.data() + static_cast<std::int64_t>(line) * Line + Margin;
        if (Held[line] == y) return to;
        Held[line] = y;
        if (y < 0 || y >= Side) {
            std::memset(to, 1, static_cast<std::size_t>(Side));
            return to;
        }
        const std::uint8_t* from = Area.RowBitmap + y * Area.BytesPerRow;
        for (std::int64_t b = 0; b < Side / 8; ++b) {
            std::uint64_t bytes = SpreadBytes[from[b]];
            if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
            std::memcpy(to + 8 * b, &bytes, sizeof bytes);
        }
        return to;
    }
    std::uint16_t* Entry(int slot) { return Entries.data() + slot * Line + Margin; }

    // NB: a word at a time, since most rows of a map in a larger area are
    // walls only.
    Span FreeSpan(std::int32_t y) const {
        const std::uint8_t* row = Area.RowBitmap + y * Area.BytesPerRow;
        const std::int64_t bytes = Side / 8;
        std::int64_t b = 0;
        while (b + 8 <= bytes && LineWordAt(row + b) == ~std::uint64_t{0}) b += 8;
        while (b < bytes && row[b] == 0xFF) ++b;
        if (b == bytes) return {1, 0};
        std::int64_t e = bytes;
        while (e - 8 > b && LineWordAt(row + e - 8) == ~std::uint64_t{0}) e -= 8;
        --e;
        while (row[e] == 0xFF) --e;
        return {static_cast<std::int32_t>(b * 8 + std::countl_one(row[b])),
                static_cast<std::int32_t>(e * 8 + 7 - std::countr_one(row[e]))};
    }

    // a when cond [0 or 1], else b: a select that vector code keeps.
    [[gnu::always_inline]] static std::uint16_t Pick(std::uint16_t cond, std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>(b ^ ((a ^ b) & static_cast<std::uint16_t>(0u - cond)));
    }

    // The row entries of row y's span into east and west: each the steps
    // to the next cell that is a wall (not at a point) or has a forced
    // neighbour (at a point). NB: the stops are found a word at a time from
    // the three rows' bitmaps, as the block scans find them, and the cells
    // before each stop are filled in one loop.
    [[gnu::always_inline]] static void RowEntries(const std::uint8_t* own, std::int64_t bytes, Span s,
                                                  std::uint16_t* __restrict east, std::uint16_t* __restrict west) {
        // NB: a window tests the positions first + 1 .. first + 55, each
        // stop in it ends the cells before it; the wall after the span ends
        // the row.
        std::int32_t x = s.Lo;
        for (std::int64_t first = x; x <= s.Hi; first += WindowStep) {
            const std::uint64_t walls = LineWord(own, first);
            std::uint64_t stops =
                (walls | ForcedUp<Strict>(LineWord(own - bytes, first), walls, LineWord(own + bytes, first))) &
                TestedBits;
            while (stops != 0 && x <= s.Hi) {
                const int at = std::countl_zero(stops);
                const auto q = static_cast<std::int32_t>(first + at);
                const std::uint16_t flag = (walls << at) >> 63 ? 0 : Point;
                for (; x < q; ++x) east[x] = static_cast<std::uint16_t>((q - x) | flag);
                stops &= ~(std::uint64_t{1} << (63 - at));
            }
        }
        x = s.Hi;
        for (std::int64_t first = static_cast<std::int64_t>(x) - 56; x >= s.Lo; first -= WindowStep) {
            const std::uint64_t walls = LineWord(own, first);
            std::uint64_t stops =
                (walls | ForcedDown<Strict>(LineWord(own - bytes, first), walls, LineWord(own + bytes, first))) &
                TestedBits;
            while (stops != 0 && x >= s.Lo) {
                const int at = std::countr_zero(stops);
                const auto q = static_cast<std::int32_t>(first + 63 - at);
                const std::uint16_t flag = (walls << (63 - at)) >> 63 ? 0 : Point;
                for (; x > q; --x) west[x] = static_cast<std::uint16_t>((x - q) | flag);
                stops &= stops - 1;
            }
        }
    }

    // The straight entry along the column and the two diagonals of row y's
    // span, for the sweep by dy: n the next row, nn the one after it; the
    // before* lines hold the next row's entries. A step refused gives 1; a
    // stop at a forced neighbour (corner rule) or at a cell whose straight
    // entries stop at jump points gives 1 at a point; else the entry is the
    // next cell's plus one.
    [[gnu::always_inline]] static std::uint32_t ColumnEntries(
        const std::uint8_t* __restrict c, const std::uint8_t* __restrict n, const std::uint8_t* __restrict nn, Span s,
        const std::uint16_t* __restrict beforeEast, const std::uint16_t* __restrict beforeWest,
        const std::uint16_t* __restrict beforeStraight, const std::uint16_t* __restrict beforeAhead,
        const std::uint16_t* __restrict beforeBehind, std::uint16_t* __restrict straight,
        std::uint16_t* __restrict ahead, std::uint16_t* __restrict behind) {
        std::uint32_t steps = 0;
        for (std::int32_t x = s.Lo; x <= s.Hi; ++x) {
            const std::uint16_t cL = c[x - 1], cM = c[x], cR = c[x + 1];
            const std::uint16_t nL = n[x - 1], nM = n[x], nR = n[x + 1];
            const std::uint16_t nnL = nn[x - 1], nnM = nn[x], nnR = nn[x + 1];
            std::uint16_t forced;
            if constexpr (Strict) forced = static_cast<std::uint16_t>(((cL & ~nL) | (cR & ~nR)) & 1);
            else forced = static_cast<std::uint16_t>((((nL & ~nnL) | (nR & ~nnR)) & ~nnM) & 1);
            straight[x] = Pick(nM, 1, Pick(forced, 1 | Point, static_cast<std::uint16_t>(beforeStraight[x] + 1)));

            // Ahead: dx 1; behind: dx -1.
            std::uint16_t refusedAhead, refusedBehind, cornerAhead = 0, cornerBehind = 0;
            if constexpr (Strict) {
                refusedAhead = static_cast<std::uint16_t>(nR | cR | nM);
                refusedBehind = static_cast<std::uint16_t>(nL | cL | nM);
            } else {
                refusedAhead = static_cast<std::uint16_t>(nR | (cR & nM));
                refusedBehind = static_cast<std::uint16_t>(nL | (cL & nM));
                const std::uint16_t cR2 = c[x + 2], cL2 = c[x - 2];
                cornerAhead = static_cast<std::uint16_t>(((nM & ~nnM) | (cR & ~cR2)) & 1);
                cornerBehind = static_cast<std::uint16_t>(((nM & ~nnM) | (cL & ~cL2)) & 1);
            }
            const auto pointAhead =
                static_cast<std::uint16_t>(((beforeEast[x + 1] | beforeStraight[x + 1]) >> 15) | cornerAhead);
            const auto pointBehind =
                static_cast<std::uint16_t>(((beforeWest[x - 1] | beforeStraight[x - 1]) >> 15) | cornerBehind);
            const std::uint16_t a = Pick(refusedAhead, 1,
                                         Pick(pointAhead, 1 | Point, static_cast<std::uint16_t>(beforeAhead[x + 1] + 1)));
            const std::uint16_t b = Pick(refusedBehind, 1,
                                         Pick(pointBehind, 1 | Point,
                                              static_cast<std::uint16_t>(beforeBehind[x - 1] + 1)));
            ahead[x] = a;
            behind[x] = b;
            steps += Pick(cM, 0, static_cast<std::uint16_t>((a & StepMask) + (b & StepMask)));
        }
        return steps;
    }

    // Puts a row's entries into the table, 0 for walls; east and west only
    // when given. NB: kept out of the vector code: spread over each cell's
    // eight entries, the stores are fastest one by one.
    TRAILGRID_SCALAR_CODE static void StoreRow(
        TableEntry* row, const std::uint8_t* c, Span s, const std::uint16_t* east, const std::uint16_t* west,
        const std::uint16_t* straight, const std::uint16_t* ahead, const std::uint16_t* behind, int straightDirection,
        int aheadDirection, int behindDirection) {
        for (std::int32_t x = s.Lo; x <= s.Hi; ++x) {
            TableEntry* cell = row + static_cast<std::int64_t>(x) * 8;
            const std::uint16_t keep = c[x] ? 0 : 0xFFFF;
            if (east) {
                cell[0] = east[x] & keep;
                cell[4] = west[x] & keep;
            }
            cell[straightDirection] = straight[x] & keep;
            cell[aheadDirection] = ahead[x] & keep;
            cell[behindDirection] = behind[x] & keep;
        }
    }

    // One sweep over the rows in the order of dy, writing the entries of
    // the directions that head that way (and, going down, the row entries).
    [[gnu::always_inline]] std::int64_t Sweep(std::int32_t dy) {
        std::int64_t steps = 0;
        const auto side = static_cast<std::int32_t>(Side);
        // Slots: east, west, straight, ahead, behind of the row before, then
        // of this row; they swap roles row by row.
        int before = 0, now = 5;
        const int straightDirection = dy > 0 ? 2 : 6;
        const int aheadDirection = dy > 0 ? 1 : 7;    // dx 1
        const int behindDirection = dy > 0 ? 3 : 5;   // dx -1
        for (std::int32_t i = 1; i < side - 1; ++i) {
            const std::int32_t y = dy > 0 ? side - 1 - i : i;
            const Span s = Spans[static_cast<std::size_t>(y)];
            if (s.Lo > s.Hi) continue;
            const std::uint8_t* c = Wall(y);
            const std::uint8_t* n = Wall(y + dy);
            const std::uint8_t* nn = Wall(y + 2 * dy);
            std::uint16_t* east = Entry(now);
            std::uint16_t* west = Entry(now + 1);
            std::uint16_t* straight = Entry(now + 2);
            std::uint16_t* ahead = Entry(now + 3);
            std::uint16_t* behind = Entry(now + 4);
            RowEntries(Area.RowBitmap + static_cast<std::int64_t>(y) * Area.BytesPerRow, Area.BytesPerRow, s, east,
                       west);
            steps += ColumnEntries(c, n, nn, s, Entry(before), Entry(before + 1), Entry(before + 2),
                                   Entry(before + 3), Entry(before + 4), straight, ahead, behind);
            StoreRow(Table + static_cast<std::int64_t>(y) * Side * 8, c, s, dy > 0 ? east : nullptr, west,
                     straight, ahead, behind, straightDirection, aheadDirection, behindDirection);
            std::swap(before, now);
        }
        return steps;
    }
};

template <bool Strict>
[[gnu::always_inline]] inline std::int64_t BuildFor(TableEntry* table, const AreaView& area) {
    RowBuild<Strict> build(area, table);
    return build.Sweep(1) + build.Sweep(-1);
}

}  // namespace

std::int64_t BuildTableRows(TableEntry* table, const AreaView& area, bool strict) {
    if (strict) return RunBestCode([&]() __attribute__((always_inline)) { return BuildFor<true>(table, area); });
    return RunBestCode([&]() __attribute__((always_inline)) { return BuildFor<false>(table, area); });
}
