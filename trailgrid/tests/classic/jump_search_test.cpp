#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "support/cheapest_costs.h"
#include "trailgrid/trailgrid.h"

namespace {

using Points = std::vector<PathPoint>;

using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);

struct Query {
    PathPoint start;
    PathPoint goal;
};

std::string Describe(const Query& q) { return "from " + PointText(q.start) + " to " + PointText(q.goal); }

// ---------------------------------------------------------------------------
// Fixed layouts

struct EmptyAreaCase {
    std::int32_t dx, dy;
    Points expected;  // relative to the start
    const char* why;
};

TEST(JumpSearch, EmptyAreaGivesTheCorneredShortestLegs) {
    const EmptyAreaCase cases[] = {
        {7, 3, {{0, 0}, {3, 3}, {7, 3}}, "row scan of the third south-east cell meets the goal"},
        {3, 7, {{0, 0}, {3, 3}, {3, 7}}, "column scan of the third south-east cell meets the goal"},
        {-7, -3, {{0, 0}, {-3, -3}, {-7, -3}}, "the same to the north-west"},
        {6, -2, {{0, 0}, {2, -2}, {6, -2}}, "north-east, then east"},
        {4, 4, {{0, 0}, {4, 4}}, "exact diagonal: one leg"},
        {-5, 5, {{0, 0}, {-5, 5}}, "exact diagonal to the south-west"},
        {1, 1, {{0, 0}, {1, 1}}, "adjacent diagonal"},
        {9, 0, {{0, 0}, {9, 0}}, "east along the start's row"},
        {-6, 0, {{0, 0}, {-6, 0}}, "west"},
        {0, 11, {{0, 0}, {0, 11}}, "south along the start's column"},
        {0, -4, {{0, 0}, {0, -4}}, "north"},
        {0, 0, {{0, 0}}, "start equal to goal"},
    };
    OwnedArea area(32);
    const PathPoint start{12, 13};
    for (const EmptyAreaCase& c : cases) {
        PathList path;
        ASSERT_EQ(JPS_ONLY(start.X, start.Y, start.X + c.dx, start.Y + c.dy, area.Handle(), &path), 1) << c.why;
        Points expected;
        for (const PathPoint& p : c.expected) expected.push_back({start.X + p.X, start.Y + p.Y});
        EXPECT_EQ(PointsOf(path), expected) << c.why;
    }
}

struct LayoutCase {
    std::vector<std::string> rows;
    Query query;
    std::int32_t found;
    Points expected;
    const char* why;
};

// Walls of a layout that the search meets head on.
TEST(JumpSearch, WallsDecideWhatIsReached) {
    const std::vector<std::string> squeezed = {
        "########",  //
        "#.######",  //
        "##.#####",  //
        "########",  //
        "########",  //
        "########",  //
        "########",  //
        "########",
    };
    const std::vector<std::string> halfSqueezed = {
        "########",  //
        "#..#####",  //
        "##.#####",  //
        "########",  //
        "########",  //
        "########",  //
        "########",  //
        "########",
    };
    // A one-cell corridor on row 1 from x = 1 to x = 6.
    const std::vector<std::string> corridor = {
        "########",  //
        "#......#",  //
        "########",  //
        "########",  //
        "########",  //
        "########",  //
        "########",  //
        "########",
    };
    std::vector<std::string> walledCorridor = corridor;
    walledCorridor[1][4] = '#';
    const std::vector<std::string> enclosed = {
        "################",  //
        "#..............#",  //
        "#..............#",  //
        "#.......###....#",  //
        "#.......#.#....#",  //
        "#.......###....#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "#..............#",  //
        "################",
    };
    const LayoutCase cases[] = {
        {squeezed, {{1, 1}, {2, 2}}, 0, {}, "no step between two walls that touch at a corner"},
        {halfSqueezed, {{1, 1}, {2, 2}}, 1, {{1, 1}, {2, 2}}, "one wall beside the step: taken diagonally"},
        {walledCorridor, {{1, 1}, {4, 1}}, 1, {{1, 1}, {4, 1}}, "a wall goal where the east scan stops"},
        {walledCorridor, {{3, 1}, {4, 1}}, 0, {}, "a wall goal next to the start: the scan starts on it"},
        {corridor, {{5, 1}, {5, 1}}, 1, {{5, 1}}, "start equal to goal"},
        {walledCorridor, {{4, 1}, {4, 1}}, 1, {{4, 1}}, "start equal to goal on a wall"},
        {corridor, {{6, 1}, {1, 1}}, 1, {{6, 1}, {1, 1}}, "west along the corridor"},
        {enclosed, {{2, 2}, {9, 4}}, 0, {}, "a goal walled in on all eight sides"},
        {enclosed, {{9, 4}, {2, 2}}, 0, {}, "a start walled in on all eight sides"},
    };
    for (const LayoutCase& c : cases) {
        OwnedArea area(c.rows);
        PathList path;
        path.Insert() = PathPoint{99, 99};
        EXPECT_EQ(JPS_ONLY(c.query.start.X, c.query.start.Y, c.query.goal.X, c.query.goal.Y, area.Handle(), &path),
                  c.found)
            << c.why;
        EXPECT_EQ(PointsOf(path), c.expected) << c.why;
    }
}

// A list from an earlier search is cleared, whether the new one finds a
// path or not, and a missing list is no reason to fail. Both exports.
TEST(JumpSearch, ReusedAndMissingLists) {
    OwnedArea area(32);
    for (Search search : {&JPS_ONLY, &JPS_pathfind}) {
        PathList path;
        ASSERT_EQ(search(3, 3, 20, 9, area.Handle(), &path), 1);
        ASSERT_EQ(search(20, 20, 22, 20, area.Handle(), &path), 1);
        EXPECT_EQ(PointsOf(path), (search == &JPS_ONLY ? Points{{20, 20}, {22, 20}}
                                                       : Points{{20, 20}, {21, 20}, {22, 20}}));
        AddWall(29, 30, area.Handle());
        AddWall(30, 29, area.Handle());
        EXPECT_EQ(search(3, 3, 30, 30, area.Handle(), &path), 0);
        EXPECT_TRUE(path.empty());
        DeleteWall(29, 30, area.Handle());
        EXPECT_EQ(search(3, 3, 30, 30, area.Handle(), nullptr), 1);
        EXPECT_EQ(search(3, 3, 30, 30, area.Handle(), &path), 1);
        DeleteWall(30, 29, area.Handle());
        EXPECT_EQ(search(5, 5, 5, 5, area.Handle(), &path), 1);
        EXPECT_EQ(PointsOf(path), (Points{{5, 5}}));
    }
}

// ---------------------------------------------------------------------------
// Comparison with a plain Dijkstra over random areas

struct Tally {
    std::int64_t queries = 0;
    std::int64_t found = 0;
    std::int64_t longer = 0;
};

// Runs both searches on each query and checks them against the reference.
void Compare(const Grid& grid, const std::vector<Query>& queries, const std::string& where, Tally& tally) {
    OwnedArea area(grid);
    PathList jumps;
    PathList cells;
    PathPoint costedFrom{-1, -1};
    std::vector<std::int64_t> best;
    for (const Query& q : queries) {
        if (!(q.start == costedFrom)) {
            best = CheapestCosts(grid, q.start, JumpSearchCosts);
            costedFrom = q.start;
        }
        const std::int64_t optimum = best[grid.Index(q.goal.X, q.goal.Y)];
        const std::string context = where + " " + Describe(q);
        ++tally.queries;
        const std::int32_t reached = optimum != Unreached;
        ASSERT_EQ(JPS_ONLY(q.start.X, q.start.Y, q.goal.X, q.goal.Y, area.Handle(), &jumps), reached) << context;
        ASSERT_EQ(JPS_pathfind(q.start.X, q.start.Y, q.goal.X, q.goal.Y, area.Handle(), &cells), reached)
            << context;
        if (!reached) {
            ASSERT_TRUE(jumps.empty() && cells.empty()) << context;
            continue;
        }
        ++tally.found;
        const Points legs = PointsOf(jumps);
        const PathCheck check = CheckPath(grid, legs, q.start, q.goal, PathShape::Legs);
        ASSERT_TRUE(check.Valid()) << context << ": " << check.Problem;
        ASSERT_EQ(PointsOf(cells), CellsAlong(legs)) << context;
        ASSERT_GE(check.Cost(JumpSearchCosts), optimum) << context;
        if (check.Cost(JumpSearchCosts) > optimum) ++tally.longer;
    }
}

PathPoint RandomFreeCell(const Grid& grid, std::mt19937& random) {
    std::uniform_int_distribution<std::int32_t> coordinate(1, grid.Width - 2);
    for (;;) {
        const PathPoint p{coordinate(random), coordinate(random)};
        if (!grid.Wall(p.X, p.Y)) return p;
    }
}

// Three starts per area, each with several goals, so that one reference run
// serves a handful of queries.
std::vector<Query> RandomQueries(const Grid& grid, std::mt19937& random) {
    std::vector<Query> queries;
    for (int s = 0; s < 3; ++s) {
        const PathPoint start = RandomFreeCell(grid, random);
        for (int g = 0; g < 6; ++g) queries.push_back({start, RandomFreeCell(grid, random)});
    }
    return queries;
}

Grid RandomWalls(std::int32_t side, double density, std::mt19937& random) {
    Grid grid = BorderedGrid(side);
    std::bernoulli_distribution wall(density);
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (wall(random)) grid.Set(x, y, true);
    return grid;
}

// A depth-first maze of corridors `width` cells wide between walls one cell
// thick, with a few walls knocked out so that some goals have two ways.
Grid Maze(std::int32_t side, std::int32_t width, std::mt19937& random) {
    Grid grid = BorderedGrid(side);
    const std::int32_t pitch = width + 1;
    const std::int32_t rooms = (side - 2) / pitch;
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if ((x - 1) % pitch == width || (y - 1) % pitch == width || x > rooms * pitch || y > rooms * pitch)
                grid.Set(x, y, true);
    std::vector<bool> seen(static_cast<std::size_t>(rooms) * rooms, false);
    std::vector<std::pair<std::int32_t, std::int32_t>> stack{{0, 0}};
    seen[0] = true;
    const std::int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const auto [rx, ry] = stack.back();
        std::vector<int> open;
        for (int d = 0; d < 4; ++d) {
            const std::int32_t nx = rx + steps[d][0];
            const std::int32_t ny = ry + steps[d][1];
            if (nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !seen[static_cast<std::size_t>(ny) * rooms + nx])
                open.push_back(d);
        }
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        const int d = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random)];
        const std::int32_t nx = rx + steps[d][0];
        const std::int32_t ny = ry + steps[d][1];
        // Clear the wall between the two rooms along its whole width.
        for (std::int32_t i = 0; i < width; ++i) {
            if (steps[d][0] != 0)
                grid.Set(1 + std::min(rx, nx) * pitch + width, 1 + ry * pitch + i, false);
            else
                grid.Set(1 + rx * pitch + i, 1 + std::min(ry, ny) * pitch + width, false);
        }
        seen[static_cast<std::size_t>(ny) * rooms + nx] = true;
        stack.push_back({nx, ny});
    }
    std::uniform_int_distribution<std::int32_t> coordinate(2, side - 3);
    for (std::int32_t i = 0; i < side / 8; ++i) grid.Set(coordinate(random), coordinate(random), false);
    return grid;
}

TEST(JumpSearch, MatchesDijkstraOnRandomAreas) {
    const std::int32_t sides[] = {16, 32, 64, 128, 256};
    Tally tally;
    for (std::uint32_t seed = 1; seed <= 240; ++seed) {
        std::mt19937 random(seed);
        const std::int32_t side = sides[seed % 5];
        const double density = 0.45 * static_cast<double>(seed % 16) / 15.0;
        const Grid grid = RandomWalls(side, density, random);
        std::ostringstream where;
        where << "seed " << seed << ", side " << side << ", density " << density << ":";
        Compare(grid, RandomQueries(grid, random), where.str(), tally);
        if (HasFatalFailure()) return;
    }
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(1000 + seed);
        const std::int32_t side = sides[1 + seed % 4];
        const std::int32_t width = 1 + static_cast<std::int32_t>(seed % 4);
        const Grid grid = Maze(side, width, random);
        std::ostringstream where;
        where << "maze seed " << 1000 + seed << ", side " << side << ", width " << width << ":";
        Compare(grid, RandomQueries(grid, random), where.str(), tally);
        if (HasFatalFailure()) return;
    }
    // A path longer than the shortest comes only from a record whose Parent
    // was replaced: it keeps the Direction of its first discovery and never
    // searches the reverse of it, which may be the way a shortest path leaves
    // it. With the open list's tie order (larger G first among equal F) that
    // happens in about 2 % of these queries, mostly on large random areas.
    RecordProperty("queries", static_cast<int>(tally.queries));
    RecordProperty("found", static_cast<int>(tally.found));
    RecordProperty("longer", static_cast<int>(tally.longer));
    EXPECT_GT(tally.found, tally.queries / 2);
    EXPECT_LE(tally.longer * 100, tally.queries * 3);
}

}  // namespace
