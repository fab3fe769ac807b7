#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/export_kinds.h"
#include "support/failing_new.h"
#include "support/message_recorder.h"
#include "support/random_area.h"
#include "trailgrid/fault_point.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::Query;
using trailgrid::Searcher;
using trailgrid::SearchResult;

struct Outcome {
    SearchResult result;
    std::vector<PathPoint> points;
    std::vector<MessageRecorder::Message> messages;
};

constexpr FaultSite sites[] = {FaultSite::HashNew, FaultSite::HeapNew, FaultSite::HashAdd,
                               FaultSite::HeapAddElement};
const char* const siteNames[] = {"HashNew", "HeapNew", "HashAdd", "HeapAddElement"};

class SearcherFaults : public ::testing::Test {
protected:
    SearcherFaults() : area_(64, 0.3, 51) {}
    ~SearcherFaults() override {
        Faults_DisarmAll();
        allocationsBeforeFailure = 0;
    }
    RandomArea area_;
};

// A fresh Searcher meets a fault exactly where the export meets it, and
// answers as the export does: no path (out of memory) with the same
// messages, or the path when the fault came too late to matter.
TEST_F(SearcherFaults, AgreeWithTheExportsUnderEveryFault) {
    const Query q{1, 1, 62, 62};
    for (const ExportKind& k : exportKinds) {
        PathList clean;
        const std::int32_t cleanAnswer = k.search(q.StartX, q.StartY, q.GoalX, q.GoalY, area_.Handle(), &clean);
        ASSERT_EQ(cleanAnswer, 1) << k.name;
        std::size_t met = 0;
        for (std::size_t s = 0; s < std::size(sites); ++s) {
            for (const std::int32_t n : {1, 2, 3, 8, 20, 60}) {
                const std::string where = std::string(k.name) + ", " + siteNames[s] + " fails at call " +
                                          std::to_string(n);
                PathList expected;
                expected.Insert() = PathPoint{4, 4};
                std::int32_t answer = 0;
                std::vector<MessageRecorder::Message> wanted;
                {
                    MessageRecorder recorder;
                    Faults_Arm(sites[s], n);
                    answer = k.search(q.StartX, q.StartY, q.GoalX, q.GoalY, area_.Handle(), &expected);
                    Faults_DisarmAll();
                    wanted = recorder.messages;
                }
                PathList path;
                path.Insert() = PathPoint{4, 4};
                MessageRecorder recorder;
                Searcher searcher(area_.Handle());
                Faults_Arm(sites[s], n);
                const SearchResult result = (searcher.*k.method)(q.StartX, q.StartY, q.GoalX, q.GoalY, &path);
                Faults_DisarmAll();
                EXPECT_EQ(result, answer == 1 ? SearchResult::Found : SearchResult::OutOfMemory) << where;
                EXPECT_EQ(PointsOf(path), PointsOf(expected)) << where;
                EXPECT_EQ(recorder.messages, wanted) << where;
                met += result == SearchResult::OutOfMemory;
            }
        }
        // Each component is made once per search, so only its first call
        // can fail; every armed add is met on this long way.
        EXPECT_EQ(met, 2u + 2u * 6u) << k.name << ": faults met";
    }
}

// A Searcher whose components could not be made, or could not grow, makes
// or grows them at its next search and answers it.
TEST_F(SearcherFaults, RecoverAtTheNextSearch) {
    const Query q{1, 1, 62, 62};
    for (const ExportKind& k : exportKinds) {
        PathList expected;
        ASSERT_EQ(k.search(q.StartX, q.StartY, q.GoalX, q.GoalY, area_.Handle(), &expected), 1);
        for (std::size_t s = 0; s < std::size(sites); ++s) {
            Searcher searcher(area_.Handle());
            PathList path;
            Faults_Arm(sites[s], s < 2 ? 1 : 30);
            {
                MessageRecorder quiet;
                EXPECT_EQ(searcher.Search(k.kind, q, &path), SearchResult::OutOfMemory) << k.name << ", "
                                                                                         << siteNames[s];
            }
            Faults_DisarmAll();
            EXPECT_EQ(searcher.Search(k.kind, q, &path), SearchResult::Found) << k.name << ", " << siteNames[s];
            EXPECT_EQ(PointsOf(path), PointsOf(expected)) << k.name << ", " << siteNames[s];
        }
    }
}

// A path list that cannot grow while the path is read back: out of memory,
// the list empty.
TEST_F(SearcherFaults, ListThatCannotGrow) {
    for (const ExportKind& k : exportKinds) {
        Searcher searcher(area_.Handle());
        ASSERT_EQ(searcher.Search(k.kind, {1, 1, 62, 62}, nullptr), SearchResult::Found);
        PathList path;
        allocationsBeforeFailure = 1;
        EXPECT_EQ(searcher.Search(k.kind, {1, 1, 62, 62}, &path), SearchResult::OutOfMemory) << k.name;
        EXPECT_EQ(allocationsBeforeFailure, 0) << k.name;
        EXPECT_TRUE(path.empty()) << k.name;
        allocationsBeforeFailure = 0;
    }
}

// Counts the messages it receives; the library's lock is all that guards it.
struct MessageCount {
    long count = 0;
    static void Record(const char*, const char*, void* context) { ++static_cast<MessageCount*>(context)->count; }
};

// One thread whose node table or open list cannot grow runs out of memory
// on every query, with a message when even the start record is refused,
// while the other threads' answers stay right and the handler is swapped
// under them.
TEST_F(SearcherFaults, OneThreadOutOfMemoryTheOthersRight) {
    constexpr std::size_t Threads = 8;
    constexpr std::size_t QueriesPerThread = 300;
    const std::vector<Query> queries = RandomQueries(64, 100, 52);
    std::vector<std::pair<SearchResult, std::vector<PathPoint>>> serial;
    {
        Searcher searcher(area_.Handle());
        PathList path;
        for (const Query& q : queries) {
            const SearchResult result = searcher.JumpPoints(q.StartX, q.StartY, q.GoalX, q.GoalY, &path);
            serial.emplace_back(result, PointsOf(path));
        }
    }
    struct FailCase {
        FaultSite site;
        std::int32_t call;
        long messagesPerQuery;
        const char* why;
    };
    const FailCase cases[] = {
        {FaultSite::HashAdd, 1, 1, "no start record"},
        {FaultSite::HeapAddElement, 1, 1, "start not queued"},
        {FaultSite::HashAdd, 3, 0, "the third record refused"},
        {FaultSite::HeapAddElement, 3, 0, "the third record not queued"},
    };
    for (const FailCase& c : cases) {
        MessageCount first, second;
        std::vector<std::size_t> wrong(Threads, 0);
        std::size_t failingQueries = 0;
        SetMessageHandler(&MessageCount::Record, &first);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                Searcher searcher(area_.Handle());
                PathList path;
                for (std::size_t n = 0; n < QueriesPerThread; ++n) {
                    const std::size_t i = (n + t * 13) % queries.size();
                    const Query& q = queries[i];
                    if (t == 0) Faults_Arm(c.site, c.call);
                    const SearchResult result = searcher.JumpPoints(q.StartX, q.StartY, q.GoalX, q.GoalY, &path);
                    if (t == 0) {
                        Faults_DisarmAll();
                        // A query that needs fewer calls than the armed one
                        // never meets the fault and is answered in full.
                        if (result == SearchResult::OutOfMemory) {
                            ++failingQueries;
                            wrong[t] += !path.empty();
                        } else {
                            wrong[t] += result != serial[i].first || PointsOf(path) != serial[i].second;
                        }
                    } else {
                        wrong[t] += result != serial[i].first || PointsOf(path) != serial[i].second;
                    }
                }
            });
        for (std::int32_t swap = 0; swap < 2000; ++swap)
            SetMessageHandler(&MessageCount::Record, swap % 2 ? &first : &second);
        for (std::thread& thread : threads) thread.join();
        SetMessageHandler(nullptr, nullptr);
        for (std::size_t t = 0; t < Threads; ++t) EXPECT_EQ(wrong[t], 0u) << c.why << ", thread " << t;
        EXPECT_GT(failingQueries, QueriesPerThread / 2) << c.why;
        EXPECT_EQ(first.count + second.count, c.messagesPerQuery * static_cast<long>(failingQueries)) << c.why;
    }
}

}  // namespace
