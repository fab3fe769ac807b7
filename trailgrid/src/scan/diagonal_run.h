// The diagonal run of the jump point search: from cell (x, y) it steps by
// (SX, SY) while the rule lets it, and at every cell it reaches scans that
// cell's row in direction SX and its column in direction SY.
//
// NB: consecutive cells of a run share two of the three rows that a row scan
// reads, and two of the three columns of a column scan. The run carries those
// words from cell to cell and loads one new line per scan, and it tests its
// walls from the carried row words, instead of loading six words and three
// bytes at every cell.
#ifndef TRAILGRID_DIAGONAL_RUN_H
#define TRAILGRID_DIAGONAL_RUN_H

#include <cstdint>

#include "area/area_view.h"
#include "base/step_rule.h"
#include "scan/scan.h"

// Lines L - 1 .. L + 1 of one bitmap as scan words, at bytes chosen so that
// the word bit S holds position p (backward walks, Along < 0) or bit 63 - S
// does (forward walks). A diagonal step moves p by Along and L by Across.
template <std::int32_t Along, std::int32_t Across>
struct CarriedLines {
    // Beyond this shift the words are loaded anew at p's own byte. NB: a
    // larger limit loads anew less often but leaves fewer positions for the
    // first step of a scan; of 7, 31, 47 and 62, 31 ran fastest.
    static constexpr std::uint32_t MaxShift = 31;

    const std::uint8_t* Bitmap;
    std::int64_t Stride;
    const std::uint8_t* A;  // first byte of the words in line L - 1
    LineWords Words;
    std::uint32_t S;

    [[gnu::always_inline]] void Load(std::int32_t p, std::int32_t line) {
        A = Bitmap + (static_cast<std::int64_t>(line) - 1) * Stride + (p >> 3) - (Along > 0 ? 0 : 7);
        S = Along > 0 ? static_cast<std::uint32_t>(p & 7) : 7 - static_cast<std::uint32_t>(p & 7);
        Words = LineWordsAt(A, Stride);
    }

    // To position p on line (both after the step).
    [[gnu::always_inline]] void Step(std::int32_t p, std::int32_t line) {
        if (++S > MaxShift) {
            Load(p, line);
            return;
        }
        A += Across * Stride;
        if constexpr (Across > 0) {
            Words.Before = Words.Line;
            Words.Line = Words.After;
            Words.After = LineWordAt(A + 2 * Stride);
        } else {
            Words.After = Words.Line;
            Words.Line = Words.Before;
            Words.Before = LineWordAt(A);
        }
    }

    // The bit of position p (ahead 0) or p + Along (ahead 1) in word.
    [[gnu::always_inline]] std::uint64_t Bit(std::uint64_t word, std::uint32_t ahead) const {
        return (word >> (Along > 0 ? 63 - S - ahead : S + ahead)) & 1;
    }

    // The scan from position p of line L, as ScanLineForward/Backward.
    [[gnu::always_inline]] std::int32_t Scan(const AreaView& area, std::int32_t p, std::int32_t line,
                                             std::int32_t goalP, std::int32_t goalLine) const {
        if constexpr (Along > 0) return ScanForwardFromWords(area, Words, A, S, p, line, goalP, goalLine);
        else return ScanBackwardFromWords(area, Words, A, S, p, line, goalP, goalLine);
    }
};

// Calls reached() at every cell the run reaches, then found(x, y) with what
// each of its scans finds that is not a dead end, the row scan's first, and
// returns false as soon as found does; true when the run ends. The run starts
// on (x, y), the first cell after its origin: the caller has found the step
// to it open. A later step is blocked when both cells beside it are walls or
// its target is one.
template <std::int32_t SX, std::int32_t SY, class Found, class Reached>
[[gnu::always_inline]] inline bool WalkDiagonalFrom(const AreaView& area, std::int32_t x, std::int32_t y,
                                                    std::int32_t goalX, std::int32_t goalY, Found&& found,
                                                    Reached&& reached) {
    CarriedLines<SX, SY> rows{area.RowBitmap, area.BytesPerRow, nullptr, {}, 0};
    CarriedLines<SY, SX> columns{area.ColumnBitmap, area.BytesPerRow, nullptr, {}, 0};
    rows.Load(x, y);
    columns.Load(y, x);
    for (;;) {
        reached();
        const std::int32_t r = rows.Scan(area, x, y, goalX, goalY);
        if (r != 0 && !found(r, y)) return false;
        const std::int32_t q = columns.Scan(area, y, x, goalY, goalX);
        if (q != 0 && !found(x, q)) return false;
        // (x + SX, y) lies in row y; (x, y + SY) and (x + SX, y + SY) in row y + SY.
        const std::uint64_t next = SY > 0 ? rows.Words.After : rows.Words.Before;
        if (StepRefusedWords<false>(rows.Bit(rows.Words.Line, 1), rows.Bit(next, 0), rows.Bit(next, 1))) return true;
        x += SX;
        y += SY;
        rows.Step(x, y);
        columns.Step(y, x);
    }
}

#endif
