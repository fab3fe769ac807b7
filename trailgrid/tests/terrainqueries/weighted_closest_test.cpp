// Find with terrain and ClosestIfUnreachable against the weighted
// reference: the reachable cell nearest to the goal by octile distance, of
// equally near ones the cheapest, then least y, then least x, and a path of
// least terrain cost to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/octile_costs.h"
#include "terrainqueries/weighted_test_support.h"

namespace {

using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

bool SamePoint(PathPoint a, PathPoint b) { return a.X == b.X && a.Y == b.Y; }

// Asks q under every search and path shape, and checks the answer against
// the reference's nearest reached cell under the weighted costs.
void ExpectClosest(trailgrid::Searcher& searcher, const Terrain& terrain, const Query& q, trailgrid::CornerRule rule,
                   const std::string& where) {
    const PathPoint start{q.StartX, q.StartY};
    const WeightedCosts costs = CheapestWeightedCosts(terrain, start, StepRuleOf(rule));
    // NB: the reference's tie rule orders by cost; the weighted sums order
    // as the octile sums do, so it takes them as they are.
    const NearestReached nearest = NearestReachedCell(terrain.Cells, OctileCosts{costs.Sums, costs.Reached},
                                                      PathPoint{q.GoalX, q.GoalY});
    ASSERT_TRUE(nearest.Found) << where;
    const bool goalReached = SamePoint(nearest.Cell, PathPoint{q.GoalX, q.GoalY});
    for (const TerrainSearch search : {TerrainSearch::JumpPoints, TerrainSearch::AStar})
        for (const bool everyCell : {false, true}) {
            SearchOptions options;
            options.Rule = rule;
            options.Terrain = search;
            options.EveryCell = everyCell;
            options.ClosestIfUnreachable = true;
            const std::string at = where + (search == TerrainSearch::AStar ? " A*" : " jumps") +
                                   (everyCell ? " cells" : " turns");
            PathList path;
            const SearchAnswer answer = searcher.Find(q, options, &path);
            ASSERT_EQ(answer.Result, goalReached ? SearchResult::Found : SearchResult::Partial) << at;
            EXPECT_TRUE(SamePoint(answer.Reached, nearest.Cell))
                << at << ": reached " << PointText(answer.Reached) << ", the reference's " << PointText(nearest.Cell);
            EXPECT_DOUBLE_EQ(answer.Length, WeightedLength(nearest.Cost)) << at;
            ExpectCheapestPath(terrain, path, start, nearest.Cell, everyCell, rule, nearest.Cost, at);
        }
}

TEST(WeightedClosest, MatchesTheReferenceOnRandomTerrain) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::size_t Queries;
        const char* why;
    };
    const Case cases[] = {
        {16, 0.0, 6, "open ground: every goal inside reached"},
        {16, 0.35, 10, "walls and islands"},
        {32, 0.45, 10, "dense walls: most goals in other regions"},
        {64, 0.4, 6, "a larger area"},
    };
    std::uint32_t seed = 7100;
    for (const Case& c : cases)
        for (const CostKind kind : AllCostKinds) {
            ++seed;
            const TerrainArea ground(c.Side, c.Walls, kind, seed);
            trailgrid::Searcher searcher(ground.Area.Handle());
            // Goals on the ring and beyond it one in four: any cell of the
            // area is a goal, outside is refused.
            for (const Query& q : RandomQueries(c.Side, c.Queries, seed, 4)) {
                if (!(q.StartX >= 1 && q.StartY >= 1 && q.StartX < c.Side - 1 && q.StartY < c.Side - 1) || ground.Ground.Cells.Wall(q.StartX, q.StartY)) continue;
                if (q.GoalX < 0 || q.GoalY < 0 || q.GoalX >= c.Side || q.GoalY >= c.Side) continue;
                for (const trailgrid::CornerRule rule : BothRules)
                    ExpectClosest(searcher, ground.Ground, q, rule,
                                  std::string(c.why) + ", seed " + std::to_string(seed) + " " + Name(kind) + " " +
                                      RuleName(rule) + " " + Describe(q));
            }
        }
}

// Small grids where two cells tie by distance and the costs decide, then
// y, then x. A wall line splits a 16 x 16 area; the goal lies on it, and
// the cell of the start's side next to the goal is a wall too, so that the
// two cells diagonal to the goal on the start's side tie.
TEST(WeightedClosest, TiesGoToTheCheapestThenByYThenX) {
    struct Cost {
        PathPoint Cell;
        std::int32_t Value;
    };
    struct Case {
        bool Vertical;  // the line at x = 8, else at y = 8
        PathPoint Start;
        std::vector<Cost> Costs;
        PathPoint Expected;
        const char* why;
    };
    const Case cases[] = {
        {true, {1, 7}, {}, {7, 6}, "equal costs: the least y"},
        {true, {1, 7}, {{{7, 6}, 9}}, {7, 8}, "the upper cell dearer: the lower"},
        {true, {1, 13}, {}, {7, 8}, "the lower cell nearer the start: cheaper"},
        {true, {1, 13}, {{{7, 8}, 200}, {{6, 8}, 200}}, {7, 6}, "the lower cell dear enough to lose"},
        {false, {7, 1}, {}, {6, 7}, "equal costs in one row: the least x"},
        {false, {7, 1}, {{{6, 7}, 3}}, {8, 7}, "the left cell dearer: the right"},
    };
    for (const Case& c : cases) {
        Terrain terrain{BorderedGrid(16), {}};
        terrain.Costs.assign(terrain.Cells.Walls.size(), 1);
        const PathPoint goal = c.Vertical ? PathPoint{8, 7} : PathPoint{7, 8};
        for (std::int32_t i = 1; i < 15; ++i) terrain.Cells.Set(c.Vertical ? 8 : i, c.Vertical ? i : 8, true);
        terrain.Cells.Set(7, 7, true);
        for (const Cost& cost : c.Costs)
            terrain.Costs[terrain.Cells.Index(cost.Cell.X, cost.Cell.Y)] = static_cast<std::uint8_t>(cost.Value);
        const OwnedArea area(terrain.Cells);
        ASSERT_TRUE(LayTerrain(area.Handle(), terrain)) << c.why;
        trailgrid::Searcher searcher(area.Handle());
        for (const trailgrid::CornerRule rule : BothRules) {
            const std::string where = std::string(c.why) + " " + RuleName(rule);
            SearchOptions options;
            options.Rule = rule;
            options.Terrain = TerrainSearch::JumpPoints;
            options.ClosestIfUnreachable = true;
            const Query q{c.Start.X, c.Start.Y, goal.X, goal.Y};
            const SearchAnswer answer = searcher.Find(q, options, nullptr);
            EXPECT_EQ(answer.Result, SearchResult::Partial) << where;
            EXPECT_TRUE(SamePoint(answer.Reached, c.Expected)) << where << ": " << PointText(answer.Reached);
            ExpectClosest(searcher, terrain, q, rule, where);
        }
    }
}

// A budget covers every search the answer takes: its own records give the
// answer again, far fewer stop it without a path.
TEST(WeightedClosest, BudgetsCoverTheWholeAnswer) {
    const TerrainArea ground(64, 0.45, CostKind::Uniform, 7200);
    trailgrid::Searcher searcher(ground.Area.Handle());
    int asked = 0;
    for (const Query& q : RandomQueries(64, 40, 7200)) {
        if (ground.Ground.Cells.Wall(q.StartX, q.StartY)) continue;
        SearchOptions options;
        options.Terrain = TerrainSearch::JumpPoints;
        options.ClosestIfUnreachable = true;
        PathList path;
        const SearchAnswer free = searcher.Find(q, options, &path);
        ASSERT_TRUE(free.Result == SearchResult::Found || free.Result == SearchResult::Partial) << Describe(q);
        const std::vector<PathPoint> points = PointsOf(path);
        options.MaxRecords = free.Records;
        const SearchAnswer within = searcher.Find(q, options, &path);
        EXPECT_EQ(within.Result, free.Result) << Describe(q);
        EXPECT_TRUE(SamePoint(within.Reached, free.Reached)) << Describe(q);
        EXPECT_EQ(within.Length, free.Length) << Describe(q);
        EXPECT_EQ(PointsOf(path), points) << Describe(q);
        if (free.Records > 20) {
            options.MaxRecords = 2;
            EXPECT_EQ(searcher.Find(q, options, &path).Result, SearchResult::BudgetExceeded) << Describe(q);
            EXPECT_TRUE(path.empty()) << Describe(q);
            ++asked;
        }
    }
    EXPECT_GT(asked, 5);
}

TEST(WeightedClosest, BadInputGetsAClearAnswer) {
    const TerrainArea ground(32, 0.0, CostKind::Classes, 7300);
    AddWall(9, 9, ground.Area.Handle());
    trailgrid::Searcher searcher(ground.Area.Handle());
    SearchOptions plain;
    plain.Terrain = TerrainSearch::JumpPoints;
    plain.ClosestIfUnreachable = true;
    SearchOptions wide = plain;
    wide.AgentSize = 33;
    SearchOptions noBudget = plain;
    noBudget.MaxRecords = 0;
    struct Case {
        Query Q;
        SearchOptions Options;
        SearchResult Expected;
        const char* why;
    };
    const Case cases[] = {
        {{5, 5, 20, 20}, wide, SearchResult::RefusedOptions, "an agent size there are no maps of"},
        {{5, 5, 20, 20}, noBudget, SearchResult::RefusedOptions, "a budget of 0"},
        {{0, 5, 20, 20}, plain, SearchResult::RefusedEndpoints, "a start on the ring"},
        {{5, 5, 32, 20}, plain, SearchResult::RefusedEndpoints, "a goal outside the area"},
        {{5, 5, -1, 3}, plain, SearchResult::RefusedEndpoints, "a goal left of the area"},
        {{9, 9, 20, 20}, plain, SearchResult::NoPath, "a wall start"},
    };
    for (const Case& c : cases) {
        PathList path;
        path.Insert() = PathPoint{1, 1};
        const SearchAnswer answer = searcher.Find(c.Q, c.Options, &path);
        EXPECT_EQ(answer.Result, c.Expected) << c.why;
        EXPECT_TRUE(path.empty()) << c.why;
        EXPECT_TRUE(SamePoint(answer.Reached, PathPoint{-1, -1})) << c.why;
    }
}

}  // namespace
