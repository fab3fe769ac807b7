#include "queries/distance_field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>


namespace {

constexpr std::uint64_t Unreached = ~std::uint64_t{0};

// Marks a cell's flow byte once it is expanded: its first entry in a
// bucket is its last word, a second one is skipped.
constexpr std::uint8_t Expanded = 0x10;

// The directions of the flow codes: east, south-east, south, south-west,
// west, north-west, north, north-east (y grows downwards).
constexpr std::int32_t StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// NB: lengths are fixed point, a straight step 2^k and a diagonal one
// round(2^k sqrt 2), k as large as a side^2-step path allows: one integer
// compare orders two ways, exactly on sides up to 1024 (two octile lengths
// of such paths differ by more than the rounding can move them), and
// within side^4 / 2^62 beyond, where 64 bits keep a cell's length at 8
// bytes. Each cell also keeps its diagonal steps, from which its length is
// read back exactly.
struct Scale {
    std::uint64_t Straight;
    std::uint64_t Diagonal;
    int Bits;  // Straight is 2^Bits
};

Scale ScaleFor(std::int32_t side) {
    const int bits = static_cast<int>(std::bit_width(static_cast<std::uint32_t>(side - 1)));
    const int k = 62 - 2 * bits;
    return Scale{std::uint64_t{1} << k, static_cast<std::uint64_t>(std::llround(std::ldexp(std::sqrt(2.0), k))), k};
}

// The octile length of a way of fixed-point length key with diagonal steps.
double Length(const Scale& scale, std::uint64_t key, std::uint32_t diagonal) {
    const std::uint64_t straight = (key - diagonal * scale.Diagonal) >> scale.Bits;
    return static_cast<double>(straight) + static_cast<double>(diagonal) * std::sqrt(2.0);
}

// The walls of the 3 x 3 cells around (x, y) [an inner cell], nine bits:
// row y - 1 in the top three, x - 1 the highest of each three.
// NB: the two-byte load may read the byte after a row, which the bitmap's
// padding keeps inside the allocation.
[[gnu::always_inline]] inline unsigned Around(const AreaView& area, std::int32_t x, std::int32_t y) {
    const std::uint8_t* row = area.RowBitmap + static_cast<std::int64_t>(y - 1) * area.BytesPerRow + ((x - 1) >> 3);
    const unsigned shift = 13 - static_cast<unsigned>((x - 1) & 7);
    unsigned walls = 0;
    for (int r = 0; r < 3; ++r, row += area.BytesPerRow)
        walls = walls << 3 | (((static_cast<unsigned>(row[0]) << 8 | row[1]) >> shift) & 7u);
    return walls;
}

// The directions a cell needs to step in, by the walls around it and the
// direction back to the cell it was reached from (FlowSource: none).
// NB: a neighbour that the cell before could step to directly is left
// out: that step costs no more than the two through this cell, and the
// cell before was expanded first, at its final length. So a straight
// arrival relaxes some three neighbours and a diagonal one five, not eight.
struct MoveTable {
    std::uint8_t Moves[9][512];
};

constexpr bool Wall(unsigned walls, std::int32_t dx, std::int32_t dy) {
    return (walls >> (8 - ((dy + 1) * 3 + (dx + 1)))) & 1u;
}

// Whether the step from (x, y) by (dx, dy), both cells within the 3 x 3
// around the centre, is allowed.
constexpr bool StepFree(unsigned walls, bool strict, std::int32_t x, std::int32_t y, std::int32_t dx,
                        std::int32_t dy) {
    if (Wall(walls, x + dx, y + dy)) return false;
    if (dx == 0 || dy == 0) return true;
    const bool across = !Wall(walls, x + dx, y);
    const bool along = !Wall(walls, x, y + dy);
    return strict ? across && along : across || along;
}

constexpr MoveTable MovesUnder(bool strict) {
    MoveTable table{};
    for (int back = 0; back < 9; ++back)
        for (unsigned walls = 0; walls < 512; ++walls) {
            std::uint8_t moves = 0;
            for (int d = 0; d < 8; ++d) {
                if (!StepFree(walls, strict, 0, 0, StepX[d], StepY[d])) continue;
                if (back < 8) {
                    const std::int32_t px = StepX[back], py = StepY[back];
                    const std::int32_t dx = StepX[d] - px, dy = StepY[d] - py;
                    if (dx == 0 && dy == 0) continue;
                    const bool adjacent = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
                    if (adjacent && StepFree(walls, strict, px, py, dx, dy)) continue;
                }
                moves = static_cast<std::uint8_t>(moves | 1u << d);
            }
            table.Moves[back][walls] = moves;
        }
    return table;
}

// NB: made at load, not as constants, which may exceed clang's default
// limit of constant evaluation steps.
const MoveTable CornerMoves = MovesUnder(false);
const MoveTable StrictMoves = MovesUnder(true);

// The bucket of a way: the whole part of its length. NB: a step costs at
// least 1, so no cell improves another of its own bucket: a bucket's cells
// are final when it is taken, in any order (Dial's buckets of the least
// step's width), and a step leads at most two buckets on, so four rotate.
// NB: a side is a power of two but for areas made with a warning, whose
// cells' rows are found by division.
template <bool PowerOfTwo>
void Spread(const AreaView& area, const MoveTable& table, const Scale& scale, std::uint64_t farthest,
            FieldScratch& scratch, std::int64_t& records) {
    const std::int64_t side = area.Side;
    const int shift = std::countr_zero(static_cast<std::uint32_t>(side));
    std::uint64_t* keys = scratch.Keys.data();
    std::uint32_t* diagonals = scratch.Diagonals.data();
    std::uint8_t* flow = scratch.Flow.data();
    std::vector<std::uint32_t>* buckets = scratch.Buckets;
    std::vector<std::uint32_t>& touched = scratch.Touched;
    const std::uint64_t cost[2] = {scale.Straight, scale.Diagonal};
    std::uint64_t at = 0;
    for (;;) {
        std::vector<std::uint32_t>& bucket = buckets[at & 3];
        if (bucket.empty()) {
            if (buckets[(at + 1) & 3].empty() && buckets[(at + 2) & 3].empty()) return;
            ++at;
            continue;
        }
        for (const std::uint32_t cell : bucket) {
            const std::uint64_t here = keys[cell];
            // Improved into a nearer bucket since, or a second entry.
            if ((here >> scale.Bits) != at || (flow[cell] & Expanded)) continue;
            flow[cell] |= Expanded;
            ++records;
            const auto x = static_cast<std::int32_t>(PowerOfTwo ? cell & (side - 1) : cell % side);
            const auto y = static_cast<std::int32_t>(PowerOfTwo ? cell >> shift : cell / side);
            const std::uint32_t diagonal = diagonals[cell];
            const unsigned back = flow[cell] & 0xFu;
            for (unsigned moves = table.Moves[back][Around(area, x, y)]; moves != 0; moves &= moves - 1) {
                const int d = std::countr_zero(moves);
                const auto next = static_cast<std::uint32_t>(cell + StepY[d] * side + StepX[d]);
                const std::uint64_t way = here + cost[d & 1];
                const std::uint64_t held = keys[next];
                if (way >= held || way > farthest) continue;
                if (held == Unreached) touched.push_back(next);
                keys[next] = way;
                diagonals[next] = diagonal + static_cast<std::uint32_t>(d & 1);
                flow[next] = static_cast<std::uint8_t>((d + 4) & 7);  // back the way it came
                buckets[(way >> scale.Bits) & 3].push_back(next);
            }
        }
        bucket.clear();
    }
}

}  // namespace

void FillField(const AreaView& area, trailgrid::CornerRule rule, const PathPoint* sources, std::size_t count,
               double maxDistance, const FieldRectangle& rectangle, FieldScratch& scratch, double* distances,
               std::uint8_t* flow, std::int64_t& records) {
    records = 0;
    const Scale scale = ScaleFor(area.Side);
    const auto cells = static_cast<std::size_t>(area.Side) * static_cast<std::size_t>(area.Side);
    for (std::vector<std::uint32_t>& bucket : scratch.Buckets) bucket.clear();
    // NB: the cells the last field reached are reset, not the whole area,
    // unless the area's side changed.
    if (scratch.Keys.size() != cells) {
        scratch.Keys.assign(cells, Unreached);
        scratch.Diagonals.assign(cells, 0);
        scratch.Flow.assign(cells, trailgrid::FlowNone);
    } else {
        for (const std::uint32_t cell : scratch.Touched) {
            scratch.Keys[cell] = Unreached;
            scratch.Flow[cell] = trailgrid::FlowNone;
        }
    }
    scratch.Touched.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(sources[i].Y) * static_cast<std::size_t>(area.Side) +
                               static_cast<std::size_t>(sources[i].X);
        if (scratch.Keys[at] == 0) continue;
        scratch.Touched.push_back(static_cast<std::uint32_t>(at));
        scratch.Keys[at] = 0;
        scratch.Diagonals[at] = 0;
        scratch.Flow[at] = trailgrid::FlowSource;
        scratch.Buckets[0].push_back(static_cast<std::uint32_t>(at));
    }
    // NB: the spread goes a step past the radius in fixed point, and the
    // exact lengths decide below, so that rounding neither adds nor drops
    // a cell at the radius. Every cell within it has its cheapest way
    // within it, flow included.
    const double scaled = std::ldexp(maxDistance + 2, scale.Bits);
    const std::uint64_t farthest = scaled >= 0x1p63 ? Unreached - 1 : static_cast<std::uint64_t>(scaled);
    const MoveTable& moves = rule == trailgrid::CornerRule::Strict ? StrictMoves : CornerMoves;
    if (std::has_single_bit(static_cast<std::uint32_t>(area.Side)))
        Spread<true>(area, moves, scale, farthest, scratch, records);
    else
        Spread<false>(area, moves, scale, farthest, scratch, records);
    const double far = std::numeric_limits<double>::infinity();
    for (std::int32_t row = 0; row < rectangle.Height; ++row) {
        const std::size_t from = static_cast<std::size_t>(rectangle.Y + row) * static_cast<std::size_t>(area.Side) +
                                 static_cast<std::size_t>(rectangle.X);
        const std::size_t to = static_cast<std::size_t>(row) * static_cast<std::size_t>(rectangle.Width);
        for (std::int32_t column = 0; column < rectangle.Width; ++column) {
            const std::size_t cell = from + static_cast<std::size_t>(column);
            const std::uint64_t key = scratch.Keys[cell];
            const double length = key == Unreached ? far : Length(scale, key, scratch.Diagonals[cell]);
            const bool reached = key != Unreached && length <= maxDistance;
            if (distances) distances[to + static_cast<std::size_t>(column)] = reached ? length : far;
            if (flow) {
                const std::uint8_t f = scratch.Flow[cell];
                flow[to + static_cast<std::size_t>(column)] =
                    reached ? static_cast<std::uint8_t>(f & ~Expanded) : trailgrid::FlowNone;
            }
        }
    }
}
