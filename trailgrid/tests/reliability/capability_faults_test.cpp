// Allocations that fail on one thread while others ask the same of one
// area: fit maps, jump tables, terrain storage, fields, goal sets, slices,
// closest cells, weighted and any-angle searches. The failing thread's
// query answers OutOfMemory or rightly, every other thread's rightly, the
// next query rightly; LeakSanitizer and valgrind see that nothing leaks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/zeroed_storage.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "support/failing_new.h"
#include "support/random_area.h"
#include "trailgrid/any_angle.h"
#include "trailgrid/searcher.h"
#include "trailgrid/terrain.h"

namespace {

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

constexpr std::int32_t Side = 64;

enum class Ask { AgentSize, Tables, StrictTables, Field, Nearest, FromNearest, Slices, Closest, Budget, Weighted, AnyAngle };

enum class Failing { OperatorNew, ZeroedStorage };

// The other threads start once the failing thread is inside the library
// (at its first allocation there), so that it is the one that makes what the
// area shares and the others meet it half made.
std::atomic<bool> othersGo{false};
thread_local bool failingInside = false;

void ReleaseOthers() {
    if (failingInside) othersGo.store(true);
}

// The library calls of one query, and on the failing thread only, the
// failure armed around them: the test's own allocations never fail.
struct Window {
    Failing failing = Failing::OperatorNew;
    std::int32_t n = 0;  // 0: this thread does not fail
    bool met = false;    // the failure was reached

    void Open() const {
        if (n == 0) {
            while (!othersGo.load()) std::this_thread::yield();
            return;
        }
        // NB: a failed zeroed block is met before the map is published, and
        // only a thread that goes first surely makes it: the others wait for its end.
        failingInside = failing == Failing::OperatorNew;
        if (failing == Failing::OperatorNew) threadAllocationsBeforeFailure = n;
        else FailZeroedStorage(n);
    }
    void Close() {
        if (n == 0) return;
        failingInside = false;
        othersGo.store(true);
        // NB: ZeroedStorage keeps its countdown to itself; its failures are counted by the answers.
        met = failing == Failing::OperatorNew ? threadAllocationsBeforeFailure == 0 : true;
        threadAllocationsBeforeFailure = 0;
        FailZeroedStorage(0);
    }
};

// One query's whole answer, for comparing.
struct Answer {
    std::int32_t Result = -1;
    double Length = 0;
    std::vector<PathPoint> Path;
    std::vector<double> Field;
    friend bool operator==(const Answer&, const Answer&) = default;
};

Answer From(const SearchAnswer& a, const PathList& path) {
    return Answer{static_cast<std::int32_t>(a.Result), a.Length, PointsOf(path), {}};
}

Answer AskOnce(Ask ask, AreaHandle area, trailgrid::Searcher& searcher, Window& window) {
    PathList path;
    path.reserve(256);
    SearchOptions options;
    const trailgrid::Query across{2, 2, Side - 4, Side - 4};
    const PathPoint goals[] = {{40, 9}, {9, 40}, {55, 55}, {30, 31}, {40, 9}};
    switch (ask) {
    case Ask::AgentSize: options.AgentSize = 2; break;
    case Ask::Tables: options.UseJumpTables = true; break;
    case Ask::StrictTables:
        options.UseJumpTables = true;
        options.Rule = trailgrid::CornerRule::Strict;
        break;
    case Ask::Field: {
        Answer answer;
        answer.Field.resize(std::size_t{Side} * Side);
        const PathPoint source{5, 5};
        window.Open();
        const SearchAnswer a = searcher.Field(&source, 1, options, trailgrid::FieldBounds{}, answer.Field.data(),
                                              nullptr, answer.Field.size());
        window.Close();
        answer.Result = static_cast<std::int32_t>(a.Result);
        if (a.Result != SearchResult::Found) answer.Field.clear();
        return answer;
    }
    case Ask::Nearest: {
        window.Open();
        const SearchAnswer a = searcher.FindNearest({2, 2}, goals, 5, options, &path);
        window.Close();
        return From(a, path);
    }
    case Ask::FromNearest: {
        window.Open();
        const SearchAnswer a = searcher.FindFromNearest(goals, 5, {2, 2}, options, &path);
        window.Close();
        return From(a, path);
    }
    case Ask::Slices: {
        window.Open();
        const SearchResult begun = searcher.Begin(across, options);
        SearchAnswer a;
        a.Result = begun;
        while (begun == SearchResult::Searching && (a = searcher.Continue(16, &path)).Result == SearchResult::Searching) {
        }
        window.Close();
        return From(a, path);
    }
    case Ask::Closest: {
        options.ClosestIfUnreachable = true;
        window.Open();
        const SearchAnswer a = searcher.Find({2, 2, 0, Side / 2}, options, &path);
        window.Close();
        return From(a, path);
    }
    case Ask::Budget: options.MaxRecords = 40; break;
    case Ask::Weighted: options.Terrain = trailgrid::TerrainSearch::JumpPoints; break;
    case Ask::AnyAngle: {
        trailgrid::AnyAngleSearcher anyAngle(area);
        std::vector<trailgrid::AnyAnglePoint> points;
        points.reserve(256);
        window.Open();
        const trailgrid::AnyAngleAnswer a = anyAngle.Find(across, {}, &points);
        window.Close();
        Answer answer{static_cast<std::int32_t>(a.Result), a.Length, {}, {}};
        for (const trailgrid::AnyAnglePoint& p : points) answer.Field.push_back(p.X + 1000 * p.Y);
        return answer;
    }
    }
    window.Open();
    const SearchAnswer a = searcher.Find(across, options, &path);
    window.Close();
    return From(a, path);
}

// Few walls, so that wide agents fit and the jump tables pay.
Grid Cells() { return RandomWalls(Side, 0.08, 27); }

// The area as every query finds it: its walls, and a swamp for the weighted search.
OwnedArea MakeArea() {
    OwnedArea area(Cells());
    EXPECT_EQ(trailgrid::SetRectangleCost(area.Handle(), 10, 10, 30, 20, 9), trailgrid::TerrainResult::Ok);
    return area;
}

struct Case {
    Ask ask;
    Failing failing;
    std::int32_t most;  // the failures tried: allocations 1 to most of the failing thread
    const char* why;
};

TEST(CapabilityFaults, OneThreadsFailureLeavesTheOthersRight) {
    const Case cases[] = {
        {Ask::AgentSize, Failing::ZeroedStorage, 2, "the fit map's bitmaps"},
        {Ask::AgentSize, Failing::OperatorNew, 40, "the fit map's record, its labels, the search"},
        {Ask::Tables, Failing::OperatorNew, 40, "the corner rule's jump table"},
        {Ask::StrictTables, Failing::OperatorNew, 40, "the strict rule's jump table"},
        {Ask::Field, Failing::OperatorNew, 12, "the field's scratch memory"},
        {Ask::Nearest, Failing::OperatorNew, 40, "the goal set"},
        {Ask::FromNearest, Failing::OperatorNew, 40, "the start set"},
        {Ask::Slices, Failing::OperatorNew, 40, "the sliced search's own memory"},
        {Ask::Closest, Failing::OperatorNew, 40, "the labels and the nearest cells"},
        {Ask::Budget, Failing::OperatorNew, 20, "a budgeted search"},
        {Ask::Weighted, Failing::OperatorNew, 40, "the weighted search's table and open list"},
        {Ask::AnyAngle, Failing::OperatorNew, 40, "the any-angle search's intervals"},
    };
    constexpr int Threads = 4;
    for (const Case& c : cases) {
        const OwnedArea reference = MakeArea();
        trailgrid::Searcher referenceSearcher(reference.Handle());
        othersGo.store(true);
        Window none;
        const Answer right = AskOnce(c.ask, reference.Handle(), referenceSearcher, none);
        ASSERT_NE(right.Result, static_cast<std::int32_t>(SearchResult::OutOfMemory)) << c.why;
        std::int32_t failed = 0;
        for (std::int32_t n = 1; n <= c.most; ++n) {
            const std::string what = std::string(c.why) + ", allocation " + std::to_string(n) + " of one thread failed";
            const OwnedArea area = MakeArea();
            std::vector<Answer> answers(Threads);
            std::atomic<int> ready{0};
            std::vector<Window> windows(Threads);
            windows[0] = Window{c.failing, n, false};
            othersGo.store(false);
            onAllocation.store(&ReleaseOthers);
            {
                std::vector<std::thread> threads;
                for (int t = 0; t < Threads; ++t)
                    threads.emplace_back([&, t] {
                        trailgrid::Searcher searcher(area.Handle());
                        ready.fetch_add(1);
                        while (ready.load() < Threads) std::this_thread::yield();
                        answers[static_cast<std::size_t>(t)] =
                            AskOnce(c.ask, area.Handle(), searcher, windows[static_cast<std::size_t>(t)]);
                    });
                for (std::thread& thread : threads) thread.join();
            }
            onAllocation.store(nullptr);
            othersGo.store(true);
            const Answer& first = answers[0];
            const bool outOfMemory = first.Result == static_cast<std::int32_t>(SearchResult::OutOfMemory);
            failed += outOfMemory;
            EXPECT_TRUE(first == right || outOfMemory) << what << ": answered " << first.Result;
            for (int t = 1; t < Threads; ++t)
                EXPECT_EQ(answers[static_cast<std::size_t>(t)], right) << what << ", thread " << t << " answered "
                                                                        << answers[static_cast<std::size_t>(t)].Result;
            trailgrid::Searcher after(area.Handle());
            EXPECT_EQ(AskOnce(c.ask, area.Handle(), after, none), right) << what << ": the next query";
            if (HasFailure()) return;
            if (!windows[0].met) break;
        }
        EXPECT_GT(failed, 0) << c.why << ": no failure reached the query";
    }
}

// The terrain's storage, made by the first cost edit: a failure leaves
// every cost as it was and the next edit works.
TEST(CapabilityFaults, TerrainStorageThatCannotBeHad) {
    struct Edit {
        const char* why;
        trailgrid::TerrainResult (*run)(AreaHandle);
        PathPoint cell;  // one that the edit sets to 7
    };
    const Edit edits[] = {
        {"a rectangle", [](AreaHandle a) { return trailgrid::SetRectangleCost(a, 3, 3, 5, 5, 7); }, {4, 4}},
        {"one cell", [](AreaHandle a) { return trailgrid::SetCellCost(a, 3, 3, 7); }, {3, 3}},
        {"a map", [](AreaHandle a) {
             static const std::uint8_t costs[4] = {7, 7, 7, 7};
             return trailgrid::SetMapCosts(a, costs, 2, 2);
         }, {2, 2}},
    };
    for (const Edit& e : edits) {
        const OwnedArea area(16);
        FailZeroedStorage(1);
        EXPECT_EQ(e.run(area.Handle()), trailgrid::TerrainResult::OutOfMemory) << e.why;
        FailZeroedStorage(0);
        EXPECT_EQ(trailgrid::CellCost(area.Handle(), e.cell.X, e.cell.Y), 1) << e.why << ": a cost changed";
        EXPECT_EQ(e.run(area.Handle()), trailgrid::TerrainResult::Ok) << e.why << ": the next edit";
        EXPECT_EQ(trailgrid::CellCost(area.Handle(), e.cell.X, e.cell.Y), 7) << e.why;
    }
}

}  // namespace
