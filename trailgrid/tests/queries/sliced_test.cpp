// Searches in slices: every slice size gives the one-call answer, other
// searches may run between slices, an edit ends the search, and calls out
// of turn get clear answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "queries/query_checks.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

bool SamePoint(PathPoint a, PathPoint b) { return a.X == b.X && a.Y == b.Y; }

// The search run in slices of size records, with another search between
// slices when meddle is given.
SearchAnswer RunInSlices(trailgrid::Searcher& searcher, const Query& q, const SearchOptions& options,
                         std::int64_t records, PathList& path, const Query* meddle, int& slices) {
    slices = 0;
    const SearchResult begun = searcher.Begin(q, options);
    if (begun != SearchResult::Searching) {
        path.Clear();
        SearchAnswer answer;
        answer.Result = begun;
        return answer;
    }
    for (;;) {
        ++slices;
        const SearchAnswer answer = searcher.Continue(records, &path);
        if (answer.Result != SearchResult::Searching) return answer;
        EXPECT_TRUE(path.empty()) << "a path before the end";
        if (meddle) searcher.Find(*meddle, SearchOptions{}, nullptr);
    }
}

TEST(Sliced, EverySliceSizeGivesTheOneCallAnswer) {
    std::uint32_t seed = 1;
    for (const std::int32_t side : {16, 32, 64})
        for (const double chance : {0.0, 0.2, 0.4, 0.55}) {
            ++seed;
            const OwnedArea area(RandomWalls(side, chance, seed));
            trailgrid::Searcher searcher(area.Handle());
            const std::vector<Query> queries = RandomQueries(side, 4, seed);
            const Query meddle{1, 1, side - 2, side - 2};
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const Query& q = queries[i];
                for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
                    SearchOptions options;
                    options.Rule = rule;
                    options.EveryCell = i % 2 == 1;
                    PathList whole;
                    const SearchAnswer expected = searcher.Find(q, options, &whole);
                    // Budgets below the answer's records too, which stop the search.
                    for (const std::int64_t budget : {SearchOptions::NoRecordLimit, expected.Records - 1,
                                                      expected.Records / 2}) {
                        if (budget < 1) continue;
                        options.MaxRecords = budget;
                        PathList once;
                        const SearchAnswer oneCall = searcher.Find(q, options, &once);
                        for (std::int64_t size = 1; size <= expected.Records + 1; ++size) {
                            PathList path;
                            int slices = 0;
                            const SearchAnswer answer = RunInSlices(searcher, q, options, size, path,
                                                                    size % 3 == 0 ? &meddle : nullptr, slices);
                            const std::string where = "seed " + std::to_string(seed) + ", " + RuleName(rule) + ", " +
                                                      Describe(q) + ", budget " + std::to_string(budget) +
                                                      ", slices of " + std::to_string(size) + ":";
                            ASSERT_EQ(answer.Result, oneCall.Result) << where;
                            EXPECT_EQ(answer.Length, oneCall.Length) << where;
                            EXPECT_TRUE(SamePoint(answer.Reached, oneCall.Reached)) << where;
                            EXPECT_EQ(PointsOf(path), PointsOf(once)) << where;
                            if (answer.Result == SearchResult::Found || answer.Result == SearchResult::BudgetExceeded) {
                                EXPECT_EQ(answer.Records, oneCall.Records) << where;
                                EXPECT_LE(slices, (answer.Records + size - 1) / size + 1) << where;
                            }
                            if (HasFailure()) return;
                        }
                    }
                }
            }
        }
}

// An edit between slices ends the search; the next Continue has none.
TEST(Sliced, AnEditBetweenSlicesEndsTheSearch) {
    const OwnedArea area(RandomWalls(64, 0.2, 11));
    trailgrid::Searcher searcher(area.Handle());
    const Query q{2, 2, 61, 61};
    AddWall(2, 2, area.Handle());
    DeleteWall(2, 2, area.Handle());
    DeleteWall(61, 61, area.Handle());
    ASSERT_EQ(searcher.Begin(q, SearchOptions{}), SearchResult::Searching);
    PathList path;
    ASSERT_EQ(searcher.Continue(1, &path).Result, SearchResult::Searching);
    AddWall(30, 30, area.Handle());
    EXPECT_EQ(searcher.Continue(1000000, &path).Result, SearchResult::AreaEdited);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(searcher.Continue(1000000, &path).Result, SearchResult::NoSearch);
}

TEST(Sliced, CallsOutOfTurnGetClearAnswers) {
    const OwnedArea area(std::vector<std::string>{
        "################", "#..............#", "#..............#", "#.....#........#", "#..............#",
        "#..............#", "#..............#", "################", "#..............#", "#..............#",
        "#..............#", "#..............#", "#..............#", "#..............#", "#..............#",
        "################"});
    trailgrid::Searcher searcher(area.Handle());
    PathList path;
    EXPECT_EQ(searcher.Continue(10, &path).Result, SearchResult::NoSearch) << "never begun";
    SearchOptions closest;
    closest.ClosestIfUnreachable = true;
    SearchOptions noBudget;
    noBudget.MaxRecords = 0;
    struct Case {
        Query Q;
        SearchOptions Options;
        SearchResult Expected;
        const char* Why;
    };
    const Case cases[] = {
        {{1, 1, 6, 3}, {}, SearchResult::NoPath, "a wall goal"},
        {{1, 1, 9, 9}, {}, SearchResult::NoPath, "a goal in another region"},
        {{0, 1, 9, 2}, {}, SearchResult::RefusedEndpoints, "a start on the ring"},
        {{1, 1, 9, 2}, closest, SearchResult::RefusedOptions, "closest asked"},
        {{1, 1, 9, 2}, noBudget, SearchResult::RefusedOptions, "a budget of 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searcher.Begin(c.Q, c.Options), c.Expected) << c.Why;
        EXPECT_EQ(searcher.Continue(10, &path).Result, SearchResult::NoSearch) << c.Why << ", then Continue";
    }
    ASSERT_EQ(searcher.Begin(Query{1, 1, 14, 5}, SearchOptions{}), SearchResult::Searching);
    EXPECT_EQ(searcher.Continue(0, &path).Result, SearchResult::RefusedOptions) << "a slice of 0";
    EXPECT_EQ(searcher.Continue(-1, &path).Result, SearchResult::RefusedOptions) << "a negative slice";
    const SearchAnswer done = searcher.Continue(SearchOptions::NoRecordLimit, &path);
    EXPECT_EQ(done.Result, SearchResult::Found) << "the refused slices left the search going";
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(searcher.Continue(10, &path).Result, SearchResult::NoSearch) << "after the end";
    EXPECT_TRUE(path.empty());
    trailgrid::Searcher none(nullptr);
    EXPECT_EQ(none.Begin(Query{1, 1, 2, 2}, SearchOptions{}), SearchResult::RefusedEndpoints);
    EXPECT_EQ(none.Continue(1, nullptr).Result, SearchResult::NoSearch);
}

}  // namespace
