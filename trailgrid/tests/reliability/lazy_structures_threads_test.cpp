// Many threads ask one area for what it makes lazily (fit maps of agent
// sizes and their labels, jump tables of both rules, region labels) at once
// right after an edit, besides fields: each structure is made or repaired
// at most once per edit, and every answer is the one a single thread gets.
// Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "area/area.h"
#include "area/fit_maps.h"
#include "area/region_labels.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "support/random_area.h"
#include "tables/jump_tables.h"
#include "trailgrid/maps.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;

constexpr std::int32_t Side = 128;
constexpr std::int32_t Sizes[] = {2, 3};

struct Answers {
    std::vector<std::int32_t> Results;
    std::vector<double> Lengths;
    std::vector<PathPoint> Points;
    std::vector<double> Field;
    friend bool operator==(const Answers&, const Answers&) = default;
};

void Keep(Answers& answers, const SearchAnswer& a, const PathList& path) {
    answers.Results.push_back(static_cast<std::int32_t>(a.Result));
    answers.Lengths.push_back(a.Length);
    answers.Points.push_back(a.Reached);
    for (const PathPoint& p : path) answers.Points.push_back(p);
}

Answers Work(AreaHandle area, const std::vector<trailgrid::Query>& queries) {
    trailgrid::Searcher searcher(area);
    Answers answers;
    PathList path;
    for (const trailgrid::Query& q : queries) {
        for (const std::int32_t size : Sizes) {
            SearchOptions options;
            options.AgentSize = size;
            Keep(answers, searcher.Find(q, options, &path), path);
        }
        for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
            SearchOptions options;
            options.UseJumpTables = true;
            options.Rule = rule;
            Keep(answers, searcher.Find(q, options, &path), path);
        }
        SearchOptions closest;
        closest.ClosestIfUnreachable = true;
        Keep(answers, searcher.Find(q, closest, &path), path);
        answers.Results.push_back(searcher.Connected(q.StartX, q.StartY, q.GoalX, q.GoalY) ? 1 : 0);
    }
    answers.Field.resize(std::size_t{Side} * Side);
    const PathPoint sources[] = {{queries[0].StartX, queries[0].StartY}, {queries[1].GoalX, queries[1].GoalY}};
    const SearchAnswer field = searcher.Field(sources, 2, SearchOptions{}, trailgrid::FieldBounds{},
                                              answers.Field.data(), nullptr, answers.Field.size());
    answers.Results.push_back(static_cast<std::int32_t>(field.Result));
    return answers;
}

// What the area has made so far, read between rounds, when no thread searches.
struct Counts {
    std::uint64_t MapsMade = 0;
    std::uint64_t Relabels = 0;
    std::uint64_t MapRelabels[std::size(Sizes)] = {};
    std::uint64_t TableBuilds[2] = {};
    std::uint64_t TableRepairs[2] = {};
};

Counts CountsOf(AreaHandle area) {
    Counts counts;
    if (const FitMaps* fits = area->Fits.load()) {
        counts.MapsMade = fits->Made.load();
        for (std::size_t i = 0; i < std::size(Sizes); ++i)
            if (const FitMap* map = fits->BySize[Sizes[i]].load()) counts.MapRelabels[i] = map->Labels.Relabels.load();
    }
    if (const RegionLabels* labels = area->Labels.load()) counts.Relabels = labels->Relabels.load();
    if (const JumpTables* tables = area->Tables.load())
        for (int r = 0; r < 2; ++r) {
            counts.TableBuilds[r] = tables->Rules[r].Builds.load();
            counts.TableRepairs[r] = tables->Rules[r].Repairs;
        }
    return counts;
}

TEST(LazyStructuresThreads, EachIsMadeOncePerEditAndAnswersAsOneThread) {
    const RandomArea area(Side, 0.1, 27);
    const std::vector<trailgrid::Query> queries = RandomQueries(Side, 10, 27);
    struct Edit {
        void (*run)(AreaHandle);
        const char* why;
    };
    const Edit edits[] = {
        {[](AreaHandle) {}, "the first asks"},
        {[](AreaHandle a) { AddWall(40, 41, a); }, "one wall added"},
        {[](AreaHandle a) { trailgrid::AddWalls(a, 60, 60, 4, 3); }, "a block of walls added"},
        {[](AreaHandle a) { DeleteWall(40, 41, a); }, "one wall cleared"},
        {[](AreaHandle a) { trailgrid::DeleteWalls(a, 1, 1, 30, 30); }, "a corner cleared"},
    };
    constexpr int Threads = 8;
    Counts before = CountsOf(area.Handle());
    for (const Edit& e : edits) {
        e.run(area.Handle());
        const Counts edited = CountsOf(area.Handle());
        std::vector<Answers> answers(Threads);
        std::atomic<int> ready{0};
        {
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    ready.fetch_add(1);
                    while (ready.load() < Threads) std::this_thread::yield();
                    answers[static_cast<std::size_t>(t)] = Work(area.Handle(), queries);
                });
            for (std::thread& thread : threads) thread.join();
        }
        const Answers serial = Work(area.Handle(), queries);
        for (int t = 0; t < Threads; ++t)
            EXPECT_EQ(answers[static_cast<std::size_t>(t)], serial) << e.why << ": thread " << t;
        const Counts after = CountsOf(area.Handle());
        // Maps are kept exact through every edit: made once in all.
        EXPECT_EQ(after.MapsMade, std::size(Sizes)) << e.why;
        EXPECT_LE(after.Relabels - before.Relabels, 1u) << e.why << ": the area's labels";
        for (std::size_t i = 0; i < std::size(Sizes); ++i)
            EXPECT_LE(after.MapRelabels[i] - before.MapRelabels[i], 1u) << e.why << ": the labels of size " << Sizes[i];
        for (int r = 0; r < 2; ++r) {
            EXPECT_LE(after.TableBuilds[r] - before.TableBuilds[r], 1u) << e.why << ": the table of rule " << r;
            EXPECT_LE(edited.TableRepairs[r] - before.TableRepairs[r], 1u) << e.why << ": the table of rule " << r;
            EXPECT_EQ(after.TableRepairs[r], edited.TableRepairs[r]) << e.why << ": a repair by a query";
        }
        EXPECT_GE(after.TableBuilds[0], 1u) << "the corner rule's table was never built";
        before = after;
    }
}

}  // namespace
