// The queries beyond Find for agents of every size on terrain: budgets,
// closest positions, the nearest of many goals and starts, and slices,
// each against the weighted reference over the agent's positions and the
// sums of the cells they cover (support/weighted_costs.h), on random areas
// of sizes 1 to 8 and 32 under both corner rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/octile_costs.h"
#include "terrainqueries/weighted_test_support.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

bool SamePoint(PathPoint a, PathPoint b) { return a.X == b.X && a.Y == b.Y; }

// a below b exactly: x < y sqrt 2 for the differences of their sums.
bool Below(const WeightedSums& a, const WeightedSums& b) {
    // Moving the terms across turns a.Straight + a.Diagonal sqrt 2 < b.Straight + b.Diagonal sqrt
    // 2 into x < y sqrt 2, which whole numbers decide by squaring, without rounding. 7 straight
    // against 5 diagonal gives 49 < 50, so the first is below; 3 against 2 gives 9 < 8, so it is
    // not.
    const std::int64_t x = a.Straight - b.Straight;
    const std::int64_t y = b.Diagonal - a.Diagonal;
    // Squaring drops the signs, so they are settled first. A negative x is below any y of 0 or
    // more; when both are negative the larger square is the smaller number, hence the turned
    // comparison.
    if (x < 0) return y >= 0 || x * x > 2 * y * y;
    // With x at 0 or more only a positive y can exceed it. Equal sums give x = 0 and y = 0 and
    // come out false here, so the order is strict.
    return y > 0 && x * x < 2 * y * y;
}

// One row of the table: the side of the square area, the wall density handed to TerrainArea, the
// agent's size, and the text that opens the failure messages.
struct SizeCase {
    std::int32_t Side;
    double Walls;
    std::int32_t Size;
    const char* why;
};

// Fewer walls for wider agents, so that most of them still have room.
constexpr SizeCase Sizes[] = {
    {32, 0.15, 1, "size 1: the cells themselves"},
    {32, 0.06, 2, "size 2"},
    {32, 0.05, 3, "size 3"},
    {32, 0.04, 4, "size 4"},
    {32, 0.03, 5, "size 5"},
    {32, 0.02, 6, "size 6"},
    {32, 0.015, 7, "size 7"},
    {32, 0.01, 8, "size 8"},
    {64, 0.001, 32, "size 32: sums of 1024 cells"},
};

// What a test gets for one area. Area and Ground refer to locals of the loop in ForEverySize, so a
// Setting is good only during the call it is passed to and must not be kept.
struct Setting {
    const TerrainArea& Area;
    const AgentGround& Ground;
    std::int32_t Size;
    std::uint32_t Seed;
    std::string Where;
};

// Every size under costs of many values and of long runs, each on an area
// of its own from a seed of its own.
void ForEverySize(std::uint32_t seed, const std::function<void(const Setting&)>& test) {
    // Nine sizes and two kinds of cost make 18 areas. An ASSERT that fails inside a test's lambda
    // returns from that call only, so the remaining areas still run.
    for (const SizeCase& c : Sizes)
        for (const CostKind kind : {CostKind::Uniform, CostKind::Blobs}) {
            // Raised before its first use, so a base of 11000 gives the seeds 11001 to 11018. The
            // tests' bases lie 1000 apart, which keeps their seeds distinct.
            ++seed;
            const TerrainArea area(c.Side, c.Walls, kind, seed);
            const AgentGround ground = AgentGroundOf(area.Ground, c.Size);
            test(Setting{area, ground, c.Size, seed,
                         std::string(c.why) + ", seed " + std::to_string(seed) + " " + Name(kind)});
        }
}

// The positions where the agent fits.
std::vector<PathPoint> FreePositions(const Grid& positions) {
    // Filled row by row, so an index drawn from a given seed names the same position on each run.
    std::vector<PathPoint> free;
    for (std::int32_t y = 0; y < positions.Height; ++y)
        for (std::int32_t x = 0; x < positions.Width; ++x)
            if (!positions.Wall(x, y)) free.push_back(PathPoint{x, y});
    return free;
}

// Queries between free positions, one goal in four anywhere the agent
// stays inside, free or not.
std::vector<Query> PositionQueries(const Setting& s, std::size_t count) {
    const std::vector<PathPoint> free = FreePositions(s.Ground.Positions);
    std::vector<Query> queries;
    // With no free position, free.size() - 1 below would wrap round to a huge index. The callers
    // then have no queries to loop over.
    if (free.empty()) return queries;
    std::mt19937 random(s.Seed);
    std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
    // An agent at p covers p to p + Size - 1 and must stay off the ring at 0 and Width - 1. With
    // Width 32 and size 3 the range is 1 to 28, and an agent at 28 covers up to 30. One range
    // serves x and y because the areas are square.
    std::uniform_int_distribution<std::int32_t> inner(1, s.Ground.Positions.Width - 1 - s.Size);
    for (std::size_t i = 0; i < count; ++i) {
        const PathPoint start = free[pick(random)];
        // Indices 3, 7 and 11 get the goal that may lie on a wall. The start is free in every
        // query, which the tests rely on when they spread the reference from it.
        const PathPoint goal = i % 4 == 3 ? PathPoint{inner(random), inner(random)} : free[pick(random)];
        queries.push_back(Query{start.X, start.Y, goal.X, goal.Y});
    }
    return queries;
}

// Sets the fields the tests vary and leaves MaxRecords and ClosestIfUnreachable at their defaults,
// for the caller to change afterwards.
SearchOptions TerrainOptions(std::int32_t size, CornerRule rule, TerrainSearch search, bool everyCell) {
    SearchOptions options;
    options.Rule = rule;
    options.Terrain = search;
    options.AgentSize = size;
    options.EveryCell = everyCell;
    return options;
}

// Checks path [from start to end, in the answer's shape] on the agent's
// positions, and that it costs exactly least.
void ExpectCheapestWay(const AgentGround& ground, const PathList& path, PathPoint start, PathPoint end,
                       bool everyCell, CornerRule rule, const WeightedSums& least, const std::string& where) {
    const std::vector<PathPoint> points = PointsOf(path);
    const PathCheck check = CheckPath(ground.Positions, points, start, end,
                                      everyCell ? PathShape::Steps : PathShape::Legs, StepRuleOf(rule));
    // A failure here leaves this helper alone and the calling test carries on. It comes before the
    // sums, which mean nothing for a way that is broken.
    ASSERT_TRUE(check.Valid()) << where << ": " << check.Problem << " in " << PathText(points);
    // Turning points alone would leave out the positions between them, so CellsAlong fills those
    // in before the costs are summed.
    const WeightedSums sums = SumsOver(ground.Positions, ground.Sums, everyCell ? points : CellsAlong(points));
    // Several ways may be cheapest, yet they all share the same two sums: sqrt 2 is irrational, so
    // different pairs of whole numbers cannot add up to the same cost. The comparison can thus be
    // exact without fixing which way the search picks.
    EXPECT_TRUE(sums == least) << where << ": the way's sums " << sums.Straight << " + " << sums.Diagonal
                               << " sqrt 2, the least " << least.Straight << " + " << least.Diagonal
                               << " sqrt 2 in " << PathText(points);
}

WeightedCosts CostsFrom(const Setting& s, PathPoint source, CornerRule rule) {
    // One spread covers all goals from this source. Look up Reached by Positions.Index before
    // reading Sums at the same index.
    return CheapestCostsOver(s.Ground.Positions, s.Ground.Sums, {source}, StepRuleOf(rule));
}

// A budget of the whole answer's records or more answers as without one;
// a smaller one either does too or stops with BudgetExceeded, no path, and
// (for the spread of wider agents, which checks before each expansion)
// at most eight records past the budget.
TEST(WeightedAgentQueries, BudgetsMatchTheUnboundedAnswer) {
    int stopped = 0;
    ForEverySize(11000, [&](const Setting& s) {
        // One Searcher serves all queries, rules and searches on this area, so anything a Find
        // left behind would show up in a later one.
        trailgrid::Searcher searcher(s.Area.Area.Handle());
        for (const Query& q : PositionQueries(s, 4))
            for (const CornerRule rule : BothRules)
                for (const TerrainSearch search : {TerrainSearch::JumpPoints, TerrainSearch::AStar}) {
                    // The parity of the goal's x picks the path shape, which mixes both shapes
                    // among the queries without doubling the searches.
                    const bool everyCell = q.GoalX % 2 == 0;
                    const std::string where = s.Where + " " + RuleName(rule) + " " + Describe(q);
                    SearchOptions options = TerrainOptions(s.Size, rule, search, everyCell);
                    PathList wholePath;
                    const SearchAnswer whole = searcher.Find(q, options, &wholePath);
                    const PathPoint start{q.StartX, q.StartY}, goal{q.GoalX, q.GoalY};
                    const bool goalFree = !s.Ground.Positions.Wall(goal.X, goal.Y);
                    const WeightedCosts least = CostsFrom(s, start, rule);
                    // A goal on a wall is settled before the reference is looked up. The start
                    // needs no such test, as PositionQueries draws it from the free positions.
                    const bool reached = goalFree && least.Reached[s.Ground.Positions.Index(goal.X, goal.Y)];
                    // The unbounded answer is checked against the reference first, because the
                    // bounded ones are then measured by it.
                    ASSERT_EQ(whole.Result, reached ? SearchResult::Found : SearchResult::NoPath) << where;
                    if (reached) {
                        EXPECT_EQ(whole.Length,
                                  AgentLength(least.Sums[s.Ground.Positions.Index(goal.X, goal.Y)], s.Size))
                            << where;
                    }
                    // Kept at 1 or more, since a budget of 0 is refused as an option and would not
                    // test a stop.
                    const std::int64_t records = whole.Records < 1 ? 1 : whole.Records;
                    // With 40 records the budgets are 1, 20, 40 and 45: two below the need, the
                    // need itself and one above it. With 1 record the half is 0 and gets skipped.
                    for (const std::int64_t budget : {std::int64_t{1}, records / 2, records, records + 5}) {
                        if (budget < 1) continue;
                        options.MaxRecords = budget;
                        PathList path;
                        // A stale point goes in first, so that an empty path after a stop shows
                        // that Find cleared it and did not merely leave it alone.
                        path.Insert() = PathPoint{1, 1};
                        const SearchAnswer bounded = searcher.Find(q, options, &path);
                        const std::string at = where + ", budget " + std::to_string(budget);
                        if (bounded.Result == SearchResult::BudgetExceeded) {
                            ++stopped;
                            // A stop is right only when the whole answer takes more than the
                            // budget, so stopping at records or records + 5 fails here.
                            EXPECT_LT(budget, whole.Records) << at;
                            EXPECT_TRUE(path.empty()) << at;
                            EXPECT_EQ(bounded.Length, 0) << at;
                            if (s.Size > 1) {
                                // For a budget of 20 the count may read 28 at most.
                                EXPECT_LE(bounded.Records, budget + 8) << at;
                            }
                            continue;
                        }
                        // NB: a size-one search that starts on its goal,
                        // or ends at once, may stop within any budget.
                        if (s.Size > 1 && budget == 1 && reached && !SamePoint(start, goal))
                            ADD_FAILURE() << at << ": a budget of one record went past the start";
                        // A search that was not stopped must match in everything, down to the
                        // records counted and the points of the path: a budget may cut a search
                        // short but not steer it.
                        EXPECT_EQ(bounded.Result, whole.Result) << at;
                        EXPECT_EQ(bounded.Length, whole.Length) << at;
                        EXPECT_EQ(bounded.Records, whole.Records) << at;
                        EXPECT_EQ(PointsOf(path), PointsOf(wholePath)) << at;
                    }
                }
    });
    // If hardly any budget stopped a search, the checks above would pass without having tested a
    // stop.
    EXPECT_GT(stopped, 50) << "the budgets stopped too few searches to tell";
}

// The closest reachable position: the reference's nearest reached position
// (octile distance to the goal, walls ignored; of equally near ones the
// cheapest, then least y, then least x) and a way of least cost to it.
TEST(WeightedAgentQueries, ClosestPositionsMatchTheReference) {
    int partial = 0;
    ForEverySize(12000, [&](const Setting& s) {
        trailgrid::Searcher searcher(s.Area.Area.Handle());
        const std::int32_t side = s.Ground.Positions.Width;
        std::mt19937 random(s.Seed);
        std::uniform_int_distribution<std::int32_t> any(0, side - 1);
        std::vector<Query> queries = PositionQueries(s, 6);
        // Goals anywhere in the area, the ring and beyond the agent's reach
        // included.
        for (std::size_t i = 0; i < queries.size(); i += 2) {
            // Of the six queries, 0, 2 and 4 get such a goal. Query 3 keeps its goal inside the
            // ring, free or not, and 1 and 5 keep free ones.
            queries[i].GoalX = any(random);
            queries[i].GoalY = any(random);
        }
        for (const Query& q : queries)
            for (const CornerRule rule : BothRules) {
                const PathPoint start{q.StartX, q.StartY}, goal{q.GoalX, q.GoalY};
                const WeightedCosts least = CostsFrom(s, start, rule);
                // The weighted sums go in as the costs, so positions equally near the goal are
                // ranked by what the terrain makes them cost.
                const NearestReached nearest =
                    NearestReachedCell(s.Ground.Positions, OctileCosts{least.Sums, least.Reached}, goal);
                // The start is free and counts as reached, so there is a nearest position even if
                // the agent cannot move from it.
                ASSERT_TRUE(nearest.Found) << s.Where;
                // A reached goal is at distance 0 from itself and no other position can come
                // before it, so this is true exactly when a full way exists.
                const bool goalReached = SamePoint(nearest.Cell, goal);
                for (const TerrainSearch search : {TerrainSearch::JumpPoints, TerrainSearch::AStar}) {
                    // The shape is tied to the search: A* answers with every cell, jump points
                    // with turns only.
                    const bool everyCell = search == TerrainSearch::AStar;
                    const std::string where = s.Where + " " + RuleName(rule) + " " + Describe(q) +
                                              (everyCell ? " cells" : " turns");
                    SearchOptions options = TerrainOptions(s.Size, rule, search, everyCell);
                    options.ClosestIfUnreachable = true;
                    PathList path;
                    const SearchAnswer answer = searcher.Find(q, options, &path);
                    ASSERT_EQ(answer.Result, goalReached ? SearchResult::Found : SearchResult::Partial) << where;
                    partial += answer.Result == SearchResult::Partial;
                    EXPECT_TRUE(SamePoint(answer.Reached, nearest.Cell))
                        << where << ": reached " << PointText(answer.Reached) << ", the reference's "
                        << PointText(nearest.Cell);
                    // The length is the cost of the way to the position reached; the distance left
                    // to the goal is not added.
                    EXPECT_EQ(answer.Length, AgentLength(nearest.Cost, s.Size)) << where;
                    ExpectCheapestWay(s.Ground, path, start, nearest.Cell, everyCell, rule, nearest.Cost, where);
                    // The budget covers the whole answer.
                    options.MaxRecords = answer.Records;
                    // The same search with exactly the records it reported. If it took records
                    // that it did not report, it would stop here.
                    const SearchAnswer within = searcher.Find(q, options, nullptr);
                    EXPECT_EQ(within.Result, answer.Result) << where << ", a budget of its records";
                    EXPECT_EQ(within.Length, answer.Length) << where << ", a budget of its records";
                    // Checked only where the way leaves the start, since one record cannot hold a
                    // way to another position. Size 1 is left out, as in the budget test.
                    if (s.Size > 1 && !SamePoint(start, nearest.Cell)) {
                        options.MaxRecords = 1;
                        path.Insert() = PathPoint{1, 1};
                        EXPECT_EQ(searcher.Find(q, options, &path).Result, SearchResult::BudgetExceeded) << where;
                        EXPECT_TRUE(path.empty()) << where;
                    }
                }
            }
    });
    // Without enough goals out of reach the test would only repeat what plain Find shows.
    EXPECT_GT(partial, 20) << "too few goals out of reach to tell";
}

// Starts or goals where the agent does not fit are left out; of the rest
// the cheapest by the reference, its index naming a cell of that cost.
TEST(WeightedAgentQueries, NearestOfManyMatchesTheReference) {
    ForEverySize(13000, [&](const Setting& s) {
        trailgrid::Searcher searcher(s.Area.Area.Handle());
        const std::vector<Query> queries = PositionQueries(s, 12);
        const Grid& positions = s.Ground.Positions;
        // Twelve queries make groups at 0, 4 and 8. Each lends its first start as the single end
        // and its first goals as the many: 1, 2 and 3 of them.
        for (std::size_t i = 0; i + 4 <= queries.size(); i += 4) {
            const PathPoint one{queries[i].StartX, queries[i].StartY};
            std::vector<PathPoint> many;
            for (std::size_t j = i; j < i + 4 && many.size() < 1 + (i / 4) % 4; ++j)
                many.push_back(PathPoint{queries[j].GoalX, queries[j].GoalY});
            for (const CornerRule rule : BothRules) {
                // Steps cost alike either way, so one spread from one cell
                // weighs both directions.
                const WeightedCosts least = CostsFrom(s, one, rule);
                // best means nothing until any is true, so the first reached goal sets it without
                // a comparison.
                bool any = false;
                WeightedSums best;
                for (const PathPoint& p : many)
                    if (!positions.Wall(p.X, p.Y) && least.Reached[positions.Index(p.X, p.Y)]) {
                        const WeightedSums sums = least.Sums[positions.Index(p.X, p.Y)];
                        if (!any || Below(sums, best)) best = sums;
                        any = true;
                    }
                for (const bool toMany : {true, false}) {
                    // Strict to many and the other rule from many give every cell, the other two
                    // pairs give turns. Each direction and each rule so meets both shapes in four
                    // runs instead of eight.
                    const bool everyCell = toMany == (rule == CornerRule::Strict);
                    const SearchOptions options = TerrainOptions(s.Size, rule, TerrainSearch::JumpPoints, everyCell);
                    std::string where = s.Where + " " + RuleName(rule) + (toMany ? " to " : " from ") +
                                        std::to_string(many.size()) + " near " + PointText(one);
                    PathList path;
                    const SearchAnswer answer = toMany
                                                    ? searcher.FindNearest(one, many.data(), many.size(), options, &path)
                                                    : searcher.FindFromNearest(many.data(), many.size(), one, options,
                                                                               &path);
                    if (!any) {
                        EXPECT_EQ(answer.Result, SearchResult::NoPath) << where;
                        EXPECT_TRUE(path.empty()) << where;
                        continue;
                    }
                    ASSERT_EQ(answer.Result, SearchResult::Found) << where;
                    // The index is checked before it is used, so a wrong one fails the test and
                    // does not read outside many.
                    ASSERT_GE(answer.Index, 0) << where;
                    ASSERT_LT(answer.Index, static_cast<std::int64_t>(many.size())) << where;
                    const PathPoint chosen = many[static_cast<std::size_t>(answer.Index)];
                    where += ", chose " + PointText(chosen);
                    // Reached is the end of the way: the chosen goal when going to many, the
                    // single goal when coming from them.
                    EXPECT_TRUE(SamePoint(answer.Reached, toMany ? chosen : one)) << where;
                    // Among equally cheap ones any may be chosen, so the index is not compared
                    // with the reference. The cost here and the way below show that the chosen one
                    // is as cheap as best.
                    EXPECT_EQ(answer.Length, AgentLength(best, s.Size)) << where;
                    ExpectCheapestWay(s.Ground, path, toMany ? one : chosen, toMany ? chosen : one, everyCell, rule,
                                      best, where);
                    // The records reported must be enough to repeat the search in either
                    // direction.
                    SearchOptions bounded = options;
                    bounded.MaxRecords = answer.Records;
                    const SearchAnswer within = toMany
                                                    ? searcher.FindNearest(one, many.data(), many.size(), bounded, nullptr)
                                                    : searcher.FindFromNearest(many.data(), many.size(), one, bounded,
                                                                               nullptr);
                    EXPECT_EQ(within.Result, SearchResult::Found) << where << ", a budget of its records";
                    EXPECT_EQ(within.Length, answer.Length) << where << ", a budget of its records";
                }
            }
        }
    });
}

// Sliced: every slice takes at least its records and shows no path; the
// end is Find's answer (result, cost, reached; for wider agents, which
// Find serves by the same spread, records and path too), its path a
// cheapest one by the reference. Another search between the slices does
// not disturb them.
TEST(WeightedAgentQueries, SlicesGiveFindsAnswer) {
    ForEverySize(14000, [&](const Setting& s) {
        trailgrid::Searcher searcher(s.Area.Area.Handle());
        // The answers to compare with come from a second Searcher, so what the first one holds
        // between slices is disturbed only on purpose, further down.
        trailgrid::Searcher other(s.Area.Area.Handle());
        const std::vector<Query> queries = PositionQueries(s, 4);
        for (std::size_t n = 0; n < queries.size(); ++n) {
            const Query& q = queries[n];
            for (const CornerRule rule : BothRules) {
                const bool everyCell = n % 2 == 1;
                SearchOptions options = TerrainOptions(s.Size, rule, TerrainSearch::JumpPoints, everyCell);
                // Half the searches under a budget that may stop them.
                PathList alonePath;
                const SearchAnswer whole = other.Find(q, options, nullptr);
                // Queries 2 and 3 get just over half the records: 40 give a budget of 21. whole
                // was taken before this line and remains the answer without that budget.
                if (n >= 2) options.MaxRecords = whole.Records / 2 + 1;
                const SearchAnswer alone = other.Find(q, options, &alonePath);
                // One record at a time, a few, and 2 to the 40th, far more than these areas can
                // use, which runs the search to its end in one call.
                for (const std::int64_t slice : {std::int64_t{1}, std::int64_t{9}, std::int64_t{1} << 40}) {
                    const std::string where = s.Where + " " + RuleName(rule) + " " + Describe(q) + ", slices of " +
                                              std::to_string(slice) + ", budget " +
                                              std::to_string(options.MaxRecords);
                    const SearchResult begun = searcher.Begin(q, options);
                    // Begin may settle the answer itself. It must then agree with Find, must not
                    // say Found, as it has no path to fill, and must leave no search to continue.
                    if (begun != SearchResult::Searching) {
                        EXPECT_EQ(begun, alone.Result) << where;
                        EXPECT_NE(begun, SearchResult::Found) << where;
                        EXPECT_EQ(searcher.Continue(slice, nullptr).Result, SearchResult::NoSearch) << where;
                        continue;
                    }
                    PathList path;
                    SearchAnswer answer;
                    // The count is taken to stand at 1 before the first slice, so an unfinished
                    // slice of 9 must show at least 10 records, and the next one at least 9 more
                    // than that.
                    std::int64_t held = 1;
                    for (int count = 0;; ++count) {
                        // Bounds the loop, so a search that makes no progress fails the test and
                        // does not hang it.
                        ASSERT_LT(count, 100000) << where << ": the slices do not end";
                        // Before the second, fifth and eighth slice and so on, the same Searcher
                        // runs a whole Find for the next query, and the sliced search must go on
                        // unharmed.
                        if (count % 3 == 1) searcher.Find(queries[(n + 1) % queries.size()], options, nullptr);
                        answer = searcher.Continue(slice, &path);
                        if (answer.Result != SearchResult::Searching) break;
                        EXPECT_GE(answer.Records, held + slice) << where;
                        EXPECT_TRUE(path.empty()) << where;
                        held = answer.Records;
                    }
                    EXPECT_EQ(searcher.Continue(slice, nullptr).Result, SearchResult::NoSearch) << where;
                    // Wider agents must end as Find does. For size 1, where the budget stopped
                    // Find, the sliced search may stop or finish: comparing the answer with itself
                    // lets both through, and a finished one is held against whole below.
                    ASSERT_EQ(answer.Result, s.Size > 1 || alone.Result != SearchResult::BudgetExceeded
                                                 ? alone.Result
                                                 : answer.Result)
                        << where;
                    if (s.Size > 1) {
                        EXPECT_EQ(answer.Records, alone.Records) << where;
                        EXPECT_EQ(PointsOf(path), PointsOf(alonePath)) << where;
                    }
                    if (answer.Result == SearchResult::BudgetExceeded) {
                        EXPECT_TRUE(path.empty()) << where;
                        continue;
                    }
                    // whole had no such budget, so a search that got to its end within one must
                    // give the same result.
                    ASSERT_EQ(answer.Result, whole.Result) << where;
                    if (answer.Result != SearchResult::Found) continue;
                    EXPECT_EQ(answer.Length, whole.Length) << where;
                    EXPECT_TRUE(SamePoint(answer.Reached, PathPoint{q.GoalX, q.GoalY})) << where;
                    const WeightedCosts least = CostsFrom(s, PathPoint{q.StartX, q.StartY}, rule);
                    ExpectCheapestWay(s.Ground, path, {q.StartX, q.StartY}, {q.GoalX, q.GoalY}, everyCell, rule,
                                      least.Sums[s.Ground.Positions.Index(q.GoalX, q.GoalY)], where);
                }
            }
        }
    });
}

// Edits between slices end the search, as they end the slices without
// terrain: wall edits, cost edits, bulk cost edits; a new Begin drops the
// search before it, of either kind.
TEST(WeightedAgentQueries, EditsBetweenSlicesEndTheSearch) {
    enum class Edit { Wall, FreeWall, Cost, Rectangle, Nothing };
    struct Case {
        std::int32_t Size;
        Edit What;
        SearchResult Expected;
        const char* why;
    };
    const Case cases[] = {
        {1, Edit::Wall, SearchResult::AreaEdited, "size 1, a wall added"},
        {1, Edit::Cost, SearchResult::AreaEdited, "size 1, a cell's cost"},
        {3, Edit::FreeWall, SearchResult::AreaEdited, "size 3, a wall removed"},
        {3, Edit::Rectangle, SearchResult::AreaEdited, "size 3, a rectangle's costs"},
        {3, Edit::Nothing, SearchResult::Found, "size 3, no edit: it goes on to the end"},
    };
    for (const Case& c : cases) {
        TerrainArea area(32, 0.0, CostKind::Classes, 15000);
        const AreaHandle handle = area.Area.Handle();
        // This wall stands before Begin, so FreeWall has something to remove, and it lies on the
        // diagonal from (2, 2) to (26, 26).
        AddWall(16, 16, handle);
        trailgrid::Searcher searcher(handle);
        SearchOptions options = TerrainOptions(c.Size, CornerRule::Corner, TerrainSearch::JumpPoints, false);
        const Query q{2, 2, 26, 26};
        ASSERT_EQ(searcher.Begin(q, options), SearchResult::Searching) << c.why;
        // Five records get the search under way but not to its end, so the edit falls in the
        // middle of it.
        ASSERT_EQ(searcher.Continue(5, nullptr).Result, SearchResult::Searching) << c.why;
        switch (c.What) {
        // The cell lies off the diagonal between the two ends, and the search must end all the
        // same.
        case Edit::Wall: AddWall(20, 5, handle); break;
        case Edit::FreeWall: DeleteWall(16, 16, handle); break;
        case Edit::Cost: ASSERT_EQ(trailgrid::SetCellCost(handle, 20, 5, 9), trailgrid::TerrainResult::Ok); break;
        case Edit::Rectangle:
            ASSERT_EQ(trailgrid::SetRectangleCost(handle, 5, 5, 4, 4, 200), trailgrid::TerrainResult::Ok);
            break;
        case Edit::Nothing: break;
        }
        PathList path;
        path.Insert() = PathPoint{1, 1};
        // A slice large enough to finish, so the case without an edit reaches Found in this one
        // call.
        const SearchAnswer answer = searcher.Continue(std::int64_t{1} << 40, &path);
        EXPECT_EQ(answer.Result, c.Expected) << c.why;
        // The stale point must be gone after an edit; without one the path holds the way.
        EXPECT_EQ(path.empty(), c.Expected != SearchResult::Found) << c.why;
        EXPECT_EQ(searcher.Continue(1, nullptr).Result, SearchResult::NoSearch) << c.why;
    }
    // A new Begin drops the search before it, of either kind.
    TerrainArea area(32, 0.0, CostKind::Classes, 15100);
    trailgrid::Searcher searcher(area.Area.Handle());
    SearchOptions terrain = TerrainOptions(2, CornerRule::Strict, TerrainSearch::AStar, true);
    SearchOptions plain;
    const Query far{2, 2, 28, 28}, near{2, 2, 4, 2};
    ASSERT_EQ(searcher.Begin(far, terrain), SearchResult::Searching);
    ASSERT_EQ(searcher.Continue(3, nullptr).Result, SearchResult::Searching);
    // Begun while the terrain search is still unfinished, with no call in between to close it.
    ASSERT_EQ(searcher.Begin(near, plain), SearchResult::Searching);
    SearchAnswer answer = searcher.Continue(std::int64_t{1} << 40, nullptr);
    EXPECT_EQ(answer.Result, SearchResult::Found);
    // From (2, 2) to (4, 2) are two straight steps, which cost 2 when no terrain is weighed.
    EXPECT_EQ(answer.Length, 2) << "the plain search's length, not the terrain's";
    ASSERT_EQ(searcher.Begin(far, plain), SearchResult::Searching);
    ASSERT_EQ(searcher.Begin(near, terrain), SearchResult::Searching);
    // Refusing a slice must not end the search: the next call carries it to its end.
    EXPECT_EQ(searcher.Continue(0, nullptr).Result, SearchResult::RefusedOptions) << "a slice of no records";
    answer = searcher.Continue(std::int64_t{1} << 40, nullptr);
    const SearchAnswer find = searcher.Find(near, terrain, nullptr);
    EXPECT_EQ(answer.Result, SearchResult::Found);
    EXPECT_EQ(answer.Length, find.Length) << "the terrain search's cost";
    // Equal records show that neither the dropped search nor the refused slice left anything in
    // the count.
    EXPECT_EQ(answer.Records, find.Records);
}

// Begin and Find must turn down the same queries with the same result, and a Begin that was turned
// down must leave nothing for Continue.
TEST(WeightedAgentQueries, SlicesRefuseWhatFindRefuses) {
    const TerrainArea area(32, 0.0, CostKind::Classes, 15200);
    // An agent of size 3 covers this wall from positions 8 to 10 on both axes, which gives the
    // table its blocked start (9, 9) and blocked goal (8, 9).
    AddWall(10, 10, area.Area.Handle());
    trailgrid::Searcher searcher(area.Area.Handle());
    const SearchOptions plain = TerrainOptions(3, CornerRule::Corner, TerrainSearch::JumpPoints, false);
    SearchOptions closest = plain;
    closest.ClosestIfUnreachable = true;
    SearchOptions noBudget = plain;
    noBudget.MaxRecords = 0;
    SearchOptions tooWide = plain;
    // One more than 32, the widest agent the other tests run.
    tooWide.AgentSize = 33;
    SearchOptions none = plain;
    none.AgentSize = 0;
    struct Case {
        Query Q;
        SearchOptions Options;
        SearchResult Expected;
        const char* why;
    };
    // Kept out of the table because Find serves this option, while the loop below requires Find
    // and Begin to give the same result.
    EXPECT_EQ(searcher.Begin({2, 2, 20, 20}, closest), SearchResult::RefusedOptions)
        << "closest cells, as the slices without terrain";
    // With size 3 a goal at x = 29 covers 29 to 31, and 31 is the ring of an area 32 wide. Such
    // ends are refused, while an agent that stays inside but covers a wall gets NoPath.
    const Case cases[] = {
        {{2, 2, 20, 20}, noBudget, SearchResult::RefusedOptions, "a budget of 0"},
        {{2, 2, 20, 20}, tooWide, SearchResult::RefusedOptions, "size 33"},
        {{2, 2, 20, 20}, none, SearchResult::RefusedOptions, "size 0"},
        {{2, 2, 29, 20}, plain, SearchResult::RefusedEndpoints, "the goal's agent would cover the ring"},
        {{0, 2, 20, 20}, plain, SearchResult::RefusedEndpoints, "a start on the ring"},
        {{9, 9, 20, 20}, plain, SearchResult::NoPath, "the start's agent covers a wall"},
        {{20, 20, 8, 9}, plain, SearchResult::NoPath, "the goal's agent covers a wall"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searcher.Begin(c.Q, c.Options), c.Expected) << c.why;
        EXPECT_EQ(searcher.Find(c.Q, c.Options, nullptr).Result, c.Expected) << c.why << ": Find agrees";
        EXPECT_EQ(searcher.Continue(10, nullptr).Result, SearchResult::NoSearch) << c.why;
    }
    // With no area at all the query is refused for its endpoints, and Continue still answers that
    // there is no search.
    trailgrid::Searcher nowhere(nullptr);
    EXPECT_EQ(nowhere.Begin({2, 2, 20, 20}, plain), SearchResult::RefusedEndpoints);
    EXPECT_EQ(nowhere.Continue(10, nullptr).Result, SearchResult::NoSearch);
}

}  // namespace
