// What the library does with every input a caller may get wrong: the result,
// the message, and that nothing beside the area's bitmaps is touched.
#include "area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "support/message_recorder.h"

namespace {

using Message = MessageRecorder::Message;
using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);

struct NamedSearch {
    Search run;
    const char* name;
};

constexpr NamedSearch Searches[] = {{JPS_ONLY, "JPS_ONLY"}, {JPS_pathfind, "JPS_pathfind"}, {A_pathfind, "A_pathfind"}};

// Both bitmaps with the spare bytes around them.
std::vector<std::uint8_t> Storage(AreaHandle area) {
    const std::int64_t padding = BitmapPadding(area->BytesPerRow);
    const std::int64_t bytes = std::int64_t{area->BytesPerRow} * area->Side;
    return {area->RowBitmap - padding, area->ColumnBitmap + bytes + padding};
}

std::vector<std::pair<int, int>> Points(const PathList& path) {
    std::vector<std::pair<int, int>> points;
    for (const PathPoint& p : path) points.emplace_back(p.X, p.Y);
    return points;
}

// Points a search must clear away.
void FillWithStalePoints(PathList& path) {
    path.Clear();
    for (int i = 0; i < 3; ++i) path.Insert() = PathPoint{-5, i};
}

TEST(Searches, BadEndpointsGiveAPlainResultAndTouchNothing) {
    AreaHandle area = CreateArea(32);
    AddWall(10, 5, area);
    // A closed box around the free cell (20, 20).
    for (int i = 19; i <= 21; ++i) {
        AddWall(i, 19, area);
        AddWall(i, 21, area);
        AddWall(19, i, area);
        AddWall(21, i, area);
    }
    struct Case {
        PathPoint start, goal;
        std::int32_t jumpSearch;  // JPS_ONLY and JPS_pathfind
        std::int32_t aStar;
        const char* why;
    };
    const Case cases[] = {
        {{-1, 5}, {3, 3}, 0, 0, "start left of the area"},
        {{3, 3}, {5, 32}, 0, 0, "goal below the area"},
        {{INT32_MIN, INT32_MIN}, {3, 3}, 0, 0, "the most negative start"},
        {{3, 3}, {INT32_MAX, INT32_MAX}, 0, 0, "the largest goal"},
        {{INT32_MIN, 3}, {INT32_MAX, 3}, 0, 0, "endpoints whose distance overflows 32 bits"},
        {{0, 5}, {3, 3}, 0, 0, "start on the ring"},
        {{3, 3}, {31, 5}, 0, 0, "goal on the ring"},
        {{0, 0}, {0, 0}, 0, 0, "a ring cell is no endpoint, not even for itself"},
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
                EXPECT_EQ(Points(path).front(), std::make_pair(c.start.X, c.start.Y));
                EXPECT_EQ(Points(path).back(), std::make_pair(c.goal.X, c.goal.Y));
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
    DeleteArea(area);
}

TEST(DeleteWall, BorderMessageNamesTheLastCellOfTheArea) {
    MessageRecorder recorder;
    for (const std::int32_t side : {8, 24, 64}) {
        AreaHandle area = CreateArea(side);
        recorder.messages.clear();
        EXPECT_EQ(DeleteWall(side - 1, 3, area), 0);
        const std::string last = std::to_string(side - 1);
        EXPECT_EQ(recorder.messages,
                  (std::vector<Message>{{"Error", "You can not delete a wall on x=0,y=0 or x=" + last + " y=" + last}}))
            << "side " << side;
        DeleteArea(area);
    }
}

// Reachability by breadth-first search under the library's step rule.
bool Reachable(AreaHandle area, PathPoint start, PathPoint goal) {
    const std::int32_t side = area->Side;
    std::vector<char> seen(static_cast<std::size_t>(side) * side, 0);
    std::deque<PathPoint> queue{start};
    seen[static_cast<std::size_t>(start.Y) * side + start.X] = 1;
    while (!queue.empty()) {
        const PathPoint c = queue.front();
        queue.pop_front();
        if (c.X == goal.X && c.Y == goal.Y) return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const PathPoint n{c.X + dx, c.Y + dy};
                if (IsWall(n.X, n.Y, area)) continue;
                if (dx && dy && IsWall(n.X, c.Y, area) && IsWall(c.X, n.Y, area)) continue;
                char& mark = seen[static_cast<std::size_t>(n.Y) * side + n.X];
                if (mark) continue;
                mark = 1;
                queue.push_back(n);
            }
    }
    return false;
}

TEST(Searches, WorkOnTheSmallestSideAndOnSidesThatAreNoPowerOfTwo) {
    MessageRecorder recorder;
    for (const std::int32_t side : {8, 24, 40}) {
        AreaHandle area = CreateArea(side);
        std::mt19937 random(static_cast<std::uint32_t>(side));
        PathList path;
        for (int grid = 0; grid < 60; ++grid) {
            for (int y = 1; y < side - 1; ++y)
                for (int x = 1; x < side - 1; ++x)
                    if (random() % 100 < 35) AddWall(x, y, area); else DeleteWall(x, y, area);
            for (int query = 0; query < 10; ++query) {
                const PathPoint start{1 + static_cast<int>(random() % (side - 2)),
                                      1 + static_cast<int>(random() % (side - 2))};
                const PathPoint goal{1 + static_cast<int>(random() % (side - 2)),
                                     1 + static_cast<int>(random() % (side - 2))};
                if (IsWall(start.X, start.Y, area) || IsWall(goal.X, goal.Y, area)) continue;
                const bool reachable = Reachable(area, start, goal);
                for (const NamedSearch& search : Searches) {
                    const std::int32_t found = search.run(start.X, start.Y, goal.X, goal.Y, area, &path);
                    ASSERT_EQ(found, reachable ? 1 : 0)
                        << search.name << " side " << side << " seed " << side << " grid " << grid << " from "
                        << start.X << "," << start.Y << " to " << goal.X << "," << goal.Y;
                    if (found) {
                        EXPECT_EQ(Points(path).front(), std::make_pair(start.X, start.Y));
                        EXPECT_EQ(Points(path).back(), std::make_pair(goal.X, goal.Y));
                    }
                }
            }
        }
        DeleteArea(area);
    }
    // Only the power-of-two notice for 24 and 40.
    EXPECT_EQ(recorder.messages.size(), 2u);
}

TEST(Registry, TenThousandAreasCreatedAndDeletedInRandomOrder) {
    // Reference registry: the order of the records and the index of the
    // current one, which creating, selecting and deleting move as the
    // library does. Refused sides must leave both as they were.
    std::mt19937 random(2024);
    MessageRecorder quiet;  // the refusals' own messages are checked elsewhere
    std::vector<AreaHandle> order;
    std::size_t current = 0;
    int created = 0;
    const auto remove = [&](std::size_t victim, int step) {
        AreaHandle expected = victim > 0 ? order[victim - 1] : order.size() > 1 ? order[1] : nullptr;
        ASSERT_EQ(DeleteArea(order[victim]), expected) << "step " << step << ", " << order.size() << " areas";
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(victim));
        current = victim > 0 ? victim - 1 : 0;
    };
    for (int step = 0; created < 10000 || !order.empty(); ++step) {
        const std::uint32_t roll = random() % 10;
        if (created < 10000 && (order.empty() || roll < 5)) {
            AreaHandle area = CreateArea(8);
            ASSERT_NE(area, nullptr);
            ++created;
            const std::size_t at = order.empty() ? 0 : current + 1;
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), area);
            current = at;
        } else if (roll == 5) {
            // Now and then a side whose bitmaps cannot be allocated.
            const std::int32_t refused[] = {0, 4, 12, -8, 1 << 30};
            ASSERT_EQ(CreateArea(refused[step % 1000 == 5 ? 4 : random() % 4]), nullptr);
        } else if (roll == 6 && !order.empty()) {
            // Any call on an area makes it the current record.
            current = random() % order.size();
            IsWall(1, 1, order[current]);
        } else if (!order.empty()) {
            remove(random() % order.size(), step);
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(created, 10000);
}

}  // namespace
