// The direct path of a query: a least-cost path from start to goal that
// makes all its diagonal steps at one end. Where one goes over free cells it
// is as long as the octile estimate, which no path undercuts, so the
// optimal search takes it as the start's whole expansion: most short
// queries in the open need no jumps at all.
#ifndef TRAILGRID_DIRECT_PATH_H
#define TRAILGRID_DIRECT_PATH_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "area/area_view.h"
#include "base/line_word.h"
#include "base/step_rule.h"
#include "trailgrid/trailgrid.h"

// The longest direct path tried, in steps. NB: beyond this a failed walk
// costs more than the queries it answers save.
inline constexpr std::int32_t DirectReach = 64;

// Bit x of a bitmap line: 1 wall.
[[gnu::always_inline]] inline std::uint32_t DirectBit(const std::uint8_t* line, std::int32_t x) {
    return (line[x >> 3] >> (7 - (x & 7))) & 1u;
}

// Whether bits [from, from + count) of a line [count 64 or less] are all
// free. NB: a load of eight bytes from any byte of a line stays inside the
// bitmap's padding (area/area.h).
[[gnu::always_inline]] inline bool DirectRunFree(const std::uint8_t* line, std::int32_t from, std::int32_t count) {
    while (count > 0) {
        const std::int32_t take = std::min(count, 56);
        const std::uint64_t word = LineWordAt(line + (from >> 3)) << (from & 7);
        if ((word & ~(~std::uint64_t{0} >> take)) != 0) return false;
        from += take;
        count -= take;
    }
    return true;
}

// Whether count steps by (dx, dy) [a diagonal] from (x, y) all go over free
// cells under the rule; (x, y) moves along. NB: each step reads its target
// and one side in the row ahead and its other side in the row it leaves.
template <bool Strict>
[[gnu::always_inline]] inline bool DirectDiagonalFree(const AreaView& area, std::int32_t& x, std::int32_t& y,
                                                      std::int32_t dx, std::int32_t dy, std::int32_t count) {
    const std::uint8_t* row = area.RowBitmap + static_cast<std::int64_t>(y) * area.BytesPerRow;
    const std::int64_t rowStep = dy * area.BytesPerRow;
    for (; count > 0; --count) {
        const std::uint8_t* ahead = row + rowStep;
        const std::uint32_t target = DirectBit(ahead, x + dx);
        const std::uint32_t side = DirectBit(row, x + dx);
        const std::uint32_t otherSide = DirectBit(ahead, x);
        if ((target | SidesRefuseWords<Strict>(side, otherSide)) != 0) return false;
        x += dx;
        y += dy;
        row = ahead;
    }
    return true;
}

// The same for count straight steps by (dx, dy), a word of the row's or
// column's line at a time.
[[gnu::always_inline]] inline bool DirectStraightFree(const AreaView& area, std::int32_t& x, std::int32_t& y,
                                                     std::int32_t dx, std::int32_t dy, std::int32_t count) {
    const bool free = dy == 0 ? DirectRunFree(area.RowBitmap + static_cast<std::int64_t>(y) * area.BytesPerRow,
                                              dx > 0 ? x + 1 : x - count, count)
                              : DirectRunFree(area.ColumnBitmap + static_cast<std::int64_t>(x) * area.BytesPerRow,
                                              dy > 0 ? y + 1 : y - count, count);
    x += dx * count;
    y += dy * count;
    return free;
}

// The turning point of the direct path from start to goal [free inner
// cells, apart] when one is free: the diagonal part first, else the
// straight part first. The turn is the start or the goal when the path is
// one leg.
template <bool Strict>
std::optional<PathPoint> DirectTurn(const AreaView& area, std::int32_t startX, std::int32_t startY,
                                    std::int32_t goalX, std::int32_t goalY) {
    const std::int32_t across = std::abs(goalX - startX);
    const std::int32_t down = std::abs(goalY - startY);
    if (std::max(across, down) > DirectReach) return std::nullopt;
    const std::int32_t dx = (goalX > startX) - (goalX < startX);
    const std::int32_t dy = (goalY > startY) - (goalY < startY);
    const std::int32_t diagonal = std::min(across, down);
    const std::int32_t straight = std::max(across, down) - diagonal;
    const std::int32_t sx = across > down ? dx : 0;
    const std::int32_t sy = across > down ? 0 : dy;
    std::int32_t x = startX, y = startY;
    if (DirectDiagonalFree<Strict>(area, x, y, dx, dy, diagonal)) {
        const PathPoint turn{x, y};
        if (DirectStraightFree(area, x, y, sx, sy, straight)) return turn;
    }
    if (diagonal == 0 || straight == 0) return std::nullopt;  // one leg: tried already
    x = startX;
    y = startY;
    if (DirectStraightFree(area, x, y, sx, sy, straight)) {
        const PathPoint turn{x, y};
        if (DirectDiagonalFree<Strict>(area, x, y, dx, dy, diagonal)) return turn;
    }
    return std::nullopt;
}

#endif
