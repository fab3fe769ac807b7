#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "area.h"
#include "support/message_recorder.h"

namespace {

struct Cell {
    std::int32_t x;
    std::int32_t y;
};

// Owns an area for the length of a test.
struct Area {
    AreaHandle handle;
    explicit Area(std::int32_t side) : handle(CreateArea(side)) {}
    // '#' is a wall; the text includes the border ring.
    explicit Area(const std::vector<std::string>& rows) : Area(static_cast<std::int32_t>(rows.size())) {
        for (std::int32_t y = 0; y < handle->Side; ++y)
            for (std::int32_t x = 0; x < handle->Side; ++x)
                if (rows[y][x] == '#') AddWall(x, y, handle);
    }
    ~Area() { DeleteArea(handle); }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
};

std::string Describe(const PathList& path) {
    std::ostringstream out;
    for (const PathPoint& point : path) out << (out.tellp() > 0 ? " (" : "(") << point.X << "," << point.Y << ")";
    return out.str();
}

// Points that an earlier search could have left behind.
void FillWithLeftovers(PathList& path) {
    path.Clear();
    for (std::int32_t i = 0; i < 3; ++i) {
        PathPoint& point = path.Insert();
        point.X = 100 + i;
        point.Y = 200 + i;
    }
}

const std::vector<std::string> OpenRows = {
    "########",
    "#......#",
    "#......#",
    "#......#",
    "#......#",
    "#......#",
    "#......#",
    "########",
};

struct Case {
    std::vector<std::string> rows;
    Cell start;
    Cell goal;
    const char* path;  // empty: no path
    const char* why;
};

const Case Cases[] = {
    {OpenRows, {3, 3}, {3, 3}, "(3,3)", "start equal to goal"},
    {{"########",
      "#......#",
      "#......#",
      "#..#...#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {3, 3}, {3, 3}, "(3,3)", "start equal to goal on a wall cell"},
    {{"########",
      "#......#",
      "#.#....#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {2, 2}, {4, 2}, "(2,2) (3,2) (4,2)", "a wall start is expanded like any other cell"},
    {{"########",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "#....#.#",
      "#......#",
      "########"},
     {1, 1}, {5, 5}, "", "a wall goal is never entered"},
    {OpenRows, {3, 3}, {7, 3}, "", "a goal on the border ring is a wall"},
    {{"########",
      "#.#....#",
      "##.....#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {1, 1}, {2, 2}, "", "a diagonal step between two walls is not taken"},
    {{"########",
      "#.#....#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {1, 1}, {2, 2}, "(1,1) (2,2)", "a wall on the row side alone leaves the diagonal open"},
    {{"########",
      "#......#",
      "##.....#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {1, 1}, {2, 2}, "(1,1) (2,2)", "a wall on the column side alone leaves the diagonal open"},
    {{"########",
      "#......#",
      "#......#",
      "#..###.#",
      "#..#.#.#",
      "#..###.#",
      "#......#",
      "########"},
     {1, 1}, {4, 4}, "", "an enclosed goal"},
    // (4,3) is reached from (5,3) and, while still open, as cheaply from (5,2).
    {{"########",
      "#......#",
      "#......#",
      "#.....##",
      "#...##.#",
      "#......#",
      "#......#",
      "########"},
     {6, 2}, {6, 5}, "(6,2) (5,3) (4,3) (3,4) (4,5) (5,5) (6,5)",
     "an equally cheap second way to an open cell keeps the first parent"},
    // (2,4) is closed when (3,3) offers the same cost.
    {{"########",
      "#......#",
      "#......#",
      "#......#",
      "#..#...#",
      "#.#....#",
      "#......#",
      "########"},
     {3, 2}, {2, 6}, "(3,2) (2,3) (2,4) (1,5) (2,6)",
     "an equally cheap second way to a closed cell keeps the first parent"},
    // (4,4) and (6,4) tie on F and G; the one visited first is expanded first.
    {{"########",
      "#......#",
      "#......#",
      "#......#",
      "#....#.#",
      "#......#",
      "#......#",
      "########"},
     {5, 5}, {5, 3}, "(5,5) (4,4) (5,3)", "neighbours are visited row by row from the top left"},
    // (3,4) is first reached diagonally from (4,3), then straight from (4,4)
    // for less; only moving it forward in the open list finds the cheaper path.
    {{"########",
      "#......#",
      "#......#",
      "#.#....#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {5, 4}, {1, 3}, "(5,4) (4,4) (3,4) (2,4) (1,3)", "a lower cost moves an open cell forward"},
    // The estimate closes cells too early here; the cheaper way reopens them.
    {{"########",
      "#......#",
      "#......#",
      "#.#....#",
      "##...#.#",
      "#......#",
      "#......#",
      "########"},
     {6, 5}, {1, 3}, "(6,5) (5,5) (4,4) (3,3) (2,2) (1,3)", "a strictly cheaper way reopens a closed cell"},
};

TEST(AStar, FixedAreas) {
    MessageRecorder recorder;
    PathList path;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.why);
        Area area(c.rows);
        FillWithLeftovers(path);
        const std::int32_t found = A_pathfind(c.start.x, c.start.y, c.goal.x, c.goal.y, area.handle, &path);
        EXPECT_EQ(found, *c.path ? 1 : 0);
        EXPECT_EQ(Describe(path), c.path);
        EXPECT_EQ(A_pathfind(c.start.x, c.start.y, c.goal.x, c.goal.y, area.handle, nullptr), found);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(AStar, EndpointsThatWouldLeaveTheAreaAreRefused) {
    struct Refusal {
        Cell start;
        Cell goal;
        const char* why;
    };
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    const Refusal refusals[] = {
        {{0, 5}, {5, 5}, "start on the left ring"},
        {{5, 15}, {5, 5}, "start on the bottom ring"},
        {{15, 15}, {15, 15}, "start equal to goal on the ring"},
        {{-1, 5}, {5, 5}, "start left of the area"},
        {{5, 16}, {5, 5}, "start below the area"},
        {{5, 5}, {16, 5}, "goal right of the area"},
        {{5, 5}, {5, -1}, "goal above the area"},
        {{5, 5}, {-most - 1, most}, "goal far outside"},
    };
    MessageRecorder recorder;
    Area area(16);
    PathList path;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        FillWithLeftovers(path);
        EXPECT_EQ(A_pathfind(r.start.x, r.start.y, r.goal.x, r.goal.y, area.handle, &path), 0);
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(A_pathfind(r.start.x, r.start.y, r.goal.x, r.goal.y, area.handle, nullptr), 0);
    }
    FillWithLeftovers(path);
    EXPECT_EQ(A_pathfind(5, 5, 5, 5, nullptr, &path), 0);
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(AStar, SearchesLeaveTheirAreaSelected) {
    Area first(16);
    Area second(32);
    AddWall(10, 10, first.handle);
    PathList path;
    ASSERT_EQ(A_pathfind(9, 9, 11, 11, second.handle, &path), 1);
    EXPECT_EQ(Describe(path), "(9,9) (10,10) (11,11)");
    EXPECT_EQ(CurrentArea.RowBitmap, second.handle->RowBitmap);
}

// The reference: Dijkstra over the same moves and costs, from a start that
// may itself be a wall. Returns the cheapest cost per cell, -1 when unreached.
std::vector<std::int64_t> CheapestCosts(AreaHandle area, Cell start) {
    const std::int32_t side = area->Side;
    const auto wall = [&](std::int32_t x, std::int32_t y) { return IsWall(x, y, area) != 0; };
    std::vector<std::int64_t> cost(static_cast<std::size_t>(side) * side, -1);
    using Entry = std::pair<std::int64_t, std::int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    cost[start.y * side + start.x] = 0;
    queue.push({0, start.y * side + start.x});
    while (!queue.empty()) {
        const auto [g, index] = queue.top();
        queue.pop();
        if (g != cost[index]) continue;
        const std::int32_t x = index % side;
        const std::int32_t y = index / side;
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const std::int32_t nx = x + dx;
                const std::int32_t ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= side || ny >= side || wall(nx, ny)) continue;
                if (dx != 0 && dy != 0 && wall(x, ny) && wall(nx, y)) continue;
                const std::int64_t next = g + (dx != 0 && dy != 0 ? 14 : 10);
                std::int64_t& known = cost[ny * side + nx];
                if (known < 0 || next < known) {
                    known = next;
                    queue.push({next, ny * side + nx});
                }
            }
    }
    return cost;
}

// A path must run from start to goal through free cells by allowed steps;
// returns its cost, or -1 with a failure recorded.
std::int64_t CheckedCost(AreaHandle area, const PathList& path, Cell start, Cell goal) {
    if (path.empty()) {
        ADD_FAILURE() << "empty path";
        return -1;
    }
    EXPECT_TRUE(path.front().X == start.x && path.front().Y == start.y) << Describe(path);
    EXPECT_TRUE(path.back().X == goal.x && path.back().Y == goal.y) << Describe(path);
    std::int64_t cost = 0;
    const PathPoint* before = nullptr;
    for (const PathPoint& point : path) {
        if (before) {
            const std::int32_t dx = point.X - before->X;
            const std::int32_t dy = point.Y - before->Y;
            const bool step = (dx != 0 || dy != 0) && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
            if (!step || IsWall(point.X, point.Y, area) ||
                (dx != 0 && dy != 0 && IsWall(before->X, point.Y, area) && IsWall(point.X, before->Y, area))) {
                ADD_FAILURE() << "bad step to (" << point.X << "," << point.Y << ") in " << Describe(path);
                return -1;
            }
            cost += dx != 0 && dy != 0 ? 14 : 10;
        }
        before = &point;
    }
    return cost;
}

TEST(AStar, AgreesWithAReferenceOnRandomAreas) {
    MessageRecorder recorder;
    PathList path;
    int found = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        const std::int32_t sides[] = {8, 16, 32, 64, 128};
        const std::int32_t side = sides[random() % 5];
        const std::uint32_t density = random() % 45;
        Area area(side);
        for (std::int32_t y = 1; y < side - 1; ++y)
            for (std::int32_t x = 1; x < side - 1; ++x)
                if (random() % 100 < density) AddWall(x, y, area.handle);
        const auto inner = [&] { return 1 + static_cast<std::int32_t>(random() % (side - 2)); };
        const Cell start{inner(), inner()};
        if (random() % 10 != 0) DeleteWall(start.x, start.y, area.handle);
        Cell goal{inner(), inner()};
        const std::uint32_t kind = random() % 20;
        if (kind == 0) goal = start;
        if (kind == 1) goal = {static_cast<std::int32_t>(random() % side), static_cast<std::int32_t>(random() % side)};
        SCOPED_TRACE("seed " + std::to_string(seed) + ", side " + std::to_string(side) + ", start (" +
                     std::to_string(start.x) + "," + std::to_string(start.y) + "), goal (" +
                     std::to_string(goal.x) + "," + std::to_string(goal.y) + ")");

        const std::int64_t cheapest = CheapestCosts(area.handle, start)[goal.y * side + goal.x];
        const std::int32_t result = A_pathfind(start.x, start.y, goal.x, goal.y, area.handle, &path);
        ASSERT_EQ(result, cheapest >= 0 ? 1 : 0);
        if (result == 1) {
            ++found;
            EXPECT_GE(CheckedCost(area.handle, path, start, goal), cheapest);
        } else {
            EXPECT_TRUE(path.empty());
        }
        ASSERT_EQ(A_pathfind(start.x, start.y, goal.x, goal.y, area.handle, nullptr), result);
    }
    // Both answers must have been exercised often.
    EXPECT_GT(found, 100);
    EXPECT_LT(found, 350);
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
