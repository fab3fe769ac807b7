#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/owned_area.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "support/cheapest_costs.h"
#include "support/message_recorder.h"

namespace {

struct Cell {
    std::int32_t x;
    std::int32_t y;
};

std::string Describe(const PathList& path) { return PathText(PointsOf(path)); }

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
    {OpenRows, {3, 3}, {3, 3}, "(3, 3)", "start equal to goal"},
    {{"########",
      "#......#",
      "#......#",
      "#..#...#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {3, 3}, {3, 3}, "(3, 3)", "start equal to goal on a wall cell"},
    {{"########",
      "#......#",
      "#.#....#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {2, 2}, {4, 2}, "(2, 2) (3, 2) (4, 2)", "a wall start is expanded like any other cell"},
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
     {1, 1}, {2, 2}, "(1, 1) (2, 2)", "a wall on the row side alone leaves the diagonal open"},
    {{"########",
      "#......#",
      "##.....#",
      "#......#",
      "#......#",
      "#......#",
      "#......#",
      "########"},
     {1, 1}, {2, 2}, "(1, 1) (2, 2)", "a wall on the column side alone leaves the diagonal open"},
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
     {6, 2}, {6, 5}, "(6, 2) (5, 3) (4, 3) (3, 4) (4, 5) (5, 5) (6, 5)",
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
     {3, 2}, {2, 6}, "(3, 2) (2, 3) (2, 4) (1, 5) (2, 6)",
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
     {5, 5}, {5, 3}, "(5, 5) (4, 4) (5, 3)", "neighbours are visited row by row from the top left"},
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
     {5, 4}, {1, 3}, "(5, 4) (4, 4) (3, 4) (2, 4) (1, 3)", "a lower cost moves an open cell forward"},
    // The estimate closes cells too early here; the cheaper way reopens them.
    {{"########",
      "#......#",
      "#......#",
      "#.#....#",
      "##...#.#",
      "#......#",
      "#......#",
      "########"},
     {6, 5}, {1, 3}, "(6, 5) (5, 5) (4, 4) (3, 3) (2, 2) (1, 3)", "a strictly cheaper way reopens a closed cell"},
};

TEST(AStar, FixedAreas) {
    MessageRecorder recorder;
    PathList path;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.why);
        OwnedArea area(c.rows);
        FillWithLeftovers(path);
        const std::int32_t found = A_pathfind(c.start.x, c.start.y, c.goal.x, c.goal.y, area.Handle(), &path);
        EXPECT_EQ(found, *c.path ? 1 : 0);
        EXPECT_EQ(Describe(path), c.path);
        EXPECT_EQ(A_pathfind(c.start.x, c.start.y, c.goal.x, c.goal.y, area.Handle(), nullptr), found);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(AStar, SearchesLeaveTheirAreaSelected) {
    OwnedArea first(16);
    OwnedArea second(32);
    AddWall(10, 10, first.Handle());
    PathList path;
    ASSERT_EQ(A_pathfind(9, 9, 11, 11, second.Handle(), &path), 1);
    EXPECT_EQ(Describe(path), "(9, 9) (10, 10) (11, 11)");
    EXPECT_EQ(DeleteArea(nullptr), second.Handle()) << "the current area";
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
        OwnedArea area(side);
        for (std::int32_t y = 1; y < side - 1; ++y)
            for (std::int32_t x = 1; x < side - 1; ++x)
                if (random() % 100 < density) AddWall(x, y, area.Handle());
        const auto inner = [&] { return 1 + static_cast<std::int32_t>(random() % (side - 2)); };
        const Cell start{inner(), inner()};
        if (random() % 10 != 0) DeleteWall(start.x, start.y, area.Handle());
        Cell goal{inner(), inner()};
        const std::uint32_t kind = random() % 20;
        if (kind == 0) goal = start;
        if (kind == 1) goal = {static_cast<std::int32_t>(random() % side), static_cast<std::int32_t>(random() % side)};
        SCOPED_TRACE("seed " + std::to_string(seed) + ", side " + std::to_string(side) + ", start (" +
                     std::to_string(start.x) + "," + std::to_string(start.y) + "), goal (" +
                     std::to_string(goal.x) + "," + std::to_string(goal.y) + ")");

        const Grid cells = area.Read();
        const std::int64_t cheapest = CheapestCosts(cells, {start.x, start.y}, AStarCosts)[cells.Index(goal.x, goal.y)];
        const std::int32_t result = A_pathfind(start.x, start.y, goal.x, goal.y, area.Handle(), &path);
        ASSERT_EQ(result, cheapest != Unreached ? 1 : 0);
        if (result == 1) {
            ++found;
            const PathCheck check =
                CheckPath(cells, PointsOf(path), {start.x, start.y}, {goal.x, goal.y}, PathShape::Steps);
            ASSERT_TRUE(check.Valid()) << check.Problem << " in " << Describe(path);
            EXPECT_GE(check.Cost(AStarCosts), cheapest);
        } else {
            EXPECT_TRUE(path.empty());
        }
        ASSERT_EQ(A_pathfind(start.x, start.y, goal.x, goal.y, area.Handle(), nullptr), result);
    }
    // Both answers must have been exercised often.
    EXPECT_GT(found, 100);
    EXPECT_LT(found, 350);
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
