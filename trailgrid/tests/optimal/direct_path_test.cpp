// The optimal search's direct path: a least-cost path whose diagonal steps
// all lie at one end, taken as the start's whole expansion when it is free,
// by every entry of the search alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "optimal/direct_path.h"
#include "optimal/optimal_search.h"
#include "support/octile_costs.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::SearchResult;
using Points = std::vector<PathPoint>;

::CornerRule StepRule(CornerRule rule) {
    return rule == CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

TEST(DirectPath, AnswersWithoutJumpsWhenFree) {
    struct Case {
        std::vector<PathPoint> Walls;
        CornerRule Rule;
        PathPoint Start;
        PathPoint Goal;
        Points Want;  // empty: the search must run (more records than points)
        const char* Why;
    };
    const Case cases[] = {
        {{}, CornerRule::Corner, {5, 5}, {10, 8}, {{5, 5}, {8, 8}, {10, 8}}, "open: the diagonal first"},
        {{{6, 6}}, CornerRule::Corner, {5, 5}, {10, 8}, {{5, 5}, {7, 5}, {10, 8}},
         "the diagonal first blocked: the straight part first"},
        {{{6, 6}, {6, 5}, {6, 4}}, CornerRule::Corner, {5, 5}, {10, 8}, {}, "both blocked: searched"},
        {{{6, 5}}, CornerRule::Corner, {5, 5}, {8, 8}, {{5, 5}, {8, 8}}, "corner rule: past one wall's corner"},
        {{{6, 5}}, CornerRule::Strict, {5, 5}, {8, 8}, {}, "strict rule: not past a corner"},
        {{}, CornerRule::Strict, {12, 5}, {5, 5}, {{12, 5}, {5, 5}}, "a straight line, westwards"},
        {{}, CornerRule::Strict, {9, 9}, {9, 9}, {{9, 9}}, "start is goal"},
        {{{7, 9}}, CornerRule::Strict, {9, 9}, {5, 9}, {}, "a wall on the line: searched"},
        {{}, CornerRule::Strict, {2, 3}, {2, 29}, {{2, 3}, {2, 29}}, "a column, southwards"},
        {{{2, 27}}, CornerRule::Strict, {2, 29}, {2, 3}, {}, "a wall on the column's far end: searched"},
        {{}, CornerRule::Corner, {29, 2}, {2, 20}, {{29, 2}, {11, 20}, {2, 20}}, "south-west, then west"},
        {{{20, 11}}, CornerRule::Strict, {29, 2}, {2, 20}, {{29, 2}, {20, 2}, {2, 20}},
         "strict: a side of the diagonal walled, so the straight part first"},
    };
    OptimalContext context;
    for (const Case& c : cases) {
        Grid grid = BorderedGrid(32);
        for (const PathPoint& w : c.Walls) ASSERT_FALSE((w.X == c.Start.X && w.Y == c.Start.Y) || (w.X == c.Goal.X && w.Y == c.Goal.Y)) << c.Why;
        for (const PathPoint& w : c.Walls) grid.Set(w.X, w.Y, true);
        const OwnedArea area(grid);
        PathList path;
        double length = -1;
        std::int64_t records = -1;
        ASSERT_EQ(FindOptimalPath(ViewOf(area.Handle()), c.Rule, c.Start.X, c.Start.Y, c.Goal.X, c.Goal.Y, context,
                                  &path, false, &length, &records),
                  SearchResult::Found)
            << c.Why;
        const Points got = PointsOf(path);
        if (c.Want.empty()) {
            EXPECT_GT(records, static_cast<std::int64_t>(got.size())) << c.Why << ": " << PathText(got);
        } else {
            EXPECT_EQ(got, c.Want) << c.Why << ": " << PathText(got);
            EXPECT_EQ(records, static_cast<std::int64_t>(c.Want.size())) << c.Why;
        }
        const PathCheck check = CheckPath(grid, got, c.Start, c.Goal, PathShape::Legs, StepRule(c.Rule));
        ASSERT_TRUE(check.Valid()) << c.Why << " " << check.Problem;
        const OctileCosts least = CheapestOctileCosts(grid, c.Start, StepRule(c.Rule));
        EXPECT_EQ(length, OctileLength(least.Cost[grid.Index(c.Goal.X, c.Goal.Y)])) << c.Why;
        PathList cells;
        ASSERT_EQ(FindOptimalPath(ViewOf(area.Handle()), c.Rule, c.Start.X, c.Start.Y, c.Goal.X, c.Goal.Y, context,
                                  &cells, true, nullptr, nullptr),
                  SearchResult::Found);
        EXPECT_EQ(PointsOf(cells), CellsAlong(got)) << c.Why;
    }
}

// A direct path of more than DirectReach steps is not tried: the search
// runs, and still finds a path of the octile length in the open.
TEST(DirectPath, LongerQueriesAreSearched) {
    const Grid grid = BorderedGrid(256);
    const OwnedArea area(grid);
    OptimalContext context;
    for (const std::int32_t steps : {DirectReach, DirectReach + 1}) {
        PathList path;
        std::int64_t records = 0;
        double length = 0;
        ASSERT_EQ(FindOptimalPath(ViewOf(area.Handle()), CornerRule::Strict, 10, 10, 10 + steps, 10 + steps / 2,
                                  context, &path, false, &length, &records),
                  SearchResult::Found);
        if (steps <= DirectReach) EXPECT_EQ(records, 3) << steps;
        else EXPECT_GT(records, 3) << steps;
        EXPECT_NEAR(length, (steps - steps / 2) + (steps / 2) * 1.4142135623730951, 1e-9) << steps;
    }
}

// One call, a budget, slices and a search from one start give the same
// direct answer; a budget below its records stops before the goal.
TEST(DirectPath, EveryEntryAnswersAlike) {
    struct Case {
        std::vector<PathPoint> Walls;
        trailgrid::Query Q;
        const char* Why;
    };
    const Case cases[] = {
        {{}, {5, 5, 10, 8}, "bends"},
        {{}, {5, 5, 12, 5}, "one straight leg"},
        {{}, {5, 5, 9, 9}, "one diagonal leg"},
        {{{6, 6}}, {5, 5, 10, 8}, "the straight part first"},
        {{{6, 6}, {6, 5}, {6, 4}}, {5, 5, 10, 8}, "no direct path"},
    };
    for (const Case& c : cases)
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
            for (const bool everyCell : {false, true}) {
                const std::string where = std::string(c.Why) + (rule == CornerRule::Strict ? ", strict" : ", corner") +
                                          (everyCell ? ", every cell" : "");
                Grid grid = BorderedGrid(32);
                for (const PathPoint& w : c.Walls) grid.Set(w.X, w.Y, true);
                const OwnedArea area(grid);
                trailgrid::Searcher searcher(area.Handle());
                trailgrid::SearchOptions options;
                options.Rule = rule;
                options.EveryCell = everyCell;
                PathList path;
                const trailgrid::SearchAnswer one = searcher.Find(c.Q, options, &path);
                ASSERT_EQ(one.Result, SearchResult::Found) << where;
                const Points want = PointsOf(path);

                trailgrid::SearchOptions budgeted = options;
                budgeted.MaxRecords = one.Records;
                const trailgrid::SearchAnswer within = searcher.Find(c.Q, budgeted, &path);
                EXPECT_EQ(within.Result, SearchResult::Found) << where;
                EXPECT_EQ(within.Records, one.Records) << where;
                EXPECT_EQ(PointsOf(path), want) << where;
                budgeted.MaxRecords = one.Records - 1;
                EXPECT_EQ(searcher.Find(c.Q, budgeted, &path).Result, SearchResult::BudgetExceeded) << where;

                for (const std::int64_t size : {std::int64_t{1}, std::int64_t{2}, one.Records + 1}) {
                    ASSERT_EQ(searcher.Begin(c.Q, options), SearchResult::Searching) << where;
                    trailgrid::SearchAnswer sliced;
                    do sliced = searcher.Continue(size, &path);
                    while (sliced.Result == SearchResult::Searching);
                    EXPECT_EQ(sliced.Result, SearchResult::Found) << where << ", slices of " << size;
                    EXPECT_EQ(sliced.Records, one.Records) << where << ", slices of " << size;
                    EXPECT_EQ(PointsOf(path), want) << where << ", slices of " << size;
                }

                const PathPoint start{c.Q.StartX, c.Q.StartY};
                const trailgrid::SearchAnswer nearest =
                    searcher.FindFromNearest(&start, 1, PathPoint{c.Q.GoalX, c.Q.GoalY}, options, &path);
                EXPECT_EQ(nearest.Result, SearchResult::Found) << where;
                EXPECT_EQ(nearest.Records, one.Records) << where;
                EXPECT_EQ(PointsOf(path), want) << where;
            }
}

}  // namespace
