#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "area/area.h"
#include "support/failing_new.h"
#include "support/message_recorder.h"
#include "trailgrid/fault_point.h"

namespace {

using Message = MessageRecorder::Message;

std::vector<std::pair<std::int32_t, std::int32_t>> Points(const PathList& path) {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    for (const PathPoint& point : path) points.emplace_back(point.X, point.Y);
    return points;
}

// A 32 x 32 area with scattered walls and a long way from (1, 1) to (30, 30),
// so that a search makes hundreds of records and reopens some of them.
class AStarFaults : public ::testing::Test {
protected:
    void SetUp() override {
        area = CreateArea(32);
        std::mt19937 random(5);
        for (std::int32_t y = 1; y < 31; ++y)
            for (std::int32_t x = 1; x < 31; ++x)
                if (random() % 100 < 25 && (x > 2 || y > 2) && (x < 29 || y < 29)) AddWall(x, y, area);
        // A barrier with a gap at its far end makes the search fill most of the area.
        for (std::int32_t x = 1; x < 30; ++x) AddWall(x, 16, area);
        ASSERT_EQ(A_pathfind(1, 1, 30, 30, area, &expected), 1);
    }
    void TearDown() override {
        Faults_DisarmAll();
        DeleteArea(area);
    }

    // After a failure the next search must work as if nothing had happened.
    void ExpectCleanSearch() {
        PathList path;
        EXPECT_EQ(A_pathfind(1, 1, 30, 30, area, &path), 1);
        EXPECT_EQ(Points(path), Points(expected));
    }

    AreaHandle area = nullptr;
    PathList expected;
};

TEST_F(AStarFaults, MissingComponentsAreReportedAndTheListLeftAlone) {
    struct Case {
        bool heap;
        bool table;
        std::vector<Message> messages;
        const char* why;
    };
    const Case cases[] = {
        {true, false, {{"Error", "Can't get a new heap"}}, "no heap"},
        {false, true, {{"Error", "Can't get a new hash Table"}}, "no table"},
        {true, true, {{"Error", "Can't get a new heap"}, {"Error", "Can't get a new hash Table"}}, "neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PathList path;
        path.Insert() = PathPoint{7, 8};
        MessageRecorder recorder;
        if (c.heap) Faults_Arm(FaultSite::HeapNew, 1);
        if (c.table) Faults_Arm(FaultSite::HashNew, 1);
        EXPECT_EQ(A_pathfind(1, 1, 30, 30, area, &path), 0);
        EXPECT_EQ(recorder.messages, c.messages);
        EXPECT_EQ(Points(path), (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 8}}));
        ExpectCleanSearch();
    }
}

// Fails the first, second, ... call of one component operation until a
// search no longer reaches it, so that every failure point is taken once.
// Returns how many calls a whole search makes.
std::int32_t FailEachCallInTurn(AreaHandle area, FaultSite site, const PathList& expected) {
    MessageRecorder recorder;
    PathList path;
    std::int32_t n = 1;
    for (; n < 100000; ++n) {
        path.Insert() = PathPoint{7, 8};
        Faults_Arm(site, n);
        const std::int32_t found = A_pathfind(1, 1, 30, 30, area, &path);
        if (found == 1) break;
        EXPECT_TRUE(path.empty()) << "call " << n;
        if (!path.empty()) break;
    }
    Faults_DisarmAll();
    EXPECT_EQ(Points(path), Points(expected));
    EXPECT_TRUE(recorder.messages.empty());
    return n - 1;
}

TEST_F(AStarFaults, FailedAddsDuringTheSearchGiveNoPath) {
    const std::int32_t records = FailEachCallInTurn(area, FaultSite::HashAdd, expected);
    ExpectCleanSearch();
    const std::int32_t pushes = FailEachCallInTurn(area, FaultSite::HeapAddElement, expected);
    ExpectCleanSearch();
    EXPECT_GT(records, 300) << "the search made too few records to test";
    EXPECT_GT(pushes, records) << "no closed record was reopened, so that push never failed";
}

TEST_F(AStarFaults, PathThatCannotBeStoredGivesNoPath) {
    MessageRecorder recorder;
    PathList path;
    path.Insert() = PathPoint{7, 8};
    refuseAllAllocations = true;
    const std::int32_t found = A_pathfind(1, 1, 30, 30, area, &path);
    refuseAllAllocations = false;
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(recorder.messages.empty());
    ExpectCleanSearch();
}

}  // namespace
