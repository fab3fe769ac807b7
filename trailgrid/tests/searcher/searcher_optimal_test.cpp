#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "support/octile_costs.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::BatchResults;
using trailgrid::CornerRule;
using trailgrid::Query;
using trailgrid::SearchBatch;
using trailgrid::Searcher;
using trailgrid::SearchKind;
using trailgrid::SearchResult;

::CornerRule StepRule(CornerRule rule) {
    return rule == CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

const char* Name(CornerRule rule) { return rule == CornerRule::Strict ? "strict" : "corner"; }

// Both calls and both kinds of Search give the least length under the
// Searcher's rule, set at construction or later, and valid paths.
TEST(SearcherOptimal, LeastLengthsUnderTheSearchersRule) {
    const Grid cells = RandomWalls(64, 0.3, 5);
    const OwnedArea area(cells);
    const std::vector<Query> queries = RandomQueries(64, 120, 6);
    Searcher later(area.Handle());
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
        Searcher searcher(area.Handle(), rule);
        later.SetRule(rule);
        EXPECT_EQ(later.Rule(), rule);
        for (const Query& q : queries) {
            const std::string where = std::string(Name(rule)) + " " + Describe(q);
            PathList turns;
            PathList steps;
            double length = -1;
            double cellsLength = -1;
            const SearchResult result = searcher.Optimal(q.StartX, q.StartY, q.GoalX, q.GoalY, &turns, &length);
            EXPECT_EQ(searcher.OptimalCells(q.StartX, q.StartY, q.GoalX, q.GoalY, &steps, &cellsLength), result)
                << where;
            PathList byKind;
            double kindLength = -1;
            EXPECT_EQ(later.Search(SearchKind::Optimal, q, &byKind, &kindLength), result) << where;
            EXPECT_EQ(PointsOf(byKind), PointsOf(turns)) << where;
            EXPECT_EQ(kindLength, length) << where;
            EXPECT_EQ(later.Search(SearchKind::OptimalCells, q, &byKind, &kindLength), result) << where;
            EXPECT_EQ(PointsOf(byKind), PointsOf(steps)) << where;
            const bool wall = cells.Wall(q.StartX, q.StartY) || cells.Wall(q.GoalX, q.GoalY);
            const OctileCosts least = CheapestOctileCosts(cells, {q.StartX, q.StartY}, StepRule(rule));
            if (wall || !least.Reached[cells.Index(q.GoalX, q.GoalY)]) {
                EXPECT_EQ(result, SearchResult::NoPath) << where;
                EXPECT_EQ(length, 0) << where;
                EXPECT_TRUE(turns.empty()) << where;
                continue;
            }
            ASSERT_EQ(result, SearchResult::Found) << where;
            const PathCheck check = CheckPath(cells, PointsOf(steps), {q.StartX, q.StartY}, {q.GoalX, q.GoalY},
                                              PathShape::Steps, StepRule(rule));
            EXPECT_TRUE(check.Valid()) << where << " " << check.Problem;
            EXPECT_EQ(length, OctileLength(least.Cost[cells.Index(q.GoalX, q.GoalY)])) << where;
            EXPECT_EQ(cellsLength, length) << where;
            EXPECT_EQ(PointsOf(steps), CellsAlong(PointsOf(turns))) << where;
        }
    }
}

TEST(SearcherOptimal, Endpoints) {
    Grid cells = BorderedGrid(32);
    cells.Set(5, 5, true);
    const OwnedArea area(cells);
    Searcher searcher(area.Handle());
    struct Case {
        Query query;
        SearchResult result;
        std::size_t points;  // of the turning points; 0: not fixed
        const char* why;
    };
    const Case cases[] = {
        {{0, 3, 9, 9}, SearchResult::RefusedEndpoints, 0, "start on the border"},
        {{3, 3, 31, 9}, SearchResult::RefusedEndpoints, 0, "goal on the border"},
        {{-1, 3, 9, 9}, SearchResult::RefusedEndpoints, 0, "start outside"},
        {{3, 3, 9, 32}, SearchResult::RefusedEndpoints, 0, "goal outside"},
        {{5, 5, 9, 9}, SearchResult::NoPath, 0, "a wall start"},
        {{3, 3, 5, 5}, SearchResult::NoPath, 0, "a wall goal"},
        {{7, 8, 7, 8}, SearchResult::Found, 1, "start == goal"},
        {{1, 1, 30, 30}, SearchResult::Found, 0, "round the wall on the diagonal"},
    };
    for (const SearchKind kind : {SearchKind::Optimal, SearchKind::OptimalCells})
        for (const Case& c : cases) {
            PathList path;
            path.Insert() = PathPoint{99, 99};
            double length = -1;
            EXPECT_EQ(searcher.Search(kind, c.query, &path, &length), c.result) << c.why;
            if (kind == SearchKind::Optimal && c.points) {
                EXPECT_EQ(path.size(), c.points) << c.why;
            }
            if (c.result != SearchResult::Found) {
                EXPECT_EQ(length, 0) << c.why;
                EXPECT_TRUE(path.empty()) << c.why;
            } else {
                EXPECT_EQ(length == 0, c.points == 1) << c.why;
            }
        }
    Searcher none(nullptr);
    double length = -1;
    EXPECT_EQ(none.Optimal(3, 3, 9, 9, nullptr, &length), SearchResult::RefusedEndpoints);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(none.LastRecords(), 0);
}

// The optimal search keeps its own records; LastRecords reports them after
// it and the node table's after the other searches.
TEST(SearcherOptimal, LastRecordsCountsTheOptimalSearchsRecords) {
    const OwnedArea open(64);
    Searcher searcher(open.Handle());
    ASSERT_EQ(searcher.Optimal(2, 2, 61, 61, nullptr), SearchResult::Found);
    EXPECT_EQ(searcher.LastRecords(), 2) << "start and goal: one diagonal jump";
    ASSERT_EQ(searcher.JumpPoints(2, 2, 61, 30, nullptr), SearchResult::Found);
    const std::int64_t jumpRecords = searcher.LastRecords();
    EXPECT_GT(jumpRecords, 0);
    ASSERT_EQ(searcher.Optimal(1, 1, 0, 0, nullptr), SearchResult::RefusedEndpoints);
    EXPECT_EQ(searcher.LastRecords(), 0);
}

TEST(SearcherOptimal, BatchAnswersAsOneByOne) {
    const RandomArea area(128, 0.25, 31);
    const std::vector<Query> queries = RandomQueries(128, 200, 32, 10);
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
        for (const SearchKind kind : {SearchKind::Optimal, SearchKind::OptimalCells}) {
            BatchResults results;
            ASSERT_GT(SearchBatch(area.Handle(), queries.data(), queries.size(), kind, 3, results, rule), 0u);
            ASSERT_EQ(results.Results.size(), queries.size());
            Searcher searcher(area.Handle(), rule);
            std::size_t found = 0;
            for (std::size_t i = 0; i < queries.size(); ++i) {
                PathList path;
                double length = -1;
                const SearchResult result = searcher.Search(kind, queries[i], &path, &length);
                const std::string where = std::string(Name(rule)) + ", query " + std::to_string(i);
                ASSERT_EQ(results.Results[i], result) << where;
                EXPECT_EQ(results.Lengths[i], length) << where;
                const std::vector<PathPoint> points(results.Points.begin() + results.Offsets[i],
                                                    results.Points.begin() + results.Offsets[i + 1]);
                EXPECT_EQ(points, PointsOf(path)) << where;
                found += result == SearchResult::Found;
            }
            EXPECT_GT(found, queries.size() / 4) << "the queries reach paths";
        }
}

}  // namespace
