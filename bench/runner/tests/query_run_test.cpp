#include "query_run.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 16 x 16 area split by a wall at x = 8 with a gap at y = 14, and a
// walled-in free cell at (12, 12).
Workload FixtureWorkload() {
    OwnedArea area(16);
    for (std::int32_t y = 1; y <= 13; ++y) AddWall(8, y, area.Handle());
    for (std::int32_t y = 11; y <= 13; ++y)
        for (std::int32_t x = 11; x <= 13; ++x)
            if (x != 12 || y != 12) AddWall(x, y, area.Handle());
    std::vector<Query> queries(3);
    queries[0] = {2, 2, 5, 2, std::nullopt, 3.0};   // open row
    queries[1] = {2, 2, 12, 2, std::nullopt, 14.0};  // round the wall through the gap
    queries[2] = {2, 2, 12, 12, std::nullopt, std::nullopt};  // into the walled-in cell
    return Workload("fixture", "test", trailgrid::MapPlacement{16, 16, 16, 0}, std::move(area), std::move(queries));
}

int calls = 0;

// Cells straight towards the goal, diagonal first, walls or not.
std::int32_t Beeline(std::int32_t sx, std::int32_t sy, std::int32_t gx, std::int32_t gy, AreaHandle, PathList* path) {
    ++calls;
    path->Clear();
    std::vector<PathPoint> cells{{sx, sy}};
    while (cells.back().X != gx || cells.back().Y != gy) {
        PathPoint next = cells.back();
        next.X += (gx > next.X) - (gx < next.X);
        next.Y += (gy > next.Y) - (gy < next.Y);
        cells.push_back(next);
    }
    for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) path->Insert() = *cell;
    return 1;
}

std::int32_t NeverFound(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList* path) {
    ++calls;
    path->Clear();
    return 0;
}

std::int32_t ZeroWithAPoint(std::int32_t sx, std::int32_t sy, std::int32_t, std::int32_t, AreaHandle,
                            PathList* path) {
    path->Clear();
    path->Insert() = PathPoint{sx, sy};
    return 0;
}

std::int32_t ReturnsTwo(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList* path) {
    path->Clear();
    return 2;
}

TEST(QueryRun, JudgesEveryAnswerAndRunsEachQueryTwice) {
    struct Case {
        SearchFunction search;
        SearchKind kind;
        Outcome outcomes[3];
        const char* problems[3];
        const char* why;
    };
    const Case cases[] = {
        {Beeline, SearchKind::JpsFull, {Outcome::Solved, Outcome::Invalid, Outcome::Invalid},
         {"", "the step from (7, 2) to (8, 2) enters a wall", "the step from (7, 7) to (8, 8) enters a wall"},
         "paths through walls are caught"},
        {NeverFound, SearchKind::AStar, {Outcome::Unsolved, Outcome::Unsolved, Outcome::NoPath},
         {"no path reported, but the start and the goal are connected",
          "no path reported, but the start and the goal are connected", ""},
         "a missed path is told from a right no"},
        {ZeroWithAPoint, SearchKind::Jps, {Outcome::Invalid, Outcome::Invalid, Outcome::Invalid},
         {"no path reported, but the list holds 1 point", "no path reported, but the list holds 1 point",
          "no path reported, but the list holds 1 point"},
         "no path must leave the list empty"},
        {ReturnsTwo, SearchKind::Jps, {Outcome::Invalid, Outcome::Invalid, Outcome::Invalid},
         {"the search returned 2, not 0 or 1", "the search returned 2, not 0 or 1",
          "the search returned 2, not 0 or 1"},
         "results other than 0 and 1"},
    };
    const Workload workload = FixtureWorkload();
    for (const Case& c : cases) {
        calls = 0;
        int ticks = 0;
        const auto results = RunQueries(workload, c.kind, c.search, [&ticks] { ++ticks; });
        ASSERT_EQ(results.size(), 3u) << c.why;
        EXPECT_EQ(ticks, 3) << c.why;
        if (c.search == Beeline || c.search == NeverFound) {
            EXPECT_EQ(calls, 6) << c.why << ": a warm-up and a timed call per query";
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(results[i].Result, c.outcomes[i]) << c.why << ", query " << i;
            EXPECT_EQ(results[i].Problem, c.problems[i]) << c.why << ", query " << i;
        }
    }
}

TEST(QueryRun, OptimalSearchesRunThroughASearcherUnderTheirRule) {
    const Workload workload = FixtureWorkload();
    for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict})
        for (const SearchKind kind : {SearchKind::Optimal, SearchKind::OptimalFull}) {
            int ticks = 0;
            const auto results = RunOptimalQueries(workload, kind, rule, [&ticks] { ++ticks; });
            ASSERT_EQ(results.size(), 3u);
            EXPECT_EQ(ticks, 3);
            EXPECT_EQ(results[0].Result, Outcome::Solved) << results[0].Problem;
            EXPECT_EQ(results[0].Octile, 3.0);
            EXPECT_EQ(results[0].Points, kind == SearchKind::Optimal ? 2u : 4u);
            EXPECT_EQ(results[1].Result, Outcome::Solved) << results[1].Problem;
            EXPECT_EQ(results[2].Result, Outcome::NoPath) << results[2].Problem;
            EXPECT_GE(results[0].Records, 1) << "records are told";
            EXPECT_GE(results[1].Records, 1) << "records are told";
            EXPECT_EQ(results[2].Records, 0) << "the region labels tell no path without a search";
        }
}

TEST(QueryRun, CostsFollowEachSearchsOwnMeasure) {
    Workload diagonal("diagonal", "test", trailgrid::MapPlacement{16, 16, 16, 0}, OwnedArea(16),
                      {Query{1, 1, 4, 3, std::nullopt, std::nullopt}});
    struct Case {
        SearchKind kind;
        std::int64_t cost;
        const char* why;
    };
    // (1, 1) to (4, 3): two diagonal steps and one straight step.
    const Case cases[] = {{SearchKind::JpsFull, 50, "diagonal step 20"}, {SearchKind::AStar, 38, "diagonal step 14"}};
    for (const Case& c : cases) {
        const auto results = RunQueries(diagonal, c.kind, Beeline, [] {});
        ASSERT_EQ(results[0].Result, Outcome::Solved) << c.why;
        EXPECT_EQ(results[0].Cost, c.cost) << c.why;
        EXPECT_DOUBLE_EQ(results[0].Octile, 1 + 2 * std::sqrt(2.0)) << c.why;
        EXPECT_EQ(results[0].Points, 4u) << c.why;
    }
}

}  // namespace
