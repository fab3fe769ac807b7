// The nearest of many goals and of many starts under terrain costs, against
// the weighted reference: least costs exactly, legal paths, budgets and bad
// input.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "terrainqueries/weighted_test_support.h"

namespace {

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

bool SamePoint(PathPoint a, PathPoint b) { return a.X == b.X && a.Y == b.Y; }

// The least sums over cells [free ones only], and whether any is reached.
struct Least {
    bool Found = false;
    WeightedSums Sums;
};
Least LeastOver(const Terrain& terrain, const WeightedCosts& costs, const std::vector<PathPoint>& cells) {
    Least least;
    for (const PathPoint& c : cells) {
        const std::size_t at = terrain.Cells.Index(c.X, c.Y);
        if (terrain.Cells.Wall(c.X, c.Y) || !costs.Reached[at]) continue;
        if (!least.Found || Cheaper(costs.Sums[at], least.Sums)) least = Least{true, costs.Sums[at]};
    }
    return least;
}

std::vector<PathPoint> RandomCells(std::int32_t side, std::size_t count, std::mt19937& random) {
    std::uniform_int_distribution<std::int32_t> inner(1, side - 2);
    std::vector<PathPoint> cells;
    for (std::size_t i = 0; i < count; ++i) cells.push_back(PathPoint{inner(random), inner(random)});
    return cells;
}

// Checks an answer of either direction against the least from the
// reference: the chosen cell as cheap as the least, the path from it or to
// it legal and of exactly that cost.
void CheckNearest(const Terrain& terrain, trailgrid::CornerRule rule, const SearchAnswer& answer,
                  const PathList& path, const Least& least, const std::vector<PathPoint>& many, bool manyAreGoals,
                  PathPoint one, bool everyCell, const std::string& where) {
    ASSERT_EQ(answer.Result, least.Found ? SearchResult::Found : SearchResult::NoPath) << where;
    if (!least.Found) {
        EXPECT_TRUE(path.empty()) << where;
        EXPECT_EQ(answer.Index, -1) << where;
        return;
    }
    ASSERT_GE(answer.Index, 0) << where;
    ASSERT_LT(answer.Index, static_cast<std::int64_t>(many.size())) << where;
    const PathPoint chosen = many[static_cast<std::size_t>(answer.Index)];
    // A cell given twice answers its first index.
    for (std::int64_t i = 0; i < answer.Index; ++i)
        EXPECT_FALSE(SamePoint(many[static_cast<std::size_t>(i)], chosen)) << where << ": a later index of a cell";
    const PathPoint start = manyAreGoals ? one : chosen;
    const PathPoint goal = manyAreGoals ? chosen : one;
    EXPECT_TRUE(SamePoint(answer.Reached, goal)) << where;
    EXPECT_DOUBLE_EQ(answer.Length, WeightedLength(least.Sums)) << where;
    ExpectCheapestPath(terrain, path, start, goal, everyCell, rule, least.Sums, where);
}

TEST(WeightedNearest, MatchesTheReferenceOnRandomTerrain) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::size_t Many;
        const char* why;
    };
    const Case cases[] = {
        {16, 0.0, 2, "open ground, two cells"},
        {16, 0.35, 5, "walls: some cells on walls or in other regions"},
        {32, 0.2, 1, "one cell: Find's search"},
        {32, 0.1, 12, "many cells"},
        {64, 0.25, 4, "a larger area"},
        {64, 0.4, 30, "dense walls, many cells, islands"},
    };
    std::uint32_t seed = 6100;
    for (const Case& c : cases)
        for (const CostKind kind : AllCostKinds) {
            ++seed;
            const TerrainArea ground(c.Side, c.Walls, kind, seed);
            const Terrain& terrain = ground.Ground;
            trailgrid::Searcher searcher(ground.Area.Handle());
            std::mt19937 random(seed);
            for (int round = 0; round < 3; ++round) {
                std::vector<PathPoint> many = RandomCells(c.Side, c.Many, random);
                if (round == 2) many.push_back(many.front());  // a cell given twice
                const PathPoint one = RandomCells(c.Side, 1, random)[0];
                const bool oneFree = !terrain.Cells.Wall(one.X, one.Y);
                for (const trailgrid::CornerRule rule : BothRules) {
                    WeightedCosts costs;
                    if (oneFree) costs = CheapestWeightedCosts(terrain, one, StepRuleOf(rule));
                    const Least least = oneFree ? LeastOver(terrain, costs, many) : Least{};
                    for (const TerrainSearch search : {TerrainSearch::JumpPoints, TerrainSearch::AStar})
                        for (const bool everyCell : {false, true}) {
                            SearchOptions options;
                            options.Rule = rule;
                            options.Terrain = search;
                            options.EveryCell = everyCell;
                            const std::string where =
                                std::string(c.why) + ", seed " + std::to_string(seed) + " " + Name(kind) +
                                " round " + std::to_string(round) + " " + RuleName(rule) +
                                (search == TerrainSearch::AStar ? " A*" : " jumps") + (everyCell ? " cells" : " turns");
                            PathList path;
                            const SearchAnswer toGoal = searcher.FindNearest(one, many.data(), many.size(), options, &path);
                            CheckNearest(terrain, rule, toGoal, path, least, many, true, one, everyCell,
                                         where + " to the nearest goal");
                            const SearchAnswer fromStart =
                                searcher.FindFromNearest(many.data(), many.size(), one, options, &path);
                            CheckNearest(terrain, rule, fromStart, path, least, many, false, one, everyCell,
                                         where + " from the nearest start");
                        }
                }
            }
        }
}

// A budget of the answer's own records gives the answer again; one of a
// single record stops with no path; within it, the records held stay
// within the budget.
TEST(WeightedNearest, BudgetsBoundTheSpread) {
    const TerrainArea ground(64, 0.15, CostKind::Blobs, 6200);
    const PathPoint start{5, 5};
    const std::vector<PathPoint> goals{PathPoint{60, 60}, PathPoint{50, 10}, PathPoint{12, 58}};
    // NB: free goals, so that the spread runs rather than Find's search.
    for (const PathPoint& p : goals) DeleteWall(p.X, p.Y, ground.Area.Handle());
    DeleteWall(start.X, start.Y, ground.Area.Handle());
    trailgrid::Searcher searcher(ground.Area.Handle());
    SearchOptions options;
    options.Terrain = TerrainSearch::JumpPoints;
    PathList path;
    const SearchAnswer free = searcher.FindNearest(start, goals.data(), goals.size(), options, &path);
    ASSERT_EQ(free.Result, SearchResult::Found);
    const std::vector<PathPoint> points = PointsOf(path);
    options.MaxRecords = free.Records;
    const SearchAnswer within = searcher.FindNearest(start, goals.data(), goals.size(), options, &path);
    EXPECT_EQ(within.Result, SearchResult::Found);
    EXPECT_EQ(within.Index, free.Index);
    EXPECT_EQ(within.Length, free.Length);
    EXPECT_EQ(PointsOf(path), points);
    options.MaxRecords = free.Records / 2;
    const SearchAnswer half = searcher.FindNearest(start, goals.data(), goals.size(), options, &path);
    EXPECT_EQ(half.Result, SearchResult::BudgetExceeded);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(half.Index, -1);
    // The spread checks before each expansion; one expansion adds at most
    // eight records.
    EXPECT_LE(half.Records, free.Records / 2 + 8);
    options.MaxRecords = 1;
    EXPECT_EQ(searcher.FindFromNearest(goals.data(), goals.size(), start, options, &path).Result,
              SearchResult::BudgetExceeded);
}

TEST(WeightedNearest, BadInputGetsAClearAnswer) {
    const TerrainArea ground(32, 0.0, CostKind::Classes, 6300);
    AddWall(9, 9, ground.Area.Handle());
    trailgrid::Searcher searcher(ground.Area.Handle());
    SearchOptions plain;
    plain.Terrain = TerrainSearch::JumpPoints;
    SearchOptions wide = plain;
    wide.AgentSize = 0;
    SearchOptions closest = plain;
    closest.ClosestIfUnreachable = true;
    SearchOptions noBudget = plain;
    noBudget.MaxRecords = 0;
    struct Case {
        PathPoint One;
        std::vector<PathPoint> Many;
        SearchOptions Options;
        SearchResult Expected;
        const char* why;
    };
    const std::vector<PathPoint> two{PathPoint{20, 20}, PathPoint{25, 3}};
    const Case cases[] = {
        {{5, 5}, two, wide, SearchResult::RefusedOptions, "an agent size there are no maps of"},
        {{5, 5}, two, closest, SearchResult::RefusedOptions, "closest cells"},
        {{5, 5}, two, noBudget, SearchResult::RefusedOptions, "a budget of 0"},
        {{5, 5}, {}, plain, SearchResult::RefusedEndpoints, "no cells"},
        {{0, 5}, two, plain, SearchResult::RefusedEndpoints, "one cell on the ring"},
        {{5, 5}, {PathPoint{20, 20}, PathPoint{31, 3}}, plain, SearchResult::RefusedEndpoints, "a cell on the ring"},
        {{9, 9}, two, plain, SearchResult::NoPath, "the one cell a wall"},
        {{5, 5}, {PathPoint{9, 9}}, plain, SearchResult::NoPath, "every other cell a wall"},
    };
    for (const Case& c : cases) {
        PathList path;
        path.Insert() = PathPoint{1, 1};
        const SearchAnswer goal =
            searcher.FindNearest(c.One, c.Many.empty() ? nullptr : c.Many.data(), c.Many.size(), c.Options, &path);
        EXPECT_EQ(goal.Result, c.Expected) << c.why;
        EXPECT_TRUE(path.empty()) << c.why;
        EXPECT_EQ(goal.Index, -1) << c.why;
        path.Insert() = PathPoint{1, 1};
        const SearchAnswer start = searcher.FindFromNearest(c.Many.empty() ? nullptr : c.Many.data(), c.Many.size(),
                                                            c.One, c.Options, &path);
        EXPECT_EQ(start.Result, c.Expected) << c.why;
        EXPECT_TRUE(path.empty()) << c.why;
    }
}

}  // namespace
