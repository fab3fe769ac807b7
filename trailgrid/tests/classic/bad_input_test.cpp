// What the library does with every input a caller may get wrong: the result,
// the message, and that nothing beside the area's bitmaps is touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "support/bad_input_fixtures.h"
#include "support/message_recorder.h"
#include "support/reachable.h"

namespace {

using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);

struct NamedSearch {
    Search run;
    const char* name;
};

constexpr NamedSearch Searches[] = {{JPS_ONLY, "JPS_ONLY"}, {JPS_pathfind, "JPS_pathfind"}, {A_pathfind, "A_pathfind"}};

// Endpoints on the ring or beyond it would send the scans outside the
// bitmaps; they are refused before anything is read.
TEST(Searches, BadEndpointsGiveAPlainResultAndTouchNothing) {
    OwnedArea owner(32);
    const AreaHandle area = owner.Handle();
    ShutIn(area);
    struct Case {
        PathPoint start, goal;
        std::int32_t jumpSearch;  // JPS_ONLY and JPS_pathfind
        std::int32_t aStar;
        const char* why;
    };
    const Case cases[] = {
        {{-1, 5}, {3, 3}, 0, 0, "start left of the area"},
        {{5, 32}, {5, 5}, 0, 0, "start below the area"},
        {{3, 3}, {5, 32}, 0, 0, "goal below the area"},
        {{5, 5}, {32, 5}, 0, 0, "goal right of the area"},
        {{5, 5}, {5, -1}, 0, 0, "goal above the area"},
        {{5, 5}, {1000000, 5}, 0, 0, "goal far outside"},
        {{5, 5}, {INT32_MIN, INT32_MAX}, 0, 0, "goal far outside in both coordinates"},
        {{INT32_MIN, INT32_MIN}, {3, 3}, 0, 0, "the most negative start"},
        {{3, 3}, {INT32_MAX, INT32_MAX}, 0, 0, "the largest goal"},
        {{INT32_MIN, 3}, {INT32_MAX, 3}, 0, 0, "endpoints whose distance overflows 32 bits"},
        {{0, 5}, {3, 3}, 0, 0, "start on the west ring"},
        {{5, 31}, {5, 5}, 0, 0, "start on the south ring"},
        {{3, 3}, {31, 5}, 0, 0, "goal on the east ring"},
        {{5, 5}, {5, 31}, 0, 0, "goal on the south ring"},
        {{0, 0}, {0, 0}, 0, 0, "a ring cell is no endpoint, not even for itself"},
        {{31, 31}, {31, 31}, 0, 0, "nor the far corner of the ring"},
        {{20, 20}, {3, 3}, 0, 0, "start shut in"},
        {{3, 3}, {20, 20}, 0, 0, "goal shut in"},
        {{10, 5}, {10, 5}, 1, 1, "start equal to goal on a wall: that one cell"},
        {{10, 5}, {3, 3}, 1, 1, "a start on a wall is left like any other cell"},
        {{3, 5}, {10, 5}, 1, 0, "a goal on a wall: the jump east stops on it, A* never enters it"},
    };
    const std::vector<std::uint8_t> before = Storage(area);
    MessageRecorder recorder;
    PathList path;
    for (const Case& c : cases)
        for (const NamedSearch& search : Searches) {
            SCOPED_TRACE(std::string(search.name) + ": " + c.why);
            const std::int32_t expected = search.run == A_pathfind ? c.aStar : c.jumpSearch;
            FillWithStalePoints(path);
            EXPECT_EQ(search.run(c.start.X, c.start.Y, c.goal.X, c.goal.Y, area, &path), expected);
            if (expected) {
                ASSERT_FALSE(path.empty());
                EXPECT_EQ(path.front(), c.start);
                EXPECT_EQ(path.back(), c.goal);
            } else {
                EXPECT_TRUE(path.empty());
            }
            EXPECT_EQ(search.run(c.start.X, c.start.Y, c.goal.X, c.goal.Y, area, nullptr), expected)
                << "a null list changes the answer";
            FillWithStalePoints(path);
            EXPECT_EQ(search.run(c.start.X, c.start.Y, c.goal.X, c.goal.Y, nullptr, &path), 0);
            EXPECT_TRUE(path.empty()) << "a null area leaves old points";
        }
    EXPECT_EQ(Storage(area), before);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(Searches, WorkOnTheSmallestSideAndOnSidesThatAreNoPowerOfTwo) {
    MessageRecorder recorder;
    for (const std::int32_t side : {8, 24, 40}) {
        OwnedArea owner(side);
        const AreaHandle area = owner.Handle();
        std::mt19937 random(static_cast<std::uint32_t>(side));
        PathList path;
        for (int grid = 0; grid < 60; ++grid) {
            for (int y = 1; y < side - 1; ++y)
                for (int x = 1; x < side - 1; ++x)
                    if (random() % 100 < 35) AddWall(x, y, area); else DeleteWall(x, y, area);
            const Grid cells = owner.Read();
            for (int query = 0; query < 10; ++query) {
                const PathPoint start{1 + static_cast<int>(random() % (side - 2)),
                                      1 + static_cast<int>(random() % (side - 2))};
                const PathPoint goal{1 + static_cast<int>(random() % (side - 2)),
                                     1 + static_cast<int>(random() % (side - 2))};
                if (IsWall(start.X, start.Y, area) || IsWall(goal.X, goal.Y, area)) continue;
                const bool reachable = Reachable(cells, start, goal);
                for (const NamedSearch& search : Searches) {
                    const std::int32_t found = search.run(start.X, start.Y, goal.X, goal.Y, area, &path);
                    ASSERT_EQ(found, reachable ? 1 : 0)
                        << search.name << " side " << side << " seed " << side << " grid " << grid << " from "
                        << start.X << "," << start.Y << " to " << goal.X << "," << goal.Y;
                    if (found) {
                        ASSERT_FALSE(path.empty()) << search.name;
                        EXPECT_EQ(path.front(), start) << search.name;
                        EXPECT_EQ(path.back(), goal) << search.name;
                    }
                }
            }
        }
    }
    // Only the power-of-two notice for 24 and 40.
    EXPECT_EQ(recorder.messages.size(), 2u);
}

}  // namespace
