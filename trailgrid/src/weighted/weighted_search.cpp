#include "weighted/weighted_search.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <optional>

#include "base/line_word.h"
#include "base/step_rule.h"
#include "base/wide_code.h"
#include "path/leg_cells.h"

using trailgrid::SearchResult;

namespace {

// Directions by number: east, south-east, south, south-west, west,
// north-west, north, north-east (y grows downwards). Odd ones are diagonal;
// a diagonal's neighbours in number are its straight parts.
constexpr std::int32_t StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

constexpr bool IsDiagonal(int d) { return (d & 1) != 0; }

constexpr int DirectionOf(std::int32_t dx, std::int32_t dy) {
    constexpr int numbers[9] = {5, 6, 7, 4, -1, 0, 3, 2, 1};
    return numbers[(dy + 1) * 3 + (dx + 1)];
}

// The start's arrival: every direction is open to it.
constexpr std::uint16_t StartArrival = 1u << 8;

// The natural moves after a move in direction d: d itself and, after a
// diagonal, its two straight parts.
constexpr std::uint8_t NaturalMoves(int d) {
    const auto bit = static_cast<std::uint8_t>(1u << d);
    if (!IsDiagonal(d)) return bit;
    return static_cast<std::uint8_t>(bit | (1u << ((d + 7) & 7)) | (1u << ((d + 1) & 7)));
}

// The first set position from `from` on of three lines (line - 1 at first,
// stride apart) or limit when none is before it. NB: the lines' padding
// keeps the eight-byte loads inside the allocation at both ends.
[[gnu::always_inline]] inline std::int32_t FirstForward(const std::uint8_t* first, std::int64_t stride,
                                                      std::int32_t from, std::int32_t limit) {
    for (std::int32_t p = from; p < limit; p += 56) {
        const std::uint8_t* at = first + (p >> 3);
        const std::uint64_t word = (LineWordAt(at) | LineWordAt(at + stride) | LineWordAt(at + 2 * stride))
                                   << (p & 7);
        if (word != 0) return std::min(limit, p + static_cast<std::int32_t>(std::countl_zero(word)));
    }
    return limit;
}

// The last set position at `from` or before of three lines, or -1.
[[gnu::always_inline]] inline std::int32_t LastBackward(const std::uint8_t* first, std::int64_t stride,
                                                      std::int32_t from) {
    for (std::int32_t p = from; p >= 0; p -= 56) {
        const std::uint8_t* at = first + (p >> 3) - 7;
        const std::uint64_t word = (LineWordAt(at) | LineWordAt(at + stride) | LineWordAt(at + 2 * stride)) >>
                                   (7 - (p & 7));
        if (word != 0) return std::max(-1, p - static_cast<std::int32_t>(std::countr_zero(word)));
    }
    return -1;
}

template <bool Strict, bool Jump>
struct Search {
    const AreaView& Area;
    const TerrainView& Terrain;
    WeightedContext& Context;
    std::int32_t GoalX;
    std::int32_t GoalY;
    std::uint64_t Least2;  // twice the least cost: the estimate's half-cost per step

    [[gnu::always_inline]] bool Wall(std::int32_t x, std::int32_t y) const { return WallAt(Area, x, y) != 0; }

    [[gnu::always_inline]] std::uint64_t Cost(std::int32_t x, std::int32_t y) const {
        if (!Terrain.Costs) return 1;
        return Terrain.Costs[static_cast<std::int64_t>(y) * Area.Side + x];
    }

    [[gnu::always_inline]] WeightedCost Estimate(std::int32_t x, std::int32_t y) const {
        const auto dx = static_cast<std::uint64_t>(std::abs(x - GoalX));
        const auto dy = static_cast<std::uint64_t>(std::abs(y - GoalY));
        const std::uint64_t diagonal = std::min(dx, dy);
        return {(std::max(dx, dy) - diagonal) * Least2, diagonal * Least2};
    }

    // Whether the step from (x, y) [a free cell] in direction d is allowed.
    [[gnu::always_inline]] bool Legal(std::int32_t x, std::int32_t y, int d) const {
        const std::int32_t dx = StepX[d];
        const std::int32_t dy = StepY[d];
        if (Wall(x + dx, y + dy)) return false;
        return !IsDiagonal(d) || !SidesRefuse<Strict>(Wall(x + dx, y), Wall(x, y + dy));
    }

    // The cost of the step from (x, y) to its neighbour (x + dx, y + dy).
    [[gnu::always_inline]] WeightedCost Step(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) const {
        const std::uint64_t sum = Cost(x, y) + Cost(x + dx, y + dy);
        if (dx != 0 && dy != 0) return {0, sum};
        return {sum, 0};
    }

    // Whether the 3 x 3 cells around (x, y) are free and of one cost: then
    // only the natural moves follow, as on a grid without costs.
    [[gnu::always_inline]] bool Plain(std::int32_t x, std::int32_t y) const {
        const std::uint64_t c = Cost(x, y);
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx)
                if (Wall(x + dx, y + dy) || Cost(x + dx, y + dy) != c) return false;
        return true;
    }

    // The moves from (x, y), reached from its neighbour in direction d
    // backwards, that no other way from that neighbour makes redundant. A
    // move to n is pruned when a path from the parent p to n that avoids
    // (x, y), of one or two steps, costs less; or costs the same and takes
    // its diagonal step first where p, (x, y), n takes its straight step
    // first. NB: those are the only ties that prune. A least-cost path that
    // has a pruned triple can be changed into one of equal cost whose
    // diagonal steps come earlier; that ends, so some least-cost path has no
    // pruned triple, and the search follows it. A one-step path never ties
    // a two-step one: their straight and diagonal sums cannot both agree.
    std::uint8_t Moves(std::int32_t x, std::int32_t y, int d) const {
        const std::int32_t px = x - StepX[d];
        const std::int32_t py = y - StepY[d];
        const WeightedCost in = Step(px, py, StepX[d], StepY[d]);
        std::uint8_t moves = 0;
        for (int e = 0; e < 8; ++e) {
            if (!Legal(x, y, e)) continue;
            const std::int32_t nx = x + StepX[e];
            const std::int32_t ny = y + StepY[e];
            if (nx == px && ny == py) continue;
            const WeightedCost via = in + Step(x, y, StepX[e], StepY[e]);
            const bool viaStraightFirst = !IsDiagonal(d) && IsDiagonal(e);
            bool pruned = false;
            const std::int32_t ddx = nx - px;
            const std::int32_t ddy = ny - py;
            if (std::abs(ddx) <= 1 && std::abs(ddy) <= 1) {
                const int direct = DirectionOf(ddx, ddy);
                pruned = Legal(px, py, direct) && Cheaper(Step(px, py, ddx, ddy), via);
            }
            for (int f = 0; f < 8 && !pruned; ++f) {
                const std::int32_t mx = px + StepX[f];
                const std::int32_t my = py + StepY[f];
                if ((mx == x && my == y) || (mx == nx && my == ny)) continue;
                const std::int32_t mdx = nx - mx;
                const std::int32_t mdy = ny - my;
                if (std::abs(mdx) > 1 || std::abs(mdy) > 1) continue;
                if (!Legal(px, py, f) || !Legal(mx, my, DirectionOf(mdx, mdy))) continue;
                const WeightedCost other = Step(px, py, StepX[f], StepY[f]) + Step(mx, my, mdx, mdy);
                if (Cheaper(other, via)) pruned = true;
                else if (other == via && viaStraightFirst && IsDiagonal(f) && !IsDiagonal(DirectionOf(mdx, mdy)))
                    pruned = true;
            }
            if (!pruned) moves |= static_cast<std::uint8_t>(1u << e);
        }
        return moves;
    }

    [[gnu::always_inline]] std::uint8_t MovesAt(std::int32_t x, std::int32_t y, int d) const {
        return Plain(x, y) ? NaturalMoves(d) : Moves(x, y, d);
    }

    // Records arrival at (x, y) by direction bit from record `from` at cost
    // g. May throw std::bad_alloc.
    void Reach(std::uint32_t from, std::int32_t x, std::int32_t y, const WeightedCost& g, std::uint16_t arrival) {
        std::uint64_t& slot = NodeSlot(Context.Table, x, y);
        if (NamesRecord(Context.Table, slot)) {
            const auto index = static_cast<std::uint32_t>(slot);
            WeightedRecord& r = Context.Records[index];
            if (Cheaper(g, r.G)) {
                r.G = g;
                r.Parent = from;
                r.Pending = arrival;
                r.Expanded = 0;
            } else if (Jump && g == r.G && ((r.Pending | r.Expanded) & arrival) == 0) {
                // Of two ties only the jump search needs both arrivals: each
                // opens moves of its own.
                const bool queued = r.Pending != 0;
                r.Pending |= arrival;
                if (queued) return;
            } else {
                return;
            }
            Push(index);
            return;
        }
        const auto index = static_cast<std::uint32_t>(Context.Records.size());
        Context.Records.push_back(WeightedRecord{g, x, y, from, arrival, 0});
        slot = SlotFor(Context.Table, index);
        Push(index);
    }

    void Push(std::uint32_t index) {
        const WeightedRecord& r = Context.Records[index];
        const WeightedCost f = r.G + Estimate(r.X, r.Y);
        PushWeighted(Context.Open, WeightedEntry{LengthOf(f), LengthOf(r.G), f, index});
    }

    // The run of plain cells from (x, y) on along direction d [straight]:
    // the farthest cell b with every cell from (x, y) to b plain, or the
    // cell itself when it is not plain. NB: the band of three lines is
    // uniform from the line across behind the cell on, up to the first wall
    // or run mark; the cells before its last line across are plain.
    [[gnu::always_inline]] std::int32_t PlainRun(std::int32_t x, std::int32_t y, int d) const {
        const bool row = StepY[d] == 0;
        const std::int32_t step = row ? StepX[d] : StepY[d];
        const std::int32_t line = row ? y : x;
        const std::int32_t position = row ? x : y;
        // The three cells across, one step behind.
        const std::int32_t bx = row ? x - step : x;
        const std::int32_t by = row ? y : y - step;
        const std::uint64_t c = Cost(x, y);
        for (std::int32_t k = -1; k <= 1; ++k) {
            const std::int32_t cx = row ? bx : bx + k;
            const std::int32_t cy = row ? by + k : by;
            if (Wall(cx, cy) || Cost(cx, cy) != c) return position;
        }
        const std::int64_t stride = Area.BytesPerRow;
        const std::uint8_t* walls = (row ? Area.RowBitmap : Area.ColumnBitmap) + (line - 1) * stride;
        const std::uint8_t* marks =
            Terrain.Costs ? (row ? Terrain.RowMarks : Terrain.ColumnMarks) + (line - 1) * stride : nullptr;
        if (step > 0) {
            std::int32_t end = FirstForward(walls, stride, position - 1, Area.Side);
            if (marks) end = std::min(end, FirstForward(marks, stride, position, Area.Side));
            // Uniform up to end - 1; plain up to end - 2; backwards, uniform from begin, plain from begin + 1.
            return std::max(position, end - 2);
        }
        const std::int32_t wall = LastBackward(walls, stride, position + 1);
        std::int32_t begin = wall + 1;
        if (marks) begin = std::max(begin, LastBackward(marks, stride, position + 1));
        return std::min(position, begin + 1);
    }

    // The jump from (x, y) in straight direction d: true with the jump point
    // and the cost to it added to g, false when the jump ends with nothing
    // to go on from.
    bool JumpStraight(std::int32_t& x, std::int32_t& y, int d, WeightedCost& g) const {
        const std::int32_t dx = StepX[d];
        const std::int32_t dy = StepY[d];
        for (;;) {
            if (Wall(x + dx, y + dy)) return false;
            g.Straight += Cost(x, y) + Cost(x + dx, y + dy);
            x += dx;
            y += dy;
            if (x == GoalX && y == GoalY) return true;
            const std::int32_t run = PlainRun(x, y, d);
            const std::int32_t at = dy == 0 ? x : y;
            if (run != at) {
                // Every cell up to run is plain, so each has the one natural
                // move; the goal may lie among them.
                const std::uint64_t steps = static_cast<std::uint64_t>(std::abs(run - at));
                const std::uint64_t twice = 2 * Cost(x, y);
                if (dy == 0 && y == GoalY && (GoalX - x) * dx > 0 && (run - GoalX) * dx >= 0) {
                    g.Straight += twice * static_cast<std::uint64_t>(std::abs(GoalX - x));
                    x = GoalX;
                    return true;
                }
                if (dx == 0 && x == GoalX && (GoalY - y) * dy > 0 && (run - GoalY) * dy >= 0) {
                    g.Straight += twice * static_cast<std::uint64_t>(std::abs(GoalY - y));
                    y = GoalY;
                    return true;
                }
                g.Straight += twice * steps;
                if (dy == 0) x = run; else y = run;
                continue;
            }
            const std::uint8_t moves = Moves(x, y, d);
            if (moves == 0) return false;
            if (moves != (1u << d)) return true;
        }
    }

    // The diagonal jump from record `from` at (x, y) with cost g in
    // direction d. A cell whose straight jumps find something becomes a
    // record of its own. May throw std::bad_alloc.
    void JumpDiagonal(std::uint32_t from, std::int32_t x, std::int32_t y, WeightedCost g, int d) {
        const std::int32_t dx = StepX[d];
        const std::int32_t dy = StepY[d];
        const auto arrival = static_cast<std::uint16_t>(1u << d);
        const std::uint8_t natural = NaturalMoves(d);
        for (;;) {
            if (!Legal(x, y, d)) return;
            g.Diagonal += Cost(x, y) + Cost(x + dx, y + dy);
            x += dx;
            y += dy;
            if (x == GoalX && y == GoalY) {
                Reach(from, x, y, g, arrival);
                return;
            }
            const std::uint8_t moves = MovesAt(x, y, d);
            if ((moves & ~natural) != 0) {
                Reach(from, x, y, g, arrival);
                return;
            }
            for (const int part : {(d + 7) & 7, (d + 1) & 7}) {
                if ((moves & (1u << part)) == 0) continue;
                std::int32_t jx = x, jy = y;
                WeightedCost jg{};
                if (JumpStraight(jx, jy, part, jg)) {
                    Reach(from, x, y, g, arrival);
                    return;
                }
            }
            if ((moves & (1u << d)) == 0) return;
        }
    }

    // May throw std::bad_alloc.
    void Expand(std::uint32_t index) {
        WeightedRecord& r = Context.Records[index];
        const std::int32_t x = r.X;
        const std::int32_t y = r.Y;
        const WeightedCost g = r.G;
        const std::uint16_t arrivals = r.Pending;
        r.Expanded |= arrivals;
        r.Pending = 0;
        std::uint32_t moves = 0;
        if (!Jump || (arrivals & StartArrival)) {
            for (int e = 0; e < 8; ++e)
                if (Legal(x, y, e)) moves |= 1u << e;
        } else {
            for (std::uint32_t rest = arrivals & 0xFFu; rest != 0; rest &= rest - 1)
                moves |= MovesAt(x, y, std::countr_zero(rest));
        }
        for (; moves != 0; moves &= moves - 1) {
            const int e = std::countr_zero(moves);
            if constexpr (!Jump) {
                Reach(index, x + StepX[e], y + StepY[e], g + Step(x, y, StepX[e], StepY[e]),
                      static_cast<std::uint16_t>(1u << e));
                continue;
            }
            if (IsDiagonal(e)) {
                JumpDiagonal(index, x, y, g, e);
                continue;
            }
            std::int32_t jx = x, jy = y;
            WeightedCost jg = g;
            if (JumpStraight(jx, jy, e, jg)) Reach(index, jx, jy, jg, static_cast<std::uint16_t>(1u << e));
        }
    }

    // Expands records until the goal's comes out; none when no path leads
    // there. May throw std::bad_alloc.
    [[gnu::always_inline]] std::optional<std::uint32_t> ExpandUntilGoal() {
        while (!Context.Open.empty()) {
            const WeightedEntry top = PopWeighted(Context.Open);
            const WeightedRecord& r = Context.Records[top.Record];
            if (r.Pending == 0 || top.Cost != r.G + Estimate(r.X, r.Y)) continue;
            if (r.X == GoalX && r.Y == GoalY) return top.Record;
            Expand(top.Record);
        }
        return std::nullopt;
    }
};

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Puts the start, the turning points and the goal of the chain from the
// goal's record into the empty path. May throw std::bad_alloc.
void ReadBack(WeightedContext& context, std::uint32_t goal, PathList& path) {
    std::vector<PathPoint>& chain = context.Chain;
    chain.clear();
    for (std::uint32_t at = goal;; at = context.Records[at].Parent) {
        const WeightedRecord& r = context.Records[at];
        chain.push_back(PathPoint{r.X, r.Y});
        if (r.Parent == at) break;
    }
    // chain runs from the goal back to the start; the path is filled from
    // its front, so each point goes in before the one after it.
    path.reserve(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i > 0 && i + 1 < chain.size()) {
            const PathPoint& after = chain[i - 1];
            const PathPoint& here = chain[i];
            const PathPoint& before = chain[i + 1];
            if (Sign(after.X - here.X) == Sign(here.X - before.X) && Sign(after.Y - here.Y) == Sign(here.Y - before.Y))
                continue;
        }
        path.Insert() = chain[i];
    }
}

template <bool Strict, bool Jump>
SearchResult Find(const AreaView& area, const TerrainView& terrain, std::int32_t startX, std::int32_t startY,
                  std::int32_t goalX, std::int32_t goalY, WeightedContext& context, PathList* path, bool everyCell,
                  double* length) {
    context.Records.clear();
    context.Open.clear();
    PrepareNodeTable(context.Table, area.Side);
    Search<Strict, Jump> search{area, terrain, context, goalX, goalY, 2 * static_cast<std::uint64_t>(terrain.Least)};
    search.Reach(0, startX, startY, WeightedCost{}, StartArrival);
    const std::optional<std::uint32_t> goal =
        RunBestCode([&search]() __attribute__((always_inline)) { return search.ExpandUntilGoal(); });
    if (!goal) return SearchResult::NoPath;
    if (path) {
        ReadBack(context, *goal, *path);
        if (everyCell) InsertLegCells(*path, startX, startY);
    }
    if (length) *length = LengthOf(context.Records[*goal].G);
    return SearchResult::Found;
}

}  // namespace

SearchResult FindWeightedPath(const AreaView& area, const TerrainView& terrain, WeightedMethod method,
                              trailgrid::CornerRule rule, std::int32_t startX, std::int32_t startY,
                              std::int32_t goalX, std::int32_t goalY, WeightedContext& context, PathList* path,
                              bool everyCell, double* length, std::int64_t* records) {
    if (path) path->Clear();
    if (length) *length = 0;
    if (records) *records = 0;
    if (WallAt(area, startX, startY) || WallAt(area, goalX, goalY)) return SearchResult::NoPath;
    const bool strict = rule == trailgrid::CornerRule::Strict;
    const bool jump = method == WeightedMethod::Jump;
    SearchResult outcome;
    try {
        if (strict)
            outcome = jump ? Find<true, true>(area, terrain, startX, startY, goalX, goalY, context, path, everyCell, length)
                           : Find<true, false>(area, terrain, startX, startY, goalX, goalY, context, path, everyCell, length);
        else
            outcome = jump ? Find<false, true>(area, terrain, startX, startY, goalX, goalY, context, path, everyCell, length)
                           : Find<false, false>(area, terrain, startX, startY, goalX, goalY, context, path, everyCell, length);
    } catch (const std::bad_alloc&) {
        if (path) path->Clear();
        if (length) *length = 0;
        outcome = SearchResult::OutOfMemory;
    }
    if (records) *records = static_cast<std::int64_t>(context.Records.size());
    return outcome;
}
