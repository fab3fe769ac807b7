// The nearest of many goals from one start, and from the nearest of many
// starts to one goal, against the octile reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "queries/query_checks.h"
#include "support/octile_costs.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

bool SamePoint(PathPoint a, PathPoint b) { return a.X == b.X && a.Y == b.Y; }

// The least of costs over cells, and whether any of them is reached.
struct Least {
    bool Found = false;
    OctileCost Cost;
};
Least LeastOver(const Grid& grid, const OctileCosts& costs, const std::vector<PathPoint>& cells) {
    Least least;
    for (const PathPoint& c : cells) {
        const std::size_t at = grid.Index(c.X, c.Y);
        if (grid.Wall(c.X, c.Y) || !costs.Reached[at]) continue;
        if (!least.Found || Cheaper(costs.Cost[at], least.Cost)) least = Least{true, costs.Cost[at]};
    }
    return least;
}

std::string CostText(const OctileCost& c) {
    return std::to_string(c.Straight) + " + " + std::to_string(c.Diagonal) + " sqrt 2";
}

// Checks a many-endpoint answer: expected from the reference, the path from
// from to to, legal and as cheap as the least.
void CheckNearest(const Grid& grid, CornerRule rule, const SearchAnswer& answer, const PathList& path,
                  const Least& least, const std::vector<PathPoint>& many, bool manyAreGoals, PathPoint one,
                  bool everyCell, const std::string& where) {
    ASSERT_EQ(answer.Result, least.Found ? SearchResult::Found : SearchResult::NoPath) << where;
    if (!least.Found) {
        EXPECT_TRUE(path.empty()) << where;
        EXPECT_EQ(answer.Index, -1) << where;
        return;
    }
    ASSERT_GE(answer.Index, 0) << where;
    ASSERT_LT(answer.Index, static_cast<std::int64_t>(many.size())) << where;
    const PathPoint chosen = many[static_cast<std::size_t>(answer.Index)];
    const PathPoint from = manyAreGoals ? one : chosen;
    const PathPoint to = manyAreGoals ? chosen : one;
    EXPECT_TRUE(SamePoint(answer.Reached, to)) << where << " reached " << PointText(answer.Reached);
    const OctileCost cost = CheckedCost(grid, rule, PointsOf(path), from, to, everyCell, answer.Length, where);
    EXPECT_TRUE(cost == least.Cost) << where << " cost " << CostText(cost) << ", least " << CostText(least.Cost);
}

TEST(Nearest, MatchesTheReferenceOnRandomAreasAndGoalSets) {
    struct Case {
        std::int32_t Side;
        int Areas;
    };
    const Case cases[] = {{16, 24}, {32, 16}, {64, 10}, {128, 5}, {256, 2}};
    const double wallChances[] = {0.0, 0.15, 0.3, 0.45, 0.6};
    const std::size_t goalCounts[] = {1, 2, 3, 8, 40, 300};
    std::uint32_t seed = 1;
    for (const Case& c : cases)
        for (int a = 0; a < c.Areas; ++a, ++seed) {
            const double chance = wallChances[seed % 5];
            const Grid grid = RandomWalls(c.Side, chance, seed);
            const OwnedArea area(grid);
            trailgrid::Searcher searcher(area.Handle());
            std::mt19937 random(seed);
            std::uniform_int_distribution<std::int32_t> inner(1, c.Side - 2);
            PathPoint start{inner(random), inner(random)};
            while (grid.Wall(start.X, start.Y)) start = PathPoint{inner(random), inner(random)};
            for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
                const OctileCosts fromStart = CheapestOctileCosts(grid, start, StepRule(rule));
                for (const std::size_t count : goalCounts) {
                    std::vector<PathPoint> goals;
                    for (std::size_t i = 0; i < count; ++i) goals.push_back(PathPoint{inner(random), inner(random)});
                    const std::string where = "seed " + std::to_string(seed) + ", side " + std::to_string(c.Side) +
                                              ", " + RuleName(rule) + ", from " + PointText(start) + ", " +
                                              std::to_string(count) + " goals:";
                    SearchOptions options;
                    options.Rule = rule;
                    options.EveryCell = count % 2 == 0;
                    PathList path;
                    const SearchAnswer answer = searcher.FindNearest(start, goals.data(), count, options, &path);
                    CheckNearest(grid, rule, answer, path, LeastOver(grid, fromStart, goals), goals, true, start,
                                 options.EveryCell, where);
                    if (HasFatalFailure()) return;
                    const std::vector<PathPoint> forward = PointsOf(path);
                    // The same sets as starts, to the start as goal.
                    const OctileCosts fromGoals = CheapestOctileCostsFrom(grid, [&] {
                        std::vector<PathPoint> free;
                        for (const PathPoint& g : goals)
                            if (!grid.Wall(g.X, g.Y)) free.push_back(g);
                        return free;
                    }(), StepRule(rule));
                    Least toStart;
                    if (fromGoals.Reached[grid.Index(start.X, start.Y)])
                        toStart = Least{true, fromGoals.Cost[grid.Index(start.X, start.Y)]};
                    const SearchAnswer back = searcher.FindFromNearest(goals.data(), count, start, options, &path);
                    CheckNearest(grid, rule, back, path, toStart, goals, false, start, options.EveryCell,
                                 where + " backwards");
                    if (HasFatalFailure()) return;
                    EXPECT_TRUE(LeastOver(grid, fromStart, goals).Found == toStart.Found &&
                                (!toStart.Found || LeastOver(grid, fromStart, goals).Cost == toStart.Cost))
                        << where << " the references disagree";
                    // A budget of the answer's records gives it; one less stops.
                    if (answer.Result != SearchResult::Found) continue;
                    options.MaxRecords = answer.Records;
                    PathList again;
                    const SearchAnswer fits = searcher.FindNearest(start, goals.data(), count, options, &again);
                    EXPECT_EQ(fits.Result, SearchResult::Found) << where;
                    EXPECT_EQ(fits.Index, answer.Index) << where;
                    EXPECT_EQ(PointsOf(again), forward) << where;
                    if (answer.Records > 1) {
                        options.MaxRecords = answer.Records - 1;
                        EXPECT_EQ(searcher.FindNearest(start, goals.data(), count, options, &again).Result,
                                  SearchResult::BudgetExceeded)
                            << where;
                        EXPECT_TRUE(again.empty()) << where;
                    }
                }
            }
        }
}

// With one goal, FindNearest is Find's search: the same path, length and records.
TEST(Nearest, OneGoalIsFindsSearch) {
    const Grid grid = RandomWalls(128, 0.3, 5);
    const OwnedArea area(grid);
    trailgrid::Searcher searcher(area.Handle());
    for (const Query& q : RandomQueries(128, 40, 5)) {
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            SearchOptions options;
            options.Rule = rule;
            PathList expected;
            const SearchAnswer find = searcher.Find(q, options, &expected);
            const PathPoint goal{q.GoalX, q.GoalY};
            PathList path;
            const SearchAnswer nearest = searcher.FindNearest(PathPoint{q.StartX, q.StartY}, &goal, 1, options, &path);
            const std::string where = Describe(q) + ", " + RuleName(rule);
            EXPECT_EQ(nearest.Result, find.Result) << where;
            EXPECT_EQ(nearest.Length, find.Length) << where;
            EXPECT_EQ(nearest.Records, find.Records) << where;
            EXPECT_EQ(PointsOf(path), PointsOf(expected)) << where;
            EXPECT_EQ(nearest.Index, find.Result == SearchResult::Found ? 0 : -1) << where;
        }
    }
}

// A hundred thousand goals, most of them walls or far away.
TEST(Nearest, AHundredThousandGoals) {
    const Grid grid = RandomWalls(512, 0.35, 9);
    const OwnedArea area(grid);
    trailgrid::Searcher searcher(area.Handle());
    std::mt19937 random(9);
    std::uniform_int_distribution<std::int32_t> inner(1, 510);
    std::vector<PathPoint> goals;
    for (int i = 0; i < 100000; ++i) goals.push_back(PathPoint{inner(random), inner(random)});
    PathPoint start{256, 256};
    while (grid.Wall(start.X, start.Y)) ++start.X;
    const OctileCosts costs = CheapestOctileCosts(grid, start, ::CornerRule::OneSideFree);
    PathList path;
    const SearchAnswer answer = searcher.FindNearest(start, goals.data(), goals.size(), SearchOptions{}, &path);
    CheckNearest(grid, CornerRule::Corner, answer, path, LeastOver(grid, costs, goals), goals, true, start, false,
                 "100000 goals");
}

// Bad input gets a clear answer, and no path.
TEST(Nearest, BadInputGetsAClearAnswer) {
    const OwnedArea area(std::vector<std::string>{
        "################", "#..............#", "#..............#", "#.....#........#", "#..............#",
        "#..............#", "#..............#", "################", "#......#.......#", "#......#.......#",
        "#......#.......#", "#......#.......#", "#......#.......#", "#......#.......#", "#......#.......#",
        "################"});
    const std::vector<PathPoint> someGoals{{3, 3}, {9, 9}};
    const std::vector<PathPoint> wallGoals{{6, 3}, {7, 13}};
    const std::vector<PathPoint> apartGoals{{10, 10}, {6, 3}};
    const std::vector<PathPoint> outsideGoal{{3, 3}, {15, 4}};
    struct Case {
        PathPoint One;
        const std::vector<PathPoint>* Many;
        std::size_t Count;
        std::int64_t MaxRecords;
        bool Closest;
        SearchResult Expected;
        const char* Why;
    };
    const Case cases[] = {
        {{1, 1}, &someGoals, 0, SearchOptions::NoRecordLimit, false, SearchResult::RefusedEndpoints, "no goals"},
        {{1, 1}, nullptr, 2, SearchOptions::NoRecordLimit, false, SearchResult::RefusedEndpoints, "null goals"},
        {{1, 1}, &outsideGoal, 2, SearchOptions::NoRecordLimit, false, SearchResult::RefusedEndpoints,
         "a goal on the ring"},
        {{0, 1}, &someGoals, 2, SearchOptions::NoRecordLimit, false, SearchResult::RefusedEndpoints,
         "the one endpoint on the ring"},
        {{6, 3}, &someGoals, 2, SearchOptions::NoRecordLimit, false, SearchResult::NoPath, "the one endpoint a wall"},
        {{1, 1}, &wallGoals, 2, SearchOptions::NoRecordLimit, false, SearchResult::NoPath, "every goal a wall"},
        {{1, 1}, &apartGoals, 2, SearchOptions::NoRecordLimit, false, SearchResult::NoPath,
         "goals walls or in another region"},
        {{1, 1}, &someGoals, 2, 0, false, SearchResult::RefusedOptions, "a budget of 0"},
        {{1, 1}, &someGoals, 2, SearchOptions::NoRecordLimit, true, SearchResult::RefusedOptions,
         "closest asked of many"},
    };
    trailgrid::Searcher searcher(area.Handle());
    for (const Case& c : cases)
        for (const bool manyGoals : {true, false}) {
            SearchOptions options;
            options.MaxRecords = c.MaxRecords;
            options.ClosestIfUnreachable = c.Closest;
            PathList path;
            path.Insert() = PathPoint{2, 2};
            const PathPoint* many = c.Many ? c.Many->data() : nullptr;
            const SearchAnswer answer = manyGoals ? searcher.FindNearest(c.One, many, c.Count, options, &path)
                                                  : searcher.FindFromNearest(many, c.Count, c.One, options, &path);
            const std::string where = std::string(c.Why) + (manyGoals ? ", goals" : ", starts");
            EXPECT_EQ(answer.Result, c.Expected) << where;
            EXPECT_TRUE(path.empty()) << where;
            EXPECT_EQ(answer.Index, -1) << where;
            EXPECT_EQ(answer.Length, 0) << where;
        }
}

}  // namespace
