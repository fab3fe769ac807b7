// The batch call with the options of the queries: closest cells and budgets
// answer in a batch on many threads exactly as Find does one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checks/path_point_text.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

TEST(QueriesBatch, ClosestCellsAndBudgetsAnswerAsFindDoes) {
    struct Case {
        bool Closest;
        std::int64_t MaxRecords;
        const char* why;
    };
    const Case cases[] = {
        {true, SearchOptions::NoRecordLimit, "closest cells, no budget"},
        {false, 25, "a budget alone"},
        {true, 25, "a budget with the closest cell of what was reached"},
        {true, 1, "a budget of one record"},
    };
    // 40 % walls: many goals on walls or cut off, so that partial answers come up.
    const RandomArea area(128, 0.4, 21);
    const std::vector<Query> queries = RandomQueries(128, 300, 21, 12);
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
        for (const Case& c : cases) {
            SearchOptions options;
            options.Rule = rule;
            options.ClosestIfUnreachable = c.Closest;
            options.MaxRecords = c.MaxRecords;
            const std::string where = std::string(c.why) + ", " + (rule == CornerRule::Strict ? "strict" : "corner");
            trailgrid::BatchResults batch;
            ASSERT_EQ(trailgrid::FindBatch(area.Handle(), queries.data(), queries.size(), options, 6, batch), 6u)
                << where;
            ASSERT_EQ(batch.Results.size(), queries.size()) << where;
            trailgrid::Searcher searcher(area.Handle());
            PathList path;
            int partial = 0, over = 0;
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const SearchAnswer one = searcher.Find(queries[i], options, &path);
                const std::string query = where + ", query " + std::to_string(i);
                ASSERT_EQ(batch.Results[i], one.Result) << query;
                EXPECT_EQ(batch.Lengths[i], one.Length) << query;
                const std::vector<PathPoint> expected(path.begin(), path.end());
                const std::vector<PathPoint> got(batch.Points.begin() + static_cast<std::ptrdiff_t>(batch.Offsets[i]),
                                                 batch.Points.begin() + static_cast<std::ptrdiff_t>(batch.Offsets[i + 1]));
                EXPECT_EQ(got, expected) << query;
                // The reached cell of a partial answer is its path's last.
                if (!got.empty()) {
                    EXPECT_EQ(got.back(), one.Reached) << query;
                }
                partial += one.Result == SearchResult::Partial;
                over += one.Result == SearchResult::BudgetExceeded;
            }
            // The case asks what it means to: partial answers with the
            // closest option, stopped searches with a budget.
            if (c.Closest && c.MaxRecords == SearchOptions::NoRecordLimit) {
                EXPECT_GT(partial, 20) << where;
            }
            if (c.MaxRecords != SearchOptions::NoRecordLimit) {
                EXPECT_GT(over, 20) << where;
            }
        }
}

}  // namespace
