// The optimal search's answer without a search: a least-cost path whose
// diagonal steps all lie at one end, when it is free.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "optimal/optimal_search.h"
#include "support/octile_costs.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::SearchResult;
using Points = std::vector<PathPoint>;

::CornerRule StepRule(CornerRule rule) {
    return rule == CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

TEST(DirectPath, AnswersWithoutSearchingWhenFree) {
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
    };
    OptimalContext context;
    for (const Case& c : cases) {
        Grid grid = BorderedGrid(32);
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

}  // namespace
