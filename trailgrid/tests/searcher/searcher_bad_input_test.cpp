// What a Searcher and a batch call do with every input a caller may get
// wrong: the result, the message, what is left in the path or the results,
// and that nothing beside the area's bitmaps is touched.
#include "area/area.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "support/bad_input_fixtures.h"
#include "support/failing_new.h"
#include "support/message_recorder.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::BatchResults;
using trailgrid::Query;
using trailgrid::SearchBatch;
using trailgrid::Searcher;
using trailgrid::SearchKind;
using trailgrid::SearchResult;

struct NamedKind {
    SearchKind kind;
    const char* name;
};

constexpr NamedKind Kinds[] = {
    {SearchKind::JumpPoints, "JumpPoints"},
    {SearchKind::JumpCells, "JumpCells"},
    {SearchKind::AStar, "AStar"},
    {SearchKind::Optimal, "Optimal"},
    {SearchKind::OptimalCells, "OptimalCells"},
};

bool IsOptimal(SearchKind kind) { return kind == SearchKind::Optimal || kind == SearchKind::OptimalCells; }

// A batch's results as a caller may leave them from an earlier call.
BatchResults StaleResults() { return {{SearchResult::Found}, {1.5}, {0, 1}, {{-5, -5}}}; }

bool Empty(const BatchResults& r) {
    return r.Results.empty() && r.Lengths.empty() && r.Offsets.empty() && r.Points.empty();
}

const MessageRecorder::Message EditedMessage{
    "Error", "The area's walls changed while a Searcher searched it: its answer was dropped"};

// A serpentine of corridors: long searches on a small area.
void WallSerpentine(AreaHandle area, std::int32_t side) {
    for (std::int32_t x = 2; x < side - 2; x += 2)
        for (std::int32_t y = 1; y < side - 1; ++y)
            if (y != (x % 4 == 2 ? side - 2 : 1)) AddWall(x, y, area);
}

TEST(SearcherBadInput, ANullAreaRefusesEverySearch) {
    MessageRecorder recorder;
    Searcher searcher(nullptr);
    EXPECT_EQ(searcher.Area(), nullptr);
    PathList path;
    for (const NamedKind& k : Kinds) {
        SCOPED_TRACE(k.name);
        FillWithStalePoints(path);
        EXPECT_EQ(searcher.Search(k.kind, {1, 1, 2, 2}, &path), SearchResult::RefusedEndpoints);
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(searcher.LastRecords(), 0);
    }
    EXPECT_FALSE(searcher.Connected(1, 1, 1, 1));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(SearcherBadInput, ASearcherThatCannotGetItsMemoryRefusesEverySearch) {
    OwnedArea owner(16);
    refuseAllAllocations = true;
    Searcher searcher(owner.Handle());
    refuseAllAllocations = false;
    EXPECT_EQ(searcher.Area(), nullptr);
    PathList path;
    for (const NamedKind& k : Kinds) {
        FillWithStalePoints(path);
        EXPECT_EQ(searcher.Search(k.kind, {1, 1, 14, 14}, &path), SearchResult::RefusedEndpoints) << k.name;
        EXPECT_TRUE(path.empty()) << k.name;
    }
    EXPECT_FALSE(searcher.Connected(1, 1, 14, 14));
}

TEST(SearcherBadInput, EndpointsOutsideTheInnerCellsAreRefusedAndNothingIsRead) {
    OwnedArea owner(32);
    const AreaHandle area = owner.Handle();
    ShutIn(area);
    struct Case {
        Query query;
        SearchResult jumpSearch;  // JumpPoints and JumpCells
        SearchResult aStar;
        SearchResult optimal;     // Optimal and OptimalCells
        bool connected;
        const char* why;
    };
    constexpr SearchResult Refused = SearchResult::RefusedEndpoints;
    constexpr SearchResult NoPath = SearchResult::NoPath;
    constexpr SearchResult Found = SearchResult::Found;
    const Case cases[] = {
        {{-1, 5, 3, 3}, Refused, Refused, Refused, false, "start left of the area"},
        {{3, 3, 5, 32}, Refused, Refused, Refused, false, "goal below the area"},
        {{INT32_MIN, INT32_MIN, 3, 3}, Refused, Refused, Refused, false, "the most negative start"},
        {{3, 3, INT32_MAX, INT32_MAX}, Refused, Refused, Refused, false, "the largest goal"},
        {{INT32_MIN, 3, INT32_MAX, 3}, Refused, Refused, Refused, false, "endpoints whose distance overflows 32 bits"},
        {{0, 5, 3, 3}, Refused, Refused, Refused, false, "start on the ring"},
        {{3, 3, 31, 5}, Refused, NoPath, Refused, false, "goal on the ring: A* takes it as a wall it never reaches"},
        {{0, 0, 0, 0}, Refused, Refused, Refused, false, "a ring cell is no endpoint, not even for itself"},
        {{20, 20, 3, 3}, NoPath, NoPath, NoPath, false, "start shut in"},
        {{10, 5, 10, 5}, Found, Found, NoPath, false, "start equal to goal on a wall: that one cell, but no optimal path"},
        {{10, 5, 3, 3}, Found, Found, NoPath, false, "a start on a wall: left like any other cell, but not by the optimal search"},
        {{3, 5, 10, 5}, Found, NoPath, NoPath, false, "a goal on a wall: the jump east stops on it, A* never enters it"},
        {{3, 3, 25, 25}, Found, Found, Found, true, "a plain query beside them"},
    };
    const std::vector<std::uint8_t> before = Storage(area);
    MessageRecorder recorder;
    Searcher searcher(area);
    PathList path;
    for (const Case& c : cases) {
        const Query& q = c.query;
        for (const NamedKind& k : Kinds) {
            SCOPED_TRACE(std::string(k.name) + ": " + c.why);
            const SearchResult expected = k.kind == SearchKind::AStar ? c.aStar
                                          : IsOptimal(k.kind)         ? c.optimal
                                                                      : c.jumpSearch;
            FillWithStalePoints(path);
            EXPECT_EQ(searcher.Search(k.kind, q, &path), expected);
            if (expected == Found) {
                ASSERT_FALSE(path.empty());
                EXPECT_EQ(PointsOf(path).front(), (PathPoint{q.StartX, q.StartY}));
                EXPECT_EQ(PointsOf(path).back(), (PathPoint{q.GoalX, q.GoalY}));
            } else {
                EXPECT_TRUE(path.empty());
            }
            if (expected == Refused) {
                EXPECT_EQ(searcher.LastRecords(), 0);
            }
            EXPECT_EQ(searcher.Search(k.kind, q, nullptr), expected) << "a null path changes the answer";
        }
        EXPECT_EQ(searcher.Connected(q.StartX, q.StartY, q.GoalX, q.GoalY), c.connected) << c.why;
    }
    EXPECT_EQ(Storage(area), before);
    EXPECT_TRUE(recorder.messages.empty());
}

// The contract leaves a Searcher whose area is gone only its destruction and
// assignment; both must work without reading the freed record (the
// sanitizers and valgrind watch this).
TEST(SearcherBadInput, ASearcherWhoseAreaWasDeletedCanBeDestroyedOrAssigned) {
    AreaHandle first = CreateArea(16);
    AreaHandle second = CreateArea(16);
    Searcher kept(first);
    {
        Searcher dropped(first);
        PathList path;
        ASSERT_EQ(dropped.JumpPoints(1, 1, 14, 14, &path), SearchResult::Found);
        DeleteArea(first);
    }
    kept = Searcher(second);
    EXPECT_EQ(kept.Area(), second);
    EXPECT_EQ(kept.AStar(1, 1, 14, 14, nullptr), SearchResult::Found);
    DeleteArea(second);
}

TEST(SearchBatchBadInput, ANullAreaOrNoQueriesRunNothing) {
    OwnedArea owner(16);
    const Query queries[] = {{1, 1, 14, 14}};
    MessageRecorder recorder;
    struct Case {
        AreaHandle area;
        const Query* queries;
        std::size_t count;
        std::size_t offsets;  // what Offsets holds after the call
        const char* why;
    };
    const Case cases[] = {
        {nullptr, queries, 1, 0, "a null area: results emptied"},
        {owner.Handle(), nullptr, 1, 0, "queries counted but not given: results emptied"},
        {owner.Handle(), nullptr, 0, 1, "no queries: only the first offset"},
        {owner.Handle(), queries, 0, 1, "a count of 0 reads none of them"},
    };
    for (const Case& c : cases)
        for (const std::size_t threads : {0, 1, 4}) {
            SCOPED_TRACE(std::string(c.why) + ", threads " + std::to_string(threads));
            BatchResults results = StaleResults();
            EXPECT_EQ(SearchBatch(c.area, c.queries, c.count, SearchKind::JumpPoints, threads, results), 0u);
            EXPECT_TRUE(results.Results.empty());
            EXPECT_TRUE(results.Lengths.empty());
            EXPECT_TRUE(results.Points.empty());
            ASSERT_EQ(results.Offsets.size(), c.offsets);
            if (c.offsets) {
                EXPECT_EQ(results.Offsets[0], 0u);
            }
        }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(SearchBatchBadInput, MoreThreadsThanQueriesUseOneThreadPerQuery) {
    OwnedArea owner(32);
    ShutIn(owner.Handle());
    const std::vector<Query> queries = {{1, 1, 30, 30}, {20, 20, 3, 3}, {-1, 1, 3, 3}};
    for (const std::size_t threads : {4, 64, 0}) {
        for (const NamedKind& k : Kinds) {
            SCOPED_TRACE(std::string(k.name) + ", threads " + std::to_string(threads));
            BatchResults results = StaleResults();
            const std::size_t used = SearchBatch(owner.Handle(), queries.data(), queries.size(), k.kind, threads,
                                                 results);
            EXPECT_GE(used, 1u);
            EXPECT_LE(used, queries.size());
            ASSERT_EQ(results.Results.size(), queries.size());
            ASSERT_EQ(results.Offsets.size(), queries.size() + 1);
            Searcher alone(owner.Handle());
            PathList path;
            for (std::size_t i = 0; i < queries.size(); ++i) {
                EXPECT_EQ(results.Results[i], alone.Search(k.kind, queries[i], &path)) << "query " << i;
                const std::vector<PathPoint> points(results.Points.begin() + results.Offsets[i],
                                                    results.Points.begin() + results.Offsets[i + 1]);
                EXPECT_EQ(points, PointsOf(path)) << "query " << i;
            }
        }
    }
}

// Every allocation of a search fails in turn: the search answers as before,
// or says that memory ran out and leaves an empty path; nothing leaks.
TEST(SearcherBadInput, APathThatCannotGrowGivesOutOfMemoryAndAnEmptyPath) {
    OwnedArea owner(64);
    for (int x = 8; x < 56; ++x) AddWall(x, 30, owner.Handle());
    const Query query{3, 3, 60, 60};
    for (const NamedKind& k : Kinds) {
        Searcher searcher(owner.Handle());
        PathList expected;
        ASSERT_EQ(searcher.Search(k.kind, query, &expected), SearchResult::Found);
        int failures = 0;
        for (std::int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(k.name) + ", allocation " + std::to_string(n));
            PathList path;
            allocationsBeforeFailure = n;
            const SearchResult result = searcher.Search(k.kind, query, &path);
            const bool failed = allocationsBeforeFailure == 0;
            allocationsBeforeFailure = 0;
            if (!failed) {
                EXPECT_EQ(result, SearchResult::Found);
                break;
            }
            ++failures;
            if (result == SearchResult::OutOfMemory) EXPECT_TRUE(path.empty());
            else EXPECT_EQ(PointsOf(path), PointsOf(expected));
        }
        EXPECT_GT(failures, 0) << k.name << ": the path never allocated";
    }
}

// The same for a batch, on one to three threads: the call gives up with
// empty results, or each query answers as alone or says memory ran out.
TEST(SearchBatchBadInput, ResultsThatCannotGrowGiveOutOfMemoryOrNothing) {
    OwnedArea owner(64);
    for (int x = 8; x < 56; ++x) AddWall(x, 30, owner.Handle());
    const std::vector<Query> queries = {{3, 3, 60, 60}, {60, 60, 3, 3}, {5, 40, 50, 10}, {3, 3, 3, 3}};
    for (const std::size_t threads : {1, 2, 3}) {
        BatchResults expected;
        ASSERT_EQ(SearchBatch(owner.Handle(), queries.data(), queries.size(), SearchKind::JumpCells, 1, expected), 1u);
        for (std::int32_t n = 1;; ++n) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", allocation " + std::to_string(n));
            BatchResults results = StaleResults();
            allocationsBeforeFailure = n;
            const std::size_t used =
                SearchBatch(owner.Handle(), queries.data(), queries.size(), SearchKind::JumpCells, threads, results);
            const bool failed = allocationsBeforeFailure == 0;
            allocationsBeforeFailure = 0;
            if (!failed) {
                EXPECT_EQ(used, threads);
                EXPECT_EQ(results.Results, expected.Results);
                EXPECT_EQ(results.Points, expected.Points);
                break;
            }
            if (used == 0) {
                EXPECT_TRUE(Empty(results));
                continue;
            }
            ASSERT_EQ(results.Results.size(), queries.size());
            ASSERT_EQ(results.Offsets.size(), queries.size() + 1);
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const std::vector<PathPoint> points(results.Points.begin() + results.Offsets[i],
                                                    results.Points.begin() + results.Offsets[i + 1]);
                if (results.Results[i] == SearchResult::OutOfMemory) {
                    EXPECT_TRUE(points.empty()) << "query " << i;
                    continue;
                }
                EXPECT_EQ(results.Results[i], expected.Results[i]) << "query " << i;
                const std::vector<PathPoint> wanted(expected.Points.begin() + expected.Offsets[i],
                                                    expected.Points.begin() + expected.Offsets[i + 1]);
                EXPECT_EQ(points, wanted) << "query " << i;
            }
        }
    }
}

// Editing an area while a Searcher searches it is outside the contract; the
// searches notice it through the area's edit counter. Here the counter moves
// at every allocation, that is when the path grows at the end of the
// search, as if another thread edited the walls just then. Only the counter
// changes, never the bitmaps, so the test itself races on nothing.
std::atomic<TrailgridArea*> editedArea{nullptr};

void CountAnEdit() { editedArea.load()->Edits.fetch_add(1); }

TEST(SearcherMisuse, AnEditDuringASearchDropsItsAnswerWithAMessage) {
    OwnedArea owner(64);
    WallSerpentine(owner.Handle(), 64);
    const Query query{1, 1, 62, 62};
    MessageRecorder recorder;
    for (const NamedKind& k : Kinds) {
        SCOPED_TRACE(k.name);
        Searcher searcher(owner.Handle());
        PathList path;
        editedArea = owner.Handle();
        onAllocation = CountAnEdit;
        const SearchResult result = searcher.Search(k.kind, query, &path);
        onAllocation = nullptr;
        EXPECT_EQ(result, SearchResult::AreaEdited);
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(recorder.messages, std::vector<MessageRecorder::Message>{EditedMessage});
        recorder.messages.clear();
        // The edits have stopped: the same Searcher answers again.
        EXPECT_EQ(searcher.Search(k.kind, query, &path), SearchResult::Found);
        EXPECT_FALSE(path.empty());
        EXPECT_TRUE(recorder.messages.empty());
    }
}

// Another thread edits, as far as the counter tells, while searches run:
// each allocation of the searching thread (its path growing) waits until the
// other thread has counted one more edit. Every search, whose path grows from
// nothing, is dropped and reported once. NB: one searching thread, since a
// stale count makes a search relabel the area, which other searches of it
// must not be reading meanwhile.
std::atomic<std::int32_t> editsAsked{0};
std::atomic<std::int32_t> editsMade{0};

void WaitForAnEdit() {
    const std::int32_t ticket = editsAsked.fetch_add(1) + 1;
    while (editsMade.load() < ticket) std::this_thread::yield();
}

TEST(SearcherMisuse, EditsFromAnotherThreadDropTheSearchesTheyOverlap) {
    constexpr std::int32_t Side = 128;
    OwnedArea owner(Side);
    WallSerpentine(owner.Handle(), Side);
    const Query query{1, 1, Side - 2, Side - 2};
    MessageRecorder recorder;
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        while (!stop) {
            if (editsMade.load() < editsAsked.load()) {
                owner.Handle()->Edits.fetch_add(1);
                editsMade.fetch_add(1);
            } else {
                std::this_thread::yield();
            }
        }
    });
    Searcher searcher(owner.Handle());
    std::vector<SearchResult> results;
    std::vector<std::size_t> sizes;
    for (const NamedKind& k : Kinds) {
        PathList path;
        onAllocation = WaitForAnEdit;
        const SearchResult result = searcher.Search(k.kind, query, &path);
        onAllocation = nullptr;
        results.push_back(result);
        sizes.push_back(path.size());
    }
    stop = true;
    editor.join();
    EXPECT_EQ(results, std::vector<SearchResult>(std::size(Kinds), SearchResult::AreaEdited));
    EXPECT_EQ(sizes, std::vector<std::size_t>(std::size(Kinds), 0));
    EXPECT_EQ(recorder.messages, std::vector<MessageRecorder::Message>(std::size(Kinds), EditedMessage));
}

}  // namespace
