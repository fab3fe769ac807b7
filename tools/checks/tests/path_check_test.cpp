#include "checks/path_check.h"

#include <gtest/gtest.h>

#include "checks/path_point_text.h"

namespace {

// Rows of the fixture, '#' for a wall. The two walls at (3, 1) and (4, 2)
// touch at a corner; (6, 3) stands alone.
Grid Fixture() {
    return GridOfRows({
        "..........",
        "...#......",
        "....#.....",
        "......#...",
        "..........",
    });
}

struct Case {
    std::vector<PathPoint> path;
    PathShape shape;
    PathPoint start, goal;
    const char* problem;  // empty for a valid path
    std::int64_t straight, diagonal;
    const char* why;
};

TEST(PathCheck, AcceptsAllowedPathsAndCountsTheirSteps) {
    const Case cases[] = {
        {{{0, 0}}, PathShape::Steps, {0, 0}, {0, 0}, "", 0, 0, "start equal to goal"},
        {{{0, 0}, {9, 0}}, PathShape::Legs, {0, 0}, {9, 0}, "", 9, 0, "one straight leg"},
        {{{0, 0}, {4, 4}, {9, 4}}, PathShape::Legs, {0, 0}, {9, 4}, "", 5, 4, "diagonal leg then straight"},
        {{{5, 4}, {6, 4}, {7, 3}, {8, 2}}, PathShape::Steps, {5, 4}, {8, 2}, "", 1, 2,
         "diagonal past the corner of one wall"},
        {{{3, 2}, {3, 3}, {4, 3}}, PathShape::Steps, {3, 2}, {4, 3}, "", 2, 0, "around the touching walls"},
    };
    const Grid grid = Fixture();
    for (const Case& c : cases) {
        const PathCheck check = CheckPath(grid, c.path, c.start, c.goal, c.shape);
        EXPECT_EQ(check.Problem, c.problem) << c.why;
        EXPECT_EQ(check.StraightSteps, c.straight) << c.why;
        EXPECT_EQ(check.DiagonalSteps, c.diagonal) << c.why;
    }
}

TEST(PathCheck, NamesTheFirstFaultOfEachKindOfBadPath) {
    const Case cases[] = {
        {{}, PathShape::Steps, {0, 0}, {1, 0}, "the path is empty", 0, 0, "empty"},
        {{{1, 0}, {2, 0}}, PathShape::Steps, {0, 0}, {2, 0}, "the path starts at (1, 0), not at the start (0, 0)",
         0, 0, "wrong start"},
        {{{0, 0}, {1, 0}}, PathShape::Steps, {0, 0}, {2, 0}, "the path ends at (1, 0), not at the goal (2, 0)", 0,
         0, "stops short"},
        {{{0, 0}, {1, 0}, {1, 0}, {2, 0}}, PathShape::Steps, {0, 0}, {2, 0},
         "point 2 (1, 0) repeats the point before it", 0, 0, "repeated point"},
        {{{0, 0}, {2, 0}}, PathShape::Steps, {0, 0}, {2, 0}, "point 1 (2, 0) is not one step from (0, 0)", 0, 0,
         "a leg where cells are due"},
        {{{0, 0}, {2, 1}}, PathShape::Legs, {0, 0}, {2, 1},
         "point 1 (2, 1) is neither straight nor diagonal from (0, 0)", 0, 0, "knight's move leg"},
        {{{0, 1}, {9, 1}}, PathShape::Legs, {0, 1}, {9, 1}, "the step from (2, 1) to (3, 1) enters a wall", 0, 0,
         "straight leg through a wall"},
        {{{2, 0}, {3, 1}}, PathShape::Steps, {2, 0}, {3, 1}, "the step from (2, 0) to (3, 1) enters a wall", 0, 0,
         "diagonal step onto a wall"},
        {{{3, 2}, {4, 1}}, PathShape::Steps, {3, 2}, {4, 1},
         "the step from (3, 2) to (4, 1) passes between two walls", 0, 0, "between touching walls"},
        {{{1, 4}, {5, 0}}, PathShape::Legs, {1, 4}, {5, 0},
         "the step from (3, 2) to (4, 1) passes between two walls", 0, 0, "a long diagonal leg between walls"},
        {{{9, 4}, {10, 4}, {9, 4}}, PathShape::Steps, {9, 4}, {9, 4}, "the step from (9, 4) to (10, 4) enters a wall",
         0, 0, "out of the grid and back"},
        {{{0, 0}, {-2000000000, 0}}, PathShape::Legs, {0, 0}, {-2000000000, 0},
         "the step from (0, 0) to (-1, 0) enters a wall", 0, 0, "a wild coordinate fails at once"},
    };
    const Grid grid = Fixture();
    for (const Case& c : cases) {
        const PathCheck check = CheckPath(grid, c.path, c.start, c.goal, c.shape);
        EXPECT_FALSE(check.Valid()) << c.why;
        EXPECT_EQ(check.Problem, c.problem) << c.why;
    }
}

TEST(CellsAlong, ExpandsEachLegIntoItsSteps) {
    EXPECT_EQ(CellsAlong({{0, 0}, {2, 2}, {2, 4}, {0, 4}}),
              (std::vector<PathPoint>{{0, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {1, 4}, {0, 4}}));
    EXPECT_EQ(CellsAlong({{5, 5}}), (std::vector<PathPoint>{{5, 5}}));
    EXPECT_TRUE(CellsAlong({}).empty());
}

}  // namespace
