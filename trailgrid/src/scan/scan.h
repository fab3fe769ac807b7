// Straight jumps along one line of a wall bitmap, 56 cells per 64-bit step.
// On RowBitmap a line is a row and positions are x; on ColumnBitmap a line is
// a column and positions are y. Both read BytesPerRow and Side of the area.
// The functions are inline so that the searches compile them into their own
// loops; any AreaView and either bitmap will do.
//
// Result: Side when the start cell p is a wall; goalP when line == goalLine
// and goalP lies on the stretch walked (the stopping wall included); 0 when
// the walk ends at a wall with no jump point; otherwise the jump point.
//
// Each step loads the same 64 positions of lines L - 1, L and L + 1 and keeps
// one event word: the walls of line L and, from each neighbour line, the free
// cells that have a wall one step behind them. The first set bit of that word
// in walking order is the first event; the bit of line L at the same index
// tells a wall from a forced neighbour.
#ifndef TRAILGRID_SCAN_H
#define TRAILGRID_SCAN_H

#include <bit>
#include <cstdint>

#include "area/area_view.h"
#include "base/line_word.h"
#include "scan/forced_mask.h"

// The words of lines L - 1, L and L + 1 at the same bytes of each line.
struct LineWords {
    std::uint64_t Before;
    std::uint64_t Line;
    std::uint64_t After;
};

// a: the first byte of the words in line L - 1.
[[gnu::always_inline]] inline LineWords LineWordsAt(const std::uint8_t* a, std::int64_t stride) {
    return {LineWordAt(a), LineWordAt(a + stride), LineWordAt(a + 2 * stride)};
}

// NB: unsigned, so that a negative goal position never lies on a stretch.
[[gnu::always_inline]] inline bool OnStretch(std::int32_t low, std::int32_t goalP, std::int32_t high) {
    return static_cast<std::uint32_t>(low) <= static_cast<std::uint32_t>(goalP) &&
           static_cast<std::uint32_t>(goalP) <= static_cast<std::uint32_t>(high);
}

// The walls of line L and all events of one step, both shifted by s so that
// the step's first position is bit 0 (backward) or bit 63 (forward).
struct ScanStep {
    std::uint64_t Walls;
    std::uint64_t Events;
};

// NB: the exports' search stops where a side cell's wall ends, the strict
// rule's forced neighbour, although it steps by the corner rule: its
// answers are made so.
// The first position never shows a forced event: the cell behind it is in
// the step before, or is the start, which does not count. The mask drops the
// bits that the shift by s leaves without a position.
[[gnu::always_inline]] inline ScanStep BackwardStep(const LineWords& w, std::uint32_t s) {
    const std::uint64_t before = w.Before >> s;
    const std::uint64_t walls = w.Line >> s;
    const std::uint64_t after = w.After >> s;
    const std::uint64_t forced = (ForcedDown<true>(before, walls, after) << s) >> s;
    return {walls, forced | walls};
}

[[gnu::always_inline]] inline ScanStep ForwardStep(const LineWords& w, std::uint32_t s) {
    const std::uint64_t before = w.Before << s;
    const std::uint64_t walls = w.Line << s;
    const std::uint64_t after = w.After << s;
    const std::uint64_t forced = (ForcedUp<true>(before, walls, after) >> s) << s;
    return {walls, forced | walls};
}

// The walk towards lower positions from p, given the words at a whose bit
// s [0 .. 63] holds position p; the lines are L - 1 .. L + 1 of the bitmap
// that a points into.
[[gnu::always_inline]] inline std::int32_t ScanBackwardFromWords(const AreaView& area, const LineWords& first,
                                                                 const std::uint8_t* a, std::uint32_t s,
                                                                 std::int32_t p, std::int32_t line,
                                                                 std::int32_t goalP, std::int32_t goalLine) {
    const std::int64_t stride = area.BytesPerRow;
    // Bit k of the shifted words holds position p - taken - k.
    std::int32_t taken = 0;
    ScanStep step = BackwardStep(first, s);
    // NB: most scans end in their first word; marked so, the common way
    // falls through instead of jumping to the far end of the search loop.
    if (step.Events == 0) [[unlikely]] {
        // The next word starts on this word's last position, already examined
        // as a wall; a shift of 7 leaves 56 new positions.
        taken = 63 - static_cast<std::int32_t>(s);
        for (;;) {
            a -= 7;
            step = BackwardStep(LineWordsAt(a, stride), 7);
            if (step.Events != 0) break;
            taken += 56;
        }
    }
    const int k = std::countr_zero(step.Events);
    if (((step.Walls >> k) & 1) == 0) {
        const std::int32_t jump = p - taken - k + 1;
        return line == goalLine && OnStretch(jump, goalP, p) ? goalP : jump;
    }
    if (taken + k == 0) return area.Side;
    const std::int32_t wall = p - taken - k;
    return line == goalLine && OnStretch(wall, goalP, p) ? goalP : 0;
}

// The walk towards higher positions from p, given the words at a whose bit
// 63 - s [s 0 .. 63] holds position p.
[[gnu::always_inline]] inline std::int32_t ScanForwardFromWords(const AreaView& area, const LineWords& first,
                                                                const std::uint8_t* a, std::uint32_t s,
                                                                std::int32_t p, std::int32_t line,
                                                                std::int32_t goalP, std::int32_t goalLine) {
    const std::int64_t stride = area.BytesPerRow;
    // Bit 63 - k of the shifted words holds position p + taken + k.
    std::int32_t taken = 0;
    ScanStep step = ForwardStep(first, s);
    if (step.Events == 0) [[unlikely]] {
        taken = 63 - static_cast<std::int32_t>(s);
        for (;;) {
            a += 7;
            step = ForwardStep(LineWordsAt(a, stride), 7);
            if (step.Events != 0) break;
            taken += 56;
        }
    }
    // k: the distance of the first event from position p + taken.
    const int k = std::countl_zero(step.Events);
    if (((step.Walls << k) >> 63) == 0) {
        const std::int32_t jump = p + taken + k - 1;
        return line == goalLine && OnStretch(p, goalP, jump) ? goalP : jump;
    }
    if (taken + k == 0) return area.Side;
    const std::int32_t wall = p + taken + k;
    return line == goalLine && OnStretch(p, goalP, wall) ? goalP : 0;
}

// Walks towards lower positions from p. The first word ends with the byte
// that holds p.
[[gnu::always_inline]] inline std::int32_t ScanLineBackward(const AreaView& area, std::int32_t p, std::int32_t line,
                                                            const std::uint8_t* bitmap, std::int32_t goalP,
                                                            std::int32_t goalLine) {
    const std::uint8_t* a = bitmap + (static_cast<std::int64_t>(line) - 1) * area.BytesPerRow + (p >> 3) - 7;
    return ScanBackwardFromWords(area, LineWordsAt(a, area.BytesPerRow), a, 7 - static_cast<std::uint32_t>(p & 7), p,
                                 line, goalP, goalLine);
}

// Walks towards higher positions from p. The first word begins with the
// byte that holds p.
[[gnu::always_inline]] inline std::int32_t ScanLineForward(const AreaView& area, std::int32_t p, std::int32_t line,
                                                           const std::uint8_t* bitmap, std::int32_t goalP,
                                                           std::int32_t goalLine) {
    const std::uint8_t* a = bitmap + (static_cast<std::int64_t>(line) - 1) * area.BytesPerRow + (p >> 3);
    return ScanForwardFromWords(area, LineWordsAt(a, area.BytesPerRow), a, static_cast<std::uint32_t>(p & 7), p, line,
                                goalP, goalLine);
}

#endif
