#include "queries/distance_field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/octile_distance.h"

namespace {

constexpr std::uint64_t Unreached = ~std::uint64_t{0};

// Marks a cell's flow byte while it is expanded at its present length; a
// shorter way found later (by rounding alone) writes the byte anew.
constexpr std::uint8_t Expanded = 0x10;

// The directions of the flow codes: east, south-east, south, south-west,
// west, north-west, north, north-east (y grows downwards).
constexpr std::int32_t StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

double Length(std::uint64_t steps) {
    return static_cast<double>(steps >> 32) + static_cast<double>(steps & 0xFFFFFFFFu) * std::sqrt(2.0);
}

bool Shorter(std::uint64_t a, std::uint64_t b) {
    if (b == Unreached) return a != Unreached;
    return OctileLess(OctileDistance{static_cast<std::int64_t>(a >> 32), static_cast<std::int64_t>(a & 0xFFFFFFFFu)},
                      OctileDistance{static_cast<std::int64_t>(b >> 32), static_cast<std::int64_t>(b & 0xFFFFFFFFu)});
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

// The directions a cell may step in, by the walls around it.
struct MoveTable {
    std::uint8_t Moves[512];
};

constexpr MoveTable MovesUnder(bool strict) {
    MoveTable table{};
    for (unsigned walls = 0; walls < 512; ++walls) {
        const auto wall = [walls](std::int32_t dx, std::int32_t dy) {
            return (walls >> (8 - ((dy + 1) * 3 + (dx + 1)))) & 1u;
        };
        std::uint8_t moves = 0;
        for (int d = 0; d < 8; ++d) {
            if (wall(StepX[d], StepY[d])) continue;
            if (d & 1) {
                const bool across = !wall(StepX[d], 0);
                const bool along = !wall(0, StepY[d]);
                if (strict ? !(across && along) : !(across || along)) continue;
            }
            moves = static_cast<std::uint8_t>(moves | 1u << d);
        }
        table.Moves[walls] = moves;
    }
    return table;
}

constexpr MoveTable CornerMoves = MovesUnder(false);
constexpr MoveTable StrictMoves = MovesUnder(true);

// The bucket of a length: its whole part. NB: a step costs at least 1, so
// no cell improves another of its own bucket: a bucket's cells are final
// when it is taken, in any order (Dial's buckets of the least step's
// width), and a step leads at most two buckets on, so four rotate.
[[gnu::always_inline]] inline std::int64_t BucketOf(double length) { return static_cast<std::int64_t>(length); }

void Spread(const AreaView& area, const MoveTable& table, double maxDistance, FieldScratch& scratch,
            std::int64_t& records) {
    // Sides are powers of two.
    const std::int64_t side = area.Side;
    const int shift = std::countr_zero(static_cast<std::uint32_t>(side));
    std::uint64_t* steps = scratch.Steps.data();
    std::uint8_t* flow = scratch.Flow.data();
    std::vector<std::uint32_t>* buckets = scratch.Buckets;
    std::int64_t at = 0;
    for (;;) {
        std::vector<std::uint32_t>& bucket = buckets[at & 3];
        if (bucket.empty()) {
            if (buckets[(at + 1) & 3].empty() && buckets[(at + 2) & 3].empty()) return;
            ++at;
            continue;
        }
        // NB: indices, not iterators: a way shortened by rounding alone may
        // put a cell back into this bucket while it is read.
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            const std::uint32_t cell = bucket[i];
            const std::uint64_t here = steps[cell];
            // Moved to a nearer bucket since, or a second entry of the cell.
            if (BucketOf(Length(here)) != at || (flow[cell] & Expanded)) continue;
            flow[cell] |= Expanded;
            ++records;
            const auto x = static_cast<std::int32_t>(cell & (side - 1));
            const auto y = static_cast<std::int32_t>(cell >> shift);
            for (unsigned moves = table.Moves[Around(area, x, y)]; moves != 0; moves &= moves - 1) {
                const int d = std::countr_zero(moves);
                const auto next = static_cast<std::uint32_t>(cell + StepY[d] * side + StepX[d]);
                const std::uint64_t way = here + ((d & 1) ? 1 : std::uint64_t{1} << 32);
                const std::uint64_t held = steps[next];
                if (held != Unreached) {
                    // Most neighbours were reached with no more steps of
                    // either kind; doubles decide all but near ties of the
                    // rest, which the exact test takes.
                    if ((held >> 32) <= (way >> 32) && (held & 0xFFFFFFFFu) <= (way & 0xFFFFFFFFu)) continue;
                    const double gap = Length(held) - Length(way);
                    if (gap < -1e-6 || (gap < 1e-6 && !Shorter(way, held))) continue;
                }
                const double length = Length(way);
                if (length > maxDistance) continue;
                steps[next] = way;
                flow[next] = static_cast<std::uint8_t>((d + 4) & 7);  // back the way it came
                buckets[BucketOf(length) & 3].push_back(next);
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
    const auto cells = static_cast<std::size_t>(area.Side) * static_cast<std::size_t>(area.Side);
    for (std::vector<std::uint32_t>& bucket : scratch.Buckets) bucket.clear();
    scratch.Steps.assign(cells, Unreached);
    scratch.Flow.assign(cells, trailgrid::FlowNone);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(sources[i].Y) * static_cast<std::size_t>(area.Side) +
                               static_cast<std::size_t>(sources[i].X);
        if (scratch.Steps[at] == 0) continue;
        scratch.Steps[at] = 0;
        scratch.Flow[at] = trailgrid::FlowSource;
        scratch.Buckets[0].push_back(static_cast<std::uint32_t>(at));
    }
    Spread(area, rule == trailgrid::CornerRule::Strict ? StrictMoves : CornerMoves, maxDistance, scratch, records);
    const double far = std::numeric_limits<double>::infinity();
    for (std::int32_t row = 0; row < rectangle.Height; ++row) {
        const std::size_t from = static_cast<std::size_t>(rectangle.Y + row) * static_cast<std::size_t>(area.Side) +
                                 static_cast<std::size_t>(rectangle.X);
        const std::size_t to = static_cast<std::size_t>(row) * static_cast<std::size_t>(rectangle.Width);
        for (std::int32_t column = 0; column < rectangle.Width; ++column) {
            const std::uint64_t s = scratch.Steps[from + static_cast<std::size_t>(column)];
            if (distances) distances[to + static_cast<std::size_t>(column)] = s == Unreached ? far : Length(s);
            if (flow) {
                const std::uint8_t f = scratch.Flow[from + static_cast<std::size_t>(column)];
                flow[to + static_cast<std::size_t>(column)] = f == trailgrid::FlowNone ? f : f & ~Expanded;
            }
        }
    }
}
