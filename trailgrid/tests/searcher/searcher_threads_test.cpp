#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "area/area.h"
#include "area/region_labels.h"
#include "support/export_kinds.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::Query;
using trailgrid::Searcher;
using trailgrid::SearchResult;

struct Answer {
    SearchResult result;
    std::vector<PathPoint> points;
};

constexpr std::size_t KindCount = sizeof exportKinds / sizeof exportKinds[0];

// Every query of every kind, answered by one Searcher on one thread.
std::vector<Answer> SerialAnswers(AreaHandle area, const std::vector<Query>& queries) {
    Searcher searcher(area);
    PathList path;
    std::vector<Answer> answers;
    for (const Query& q : queries)
        for (const ExportKind& k : exportKinds) {
            const SearchResult result = searcher.Search(k.kind, q, &path);
            answers.push_back(Answer{result, PointsOf(path)});
        }
    return answers;
}

// Many threads search one area at once, each with its Searcher, the kinds
// mixed and each thread starting at a different query, so that the threads
// run different searches at every moment. Each answer must equal the
// serial one.
TEST(SearcherThreads, ManyThreadsOnOneAreaAnswerAsOne) {
    constexpr std::size_t Threads = 12;
    constexpr std::size_t QueriesPerThread = 1200;
    RandomArea area(128, 0.3, 41);
    const std::vector<Query> queries = RandomQueries(128, 400, 42, 25);
    const std::vector<Answer> serial = SerialAnswers(area.Handle(), queries);

    std::vector<std::size_t> wrong(Threads, 0);
    std::vector<std::string> firstWrong(Threads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            Searcher searcher(area.Handle());
            PathList path;
            for (std::size_t n = 0; n < QueriesPerThread; ++n) {
                const std::size_t q = (n + t * 37) % queries.size();
                const std::size_t k = (n + t) % KindCount;
                const SearchResult result = searcher.Search(exportKinds[k].kind, queries[q], &path);
                const Answer& expected = serial[q * KindCount + k];
                if (result != expected.result || PointsOf(path) != expected.points) {
                    if (wrong[t]++ == 0)
                        firstWrong[t] = std::string(exportKinds[k].name) + " " + Describe(queries[q]);
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < Threads; ++t) EXPECT_EQ(wrong[t], 0u) << "thread " << t << ": " << firstWrong[t];
}

// Batches of all three kinds from several threads at once on one area.
TEST(SearcherThreads, OverlappingBatches) {
    RandomArea area(128, 0.3, 43);
    const std::vector<Query> queries = RandomQueries(128, 200, 44, 25);
    const std::vector<Answer> serial = SerialAnswers(area.Handle(), queries);
    std::vector<trailgrid::BatchResults> results(KindCount);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < KindCount; ++k)
        threads.emplace_back([&, k] {
            trailgrid::SearchBatch(area.Handle(), queries.data(), queries.size(), exportKinds[k].kind, 4, results[k]);
        });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < KindCount; ++k) {
        ASSERT_EQ(results[k].Results.size(), queries.size()) << exportKinds[k].name;
        for (std::size_t q = 0; q < queries.size(); ++q) {
            const Answer& expected = serial[q * KindCount + k];
            const std::vector<PathPoint> points(results[k].Points.begin() + results[k].Offsets[q],
                                                results[k].Points.begin() + results[k].Offsets[q + 1]);
            ASSERT_EQ(results[k].Results[q], expected.result) << exportKinds[k].name << " " << Describe(queries[q]);
            ASSERT_EQ(points, expected.points) << exportKinds[k].name << " " << Describe(queries[q]);
        }
    }
}

// After each batch of edits, the threads of a batch make the first queries
// at once: one of them relabels, and every answer is the exports'.
TEST(SearcherThreads, BatchAfterEditsRelabelsOnce) {
    RandomArea area(128, 0.35, 47);
    const std::vector<Query> queries = RandomQueries(128, 300, 48);
    std::mt19937 random(49);
    std::uniform_int_distribution<std::int32_t> inner(1, 126);
    for (std::int32_t round = 0; round < 8; ++round) {
        // A wall across the area with one gap, that the next round may close.
        const std::int32_t row = inner(random);
        const std::int32_t gap = inner(random);
        for (std::int32_t x = 1; x < 127; ++x)
            if (x != gap) AddWall(x, row, area.Handle());
        for (std::int32_t e = 0; e < 20; ++e) DeleteWall(inner(random), inner(random), area.Handle());
        std::vector<std::int32_t> expected;
        for (const Query& q : queries) expected.push_back(JPS_ONLY(q.StartX, q.StartY, q.GoalX, q.GoalY, area.Handle(), nullptr));
        const RegionLabels* labels = area.Handle()->Labels.load();
        const std::uint64_t relabels = labels ? labels->Relabels.load() : 0;
        const bool stale = !labels || labels->FreshAt.load() != area.Handle()->Edits.load();

        trailgrid::BatchResults results;
        ASSERT_EQ(trailgrid::SearchBatch(area.Handle(), queries.data(), queries.size(),
                                         trailgrid::SearchKind::JumpPoints, 8, results),
                  8u);
        for (std::size_t q = 0; q < queries.size(); ++q)
            ASSERT_EQ(results.Results[q] == SearchResult::Found, expected[q] == 1)
                << "round " << round << ", " << Describe(queries[q]);
        EXPECT_EQ(area.Handle()->Labels.load()->Relabels.load(), relabels + (stale ? 1 : 0)) << "round " << round;
    }
}

// Edits of another area go on while one area is searched.
TEST(SearcherThreads, EditsOfAnotherAreaMeanwhile) {
    RandomArea searched(64, 0.3, 45);
    RandomArea edited(64, 0.0, 0);
    const std::vector<Query> queries = RandomQueries(64, 300, 46);
    const std::vector<Answer> serial = SerialAnswers(searched.Handle(), queries);
    std::size_t wrong = 0;
    std::thread searching([&] {
        Searcher searcher(searched.Handle());
        PathList path;
        for (std::size_t q = 0; q < queries.size(); ++q)
            for (std::size_t k = 0; k < KindCount; ++k) {
                const SearchResult result = searcher.Search(exportKinds[k].kind, queries[q], &path);
                wrong += result != serial[q * KindCount + k].result ||
                         PointsOf(path) != serial[q * KindCount + k].points;
            }
    });
    for (std::int32_t round = 0; round < 20; ++round)
        for (std::int32_t y = 1; y < 63; ++y) {
            AddWall(round + 1, y, edited.Handle());
            DeleteWall(round + 1, y, edited.Handle());
        }
    searching.join();
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
