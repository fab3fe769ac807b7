#include "summary.h"

#include <gtest/gtest.h>

#include "query_sample.h"

namespace {

TEST(Summary, PercentilesInterpolateBetweenRanks) {
    struct Case {
        std::vector<double> values;
        double p, expected;
        const char* why;
    };
    const Case cases[] = {
        {{}, 0.5, 0, "no values"},
        {{7}, 0.9, 7, "one value"},
        {{4, 1, 3, 2}, 0.5, 2.5, "even count, unsorted"},
        {{4, 1, 3, 2}, 0.9, 3.7, "between the two highest"},
        {{1, 2, 3, 4, 5}, 0.5, 3, "odd count"},
        {{1, 2, 3, 4, 5}, 1.0, 5, "the maximum"},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Percentile(c.values, c.p), c.expected) << c.why;
}

QueryResult Result(Outcome outcome, double octile, std::int64_t cost) {
    QueryResult r;
    r.Result = outcome;
    r.Octile = octile;
    r.Cost = cost;
    r.Microseconds = octile;
    return r;
}

TEST(Summary, CountsOutcomesAndComparesLengthsOnSolvedQueriesOnly) {
    std::vector<Query> queries(5);
    const double optimal[5] = {3, 10, 5, 7, 9};
    for (int i = 0; i < 5; ++i) queries[i].Optimal = optimal[i];
    const std::vector<QueryResult> results = {
        Result(Outcome::Solved, 3.0004, 30),  // the same within the printed decimals
        Result(Outcome::Solved, 8, 80),       // shorter
        Result(Outcome::Solved, 5.5, 60),     // longer
        Result(Outcome::Invalid, 1, 0),
        Result(Outcome::Unsolved, 0, 0),
    };
    const SearchSummary s = Summarize(SearchKind::Jps, queries, results);
    EXPECT_EQ(s.Queries, 5);
    EXPECT_EQ(s.Solved, 3);
    EXPECT_EQ(s.Invalid, 1);
    EXPECT_EQ(s.Unsolved, 1);
    EXPECT_EQ(s.NoPath, 0);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(s.TotalCost, 170);
    EXPECT_NEAR(s.OctileLength, 16.5004, 1e-9);
    ASSERT_TRUE(s.OptimalLength);
    EXPECT_DOUBLE_EQ(*s.OptimalLength, 18);
    EXPECT_EQ(s.Shorter, 1);
    EXPECT_EQ(s.Longer, 1);

    queries[2].Optimal.reset();
    EXPECT_FALSE(Summarize(SearchKind::Jps, queries, results).OptimalLength) << "a solved query lacks a length";
}

// The no-path median is over the rightly unsolved queries alone.
TEST(Summary, NoPathMedianOverTheQueriesWithoutAPath) {
    std::vector<Query> queries(5);
    std::vector<QueryResult> results = {
        Result(Outcome::Solved, 900, 9000),
        Result(Outcome::NoPath, 0, 0),
        Result(Outcome::Unsolved, 800, 0),
        Result(Outcome::NoPath, 0, 0),
        Result(Outcome::NoPath, 0, 0),
    };
    results[1].Microseconds = 0.5;
    results[3].Microseconds = 0.25;
    results[4].Microseconds = 400;
    const SearchSummary s = Summarize(SearchKind::Jps, queries, results);
    ASSERT_TRUE(s.NoPathMedianUs);
    EXPECT_DOUBLE_EQ(*s.NoPathMedianUs, 0.5);
    results.erase(results.begin() + 1);
    results.erase(results.begin() + 2, results.end());
    queries.resize(results.size());
    EXPECT_FALSE(Summarize(SearchKind::Jps, queries, results).NoPathMedianUs) << "no query without a path";
}

TEST(Summary, SampleSpreadsEvenlyAndKeepsOrder) {
    std::vector<Query> queries(10);
    for (int i = 0; i < 10; ++i) queries[i].StartX = i;
    struct Case {
        std::int64_t count;
        std::vector<std::int32_t> picked;
        const char* why;
    };
    const Case cases[] = {
        {3, {1, 5, 8}, "middles of three stretches"},
        {1, {5}, "the middle"},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "all"},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "more than there are"},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> picked;
        for (const Query& q : SampleQueries(queries, c.count)) picked.push_back(q.StartX);
        EXPECT_EQ(picked, c.picked) << c.why;
    }
}

}  // namespace
