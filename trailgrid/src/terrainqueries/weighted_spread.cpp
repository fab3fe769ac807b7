#include "terrainqueries/weighted_spread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "area/terrain_costs.h"

namespace {

constexpr std::uint8_t Settled = 1;
constexpr std::uint8_t Target = 2;

// The directions of the flow codes: east, south-east, south, south-west,
// west, north-west, north, north-east (y grows downwards).
constexpr std::int32_t StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The walls of the 3 x 3 cells around (x, y) [an inner cell], nine bits:
// row y - 1 in the top three, x - 1 the highest of each three.
// NB: the two-byte load may read the byte after a row, which the bitmap's
// padding keeps inside the allocation.
[[gnu::always_inline]] inline unsigned Around(const AreaView& area, std::int32_t x, std::int32_t y) {
    const std::uint8_t* row = area.RowBitmap + static_cast<std::int64_t>(y - 1) * area.BytesPerRow + ((x - 1) >> 3);
    const unsigned shift = 13 - static_cast<unsigned>((x - 1) & 7);
    const auto pair = [](const std::uint8_t* bytes) {
        std::uint16_t word;
        std::memcpy(&word, bytes, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap16(word);
        return unsigned{word};
    };
    const std::int64_t stride = area.BytesPerRow;
    return (pair(row) >> shift & 7u) << 6 | (pair(row + stride) >> shift & 7u) << 3 |
           (pair(row + 2 * stride) >> shift & 7u);
}

constexpr bool WallIn(unsigned walls, std::int32_t dx, std::int32_t dy) {
    return (walls >> (8 - ((dy + 1) * 3 + (dx + 1)))) & 1u;
}

// The legal steps from the centre of a 3 x 3, by its walls. NB: a weighted
// spread cannot leave out the neighbours that the cell before could reach
// directly, as the octile field does: a cheap cell between two dear ones
// makes the way through it cheaper than the direct step.
struct StepTable {
    std::uint8_t Steps[512];
};

StepTable StepsUnder(bool strict) {
    StepTable table{};
    for (unsigned walls = 0; walls < 512; ++walls) {
        std::uint8_t steps = 0;
        for (int d = 0; d < 8; ++d) {
            if (WallIn(walls, StepX[d], StepY[d])) continue;
            if (StepX[d] != 0 && StepY[d] != 0) {
                const bool across = !WallIn(walls, StepX[d], 0);
                const bool along = !WallIn(walls, 0, StepY[d]);
                if (strict ? !(across && along) : !(across || along)) continue;
            }
            steps = static_cast<std::uint8_t>(steps | 1u << d);
        }
        table.Steps[walls] = steps;
    }
    return table;
}

const StepTable CornerSteps = StepsUnder(false);
const StepTable StrictSteps = StepsUnder(true);

// Twice the cost, as a double.
[[gnu::always_inline]] inline double KeyOf(const WeightedCost& cost) {
    return static_cast<double>(cost.Straight) + static_cast<double>(cost.Diagonal) * std::sqrt(2.0);
}

// NB: the bucket of sums scaled by k^2 is that of their cost: the least
// step still adds 2 to it, the greatest 510 sqrt 2.
[[gnu::always_inline]] inline std::uint64_t BucketOf(double key, double perScale) {
    return static_cast<std::uint64_t>(key * perScale);
}

// Marks the targets and queues the sources of a spread begun afresh.
void Seed(const AreaView& area, const SpreadRequest& request, SpreadScratch& scratch) {
    SpreadProgress& p = scratch.Progress;
    p = SpreadProgress{};
    p.Request = request;
    const std::int64_t side = area.Side;
    const auto cellOf = [side](const PathPoint& at) { return static_cast<std::uint32_t>(at.Y * side + at.X); };
    for (std::size_t i = 0; i < request.TargetCount; ++i) {
        const std::uint32_t cell = cellOf(request.Targets[i]);
        if (scratch.Marks[cell] & Target) continue;
        scratch.Marks[cell] |= Target;
        scratch.Touched.push_back(cell);
        ++p.TargetsLeft;
    }
    for (std::size_t i = 0; i < request.SourceCount; ++i) {
        const std::uint32_t cell = cellOf(request.Sources[i]);
        if (scratch.Flow[cell] != trailgrid::FlowNone) continue;
        scratch.Touched.push_back(cell);
        scratch.Costs[cell] = WeightedCost{};
        scratch.Flow[cell] = trailgrid::FlowSource;
        ++p.Outcome.Reached;
        scratch.Buckets[0].push_back(cell);
        ++p.Waiting;
    }
    // NB: the request's cells are read only here: a sliced spread keeps no
    // pointer to its caller's arrays.
    p.Request.Sources = nullptr;
    p.Request.Targets = nullptr;
}

// NB: without costs every cell costs 1; a template keeps that test out of
// the loop, and the type of the costs read. Goes on from where the spread's
// progress stands until it ends, or pauses (Searching) before an expansion
// while holding more than pauseAfter reached cells.
template <bool HasCosts, class Cost>
SpreadOutcome SpreadWith(const AreaView& area, const Cost* costs, std::int64_t scale, const StepTable& table,
                         std::int64_t pauseAfter, SpreadScratch& scratch) {
    SpreadProgress& progress = scratch.Progress;
    // NB: a copy, so that the stores of flow bytes do not make the loop
    // read it again.
    const SpreadRequest request = progress.Request;
    SpreadOutcome outcome = progress.Outcome;
    const std::int64_t side = area.Side;
    WeightedCost* cost = scratch.Costs.data();
    std::uint8_t* flow = scratch.Flow.data();
    std::uint8_t* marks = scratch.Marks.data();
    std::vector<std::uint32_t>& touched = scratch.Touched;
    std::vector<std::vector<std::uint32_t>>& buckets = scratch.Buckets;
    constexpr std::uint64_t Ring = SpreadBuckets - 1;
    std::int64_t targetsLeft = progress.TargetsLeft;
    std::size_t waiting = progress.Waiting;
    std::int64_t stepTo[8];
    for (int d = 0; d < 8; ++d) stepTo[d] = StepY[d] * side + StepX[d];
    // NB: a margin above the limit, so that rounding drops no cell within
    // it; the callers decide by the exact costs.
    const double farthest = 2 * request.MaxCost * static_cast<double>(scale) * (1 + 1e-9) + 1e-9;
    const double perScale = 1.0 / static_cast<double>(scale);
    const int shift = std::countr_zero(static_cast<std::uint64_t>(side));
    const bool powerOfTwo = std::has_single_bit(static_cast<std::uint64_t>(side));
    // NB: one test per expansion for both the budget and the pause.
    const std::int64_t holdAtMost = std::min(request.MaxRecords, pauseAfter);
    // NB: a double may put a target of a slightly lower cost in the bucket
    // after the first target's, never later: the spread goes one bucket on
    // and the exact costs choose.
    std::uint64_t lastBucket = progress.LastBucket;
    std::uint64_t at = progress.Bucket;
    std::size_t i = progress.Index;
    // NB: a bucket paused in holds entries that waiting no longer counts.
    bool resumed = progress.Entered;
    for (; (waiting > 0 || resumed) && at <= lastBucket; ++at, i = 0) {
        std::vector<std::uint32_t>& bucket = buckets[at & Ring];
        if (!resumed) waiting -= bucket.size();
        resumed = false;
        // NB: by index, since no cell of this bucket lands in it again.
        for (; i < bucket.size(); ++i) {
            const std::uint32_t cell = bucket[i];
            // Improved into an earlier bucket since, or a second entry.
            if ((marks[cell] & Settled) || BucketOf(KeyOf(cost[cell]), perScale) != at) continue;
            if (outcome.Reached > holdAtMost) {
                if (outcome.Reached <= request.MaxRecords) {
                    progress = SpreadProgress{request, outcome, targetsLeft, waiting, lastBucket, at, i, true};
                    outcome.Result = trailgrid::SearchResult::Searching;
                    return outcome;
                }
                for (std::vector<std::uint32_t>& b : buckets) b.clear();
                progress.Waiting = 0;
                outcome.Result = trailgrid::SearchResult::BudgetExceeded;
                return outcome;
            }
            marks[cell] |= Settled;
            ++outcome.Settled;
            if (marks[cell] & Target) {
                if (request.Stop == SpreadStop::FirstTarget) {
                    if (outcome.Target < 0 || Cheaper(cost[cell], cost[outcome.Target])) outcome.Target = cell;
                    lastBucket = std::min(lastBucket, at + 1);
                    continue;
                }
                if (request.Stop == SpreadStop::EveryTarget && --targetsLeft == 0) {
                    lastBucket = at;
                    continue;
                }
            }
            const auto x = static_cast<std::int32_t>(powerOfTwo ? cell & (side - 1) : cell % side);
            const auto y = static_cast<std::int32_t>(powerOfTwo ? cell >> shift : cell / side);
            const std::uint64_t here = HasCosts ? costs[cell] : 1;
            const WeightedCost from = cost[cell];
            for (unsigned steps = table.Steps[Around(area, x, y)]; steps != 0; steps &= steps - 1) {
                const int d = std::countr_zero(steps);
                const auto next = static_cast<std::uint32_t>(cell + stepTo[d]);
                const std::uint64_t sum = here + (HasCosts ? costs[next] : 1);
                WeightedCost way = from;
                if (d & 1) way.Diagonal += sum;
                else way.Straight += sum;
                const bool fresh = flow[next] == trailgrid::FlowNone;
                if (!fresh && !Cheaper(way, cost[next])) continue;
                const double key = KeyOf(way);
                if (key > farthest) continue;
                if (fresh) {
                    touched.push_back(next);
                    ++outcome.Reached;
                }
                cost[next] = way;
                flow[next] = static_cast<std::uint8_t>((d + 4) & 7);  // back the way it came
                buckets[BucketOf(key, perScale) & Ring].push_back(next);
                ++waiting;
            }
        }
        bucket.clear();
    }
    // A spread that stopped at its targets leaves cells waiting.
    if (waiting > 0)
        for (std::vector<std::uint32_t>& b : buckets) b.clear();
    outcome.Result = trailgrid::SearchResult::Found;
    progress.Outcome = outcome;
    progress.Waiting = 0;
    return outcome;
}

SpreadOutcome GoOn(const AreaView& area, const SpreadCosts& costs, trailgrid::CornerRule rule,
                   std::int64_t pauseAfter, SpreadScratch& scratch) {
    const StepTable& table = rule == trailgrid::CornerRule::Strict ? StrictSteps : CornerSteps;
    if (costs.Windows) return SpreadWith<true>(area, costs.Windows, costs.Scale, table, pauseAfter, scratch);
    if (costs.Cells) return SpreadWith<true>(area, costs.Cells, 1, table, pauseAfter, scratch);
    return SpreadWith<false, std::uint8_t>(area, nullptr, 1, table, pauseAfter, scratch);
}

}  // namespace

TerrainView TerrainViewOf(const TrailgridArea* area) {
    TerrainView terrain;
    if (const TerrainCosts* costs = area->Terrain) {
        terrain.Costs = costs->Costs;
        terrain.RowMarks = costs->RowMarks;
        terrain.ColumnMarks = costs->ColumnMarks;
        terrain.Least = LeastTerrainCost(costs);
    }
    terrain.Identity = area;
    terrain.Edits = area->Edits.load(std::memory_order_acquire) + area->CostEdits.load(std::memory_order_acquire);
    return terrain;
}

void BeginSpread(const AreaView& area, const SpreadRequest& request, SpreadScratch& scratch) {
    const auto cells = static_cast<std::size_t>(area.Side) * static_cast<std::size_t>(area.Side);
    if (scratch.Costs.size() != cells) {
        scratch.Costs.assign(cells, WeightedCost{});
        scratch.Flow.assign(cells, trailgrid::FlowNone);
        scratch.Marks.assign(cells, 0);
    } else {
        for (const std::uint32_t cell : scratch.Touched) {
            scratch.Flow[cell] = trailgrid::FlowNone;
            scratch.Marks[cell] = 0;
        }
    }
    scratch.Touched.clear();
    if (scratch.Buckets.size() != SpreadBuckets) scratch.Buckets.assign(SpreadBuckets, {});
    // NB: a sliced spread dropped midway leaves cells in its buckets.
    if (scratch.Progress.Waiting > 0)
        for (std::vector<std::uint32_t>& b : scratch.Buckets) b.clear();
    Seed(area, request, scratch);
}

SpreadOutcome ContinueSpread(const AreaView& area, const SpreadCosts& costs, trailgrid::CornerRule rule,
                             std::int64_t records, SpreadScratch& scratch) {
    const std::int64_t held = scratch.Progress.Outcome.Reached;
    // NB: saturated, so that a slice of any size is one.
    const std::int64_t pauseAfter =
        records > std::numeric_limits<std::int64_t>::max() - held ? std::numeric_limits<std::int64_t>::max()
                                                                   : held + records - 1;
    return GoOn(area, costs, rule, pauseAfter, scratch);
}

SpreadOutcome Spread(const AreaView& area, const SpreadCosts& costs, trailgrid::CornerRule rule,
                     const SpreadRequest& request, SpreadScratch& scratch) {
    BeginSpread(area, request, scratch);
    return GoOn(area, costs, rule, std::numeric_limits<std::int64_t>::max(), scratch);
}

bool ReachedBySpread(const SpreadScratch& scratch, std::int64_t cell) {
    return scratch.Flow[static_cast<std::size_t>(cell)] != trailgrid::FlowNone;
}

std::int64_t CheapestReached(const SpreadScratch& scratch, std::int32_t side, const std::vector<PathPoint>& cells) {
    std::int64_t best = -1;
    for (const PathPoint& cell : cells) {
        const std::int64_t at = std::int64_t{cell.Y} * side + cell.X;
        if (!ReachedBySpread(scratch, at)) continue;
        if (best < 0 || Cheaper(scratch.Costs[static_cast<std::size_t>(at)],
                                scratch.Costs[static_cast<std::size_t>(best)]))
            best = at;
    }
    return best;
}

void WayBack(const SpreadScratch& scratch, std::int32_t side, std::int64_t cell, std::vector<PathPoint>& cells) {
    cells.clear();
    for (;;) {
        const auto x = static_cast<std::int32_t>(cell % side);
        const auto y = static_cast<std::int32_t>(cell / side);
        cells.push_back(PathPoint{x, y});
        const std::uint8_t d = scratch.Flow[static_cast<std::size_t>(cell)];
        if (d > 7) return;
        cell += std::int64_t{StepY[d]} * side + StepX[d];
    }
}

void FillPath(const std::vector<PathPoint>& cells, bool everyCell, PathList& path) {
    path.Clear();
    // NB: each Insert goes before the one before it, so the cells go in
    // from the last.
    const std::size_t n = cells.size();
    for (std::size_t i = n; i-- > 0;) {
        if (!everyCell && i > 0 && i + 1 < n) {
            const bool straightOn = cells[i].X - cells[i - 1].X == cells[i + 1].X - cells[i].X &&
                                    cells[i].Y - cells[i - 1].Y == cells[i + 1].Y - cells[i].Y;
            if (straightOn) continue;
        }
        path.Insert() = cells[i];
    }
}
