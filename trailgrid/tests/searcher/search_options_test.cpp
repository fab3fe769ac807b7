// Searcher::Find: the optimal search as an options record asks, answer for
// answer the methods it stands beside.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "checks/path_point_text.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

TEST(SearchOptions, FindAnswersAsOptimalAndOptimalCellsUnderEitherRule) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const RandomArea area(64, 0.3, seed);
        trailgrid::Searcher byMethod(area.Handle());
        trailgrid::Searcher byOptions(area.Handle());
        for (const trailgrid::Query& q : RandomQueries(64, 60, seed, 8)) {
            for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
                for (const bool everyCell : {false, true}) {
                    byMethod.SetRule(rule);
                    PathList expected;
                    double length = -1;
                    const SearchResult result =
                        everyCell ? byMethod.OptimalCells(q.StartX, q.StartY, q.GoalX, q.GoalY, &expected, &length)
                                  : byMethod.Optimal(q.StartX, q.StartY, q.GoalX, q.GoalY, &expected, &length);
                    SearchOptions options;
                    options.Rule = rule;
                    options.EveryCell = everyCell;
                    PathList path;
                    const SearchAnswer answer = byOptions.Find(q, options, &path);
                    const std::string what = Describe(q) + ", seed " + std::to_string(seed);
                    ASSERT_EQ(answer.Result, result) << what;
                    EXPECT_EQ(answer.Length, length) << what;
                    EXPECT_EQ(answer.Records, byMethod.LastRecords()) << what;
                    EXPECT_EQ(PointsOf(path), PointsOf(expected)) << what;
                    EXPECT_EQ(byOptions.Rule(), CornerRule::Corner) << "Find leaves the Searcher's rule";
                }
            }
        }
    }
}

TEST(SearchOptions, ADefaultRecordIsTheCornerRulesTurningPoints) {
    const RandomArea area(32, 0.2, 7);
    trailgrid::Searcher searcher(area.Handle());
    const trailgrid::Query q{1, 1, 30, 30};
    PathList expected;
    double length = 0;
    const SearchResult result = searcher.Optimal(q.StartX, q.StartY, q.GoalX, q.GoalY, &expected, &length);
    PathList path;
    const SearchAnswer answer = searcher.Find(q, SearchOptions{}, &path);
    EXPECT_EQ(answer.Result, result);
    EXPECT_EQ(answer.Length, length);
    EXPECT_EQ(PointsOf(path), PointsOf(expected));
}

TEST(SearchOptions, ASearcherWithoutAreaRefuses) {
    trailgrid::Searcher searcher(nullptr);
    PathList path;
    const SearchAnswer answer = searcher.Find(trailgrid::Query{1, 1, 2, 2}, SearchOptions{}, &path);
    EXPECT_EQ(answer.Result, SearchResult::RefusedEndpoints);
    EXPECT_EQ(answer.Length, 0);
    EXPECT_TRUE(path.empty());
}

}  // namespace
