// The segment test runs in a frame of "positions" along its major axis and
// "lines" across it: rows of the row bitmap for shallow segments, columns of
// the column bitmap for steep ones, so that the cells one line holds of the
// segment are a run of bits in one word.
#include "anyangle/line_of_sight.h"

#include <cstdint>
#include <utility>

#include "base/line_word.h"

namespace {

struct Frame {
    const std::uint8_t* Bits;  // line l at Bits + l * BytesPerLine
    std::int64_t BytesPerLine;
};

inline bool Wall(const Frame& f, std::int64_t line, std::int64_t position) {
    const std::uint8_t byte = f.Bits[line * f.BytesPerLine + (position >> 3)];
    return ((byte >> (7 - (position & 7))) & 1) != 0;
}

// Corner (position, line): the cells round it are (position - 1 .. position)
// x (line - 1 .. line). The test is the same in either frame.
inline bool FrameCornerFree(const Frame& f, std::int64_t position, std::int64_t line) {
    const bool a = Wall(f, line - 1, position - 1);
    const bool b = Wall(f, line - 1, position);
    const bool c = Wall(f, line, position - 1);
    const bool d = Wall(f, line, position);
    if (a && b && c && d) return false;
    return !((a && d && !b && !c) || (b && c && !a && !d));
}

// Cells lo .. hi [lo <= hi] of line all free.
template <LineScan Scan>
inline bool RunFree(const Frame& f, std::int64_t line, std::int64_t lo, std::int64_t hi) {
    if constexpr (Scan == LineScan::Cells) {
        for (std::int64_t p = lo; p <= hi; ++p)
            if (Wall(f, line, p)) return false;
        return true;
    } else {
        // NB: the load at lo's byte holds at least 57 cells from lo on; it may
        // reach 7 bytes past the line, which the bitmap's padding covers, and
        // the mask keeps only the run's own bits.
        const std::uint8_t* bytes = f.Bits + line * f.BytesPerLine;
        std::int64_t count = hi - lo + 1;
        while (true) {
            const std::uint64_t word = LineWordAt(bytes + (lo >> 3)) << (lo & 7);
            if (count <= 57) return (word & (~std::uint64_t{0} << (64 - count))) == 0;
            if ((word & (~std::uint64_t{0} << 7)) != 0) return false;
            lo += 57;
            count -= 57;
        }
    }
}

// A segment along the line between frame lines j - 1 and j, from corner
// position lo to hi [lo <= hi]: every edge it runs along needs a free cell
// beside it, every corner it passes must be free.
inline bool AlongEdgeFree(const Frame& f, std::int64_t j, std::int64_t lo, std::int64_t hi) {
    for (std::int64_t i = lo; i <= hi; ++i) {
        if (!FrameCornerFree(f, i, j)) return false;
        if (i < hi && Wall(f, j - 1, i) && Wall(f, j, i)) return false;
    }
    return true;
}

// Bit of cell position in the line whose bytes start at bytes: 1 wall.
inline std::uint32_t BitAt(const std::uint8_t* bytes, std::int64_t position) {
    return (bytes[position >> 3] >> (7 - (position & 7))) & 1u;
}

// A diagonal between centres (pa, pb) and (qa, qb) [pa < qa, |qb - pb| = qa
// - pa, pa odd]: one cell a line, and between each two a corner whose other
// two cells must not both be walls. Line i is read from the cell before its
// own, which is the corner's other cell in it; the first from its own.
inline bool DiagonalFree(const Frame& f, std::int64_t pa, std::int64_t pb, std::int64_t qa, std::int64_t step) {
    const std::uint8_t* bytes = f.Bits + (pb >> 1) * f.BytesPerLine;
    const std::int64_t advance = step * f.BytesPerLine;
    std::int64_t p = pa >> 1;
    const std::int64_t last = qa >> 1;
    std::uint64_t word = LineWordAt(bytes + (p >> 3)) << (p & 7);
    if ((word >> 63) != 0) return false;
    std::uint64_t right = (word >> 62) & 1;
    for (; p < last; ++p) {
        bytes += advance;
        word = LineWordAt(bytes + (p >> 3)) << (p & 7);
        if (((right & (word >> 63)) | ((word >> 62) & 1)) != 0) return false;
        right = (word >> 61) & 1;
    }
    return true;
}

// A segment's advance along its frame per half line (halfQ + halfR / db)
// and per whole line (stepQ + stepR / db), for da positions over db lines
// [0 < db <= da].
// NB: one division per segment, in 32 bits where it fits: it costs as
// much as several bands.
struct SlopeSteps {
    std::int64_t halfQ, halfR, stepQ, stepR;
};

inline SlopeSteps SlopeStepsOf(std::int64_t da, std::int64_t db) {
    std::int64_t halfQ, halfR;
    if (da <= 0xFFFFFFFF) {
        halfQ = static_cast<std::uint32_t>(da) / static_cast<std::uint32_t>(db);
        halfR = static_cast<std::uint32_t>(da) % static_cast<std::uint32_t>(db);
    } else {
        halfQ = da / db;
        halfR = da % db;
    }
    const std::int64_t halfCarry = 2 * halfR >= db;
    return {halfQ, halfR, 2 * halfQ + halfCarry, 2 * halfR - (db & -halfCarry)};
}

// The bands of a segment whose bands each fit one word [stepQ <= 108, so
// a band holds at most 56 cells], from the start's band to the one before
// the last cell, then the last: FrameSegmentFree's walk with each band one
// load and one shifted test, the quotient and remainder kept as the doubled
// position x = pa + q1 itself.
[[gnu::always_inline]] inline bool BandsFree(const Frame& f, std::int64_t pa, std::int64_t pb, std::int64_t qa,
                                             std::int64_t step, std::int64_t db, std::int64_t halfQ,
                                             std::int64_t halfR, std::int64_t stepQ, std::int64_t stepR,
                                             bool fromCorner) {
    std::int64_t x = pa + (fromCorner ? stepQ : halfQ);
    std::int64_t r = (fromCorner ? stepR : halfR) - db;
    const std::int64_t y1 = fromCorner ? pb + 2 * step : pb + step;
    const std::int64_t line = ((pb < y1 ? pb : y1) >> 1);
    const std::int64_t boundaries = (db >> 1) - fromCorner;
    const std::uint8_t* bytes = f.Bits + line * f.BytesPerLine;
    const std::int64_t advance = step * f.BytesPerLine;
    const std::uint8_t* const last = bytes + boundaries * advance;
    std::int64_t lo = pa >> 1;
    for (; bytes != last; bytes += advance) {
        // NB: the band's last cell is the one that holds position x (a zero
        // remainder on an odd x is the middle of a cell's edge), but where
        // the band ends exactly on a corner: the cell before it.
        std::int64_t hi = x >> 1;
        if (((r + db) | (x & 1)) == 0) {
            // NB: the band ends on corner x / 2 and the next begins past it:
            // the segment enters cell x / 2 - 1 of this line and x / 2 of the
            // next, which the bands test, and passes between the other two,
            // which must not both be walls. Every band of a diagonal between
            // centres ends so, so this is read in line, from the two lines'
            // bytes, with no division back to a line number.
            if (BitAt(bytes, x >> 1) & BitAt(bytes + advance, (x >> 1) - 1)) return false;
            hi = (x >> 1) - 1;
        }
        if ((LineWordAt(bytes + (lo >> 3)) << (lo & 7)) >> (63 - (hi - lo)) != 0) return false;
        lo = x >> 1;
        // NB: r kept less db, so that the carry is its sign, and the
        // remainder's step a conditional move.
        r += stepR;
        const bool carry = r >= 0;
        r = carry ? r - db : r;
        x += stepQ + carry;
    }
    const std::uint64_t word = LineWordAt(bytes + (lo >> 3)) << (lo & 7);
    return word >> (63 - (((qa - 1) >> 1) - lo)) == 0;
}

// Doubled points (pa, pb) and (qa, qb) in frame coordinates (position,
// line) with pa <= qa and |qb - pb| <= qa - pa.
template <LineScan Scan>
bool FrameSegmentFree(const Frame& f, std::int64_t pa, std::int64_t pb, std::int64_t qa, std::int64_t qb) {
    const std::int64_t da = qa - pa;
    if (pb == qb) {
        // NB: an odd line coordinate runs through cell centres, an even one
        // along the edges between two lines of cells.
        if (pb & 1) return RunFree<Scan>(f, pb >> 1, pa >> 1, qa >> 1);
        return AlongEdgeFree(f, pb >> 1, pa >> 1, qa >> 1);
    }
    const std::int64_t step = qb > pb ? 1 : -1;
    const std::int64_t db = (qb - pb) * step;
    if (((pa | pb) & 1) == 0 && !FrameCornerFree(f, pa >> 1, pb >> 1)) return false;
    // NB: a path's diagonal legs, and many pulls, are such segments; their
    // walk needs no division and no band ends.
    if constexpr (Scan == LineScan::Words)
        if (db == da && (pa & 1) != 0) return DiagonalFree(f, pa, pb, qa, step);

    // The segment crosses the lines of cells in bands: between its start,
    // the even line values strictly between its ends, and its end. The band
    // ending at line value y holds positions from the last band's end to
    // pa + q1 + r1 / db.
    const auto [halfQ, halfR, stepQ, stepR] = SlopeStepsOf(da, db);
    const bool fromCorner = (pb & 1) == 0;
    if constexpr (Scan == LineScan::Words) {
        // NB: a band holds at most stepQ / 2 + 2 cells; where that fits one
        // word, the bands run on a walk of their own (BandsFree).
        if (stepQ <= 108) {
            if (!BandsFree(f, pa, pb, qa, step, db, halfQ, halfR, stepQ, stepR, fromCorner)) return false;
            return !fromCorner || FrameCornerFree(f, qa >> 1, qb >> 1);
        }
    }
    std::int64_t q1 = fromCorner ? stepQ : halfQ;
    std::int64_t r1 = fromCorner ? stepR : halfR;
    std::int64_t y1 = fromCorner ? pb + 2 * step : pb + step;
    std::int64_t line = ((pb < y1 ? pb : y1) >> 1);
    const std::int64_t boundaries = (db >> 1) - fromCorner;
    std::int64_t lo = pa >> 1;
    for (std::int64_t band = 0; band < boundaries; ++band) {
        // The last cell whose inside the band reaches: the one left of
        // position pa + q1 when that is a cell edge (r1 == 0).
        if (!RunFree<Scan>(f, line, lo, (pa + q1 - (r1 == 0)) >> 1)) return false;
        // NB: a segment crossing a corner between its bands passes between
        // the two cells it does not enter; those must not both be walls.
        if (r1 == 0 && ((pa + q1) & 1) == 0 && !FrameCornerFree(f, (pa + q1) >> 1, y1 >> 1)) return false;
        lo = (pa + q1) >> 1;
        line += step;
        y1 += 2 * step;
        // NB: without a branch: the carry follows the slope's fraction,
        // which a predictor cannot follow.
        r1 += stepR;
        const std::int64_t carry = r1 >= db;
        r1 -= db & -carry;
        q1 += stepQ + carry;
    }
    if (!RunFree<Scan>(f, line, lo, (qa - 1) >> 1)) return false;
    return !fromCorner || FrameCornerFree(f, qa >> 1, qb >> 1);
}

template <LineScan Scan>
bool SegmentFreeIn(const AreaView& area, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
    const std::int64_t dx = bx > ax ? bx - ax : ax - bx;
    const std::int64_t dy = by > ay ? by - ay : ay - by;
    // NB: the ends are ordered by selects, not by a branch: which end comes
    // first is a coin toss that no predictor learns.
    if (dy <= dx) {
        const Frame rows{area.RowBitmap, area.BytesPerRow};
        const bool swap = ax > bx;
        return FrameSegmentFree<Scan>(rows, swap ? bx : ax, swap ? by : ay, swap ? ax : bx, swap ? ay : by);
    }
    const Frame columns{area.ColumnBitmap, area.BytesPerRow};
    const bool swap = ay > by;
    return FrameSegmentFree<Scan>(columns, swap ? by : ay, swap ? bx : ax, swap ? ay : by, swap ? ax : bx);
}

}  // namespace

bool SegmentFree(const AreaView& area, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                 LineScan scan) {
    if (scan == LineScan::Cells) return SegmentFreeIn<LineScan::Cells>(area, ax, ay, bx, by);
    return SegmentFreeIn<LineScan::Words>(area, ax, ay, bx, by);
}

bool CornerFree(const AreaView& area, std::int32_t x, std::int32_t y) {
    return FrameCornerFree(Frame{area.RowBitmap, area.BytesPerRow}, x, y);
}

namespace {

// FrameSegmentFree for two cell centres [pa <= qa]: no corner at either
// end, so the corner tests and their selects drop out of the walk.
bool FrameCentresFree(const Frame& f, std::int64_t pa, std::int64_t pb, std::int64_t qa, std::int64_t qb) {
    if (pb == qb) return RunFree<LineScan::Words>(f, pb >> 1, pa >> 1, qa >> 1);
    const std::int64_t da = qa - pa;
    const std::int64_t step = qb > pb ? 1 : -1;
    const std::int64_t db = (qb - pb) * step;
    if (db == da) return DiagonalFree(f, pa, pb, qa, step);
    const auto [halfQ, halfR, stepQ, stepR] = SlopeStepsOf(da, db);
    if (stepQ <= 108) return BandsFree(f, pa, pb, qa, step, db, halfQ, halfR, stepQ, stepR, false);
    return FrameSegmentFree<LineScan::Words>(f, pa, pb, qa, qb);
}

}  // namespace

bool CentresFree(const AreaView& area, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
    const std::int64_t x0 = 2 * std::int64_t{ax} + 1, y0 = 2 * std::int64_t{ay} + 1;
    const std::int64_t x1 = 2 * std::int64_t{bx} + 1, y1 = 2 * std::int64_t{by} + 1;
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    if (dy <= dx) {
        const bool swap = x0 > x1;
        return FrameCentresFree(Frame{area.RowBitmap, area.BytesPerRow}, swap ? x1 : x0, swap ? y1 : y0,
                                swap ? x0 : x1, swap ? y0 : y1);
    }
    const bool swap = y0 > y1;
    return FrameCentresFree(Frame{area.ColumnBitmap, area.BytesPerRow}, swap ? y1 : y0, swap ? x1 : x0,
                            swap ? y0 : y1, swap ? x0 : x1);
}
