// The terrain queries from many threads on one area, each Searcher with its
// own spreads (its sliced search's apart), and closest cells through
// FindBatch: every answer the one a single Searcher gives one query at a
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "terrainqueries/weighted_test_support.h"

namespace {

using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

struct Answers {
    std::vector<SearchResult> Results;
    std::vector<double> Lengths;
    std::vector<std::int64_t> Indices;
    std::vector<std::vector<PathPoint>> Paths;
    std::vector<double> Distances;

    void Add(const SearchAnswer& answer, const PathList& path) {
        Results.push_back(answer.Result);
        Lengths.push_back(answer.Length);
        Indices.push_back(answer.Index);
        Paths.push_back(PointsOf(path));
    }
};

// A search of q in slices of 16 records, to its end.
SearchAnswer Sliced(trailgrid::Searcher& searcher, const Query& q, const SearchOptions& options, PathList& path) {
    path.Clear();
    SearchAnswer answer;
    answer.Result = searcher.Begin(q, options);
    while (answer.Result == SearchResult::Searching) answer = searcher.Continue(16, &path);
    return answer;
}

// Every query kind on searcher: closest, nearest both ways, slices (of
// one cell and of a wider agent), and a field.
Answers AskAll(trailgrid::Searcher& searcher, const std::vector<Query>& queries, std::int32_t side) {
    Answers answers;
    SearchOptions options;
    options.Terrain = TerrainSearch::JumpPoints;
    options.Rule = trailgrid::CornerRule::Strict;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        PathList path;
        SearchOptions closest = options;
        closest.ClosestIfUnreachable = true;
        answers.Add(searcher.Find(q, closest, &path), path);
        const PathPoint goals[] = {{q.GoalX, q.GoalY}, {q.StartY, q.GoalX}, {q.GoalY, q.StartX}};
        answers.Add(searcher.FindNearest({q.StartX, q.StartY}, goals, 3, options, &path), path);
        answers.Add(searcher.FindFromNearest(goals, 3, {q.StartX, q.StartY}, options, &path), path);
        answers.Add(Sliced(searcher, q, options, path), path);
        // A 2 x 2 agent keeps off the ring: coordinates up to side - 3.
        SearchOptions wide = options;
        wide.AgentSize = 2;
        const Query inside{std::min(q.StartX, side - 3), std::min(q.StartY, side - 3), std::min(q.GoalX, side - 3),
                           std::min(q.GoalY, side - 3)};
        answers.Add(Sliced(searcher, inside, wide, path), path);
        wide.ClosestIfUnreachable = true;
        answers.Add(searcher.Find(inside, wide, &path), path);
    }
    std::vector<double> distances(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    const PathPoint sources[] = {{queries[0].StartX, queries[0].StartY}, {queries[1].GoalX, queries[1].GoalY}};
    searcher.Field(sources, 2, options, trailgrid::FieldBounds{}, distances.data(), nullptr, distances.size());
    answers.Distances = distances;
    return answers;
}

TEST(WeightedQueriesThreads, ManySearchersOnOneAreaAnswerAsOne) {
    const TerrainArea ground(64, 0.3, CostKind::Blobs, 8100);
    const std::vector<Query> queries = RandomQueries(64, 24, 8100);
    trailgrid::Searcher serial(ground.Area.Handle());
    const Answers expected = AskAll(serial, queries, 64);
    constexpr int Threads = 6;
    std::vector<Answers> got(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            trailgrid::Searcher searcher(ground.Area.Handle());
            for (int round = 0; round < 2; ++round) got[static_cast<std::size_t>(t)] = AskAll(searcher, queries, 64);
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t) {
        const Answers& a = got[static_cast<std::size_t>(t)];
        EXPECT_EQ(a.Results, expected.Results) << "thread " << t;
        EXPECT_EQ(a.Lengths, expected.Lengths) << "thread " << t;
        EXPECT_EQ(a.Indices, expected.Indices) << "thread " << t;
        EXPECT_TRUE(a.Paths == expected.Paths) << "thread " << t;
        EXPECT_EQ(a.Distances, expected.Distances) << "thread " << t;
    }
}

// Threads that ask wider agents on terrain of an area at once make its
// sums once, together: the answers are those of the same area's twin asked
// by one Searcher.
TEST(WeightedQueriesThreads, AgentSumsMadeOnceForManyThreads) {
    const TerrainArea twin(64, 0.03, CostKind::Blobs, 8300);
    const TerrainArea ground(64, 0.03, CostKind::Blobs, 8300);
    const std::vector<Query> queries = RandomQueries(64, 16, 8300);
    SearchOptions options;
    options.Terrain = TerrainSearch::JumpPoints;
    std::vector<double> expected;
    trailgrid::Searcher serial(twin.Area.Handle());
    for (const std::int32_t size : {2, 3})
        for (Query q : queries) {
            q.StartX = std::min(q.StartX, 60 - size);
            q.GoalY = std::min(q.GoalY, 60 - size);
            options.AgentSize = size;
            expected.push_back(serial.Find(q, options, nullptr).Length);
        }
    constexpr int Threads = 6;
    std::vector<std::vector<double>> got(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            trailgrid::Searcher searcher(ground.Area.Handle());
            SearchOptions own = options;
            for (const std::int32_t size : {2, 3})
                for (Query q : queries) {
                    q.StartX = std::min(q.StartX, 60 - size);
                    q.GoalY = std::min(q.GoalY, 60 - size);
                    own.AgentSize = size;
                    got[static_cast<std::size_t>(t)].push_back(searcher.Find(q, own, nullptr).Length);
                }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(got[static_cast<std::size_t>(t)], expected) << "thread " << t;
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](double l) { return l > 0; }), 10);
}

// FindBatch with terrain and closest cells: each answer Find's, on every
// thread count.
TEST(WeightedQueriesThreads, BatchesOfClosestCellsAnswerAsFind) {
    const TerrainArea ground(64, 0.4, CostKind::Uniform, 8200);
    std::vector<Query> queries = RandomQueries(64, 60, 8200, 5);
    SearchOptions options;
    options.Terrain = TerrainSearch::AStar;
    options.ClosestIfUnreachable = true;
    options.EveryCell = true;
    trailgrid::Searcher searcher(ground.Area.Handle());
    std::int64_t partial = 0;
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        trailgrid::BatchResults results;
        ASSERT_GT(trailgrid::FindBatch(ground.Area.Handle(), queries.data(), queries.size(), options, threads, results),
                  0u);
        for (std::size_t i = 0; i < queries.size(); ++i) {
            PathList path;
            const SearchAnswer answer = searcher.Find(queries[i], options, &path);
            const std::string where = Describe(queries[i]) + " on " + std::to_string(threads) + " threads";
            EXPECT_EQ(results.Results[i], answer.Result) << where;
            EXPECT_EQ(results.Lengths[i], answer.Length) << where;
            const std::vector<PathPoint> batch(results.Points.begin() + static_cast<std::ptrdiff_t>(results.Offsets[i]),
                                               results.Points.begin() + static_cast<std::ptrdiff_t>(results.Offsets[i + 1]));
            EXPECT_TRUE(batch == PointsOf(path)) << where;
            partial += answer.Result == SearchResult::Partial;
        }
    }
    EXPECT_GT(partial, 10) << "the batch should ask unreachable goals";
}

}  // namespace
