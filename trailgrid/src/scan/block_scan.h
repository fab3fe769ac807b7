// Straight jumps of the optimal jump point search over whole 64-bit words of
// a wall bitmap, under either corner rule. On RowBitmap a line is a row and
// positions are x; on ColumnBitmap a line is a column and positions are y.
// A jump stops at the first cell with a forced neighbour, found for 55 cells
// at once from the words of the line and of its two neighbouring lines.
// Always inlined, so that the search's loop compiles them for its target.
#ifndef TRAILGRID_BLOCK_SCAN_H
#define TRAILGRID_BLOCK_SCAN_H

#include <bit>
#include <cstdint>

#include "base/line_word.h"
#include "scan/forced_mask.h"

// 64 positions of a bitmap line from position first on, first in bit 63.
// Positions first .. first + 56 are exact. first may lie up to 63 positions
// before the line (the words then read the line before it or the padding).
[[gnu::always_inline]] inline std::uint64_t LineWord(const std::uint8_t* line, std::int64_t first) {
    return LineWordAt(line + (first >> 3)) << (first & 7);
}

// NB: a window tests the 55 positions in bits 62..8; bits 63 and 7 carry the
// neighbours that the tests of its first and last position read.
inline constexpr std::uint64_t TestedBits = 0x7FFFFFFFFFFFFF00ull;
inline constexpr std::int64_t WindowStep = 55;

// Whether position p of a bitmap line is a wall.
[[gnu::always_inline]] inline bool WallIn(const std::uint8_t* line, std::int32_t p) {
    return (line[p >> 3] >> (7 - (p & 7))) & 1;
}

// From position p of the line that starts at own [p an inner cell of an
// area whose border ring is walled; the lines before and after own at
// bytesPerLine] towards higher positions: the first position beyond p that
// is a jump point, which is goalP when the goal [on this line, or -1] comes
// first; 0 when a wall ends the jump first.
template <bool Strict>
[[gnu::always_inline]] inline std::int32_t JumpUp(const std::uint8_t* own, std::int64_t bytesPerLine, std::int32_t p,
                                                  std::int32_t goalP) {
    for (std::int64_t first = p;; first += WindowStep) {
        const std::uint64_t walls = LineWord(own, first);
        const std::uint64_t stops =
            (walls | ForcedUp<Strict>(LineWord(own - bytesPerLine, first), walls,
                                      LineWord(own + bytesPerLine, first))) &
            TestedBits;
        if (stops == 0) continue;
        const int at = std::countl_zero(stops);
        const auto q = static_cast<std::int32_t>(first + at);
        if (goalP > p && goalP <= q) return goalP;
        return (walls << at) >> 63 ? 0 : q;
    }
}

// The same towards lower positions.
template <bool Strict>
[[gnu::always_inline]] inline std::int32_t JumpDown(const std::uint8_t* own, std::int64_t bytesPerLine,
                                                    std::int32_t p, std::int32_t goalP) {
    for (std::int64_t first = static_cast<std::int64_t>(p) - 56;; first -= WindowStep) {
        const std::uint64_t walls = LineWord(own, first);
        const std::uint64_t stops =
            (walls | ForcedDown<Strict>(LineWord(own - bytesPerLine, first), walls,
                                        LineWord(own + bytesPerLine, first))) &
            TestedBits;
        if (stops == 0) continue;
        const int at = std::countr_zero(stops);
        const auto q = static_cast<std::int32_t>(first + 63 - at);
        if (goalP < p && goalP >= q) return goalP;
        return (walls >> at) & 1 ? 0 : q;
    }
}

#endif
