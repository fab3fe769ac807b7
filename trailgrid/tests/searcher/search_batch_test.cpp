#include <gtest/gtest.h>

#include <cstdint>
#include <sched.h>

#include <string>
#include <thread>
#include <vector>

#include "searcher/usable_cores.h"
#include "support/export_kinds.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::BatchResults;
using trailgrid::Query;
using trailgrid::SearchBatch;
using trailgrid::Searcher;
using trailgrid::SearchKind;
using trailgrid::SearchResult;

// The batch's answers against one Searcher running the queries one by one.
void ExpectSerialAnswers(AreaHandle area, const std::vector<Query>& queries, SearchKind kind,
                         const BatchResults& results, const std::string& where) {
    ASSERT_EQ(results.Results.size(), queries.size()) << where;
    ASSERT_EQ(results.Lengths.size(), queries.size()) << where;
    ASSERT_EQ(results.Offsets.size(), queries.size() + 1) << where;
    ASSERT_EQ(results.Offsets.front(), 0u) << where;
    ASSERT_EQ(results.Offsets.back(), results.Points.size()) << where;
    Searcher searcher(area);
    PathList path;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const SearchResult expected = searcher.Search(kind, queries[i], &path);
        ASSERT_EQ(results.Results[i], expected) << where << ", query " << i << " " << Describe(queries[i]);
        ASSERT_EQ(results.Lengths[i], 0.0) << where << ", query " << i;
        const std::vector<PathPoint> points(results.Points.begin() + results.Offsets[i],
                                            results.Points.begin() + results.Offsets[i + 1]);
        ASSERT_EQ(points, PointsOf(path)) << where << ", query " << i << " " << Describe(queries[i]);
    }
}

TEST(SearchBatch, AnswersInQueryOrderAsOneByOne) {
    RandomArea area(128, 0.3, 21);
    const std::vector<Query> queries = RandomQueries(128, 150, 22, 10);
    const std::size_t threadCounts[] = {1, 2, 3, 8, 0};
    for (const ExportKind& k : exportKinds) {
        for (const std::size_t threads : threadCounts) {
            BatchResults results;
            results.Points.push_back(PathPoint{9, 9});
            const std::size_t ran = SearchBatch(area.Handle(), queries.data(), queries.size(), k.kind, threads, results);
            const std::size_t wanted = threads == 0 ? UsableCores() : threads;
            EXPECT_EQ(ran, wanted) << k.name << ", " << threads << " threads";
            ExpectSerialAnswers(area.Handle(), queries, k.kind, results,
                                std::string(k.name) + ", " + std::to_string(threads) + " threads");
        }
    }
}

// Never more threads than queries; a short batch still spreads over them.
TEST(SearchBatch, UsesAtMostOneThreadPerQuery) {
    RandomArea area(64, 0.2, 23);
    const std::vector<Query> queries = RandomQueries(64, 5, 24);
    BatchResults results;
    EXPECT_EQ(SearchBatch(area.Handle(), queries.data(), queries.size(), SearchKind::AStar, 64, results), 5u);
    ExpectSerialAnswers(area.Handle(), queries, SearchKind::AStar, results, "5 queries on 64 threads");
}

TEST(SearchBatch, EmptyAndRefusedBatches) {
    RandomArea area(32, 0.2, 25);
    const std::vector<Query> queries = RandomQueries(32, 10, 26);
    BatchResults results;
    results.Results.push_back(SearchResult::Found);
    results.Points.push_back(PathPoint{1, 1});
    EXPECT_EQ(SearchBatch(area.Handle(), queries.data(), 0, SearchKind::JumpPoints, 4, results), 0u);
    EXPECT_TRUE(results.Results.empty());
    EXPECT_TRUE(results.Points.empty());
    EXPECT_EQ(results.Offsets, std::vector<std::size_t>{0});
    EXPECT_EQ(SearchBatch(area.Handle(), nullptr, 0, SearchKind::JumpPoints, 4, results), 0u);
    EXPECT_EQ(results.Offsets, std::vector<std::size_t>{0});

    const auto expectEmpty = [&](const char* why) {
        EXPECT_TRUE(results.Results.empty()) << why;
        EXPECT_TRUE(results.Lengths.empty()) << why;
        EXPECT_TRUE(results.Offsets.empty()) << why;
        EXPECT_TRUE(results.Points.empty()) << why;
    };
    results.Points.push_back(PathPoint{1, 1});
    EXPECT_EQ(SearchBatch(nullptr, queries.data(), queries.size(), SearchKind::JumpPoints, 4, results), 0u);
    expectEmpty("no area");
    EXPECT_EQ(SearchBatch(area.Handle(), nullptr, 3, SearchKind::JumpPoints, 4, results), 0u);
    expectEmpty("no queries");
}

// Narrowing this thread's mask to one core narrows the count with it.
TEST(UsableCores, FollowsTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(UsableCores(), static_cast<std::size_t>(CPU_COUNT(&all)));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1u);
    RandomArea area(32, 0.1, 27);
    const std::vector<Query> queries = RandomQueries(32, 20, 28);
    BatchResults results;
    EXPECT_EQ(SearchBatch(area.Handle(), queries.data(), queries.size(), SearchKind::JumpPoints, 0, results), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
