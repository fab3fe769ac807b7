#include "capability_calls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "checks/agent_fit.h"
#include "checks/path_point_text.h"
#include "checks/segment_check.h"
#include "support/agent_costs.h"
#include "support/octile_costs.h"
#include "support/reachable.h"
#include "support/visibility_graph.h"
#include "support/weighted_costs.h"
#include "trailgrid/any_angle.h"
#include "trailgrid/terrain.h"

namespace {

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

// The any-angle reference is a visibility graph: only small areas keep it quick.
constexpr std::int32_t LargestAnyAngleReferenceSide = 32;
// Coordinates given with a null handle are read as if on an area of this side.
constexpr std::int32_t NullSide = 16;

struct CapabilityReach {
    std::uint64_t costEdits = 0, costEditsMade = 0;
    std::uint64_t finds = 0, found = 0, weighted = 0, weightedFound = 0, agents = 0, agentsFound = 0;
    std::uint64_t closest = 0, partial = 0, budgets = 0, budgetExceeded = 0, tables = 0, tablesFound = 0;
    std::uint64_t sliced = 0, slicedRan = 0, slicesEdited = 0;
    std::uint64_t nearest = 0, nearestFound = 0, fields = 0, fieldsFound = 0;
    std::uint64_t sights = 0, seen = 0, smooths = 0, smoothed = 0;
    std::uint64_t anyAngle = 0, anyAngleFound = 0, anyAngleChecked = 0;
    std::uint64_t findBatches = 0, anyAngleBatches = 0, batchQueries = 0;
};
CapabilityReach reach;

std::string Text(std::int64_t v) { return std::to_string(v); }
std::string Cell(PathPoint p) { return "(" + Text(p.X) + ", " + Text(p.Y) + ")"; }
std::string Result(SearchResult r) { return Text(static_cast<std::int32_t>(r)); }

std::int32_t SideOf(Target area) { return area.model ? area.model->Side() : NullSide; }

PathPoint CellOf(const Coordinate& x, const Coordinate& y, std::int32_t side) { return {x.On(side), y.On(side)}; }

::CornerRule StepRule(trailgrid::CornerRule rule) {
    return rule == trailgrid::CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

SearchOptions OptionsOf(const OptionBytes& bytes) {
    SearchOptions options;
    options.Rule = (bytes.bits & 1) ? trailgrid::CornerRule::Strict : trailgrid::CornerRule::Corner;
    options.EveryCell = (bytes.bits & 2) != 0;
    const int terrain = (bytes.bits >> 2) & 3;
    options.Terrain = terrain == 1 ? TerrainSearch::JumpPoints : terrain == 2 ? TerrainSearch::AStar
                                                                              : TerrainSearch::Ignored;
    options.ClosestIfUnreachable = (bytes.bits & 16) != 0;
    options.UseJumpTables = (bytes.bits & 32) != 0;
    options.MaxRecords = bytes.maxRecords;
    options.AgentSize = bytes.agentSize;
    return options;
}

std::string Describe(const trailgrid::Query& q, const SearchOptions& o) {
    return Cell({q.StartX, q.StartY}) + " to " + Cell({q.GoalX, q.GoalY}) + ", rule " +
           Text(static_cast<std::int32_t>(o.Rule)) + (o.EveryCell ? ", every cell" : "") + ", terrain " +
           Text(static_cast<std::int32_t>(o.Terrain)) + (o.ClosestIfUnreachable ? ", closest" : "") +
           (o.UseJumpTables ? ", tables" : "") + ", records " + Text(o.MaxRecords) + ", size " + Text(o.AgentSize);
}

bool Inner(std::int32_t side, PathPoint p) { return p.X >= 1 && p.Y >= 1 && p.X <= side - 2 && p.Y <= side - 2; }
bool Inside(std::int32_t side, PathPoint p) { return p.X >= 0 && p.Y >= 0 && p.X < side && p.Y < side; }

// The cells a path of turning points (or of every cell) passes; nothing
// when two of its points are joined by no straight or diagonal leg (or, for
// every cell, by more than one step).
std::optional<std::vector<PathPoint>> Unfolded(const std::vector<PathPoint>& points, bool everyCell) {
    std::vector<PathPoint> cells;
    if (points.empty()) return cells;
    cells.push_back(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::int64_t dx = std::int64_t{points[i].X} - points[i - 1].X;
        const std::int64_t dy = std::int64_t{points[i].Y} - points[i - 1].Y;
        const std::int64_t n = std::max(std::abs(dx), std::abs(dy));
        if (n == 0 || (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) || (everyCell && n != 1))
            return std::nullopt;
        for (std::int64_t k = 1; k <= n; ++k)
            cells.push_back({static_cast<std::int32_t>(points[i - 1].X + dx / n * k),
                             static_cast<std::int32_t>(points[i - 1].Y + dy / n * k)});
    }
    return cells;
}

// A path's steps, each allowed to an agent of size under rule, from start
// to end; its straight and diagonal counts, or the fault.
struct Walk {
    std::string problem;
    OctileCost steps;
    std::vector<PathPoint> cells;
};

Walk WalkPath(const Grid& grid, std::int32_t size, ::CornerRule rule, const PathList& path, bool everyCell,
              PathPoint start, PathPoint end) {
    Walk walk;
    const std::vector<PathPoint> points = PointsOf(path);
    const std::optional<std::vector<PathPoint>> cells = Unfolded(points, everyCell);
    if (!cells) return Walk{"a leg that is neither straight nor diagonal, or not one step", {}, {}};
    if (cells->empty() || cells->front().X != start.X || cells->front().Y != start.Y ||
        cells->back().X != end.X || cells->back().Y != end.Y)
        return Walk{"the path does not run from " + Cell(start) + " to " + Cell(end), {}, {}};
    if (!AgentFits(grid, size, start.X, start.Y)) return Walk{"a start where the agent does not fit", {}, {}};
    for (std::size_t i = 1; i < cells->size(); ++i) {
        const PathPoint a = (*cells)[i - 1], b = (*cells)[i];
        const std::int64_t dx = b.X - a.X, dy = b.Y - a.Y;
        if (!AgentStepAllowed(grid, size, a.X, a.Y, dx, dy, rule))
            return Walk{"a step from " + Cell(a) + " to " + Cell(b) + " that is not allowed", {}, {}};
        ++(dx != 0 && dy != 0 ? walk.steps.Diagonal : walk.steps.Straight);
    }
    walk.cells = *cells;
    return walk;
}

bool SamePath(const PathList& a, const PathList& b) { return PointsOf(a) == PointsOf(b); }

bool SameAnswer(const SearchAnswer& a, const SearchAnswer& b) {
    return a.Result == b.Result && a.Length == b.Length && a.Records == b.Records && a.Reached.X == b.Reached.X &&
           a.Reached.Y == b.Reached.Y && a.Index == b.Index;
}

std::string AnswerText(const SearchAnswer& a) {
    return "result " + Result(a.Result) + ", length " + std::to_string(a.Length) + ", records " + Text(a.Records) +
           ", reached " + Cell(a.Reached) + ", index " + Text(a.Index);
}

// What the weighted queries of an agent size move on: its positions and,
// at each, the sum of the costs it covers; Scale (size^2) is what the sums
// of a path are to its cost.
struct WeightedGround {
    Grid Positions;
    std::vector<std::int64_t> Costs;
    double Scale;
};

WeightedGround WeightedGroundOf(const ReferenceArea& model, std::int32_t size) {
    const Grid& cells = model.Cells();
    const std::vector<std::uint8_t>& costs = model.Costs();
    WeightedGround ground{AgentPositions(cells, size), std::vector<std::int64_t>(cells.Walls.size(), 0),
                          static_cast<double>(size) * size};
    for (std::int32_t y = 0; y + size <= cells.Height; ++y)
        for (std::int32_t x = 0; x + size <= cells.Width; ++x) {
            std::int64_t sum = 0;
            for (std::int32_t j = 0; j < size; ++j)
                for (std::int32_t i = 0; i < size; ++i) sum += costs[cells.Index(x + i, y + j)];
            ground.Costs[cells.Index(x, y)] = sum;
        }
    return ground;
}

// What Find must answer, by the references; the path is checked when given.
std::string CheckFind(const ReferenceArea& model, const trailgrid::Query& q, const SearchOptions& o,
                      const SearchAnswer& a, const PathList* path) {
    const std::int32_t side = model.Side();
    const Grid& grid = model.Cells();
    const PathPoint start{q.StartX, q.StartY}, goal{q.GoalX, q.GoalY};
    const bool budget = o.MaxRecords != SearchOptions::NoRecordLimit;
    const auto expect = [&](SearchResult r) -> std::string {
        if (a.Result != r) return "answered " + Result(a.Result) + ", expected " + Result(r);
        if (path && !path->empty()) return "a refusal or no path, with points in the list";
        if (a.Length != 0 || a.Reached.X != -1 || a.Reached.Y != -1) return "no path, yet a length or a cell reached";
        return {};
    };
    const ::CornerRule rule = StepRule(o.Rule);
    if (o.Terrain != TerrainSearch::Ignored) {
        // Agents of every size on terrain: a position costs the mean of the
        // cells it covers (size one: its own cost).
        const std::int32_t size = o.AgentSize;
        if (size < 1 || size > 32 || o.MaxRecords < 1) return expect(SearchResult::RefusedOptions);
        const bool closest = o.ClosestIfUnreachable;
        const std::int32_t last = side - 1 - size;
        const auto onInner = [last](PathPoint p) { return p.X >= 1 && p.Y >= 1 && p.X <= last && p.Y <= last; };
        if (!onInner(start) || (closest ? !Inside(side, goal) : !onInner(goal)))
            return expect(SearchResult::RefusedEndpoints);
        if (!AgentFits(grid, size, start.X, start.Y)) return expect(SearchResult::NoPath);
        const bool goalFree = onInner(goal) && AgentFits(grid, size, goal.X, goal.Y);
        if (!closest && !goalFree) return expect(SearchResult::NoPath);
        // A weighted search stopped by its budget keeps no path.
        if (budget && a.Result == SearchResult::BudgetExceeded) {
            if (path && !path->empty()) return "budget exceeded, yet points in the list";
            if (a.Length != 0) return "budget exceeded, yet a length";
            return {};
        }
        const WeightedGround ground = WeightedGroundOf(model, size);
        const WeightedCosts costs = CheapestCostsOver(ground.Positions, ground.Costs, {start}, rule);
        PathPoint end = goal;
        SearchResult result = SearchResult::Found;
        if (!goalFree || !costs.Reached[grid.Index(goal.X, goal.Y)]) {
            if (!closest) return expect(SearchResult::NoPath);
            // The closest reachable position: nearest by octile distance,
            // then of least terrain cost, then least y, then least x.
            const NearestReached nearest =
                NearestReachedCell(ground.Positions, OctileCosts{costs.Sums, costs.Reached}, goal);
            if (!nearest.Found) return "the reference reached not even the start";
            end = nearest.Cell;
            result = SearchResult::Partial;
        }
        const std::size_t at = grid.Index(end.X, end.Y);
        if (a.Result != result) return "answered " + Result(a.Result) + ", expected " + Result(result);
        const double least = WeightedLength(costs.Sums[at]) / ground.Scale;
        if (std::abs(a.Length - least) > 1e-12 * std::max(1.0, least))
            return "terrain cost " + std::to_string(a.Length) + ", the least is " + std::to_string(least);
        if (a.Reached.X != end.X || a.Reached.Y != end.Y)
            return "reached " + Cell(a.Reached) + ", the reference's cell is " + Cell(end);
        if (!path) return {};
        const Walk walk = WalkPath(grid, size, rule, *path, o.EveryCell, start, end);
        if (!walk.problem.empty()) return walk.problem;
        if (!(SumsOver(ground.Positions, ground.Costs, walk.cells) == costs.Sums[at]))
            return "the path costs more than the least";
        return {};
    }
    if ((o.ClosestIfUnreachable || budget) && o.MaxRecords < 1) return expect(SearchResult::RefusedOptions);
    if (o.AgentSize < 1 || o.AgentSize > 32) return expect(SearchResult::RefusedEndpoints);
    // Every search takes the size: its endpoints keep the agent inside the
    // ring, but a goal to come near may be any cell of the area.
    const std::int32_t last = side - 1 - o.AgentSize;
    const auto onInner = [last](PathPoint p) { return p.X >= 1 && p.Y >= 1 && p.X <= last && p.Y <= last; };
    if (!onInner(start) || (o.ClosestIfUnreachable ? !Inside(side, goal) : !onInner(goal)))
        return expect(SearchResult::RefusedEndpoints);
    if (!AgentFits(grid, o.AgentSize, start.X, start.Y)) return expect(SearchResult::NoPath);
    if (!o.ClosestIfUnreachable && !AgentFits(grid, o.AgentSize, goal.X, goal.Y)) return expect(SearchResult::NoPath);
    const OctileCosts costs = o.AgentSize == 1 ? CheapestOctileCosts(grid, start, rule)
                                               : CheapestAgentCosts(grid, o.AgentSize, start, rule);
    const bool goalFree = onInner(goal) && AgentFits(grid, o.AgentSize, goal.X, goal.Y);
    const bool reachable = goalFree && costs.Reached[grid.Index(goal.X, goal.Y)];
    PathPoint end = goal;
    OctileCost least;
    SearchResult result = SearchResult::Found;
    if (reachable) {
        least = costs.Cost[grid.Index(goal.X, goal.Y)];
    } else if (o.ClosestIfUnreachable) {
        const NearestReached nearest = NearestReachedCell(grid, costs, goal);
        if (!nearest.Found) return "the reference reached not even the start";
        end = nearest.Cell;
        least = nearest.Cost;
        result = SearchResult::Partial;
    } else {
        result = SearchResult::NoPath;
    }
    if (a.Result == SearchResult::BudgetExceeded && budget) {
        if (a.Records < o.MaxRecords) return "stopped by its budget below it, at " + Text(a.Records) + " records";
        if (!path || path->empty()) return {};
        // The path leads to the cell nearest the goal that the search reached, by some way.
        const Walk walk = WalkPath(grid, o.AgentSize, rule, *path, o.EveryCell, start, a.Reached);
        if (!walk.problem.empty()) return "budget exceeded: " + walk.problem;
        if (a.Length != OctileLength(walk.steps)) return "budget exceeded: the length is not the path's";
        return {};
    }
    if (result == SearchResult::NoPath) return expect(SearchResult::NoPath);
    if (a.Result != result) return "answered " + Result(a.Result) + ", expected " + Result(result);
    if (a.Length != OctileLength(least))
        return "length " + std::to_string(a.Length) + ", the least is " + std::to_string(OctileLength(least));
    if (a.Reached.X != end.X || a.Reached.Y != end.Y)
        return "reached " + Cell(a.Reached) + ", the reference's cell is " + Cell(end);
    if (!path) return {};
    const Walk walk = WalkPath(grid, o.AgentSize, rule, *path, o.EveryCell, start, end);
    if (!walk.problem.empty()) return walk.problem;
    if (!(walk.steps == least)) return "the path is not of least cost";
    return {};
}

}  // namespace

Outcome RunCostEdit(Target area, const Call& call) {
    using trailgrid::TerrainResult;
    ++reach.costEdits;
    const std::int32_t side = SideOf(area);
    const std::int32_t x = call.x.On(side), y = call.y.On(side);
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const std::int32_t width = clamp(call.width), height = clamp(call.height);
    const std::string text = "cost edit " + Text(call.edit) + " at " + Cell({x, y}) + ", " + Text(width) + " x " +
                             Text(height) + ", cost " + Text(call.cost) + (area.model ? "" : ", null area");
    Outcome outcome;
    outcome.selected = area.handle != nullptr;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + ": " + what;
        return outcome;
    };
    const bool goodCost = call.cost >= 1 && call.cost <= 255;
    TerrainResult result;
    TerrainResult expected = TerrainResult::Ok;
    if (call.edit == 0 || call.edit == 1) {
        const std::int32_t w = call.edit == 0 ? 1 : width, h = call.edit == 0 ? 1 : height;
        result = call.edit == 0 ? trailgrid::SetCellCost(area.handle, x, y, call.cost)
                                : trailgrid::SetRectangleCost(area.handle, x, y, w, h, call.cost);
        if (!area.model) expected = TerrainResult::NoArea;
        else if (!goodCost) expected = TerrainResult::BadCost;
        else if (w < 1 || h < 1) expected = TerrainResult::BadSize;
        else if (x < 0 || y < 0 || std::int64_t{x} + w > side || std::int64_t{y} + h > side)
            expected = TerrainResult::OutsideArea;
        if (expected == TerrainResult::Ok) {
            ++reach.costEditsMade;
            for (std::int32_t cy = y; cy < y + h; ++cy)
                for (std::int32_t cx = x; cx < x + w; ++cx)
                    area.model->SetCost(cx, cy, static_cast<std::uint8_t>(call.cost));
        }
    } else if (call.edit == 2) {
        const bool null = call.seed % 16 == 0;
        std::vector<std::uint8_t> costs;
        const bool sized = width >= 1 && height >= 1 && width + std::int64_t{2} <= side &&
                           height + std::int64_t{2} <= side;
        if (sized) {
            std::uint32_t state = 0x9E3779B9u ^ (std::uint32_t{call.seed} * 0x01000193u);
            costs.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (std::uint8_t& c : costs) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                c = (state & 0xFF) < call.density ? 0 : static_cast<std::uint8_t>(1 + (state >> 8) % 9 * (state >> 20 & 1 ? 28 : 1));
            }
        }
        const std::uint8_t unread[1] = {7};
        result = trailgrid::SetMapCosts(area.handle, null ? nullptr : costs.empty() ? unread : costs.data(), width,
                                        height);
        if (!area.model) expected = TerrainResult::NoArea;
        else if (null) expected = TerrainResult::NullCells;
        else if (!sized) expected = TerrainResult::BadSize;
        if (expected == TerrainResult::Ok) {
            ++reach.costEditsMade;
            for (std::int32_t my = 0; my < height; ++my)
                for (std::int32_t mx = 0; mx < width; ++mx) {
                    const std::uint8_t c = costs[static_cast<std::size_t>(my) * static_cast<std::size_t>(width) +
                                                 static_cast<std::size_t>(mx)];
                    area.model->Set(mx + 1, my + 1, c == 0);
                    if (c != 0) area.model->SetCost(mx + 1, my + 1, c);
                }
        }
    } else {
        // The read-backs: one cell's cost and the whole area's.
        const std::int32_t cost = trailgrid::CellCost(area.handle, x, y);
        const std::int32_t expectedCost = !area.model || !area.model->Inside(x, y) || area.model->Wall(x, y)
                                              ? 0
                                              : area.model->Costs()[area.model->Cells().Index(x, y)];
        if (cost != expectedCost) return fail("CellCost " + Text(cost) + ", the model's " + Text(expectedCost));
        const std::int64_t size = std::int64_t{side} * side + (call.seed % 8 == 1 ? 1 : call.seed % 8 == 2 ? -1 : 0);
        const bool null = call.seed % 8 == 3;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max<std::int64_t>(size, 1)), 0xEE);
        result = trailgrid::ReadCosts(area.handle, null ? nullptr : out.data(), size);
        if (!area.model) expected = TerrainResult::NoArea;
        else if (null) expected = TerrainResult::NullCells;
        else if (size != std::int64_t{side} * side) expected = TerrainResult::BadSize;
        if (expected == TerrainResult::Ok)
            for (std::int32_t cy = 0; cy < side; ++cy)
                for (std::int32_t cx = 0; cx < side; ++cx) {
                    const std::size_t at = area.model->Cells().Index(cx, cy);
                    const std::uint8_t want = area.model->Wall(cx, cy) ? 0 : area.model->Costs()[at];
                    if (out[at] != want)
                        return fail("ReadCosts gives " + Text(out[at]) + " at " + Cell({cx, cy}) + ", the model " +
                                    Text(want));
                }
    }
    if (result != expected)
        return fail("answered " + Text(static_cast<std::int32_t>(result)) + ", expected " +
                    Text(static_cast<std::int32_t>(expected)));
    return outcome;
}

Outcome RunFind(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path) {
    const std::int32_t side = SideOf(area);
    const trailgrid::Query q{call.x.On(side), call.y.On(side), call.goalX.On(side), call.goalY.On(side)};
    const SearchOptions options = OptionsOf(call.options);
    const std::string text = "Searcher::Find(" + Describe(q, options) + (area.model ? ")" : ", null area)");
    Outcome outcome;
    ++reach.finds;
    reach.weighted += options.Terrain != TerrainSearch::Ignored;
    reach.agents += options.AgentSize != 1;
    reach.closest += options.ClosestIfUnreachable;
    reach.budgets += options.MaxRecords != SearchOptions::NoRecordLimit;
    reach.tables += options.UseJumpTables;
    path.Insert() = PathPoint{-7, -7};
    PathList* list = call.withList ? &path : nullptr;
    const SearchAnswer answer = searcher.Find(q, options, list);
    // NB: counted here, not in the check, which batches share.
    reach.found += answer.Result == SearchResult::Found;
    reach.weightedFound += options.Terrain != TerrainSearch::Ignored && answer.Result == SearchResult::Found;
    reach.agentsFound += options.AgentSize != 1 && answer.Result == SearchResult::Found;
    reach.partial += answer.Result == SearchResult::Partial;
    reach.budgetExceeded += answer.Result == SearchResult::BudgetExceeded;
    if (!area.model) {
        if (answer.Result != SearchResult::RefusedEndpoints || (list && !list->empty()))
            outcome.fault = text + ": answered " + Result(answer.Result) + " on the null area";
        return outcome;
    }
    if (std::string fault = CheckFind(*area.model, q, options, answer, list); !fault.empty()) {
        outcome.fault = text + ": " + fault;
        return outcome;
    }
    // The jump tables give the scans' answers exactly, and a budget that a
    // search ends within changes nothing.
    PathList other;
    if (options.UseJumpTables) {
        SearchOptions scans = options;
        scans.UseJumpTables = false;
        const SearchAnswer plain = searcher.Find(q, scans, list ? &other : nullptr);
        reach.tablesFound += answer.Result == SearchResult::Found;
        if (!SameAnswer(answer, plain) || (list && !SamePath(path, other)))
            outcome.fault = text + ": by tables " + AnswerText(answer) + ", by scans " + AnswerText(plain);
    } else if (options.MaxRecords != SearchOptions::NoRecordLimit && answer.Result != SearchResult::RefusedOptions) {
        SearchOptions unlimited = options;
        unlimited.MaxRecords = SearchOptions::NoRecordLimit;
        const SearchAnswer whole = searcher.Find(q, unlimited, list ? &other : nullptr);
        if (answer.Result == SearchResult::BudgetExceeded) {
            if (whole.Records < options.MaxRecords)
                outcome.fault = text + ": budget exceeded, yet the whole search made " + Text(whole.Records);
        } else if (answer.Result != whole.Result || answer.Length != whole.Length ||
                   answer.Reached.X != whole.Reached.X || answer.Reached.Y != whole.Reached.Y ||
                   (list && !SamePath(path, other))) {
            outcome.fault = text + ": within its budget " + AnswerText(answer) + ", without " + AnswerText(whole);
        }
    }
    return outcome;
}

Outcome RunSliced(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path) {
    const std::int32_t side = SideOf(area);
    const trailgrid::Query q{call.x.On(side), call.y.On(side), call.goalX.On(side), call.goalY.On(side)};
    const SearchOptions options = OptionsOf(call.options);
    const std::string text = "Searcher::Begin(" + Describe(q, options) + "), slices of " + Text(call.slice) +
                             ", between them " + Text(call.interrupt % 4) + (area.model ? "" : ", null area");
    Outcome outcome;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + ": " + what;
        return outcome;
    };
    ++reach.sliced;
    PathList* list = call.withList ? &path : nullptr;
    const SearchResult begun = searcher.Begin(q, options);
    if (!area.model) {
        if (begun != SearchResult::RefusedEndpoints) return fail("began on the null area: " + Result(begun));
        if (searcher.Continue(1, list).Result != SearchResult::NoSearch) return fail("continued on the null area");
        return outcome;
    }
    // With terrain, sizes there are no maps of are refused options.
    const bool weighted = options.Terrain != TerrainSearch::Ignored;
    const bool sliceable = !options.ClosestIfUnreachable && options.MaxRecords >= 1 &&
                           (!weighted || (options.AgentSize >= 1 && options.AgentSize <= 32));
    SearchOptions one = options;
    one.UseJumpTables = false;
    PathList whole;
    const SearchAnswer alone = sliceable ? searcher.Find(q, one, list ? &whole : nullptr) : SearchAnswer{};
    if (!sliceable) {
        if (begun != SearchResult::RefusedOptions && begun != SearchResult::RefusedEndpoints)
            return fail("options that slices do not take, answered " + Result(begun));
        if (searcher.Continue(1, list).Result != SearchResult::NoSearch) return fail("continued a refused search");
        return outcome;
    }
    // Find between Begin and the slices: the sliced search keeps its own memory.
    if (begun != SearchResult::Searching) {
        if (begun != alone.Result || begun == SearchResult::Found)
            return fail("began with " + Result(begun) + ", one call answers " + Result(alone.Result));
        if (searcher.Continue(1, list).Result != SearchResult::NoSearch) return fail("continued an ended search");
        return outcome;
    }
    ++reach.slicedRan;
    const int between = call.interrupt % 4;
    if (call.interrupt & 4) {
        const SearchAnswer refused = searcher.Continue(call.interrupt & 8 ? 0 : -5, list);
        if (refused.Result != SearchResult::RefusedOptions) return fail("a slice of no records not refused");
    }
    const std::int64_t slice = call.slice < 1 ? 1 : call.slice;
    SearchAnswer answer;
    for (int n = 0;; ++n) {
        if (n > 0 && between == 1) {
            PathList scratch;
            searcher.Find(q, SearchOptions{}, &scratch);
        }
        if (n == 1 && between == 2) {
            // A real edit: a free inner cell walled, or a wall cleared.
            const PathPoint c{q.GoalX, q.GoalY};
            if (area.model->Wall(c.X, c.Y)) {
                DeleteWall(c.X, c.Y, area.handle);
                area.model->Set(c.X, c.Y, false);
            } else {
                AddWall(c.X, c.Y, area.handle);
                area.model->Set(c.X, c.Y, true);
            }
            outcome.selected = true;
            ++reach.slicesEdited;
            if (searcher.Continue(slice, list).Result != SearchResult::AreaEdited)
                return fail("went on after an edit");
            if (searcher.Continue(slice, list).Result != SearchResult::NoSearch)
                return fail("went on after it ended by an edit");
            return outcome;
        }
        answer = searcher.Continue(call.slice < 1 ? 1 : call.slice, list);
        if (answer.Result != SearchResult::Searching) break;
        if (list && !list->empty()) return fail("points in the list while it searches");
        if (n > 1 << 20) return fail("no end after a million slices");
    }
    // NB: Find with terrain serves size one by the weighted jump search,
    // the slices by a Dijkstra: the same result, cost and cell (a budget
    // counts each one's own records), a path of the same cost; wider agents
    // are the same spread either way.
    if (weighted && options.AgentSize == 1) {
        const std::string wrong = CheckFind(*area.model, q, options, answer, list);
        if (!wrong.empty()) return fail("in slices " + AnswerText(answer) + ": " + wrong);
        const bool budgeted = answer.Result == SearchResult::BudgetExceeded || alone.Result == SearchResult::BudgetExceeded;
        if (!budgeted && (answer.Result != alone.Result || answer.Length != alone.Length ||
                          answer.Reached.X != alone.Reached.X || answer.Reached.Y != alone.Reached.Y))
            return fail("in slices " + AnswerText(answer) + ", in one call " + AnswerText(alone));
    } else if (!SameAnswer(answer, alone) || (list && !SamePath(path, whole))) {
        return fail("in slices " + AnswerText(answer) + ", in one call " + AnswerText(alone));
    }
    if (searcher.Continue(1, nullptr).Result != SearchResult::NoSearch) return fail("continued after its end");
    return outcome;
}

Outcome RunNearest(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path) {
    const std::int32_t side = SideOf(area);
    const PathPoint one = CellOf(call.x, call.y, side);
    std::vector<PathPoint> many;
    for (int i = 0; i < call.queryCount; ++i) many.push_back(CellOf(call.queries[i][0], call.queries[i][1], side));
    const bool from = (call.interrupt & 1) != 0;
    SearchOptions options = OptionsOf(call.options);
    options.UseJumpTables = false;
    std::string text = std::string(from ? "FindFromNearest(" : "FindNearest(") + Cell(one) + ", " + Describe({}, options) + ";";
    for (const PathPoint& p : many) text += " " + Cell(p);
    Outcome outcome;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + "): " + what;
        return outcome;
    };
    ++reach.nearest;
    PathList* list = call.withList ? &path : nullptr;
    path.Insert() = PathPoint{-7, -7};
    const PathPoint* cells = many.empty() && (call.interrupt & 2) ? nullptr : many.data();
    const SearchAnswer answer = from ? searcher.FindFromNearest(cells, many.size(), one, options, list)
                                     : searcher.FindNearest(one, cells, many.size(), options, list);
    reach.nearestFound += answer.Result == SearchResult::Found;
    const auto expect = [&](SearchResult r) {
        if (answer.Result != r) return fail("answered " + Result(answer.Result) + ", expected " + Result(r));
        if (list && !list->empty()) return fail("no path, yet points in the list");
        return outcome;
    };
    if (!area.model) return expect(SearchResult::RefusedEndpoints);
    const bool budget = options.MaxRecords != SearchOptions::NoRecordLimit;
    const std::int32_t size = options.AgentSize;
    // NB: with terrain a size there are no maps of is an option refused, as
    // Find with terrain refuses it.
    if (options.MaxRecords < 1 || options.ClosestIfUnreachable ||
        (options.Terrain != TerrainSearch::Ignored && (size < 1 || size > 32)))
        return expect(SearchResult::RefusedOptions);
    const std::int32_t last = side - 1 - size;
    const auto onInner = [last](PathPoint p) { return p.X >= 1 && p.Y >= 1 && p.X <= last && p.Y <= last; };
    bool inside = size >= 1 && size <= 32 && !many.empty() && onInner(one);
    for (const PathPoint& p : many) inside = inside && onInner(p);
    if (!inside) return expect(SearchResult::RefusedEndpoints);
    // Wider agents move as one cell does on the positions where they fit.
    const Grid grid = size == 1 ? area.model->Cells() : AgentPositions(area.model->Cells(), size);
    if (grid.Wall(one.X, one.Y)) return expect(SearchResult::NoPath);
    const ::CornerRule rule = StepRule(options.Rule);
    // With terrain the weighted sums over the size's positions, which order
    // as octile sums do.
    const bool weighted = options.Terrain != TerrainSearch::Ignored;
    const WeightedGround ground = weighted ? WeightedGroundOf(*area.model, size) : WeightedGround{};
    OctileCosts costs;
    if (weighted) {
        WeightedCosts sums = CheapestCostsOver(ground.Positions, ground.Costs, {one}, rule);
        costs = OctileCosts{std::move(sums.Sums), std::move(sums.Reached)};
    } else {
        costs = size == 1 ? CheapestOctileCosts(grid, one, rule)
                          : CheapestAgentCosts(area.model->Cells(), size, one, rule);
    }
    std::optional<OctileCost> least;
    for (const PathPoint& p : many) {
        const std::size_t at = grid.Index(p.X, p.Y);
        if (grid.Wall(p.X, p.Y) || !costs.Reached[at]) continue;
        if (!least || Cheaper(costs.Cost[at], *least)) least = costs.Cost[at];
    }
    if (budget && answer.Result == SearchResult::BudgetExceeded) {
        if (answer.Records < options.MaxRecords) return fail("stopped below its budget");
        if (list && !list->empty()) return fail("budget exceeded, yet points in the list");
        return outcome;
    }
    if (!least) return expect(SearchResult::NoPath);
    if (answer.Result != SearchResult::Found) return fail("answered " + Result(answer.Result) + " where a path exists");
    if (answer.Index < 0 || answer.Index >= static_cast<std::int64_t>(many.size())) return fail("index out of range");
    const PathPoint chosen = many[static_cast<std::size_t>(answer.Index)];
    for (std::int64_t i = 0; i < answer.Index; ++i)
        if (many[static_cast<std::size_t>(i)].X == chosen.X && many[static_cast<std::size_t>(i)].Y == chosen.Y)
            return fail("not the first index of a cell given twice");
    if (!(costs.Cost[grid.Index(chosen.X, chosen.Y)] == *least) || grid.Wall(chosen.X, chosen.Y))
        return fail("index " + Text(answer.Index) + " is not of the least cost");
    if (weighted) {
        const double length = WeightedLength(*least) / ground.Scale;
        if (std::abs(answer.Length - length) > 1e-12 * std::max(1.0, length))
            return fail("terrain cost " + std::to_string(answer.Length));
    } else if (answer.Length != OctileLength(*least)) {
        return fail("length " + std::to_string(answer.Length));
    }
    const PathPoint reached = from ? one : chosen;
    if (answer.Reached.X != reached.X || answer.Reached.Y != reached.Y) return fail("reached " + Cell(answer.Reached));
    if (!list) return outcome;
    const Walk walk = WalkPath(grid, 1, rule, path, options.EveryCell, from ? chosen : one, from ? one : chosen);
    if (!walk.problem.empty()) return fail(walk.problem);
    if (!((weighted ? SumsOver(ground.Positions, ground.Costs, walk.cells) : walk.steps) == *least))
        return fail("the path is not of least cost");
    return outcome;
}

Outcome RunField(trailgrid::Searcher& searcher, Target area, const Call& call) {
    const std::int32_t side = SideOf(area);
    std::vector<PathPoint> sources;
    for (int i = 0; i < call.queryCount; ++i)
        sources.push_back(CellOf(call.queries[i][0], call.queries[i][1], side));
    SearchOptions options = OptionsOf(call.options);
    trailgrid::FieldBounds bounds;
    if (call.interrupt & 8) {
        const auto clamp = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        };
        bounds.X = call.x.On(side);
        bounds.Y = call.y.On(side);
        bounds.Width = clamp(call.width);
        bounds.Height = clamp(call.height);
    }
    if (call.density < 200) bounds.MaxDistance = call.density % 50;
    else if (call.density < 210) bounds.MaxDistance = -1;
    else if (call.density < 215) bounds.MaxDistance = std::numeric_limits<double>::quiet_NaN();
    // Both buffers, one of them, or (refused) neither.
    const bool withDistances = (call.interrupt & 1) == 0, withFlow = (call.interrupt & 2) == 0;
    const bool whole = bounds.Width == 0 || bounds.Height == 0;
    const std::int64_t width = whole ? side : bounds.Width, height = whole ? side : bounds.Height;
    const bool rectangleInside = width > 0 && height > 0 && (whole || (bounds.X >= 0 && bounds.Y >= 0 &&
                                                                       bounds.X + width <= side && bounds.Y + height <= side));
    const std::size_t cells = rectangleInside ? static_cast<std::size_t>(width * height) : 1;
    const std::size_t capacity = cells - ((call.interrupt & 4) && cells > 0 ? 1 : 0);
    std::vector<double> distances(std::max<std::size_t>(capacity, 1), -3.0);
    std::vector<std::uint8_t> flow(std::max<std::size_t>(capacity, 1), 77);
    std::string text = "Searcher::Field(" + Describe({}, options) + ", bounds " + Cell({bounds.X, bounds.Y}) + " " +
                       Text(bounds.Width) + " x " + Text(bounds.Height) + " within " +
                       std::to_string(bounds.MaxDistance) + ", capacity " + Text(static_cast<std::int64_t>(capacity)) +
                       (withDistances ? ", distances" : "") + (withFlow ? ", flow" : "") + ";";
    for (const PathPoint& p : sources) text += " " + Cell(p);
    Outcome outcome;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + "): " + what;
        return outcome;
    };
    ++reach.fields;
    const SearchAnswer answer =
        searcher.Field(sources.empty() && (call.interrupt & 16) ? nullptr : sources.data(), sources.size(), options,
                       bounds, withDistances ? distances.data() : nullptr, withFlow ? flow.data() : nullptr, capacity);
    reach.fieldsFound += answer.Result == SearchResult::Found;
    const auto expect = [&](SearchResult r) {
        if (answer.Result != r) return fail("answered " + Result(answer.Result) + ", expected " + Result(r));
        return outcome;
    };
    if (!area.model) return expect(SearchResult::RefusedEndpoints);
    const bool sizeKnown = options.AgentSize >= 1 && options.AgentSize <= 32;
    if (!sizeKnown && options.Terrain == TerrainSearch::Ignored) return expect(SearchResult::RefusedEndpoints);
    const SearchOptions defaults;
    const bool onlyRule = options.EveryCell == defaults.EveryCell &&
                          options.MaxRecords == defaults.MaxRecords &&
                          options.ClosestIfUnreachable == defaults.ClosestIfUnreachable && sizeKnown;
    if (!onlyRule || !rectangleInside || !(bounds.MaxDistance >= 0) || (!withDistances && !withFlow))
        return expect(SearchResult::RefusedOptions);
    if (capacity < cells) return expect(SearchResult::BufferTooSmall);
    // An agent's source must leave its whole square inside the ring.
    const std::int32_t last = side - 1 - options.AgentSize;
    bool inside = !sources.empty();
    for (const PathPoint& p : sources) inside = inside && p.X >= 1 && p.Y >= 1 && p.X <= last && p.Y <= last;
    if (!inside) return expect(SearchResult::RefusedEndpoints);
    // Wider agents move as one cell does on the positions where they fit.
    const Grid grid = options.AgentSize == 1 ? area.model->Cells() : AgentPositions(area.model->Cells(), options.AgentSize);
    std::vector<PathPoint> free;
    for (const PathPoint& p : sources)
        if (!grid.Wall(p.X, p.Y)) free.push_back(p);
    if (answer.Result != (free.empty() ? SearchResult::NoPath : SearchResult::Found))
        return fail("answered " + Result(answer.Result));
    const ::CornerRule rule = StepRule(options.Rule);
    // With terrain: the weighted sums over the agent's mean costs, which
    // order as octile sums do; a length is their cost over the scale.
    const bool weighted = options.Terrain != TerrainSearch::Ignored;
    const WeightedGround ground = weighted ? WeightedGroundOf(*area.model, options.AgentSize) : WeightedGround{};
    OctileCosts costs{std::vector<OctileCost>(grid.Walls.size()), std::vector<std::uint8_t>(grid.Walls.size(), 0)};
    if (!free.empty()) {
        if (weighted) {
            WeightedCosts sums = CheapestCostsOver(grid, ground.Costs, free, rule);
            costs = OctileCosts{std::move(sums.Sums), std::move(sums.Reached)};
        } else {
            costs = CheapestOctileCostsFrom(grid, free, rule);
        }
    }
    const auto lengthOf = [&](const OctileCost& c) {
        return weighted ? WeightedLength(c) / ground.Scale : OctileLength(c);
    };
    const std::int32_t x0 = whole ? 0 : bounds.X, y0 = whole ? 0 : bounds.Y;
    const auto reached = [&](std::int64_t x, std::int64_t y) {
        const std::size_t at = grid.Index(x, y);
        return costs.Reached[at] && lengthOf(costs.Cost[at]) <= bounds.MaxDistance;
    };
    static constexpr std::int32_t StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr std::int32_t StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (std::int64_t r = 0; r < height; ++r)
        for (std::int64_t k = 0; k < width; ++k) {
            const std::int64_t x = x0 + k, y = y0 + r;
            const std::size_t out = static_cast<std::size_t>(r * width + k);
            const std::size_t at = grid.Index(x, y);
            const std::string where = " at " + Cell({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
            const bool in = reached(x, y);
            if (withDistances) {
                const double want = in ? lengthOf(costs.Cost[at]) : std::numeric_limits<double>::infinity();
                if (distances[out] != want)
                    return fail("distance " + std::to_string(distances[out]) + where + ", the reference's " +
                                std::to_string(want));
            }
            if (!withFlow) continue;
            const std::uint8_t f = flow[out];
            if (!in) {
                if (f != trailgrid::FlowNone) return fail("flow " + Text(f) + where + ", unreached");
                continue;
            }
            const bool source = costs.Cost[at] == OctileCost{};
            if (source != (f == trailgrid::FlowSource)) return fail("flow " + Text(f) + where + " at a source or not");
            if (source) continue;
            if (f > 7) return fail("flow " + Text(f) + where);
            const std::int64_t nx = x + StepX[f], ny = y + StepY[f];
            if (!AgentStepAllowed(grid, 1, x, y, StepX[f], StepY[f], rule)) return fail("flow into a refused step" + where);
            OctileCost via = costs.Cost[grid.Index(nx, ny)];
            const std::int64_t step = weighted ? ground.Costs[at] + ground.Costs[grid.Index(nx, ny)] : 1;
            (StepX[f] != 0 && StepY[f] != 0 ? via.Diagonal : via.Straight) += step;
            if (!costs.Reached[grid.Index(nx, ny)] || !(via == costs.Cost[at]))
                return fail("flow " + Text(f) + where + " is not a first step of a cheapest path");
        }
    return outcome;
}

Outcome RunSight(Target area, const Call& call) {
    const std::int32_t side = SideOf(area);
    const PathPoint a = CellOf(call.x, call.y, side), b = CellOf(call.goalX, call.goalY, side);
    const bool corners = call.strict;
    const std::string text = std::string(corners ? "CornerLineOfSight(" : "LineOfSight(") + Cell(a) + ", " + Cell(b) +
                             (area.model ? ")" : ", null area)");
    ++reach.sights;
    const bool seen = corners ? trailgrid::CornerLineOfSight(area.handle, a.X, a.Y, b.X, b.Y)
                              : trailgrid::LineOfSight(area.handle, a.X, a.Y, b.X, b.Y);
    reach.seen += seen;
    bool expected = false;
    if (area.model) {
        const std::int64_t limit = corners ? side : side - 1;
        const bool inRange = a.X >= 0 && a.Y >= 0 && b.X >= 0 && b.Y >= 0 && a.X <= limit && a.Y <= limit &&
                             b.X <= limit && b.Y <= limit;
        const std::int64_t shift = corners ? 0 : 1;
        expected = inRange && ReferenceSegmentFree(area.model->Cells(), {2 * std::int64_t{a.X} + shift, 2 * std::int64_t{a.Y} + shift},
                                                   {2 * std::int64_t{b.X} + shift, 2 * std::int64_t{b.Y} + shift});
    }
    Outcome outcome;
    if (seen != expected) outcome.fault = text + (seen ? ": seen, the reference says no" : ": not seen, the reference sees");
    return outcome;
}

Outcome RunSmooth(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path) {
    const std::int32_t side = SideOf(area);
    const PathPoint a = CellOf(call.x, call.y, side), b = CellOf(call.goalX, call.goalY, side);
    PathList input;
    std::string text = "Smooth(";
    if (call.interrupt & 1) {
        // A caller's own list of cells.
        input.Insert() = a;
        input.Insert() = b;
        if (call.interrupt & 2) input.Insert() = b;
        if (call.interrupt & 32) input.Clear();
        text += "the list " + Cell(a) + ", " + Cell(b);
    } else {
        SearchOptions options;
        options.Rule = (call.options.bits & 1) ? trailgrid::CornerRule::Strict : trailgrid::CornerRule::Corner;
        options.EveryCell = (call.options.bits & 2) != 0;
        if (searcher.Find({a.X, a.Y, b.X, b.Y}, options, &input).Result != SearchResult::Found) return {};
        text += "the optimal path " + Cell(a) + " to " + Cell(b);
    }
    text += area.model ? ")" : ", null area)";
    ++reach.smooths;
    path.Insert() = PathPoint{-7, -7};
    const bool itself = (call.interrupt & 4) != 0, null = (call.interrupt & 8) != 0;
    PathList* out = null ? nullptr : itself ? &input : &path;
    const std::vector<PathPoint> before = PointsOf(input);
    const trailgrid::SmoothResult result = trailgrid::Smooth(area.handle, input, out);
    Outcome outcome;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + ": " + what;
        return outcome;
    };
    if (PointsOf(input) != before) return fail("the path changed");
    using trailgrid::SmoothResult;
    bool pointOutside = false, pointWall = false;
    for (const PathPoint& p : before) {
        pointOutside = pointOutside || !area.model || !area.model->Inside(p.X, p.Y);
        pointWall = pointWall || (area.model && area.model->Wall(p.X, p.Y));
    }
    if (!area.model || before.empty() || null || itself || pointOutside) {
        if (result != SmoothResult::Refused) return fail("answered " + Text(static_cast<std::int32_t>(result)) + ", not refused");
        if (!null && !itself && !path.empty()) return fail("refused, yet points in the result");
        return outcome;
    }
    const Grid& grid = area.model->Cells();
    bool legsFree = true;
    for (std::size_t i = 1; i < before.size(); ++i)
        legsFree = legsFree && ReferenceSegmentFree(grid, {2 * std::int64_t{before[i - 1].X} + 1, 2 * std::int64_t{before[i - 1].Y} + 1},
                                                    {2 * std::int64_t{before[i].X} + 1, 2 * std::int64_t{before[i].Y} + 1});
    if (result == SmoothResult::Smoothed) {
        ++reach.smoothed;
        if (pointWall) return fail("smoothed a path through a wall");
        const std::vector<PathPoint> kept = PointsOf(path);
        if (std::string problem = CheckCentrePolyline(grid, kept, before.front(), before.back()); !problem.empty())
            return fail(problem);
        if (trailgrid::EuclideanLength(path) > trailgrid::EuclideanLength(input) * (1 + 1e-12) + 1e-12)
            return fail("longer than the path");
        return outcome;
    }
    if (result != SmoothResult::NotFree) return fail("answered " + Text(static_cast<std::int32_t>(result)));
    if (!path.empty()) return fail("not free, yet points in the result");
    if (legsFree && !pointWall) return fail("not free, yet every leg is");
    return outcome;
}

namespace {

trailgrid::AnyAngleOptions AnyAngleOptionsOf(const OptionBytes& bytes) {
    trailgrid::AnyAngleOptions options;
    options.ClosestIfUnreachable = (bytes.bits & 16) != 0;
    if (bytes.bits & 0x40) options.Budget = bytes.maxRecords == INT64_MAX ? 0 : bytes.maxRecords;
    return options;
}

std::string AnyAngleText(const trailgrid::AnyAngleAnswer& a) {
    return "result " + Result(a.Result) + ", length " + std::to_string(a.Length) + ", expanded " + Text(a.Expanded) +
           (a.BudgetSpent ? ", budget spent" : "") + (a.Closest ? ", closest" : "");
}

bool SameAnyAngle(const trailgrid::AnyAngleAnswer& a, const trailgrid::AnyAngleAnswer& b) {
    return a.Result == b.Result && a.Length == b.Length && a.Expanded == b.Expanded &&
           a.BudgetSpent == b.BudgetSpent && a.Closest == b.Closest;
}

std::string CheckAnyAngle(const ReferenceArea& model, const trailgrid::Query& q, const trailgrid::AnyAngleOptions& o,
                          const trailgrid::AnyAngleAnswer& a, const std::vector<trailgrid::AnyAnglePoint>* path) {
    const std::int32_t side = model.Side();
    const Grid& grid = model.Cells();
    const PathPoint start{q.StartX, q.StartY}, goal{q.GoalX, q.GoalY};
    const auto expect = [&](SearchResult r) -> std::string {
        if (a.Result != r) return "answered " + Result(a.Result) + ", expected " + Result(r);
        if (path && !path->empty()) return "no path, yet points";
        return {};
    };
    if (o.Budget < 0 || o.MaxRecords < 1) return expect(SearchResult::RefusedOptions);
    const bool goalOk = o.ClosestIfUnreachable ? Inside(side, goal) : Inner(side, goal);
    if (!Inner(side, start) || !goalOk) return expect(SearchResult::RefusedEndpoints);
    if (grid.Wall(start.X, start.Y)) return expect(SearchResult::NoPath);
    if (a.Result == SearchResult::NoPath && a.BudgetSpent) {
        if (o.Budget == 0 || a.Expanded < o.Budget) return "budget spent below the budget";
        return path && !path->empty() ? "budget spent, yet points" : "";
    }
    PathPoint end = goal;
    if (a.Closest) {
        if (!o.ClosestIfUnreachable || a.Result != SearchResult::Found) return "closest, not asked for or not found";
        if (!path || path->empty()) return {};
        end = {static_cast<std::int32_t>(std::floor(path->back().X)), static_cast<std::int32_t>(std::floor(path->back().Y))};
        if (grid.Wall(end.X, end.Y)) return "the closest cell is a wall";
    }
    std::optional<double> least;
    if (side <= LargestAnyAngleReferenceSide) {
        ++reach.anyAngleChecked;
        least = ReferenceAnyAngleLength(grid, start.X, start.Y, end.X, end.Y);
        if (!least && !a.Closest && o.ClosestIfUnreachable) return {};  // the closest cell is the library's to pick
        if (!least) return expect(SearchResult::NoPath);
        if (a.Result != SearchResult::Found) return "answered " + Result(a.Result) + " where a path exists";
        if (std::abs(a.Length - *least) > 1e-9 * std::max(1.0, *least))
            return "length " + std::to_string(a.Length) + ", the reference's " + std::to_string(*least);
    } else if (!a.Closest) {
        // Any-angle paths join the cells that grid paths under the corner rule join.
        const bool reachable = !grid.Wall(goal.X, goal.Y) && Reachable(grid, start, goal);
        if (reachable != (a.Result == SearchResult::Found))
            return "answered " + Result(a.Result) + (reachable ? " where a path exists" : " where none exists");
    }
    if (a.Result != SearchResult::Found || !path) return {};
    std::vector<DoubledPoint> doubled;
    for (const trailgrid::AnyAnglePoint& p : *path)
        doubled.push_back({static_cast<std::int64_t>(std::llround(2 * p.X)), static_cast<std::int64_t>(std::llround(2 * p.Y))});
    if (std::string problem = CheckDoubledPolyline(grid, doubled, {2 * std::int64_t{start.X} + 1, 2 * std::int64_t{start.Y} + 1},
                                                   {2 * std::int64_t{end.X} + 1, 2 * std::int64_t{end.Y} + 1});
        !problem.empty())
        return problem;
    double length = 0;
    for (std::size_t i = 1; i < path->size(); ++i)
        length += std::hypot((*path)[i].X - (*path)[i - 1].X, (*path)[i].Y - (*path)[i - 1].Y);
    if (std::abs(length - a.Length) > 1e-9 * std::max(1.0, length)) return "the length is not the path's";
    return {};
}

}  // namespace

Outcome RunAnyAngle(Target area, const Call& call) {
    const std::int32_t side = SideOf(area);
    const trailgrid::Query q{call.x.On(side), call.y.On(side), call.goalX.On(side), call.goalY.On(side)};
    const trailgrid::AnyAngleOptions options = AnyAngleOptionsOf(call.options);
    const std::string text = "AnyAngleSearcher::Find(" + Cell({q.StartX, q.StartY}) + " to " + Cell({q.GoalX, q.GoalY}) +
                             ", budget " + Text(options.Budget) + (options.ClosestIfUnreachable ? ", closest" : "") +
                             (area.model ? ")" : ", null area)");
    ++reach.anyAngle;
    trailgrid::AnyAngleSearcher searcher(area.handle);
    std::vector<trailgrid::AnyAnglePoint> path{{-7, -7}};
    const trailgrid::AnyAngleAnswer answer = searcher.Find(q, options, call.withList ? &path : nullptr);
    reach.anyAngleFound += answer.Result == SearchResult::Found;
    Outcome outcome;
    if (!area.model) {
        if (answer.Result != SearchResult::RefusedEndpoints || (call.withList && !path.empty()))
            outcome.fault = text + ": answered " + Result(answer.Result) + " on the null area";
        return outcome;
    }
    if (std::string fault = CheckAnyAngle(*area.model, q, options, answer, call.withList ? &path : nullptr); !fault.empty())
        outcome.fault = text + ": " + fault + " (" + AnyAngleText(answer) + ")";
    return outcome;
}

namespace {

std::vector<trailgrid::Query> QueriesOf(const Call& call, std::int32_t side) {
    std::vector<trailgrid::Query> queries;
    for (int i = 0; i < call.queryCount; ++i) {
        const Coordinate* c = call.queries[i];
        queries.push_back({c[0].On(side), c[1].On(side), c[2].On(side), c[3].On(side)});
    }
    return queries;
}

}  // namespace

Outcome RunFindBatch(Target area, const Call& call) {
    const std::int32_t side = SideOf(area);
    const std::vector<trailgrid::Query> queries = QueriesOf(call, side);
    const SearchOptions options = OptionsOf(call.options);
    std::string text = "FindBatch(" + Describe({}, options) + ", " + Text(call.threads) + " threads" +
                       (area.model ? "" : ", null area") + ")";
    for (const trailgrid::Query& q : queries) text += " [" + Cell({q.StartX, q.StartY}) + " to " + Cell({q.GoalX, q.GoalY}) + "]";
    ++reach.findBatches;
    reach.batchQueries += queries.size();
    trailgrid::BatchResults results{{SearchResult::Found}, {2.5}, {3, 9}, {{-7, -7}}};
    const std::size_t used = trailgrid::FindBatch(area.handle, queries.empty() ? nullptr : queries.data(), queries.size(),
                                                  options, call.threads, results);
    Outcome outcome;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + ": " + what;
        return outcome;
    };
    const std::size_t count = queries.size();
    if (!area.model) {
        if (used != 0 || !results.Results.empty() || !results.Points.empty()) return fail("ran on the null area");
        return outcome;
    }
    if (count > 0 && (used < 1 || used > count)) return fail("used " + Text(static_cast<std::int64_t>(used)) + " threads");
    if (results.Results.size() != count || results.Lengths.size() != count || results.Offsets.size() != count + 1 ||
        results.Offsets.back() != results.Points.size())
        return fail("the results are not laid out one per query");
    trailgrid::Searcher alone(area.handle);
    PathList path;
    for (std::size_t i = 0; i < count; ++i) {
        const SearchAnswer answer = alone.Find(queries[i], options, &path);
        if (results.Offsets[i] > results.Offsets[i + 1]) return fail("the offsets go down");
        const std::size_t points = results.Offsets[i + 1] - results.Offsets[i];
        std::vector<PathPoint> batch(results.Points.begin() + static_cast<std::ptrdiff_t>(results.Offsets[i]),
                                     results.Points.begin() + static_cast<std::ptrdiff_t>(results.Offsets[i] + points));
        const bool kept = answer.Result == SearchResult::Found || answer.Result == SearchResult::Partial ||
                          answer.Result == SearchResult::BudgetExceeded;
        if (results.Results[i] != answer.Result || results.Lengths[i] != (kept ? answer.Length : 0) ||
            batch != (kept ? PointsOf(path) : std::vector<PathPoint>{}))
            return fail("query " + Text(static_cast<std::int64_t>(i)) + ": in the batch " + Result(results.Results[i]) +
                        " length " + std::to_string(results.Lengths[i]) + ", alone " + AnswerText(answer));
        if (std::string fault = CheckFind(*area.model, queries[i], options, answer, &path); !fault.empty())
            return fail("query " + Text(static_cast<std::int64_t>(i)) + ": " + fault);
    }
    return outcome;
}

Outcome RunAnyAngleBatch(Target area, const Call& call) {
    const std::int32_t side = SideOf(area);
    const std::vector<trailgrid::Query> queries = QueriesOf(call, side);
    const trailgrid::AnyAngleOptions options = AnyAngleOptionsOf(call.options);
    std::string text = "AnyAngleBatch(budget " + Text(options.Budget) + (options.ClosestIfUnreachable ? ", closest" : "") +
                       ", " + Text(call.threads) + " threads" + (area.model ? "" : ", null area") + ")";
    for (const trailgrid::Query& q : queries) text += " [" + Cell({q.StartX, q.StartY}) + " to " + Cell({q.GoalX, q.GoalY}) + "]";
    ++reach.anyAngleBatches;
    reach.batchQueries += queries.size();
    trailgrid::AnyAngleBatchResults results;
    results.Offsets = {4, 5};
    const std::size_t used = trailgrid::AnyAngleBatch(area.handle, queries.empty() ? nullptr : queries.data(),
                                                      queries.size(), options, call.threads, results);
    Outcome outcome;
    const auto fail = [&](const std::string& what) {
        outcome.fault = text + ": " + what;
        return outcome;
    };
    const std::size_t count = queries.size();
    if (!area.model) {
        if (used != 0 || !results.Answers.empty() || !results.Points.empty()) return fail("ran on the null area");
        return outcome;
    }
    if (count > 0 && (used < 1 || used > count)) return fail("used " + Text(static_cast<std::int64_t>(used)) + " threads");
    if (results.Answers.size() != count || results.Offsets.size() != count + 1 || results.Offsets.back() != results.Points.size())
        return fail("the results are not laid out one per query");
    trailgrid::AnyAngleSearcher alone(area.handle);
    std::vector<trailgrid::AnyAnglePoint> path;
    for (std::size_t i = 0; i < count; ++i) {
        const trailgrid::AnyAngleAnswer answer = alone.Find(queries[i], options, &path);
        if (results.Offsets[i] > results.Offsets[i + 1]) return fail("the offsets go down");
        bool same = SameAnyAngle(answer, results.Answers[i]) && results.Offsets[i + 1] - results.Offsets[i] == path.size();
        for (std::size_t k = 0; same && k < path.size(); ++k) {
            const trailgrid::AnyAnglePoint& p = results.Points[results.Offsets[i] + k];
            same = p.X == path[k].X && p.Y == path[k].Y;
        }
        if (!same)
            return fail("query " + Text(static_cast<std::int64_t>(i)) + ": in the batch " + AnyAngleText(results.Answers[i]) +
                        ", alone " + AnyAngleText(answer));
    }
    return outcome;
}

void ReportCapabilityReach() {
    const auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    std::fprintf(stderr,
                 "trailgrid_fuzz reach: cost edits %llu (%llu made); Find %llu (found %llu; weighted %llu, found %llu; "
                 "agents %llu, found %llu; closest %llu, partial %llu; budgets %llu, exceeded %llu; tables %llu, "
                 "found %llu); slices %llu (%llu run, %llu edited between); nearest %llu (found %llu); fields %llu "
                 "(found %llu); sight %llu (seen %llu); smooth %llu (smoothed %llu); any-angle %llu (found %llu, "
                 "%llu against the reference); FindBatch %llu, AnyAngleBatch %llu (%llu queries)\n",
                 u(reach.costEdits), u(reach.costEditsMade), u(reach.finds), u(reach.found), u(reach.weighted),
                 u(reach.weightedFound), u(reach.agents), u(reach.agentsFound), u(reach.closest), u(reach.partial),
                 u(reach.budgets), u(reach.budgetExceeded), u(reach.tables), u(reach.tablesFound), u(reach.sliced),
                 u(reach.slicedRan), u(reach.slicesEdited), u(reach.nearest), u(reach.nearestFound), u(reach.fields),
                 u(reach.fieldsFound), u(reach.sights), u(reach.seen), u(reach.smooths), u(reach.smoothed),
                 u(reach.anyAngle), u(reach.anyAngleFound), u(reach.anyAngleChecked), u(reach.findBatches),
                 u(reach.anyAngleBatches), u(reach.batchQueries));
}
