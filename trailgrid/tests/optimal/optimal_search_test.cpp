#include "optimal/optimal_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "area/area.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/owned_map.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "maze_generator.h"
#include "support/octile_costs.h"
#include "support/octile_costs.h"
#include "support/random_area.h"
#include "trailgrid/trailgrid.h"

namespace {

using Points = std::vector<PathPoint>;
using trailgrid::CornerRule;

const char* Name(CornerRule rule) { return rule == CornerRule::Strict ? "strict" : "corner"; }

// The references' name of the rule.
::CornerRule StepRule(CornerRule rule) {
    return rule == CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Checks one answer against the reference cost of its goal: both lists are
// valid paths under the rule, the cells are the turning points' legs, no
// point is passed straight through, and the cost and the length are the
// least.
void CheckAnswer(const Grid& cells, CornerRule rule, PathPoint start, PathPoint goal, const Points& turns,
                 const Points& steps, double length, const OctileCost& least, const std::string& where) {
    const PathCheck legs = CheckPath(cells, turns, start, goal, PathShape::Legs, StepRule(rule));
    ASSERT_TRUE(legs.Valid()) << where << " " << legs.Problem << ": " << PathText(turns);
    const PathCheck each = CheckPath(cells, steps, start, goal, PathShape::Steps, StepRule(rule));
    ASSERT_TRUE(each.Valid()) << where << " " << each.Problem;
    EXPECT_EQ(steps, CellsAlong(turns)) << where;
    for (std::size_t i = 2; i < turns.size(); ++i)
        EXPECT_FALSE(Sign(turns[i].X - turns[i - 1].X) == Sign(turns[i - 1].X - turns[i - 2].X) &&
                     Sign(turns[i].Y - turns[i - 1].Y) == Sign(turns[i - 1].Y - turns[i - 2].Y))
            << where << " no turn at " << PointText(turns[i - 1]);
    const OctileCost cost{legs.StraightSteps, legs.DiagonalSteps};
    EXPECT_TRUE(cost == least) << where << " cost " << cost.Straight << " + " << cost.Diagonal << " sqrt 2, least "
                               << least.Straight << " + " << least.Diagonal << " sqrt 2";
    EXPECT_EQ(length, OctileLength(least)) << where;
}

// Runs the optimal search for both rules from a few starts to many goals of
// grid, and checks every answer against the reference.
void CompareWithReference(const Grid& grid, std::mt19937& random, int starts, int goals,
                          OptimalContext& context, const std::string& where) {
    const OwnedArea area(grid);
    const AreaView view = ViewOf(area.Handle());
    std::uniform_int_distribution<std::int32_t> coordinate(1, grid.Width - 2);
    const auto freeCell = [&] {
        for (;;) {
            const PathPoint p{coordinate(random), coordinate(random)};
            if (!grid.Wall(p.X, p.Y)) return p;
        }
    };
    bool anyFree = false;
    for (std::size_t i = 0; i < grid.Walls.size() && !anyFree; ++i) anyFree = grid.Walls[i] == 0;
    if (!anyFree) return;
    for (int s = 0; s < starts; ++s) {
        const PathPoint start = freeCell();
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const OctileCosts least = CheapestOctileCosts(grid, start, StepRule(rule));
            for (int g = 0; g < goals; ++g) {
                const PathPoint goal = freeCell();
                std::ostringstream what;
                what << where << " " << Name(rule) << " from (" << start.X << ", " << start.Y << ") to (" << goal.X
                     << ", " << goal.Y << "):";
                PathList turns;
                PathList cells;
                double length = -1;
                double cellsLength = -1;
                std::int64_t records = 0;
                const trailgrid::SearchResult outcome = FindOptimalPath(view, rule, start.X, start.Y, goal.X, goal.Y,
                                                              context, &turns, false, &length, &records);
                const trailgrid::SearchResult again = FindOptimalPath(view, rule, start.X, start.Y, goal.X, goal.Y,
                                                            context, &cells, true, &cellsLength, nullptr);
                EXPECT_EQ(outcome, again) << what.str();
                const std::size_t at = grid.Index(goal.X, goal.Y);
                if (!least.Reached[at]) {
                    ASSERT_EQ(outcome, trailgrid::SearchResult::NoPath) << what.str();
                    EXPECT_TRUE(turns.empty()) << what.str();
                    EXPECT_EQ(length, 0) << what.str();
                    continue;
                }
                ASSERT_EQ(outcome, trailgrid::SearchResult::Found) << what.str();
                EXPECT_GE(records, 1) << what.str();
                EXPECT_EQ(length, cellsLength) << what.str();
                CheckAnswer(grid, rule, start, goal, PointsOf(turns), PointsOf(cells), length, least.Cost[at],
                            what.str());
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

TEST(OptimalSearch, MatchesDijkstraOnRandomAreas) {
    const std::int32_t sides[] = {16, 32, 64, 128, 256, 512};
    OptimalContext context;
    for (std::uint32_t seed = 1; seed <= 96; ++seed) {
        std::mt19937 random(seed);
        const std::int32_t side = sides[seed % 6];
        const double density = 0.45 * static_cast<double>(seed % 16) / 15.0;
        Grid grid = BorderedGrid(side);
        std::bernoulli_distribution wall(density);
        for (std::int32_t y = 1; y < side - 1; ++y)
            for (std::int32_t x = 1; x < side - 1; ++x)
                if (wall(random)) grid.Set(x, y, true);
        std::ostringstream where;
        where << "seed " << seed << ", side " << side << ", density " << density << ":";
        CompareWithReference(grid, random, side >= 256 ? 1 : 4, side >= 256 ? 24 : 12, context, where.str());
        if (HasFatalFailure()) return;
    }
}

// The demo's mazes, from its own generator, for every other corridor width.
TEST(OptimalSearch, MatchesDijkstraOnTheDemosMazes) {
    OptimalContext context;
    for (const std::int32_t step : {2, 3, 5, 9, 17, 32}) {
        std::mt19937 random(static_cast<std::uint32_t>(step));
        Grid grid;
        {
            const OwnedArea maze(512);
            GenerateMazeWalls(maze.Handle(), step, [&](std::int32_t n) {
                return std::uniform_int_distribution<std::int32_t>(0, n)(random);
            });
            grid = maze.Read();
        }
        CompareWithReference(grid, random, 2, 16, context, "maze step " + std::to_string(step) + ":");
        if (HasFatalFailure()) return;
    }
}

// A diagonal jump that heads away from the goal stops after a few steps and
// leaves a jump point to go on from. Here the only ways run far along such
// diagonals: around the ends of a long wall between start and goal, and out
// of a funnel that opens away from the goal; and in the open, goals beside
// the start, beyond the ends of the diagonals it cuts.
TEST(OptimalSearch, GoesOnFromCutDiagonals) {
    struct Case {
        std::vector<std::pair<PathPoint, PathPoint>> Walls;  // filled rectangles, corners included
        PathPoint Start;
        PathPoint Goal;
        const char* Why;
    };
    const Case cases[] = {
        {{{{12, 128}, {243, 128}}}, {128, 120}, {128, 136}, "around a wall, from its middle"},
        {{{{12, 128}, {243, 128}}}, {40, 100}, {200, 150}, "around a wall, from near one end"},
        {{{{12, 128}, {254, 128}}}, {230, 100}, {230, 160}, "around the far end only"},
        {{{{100, 100}, {100, 200}}, {{100, 100}, {200, 100}}}, {110, 110}, {90, 90}, "out of a corner, away"},
        {{}, {128, 128}, {131, 126}, "open, a goal beside the start"},
        {{}, {5, 250}, {250, 5}, "open, corner to corner"},
    };
    OptimalContext context;
    for (const Case& c : cases) {
        Grid grid = BorderedGrid(256);
        for (const auto& [from, to] : c.Walls)
            for (std::int32_t y = from.Y; y <= to.Y; ++y)
                for (std::int32_t x = from.X; x <= to.X; ++x) grid.Set(x, y, true);
        const OwnedArea area(grid);
        const AreaView view = ViewOf(area.Handle());
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const OctileCosts least = CheapestOctileCosts(grid, c.Start, StepRule(rule));
            PathList turns;
            PathList cells;
            double length = -1;
            const std::string where = std::string(c.Why) + ", " + Name(rule) + ":";
            ASSERT_EQ(FindOptimalPath(view, rule, c.Start.X, c.Start.Y, c.Goal.X, c.Goal.Y, context, &turns, false,
                                      &length, nullptr),
                      trailgrid::SearchResult::Found)
                << where;
            ASSERT_EQ(FindOptimalPath(view, rule, c.Start.X, c.Start.Y, c.Goal.X, c.Goal.Y, context, &cells, true,
                                      nullptr, nullptr),
                      trailgrid::SearchResult::Found)
                << where;
            CheckAnswer(grid, rule, c.Start, c.Goal, PointsOf(turns), PointsOf(cells), length,
                        least.Cost[grid.Index(c.Goal.X, c.Goal.Y)], where);
        }
    }
}

// A map of the test data as the library's .map reader places it; none, and
// a failure, when it cannot be read.
std::optional<OwnedMap> TestMap(const std::string& name) {
    std::string error;
    std::optional<OwnedMap> map = LoadOwnedMap(std::string(TRAILGRID_TEST_MAPS) + "/" + name + ".map", error);
    if (!map) ADD_FAILURE() << error;
    return map;
}

struct Scenario {
    PathPoint Start;
    PathPoint Goal;
    double Optimum;
};

std::vector<Scenario> LoadScenarios(const std::string& name) {
    std::ifstream in(std::string(TRAILGRID_TEST_MAPS) + "/" + name + ".map.scen");
    std::string line;
    std::getline(in, line);
    std::vector<Scenario> scenarios;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string bucket, map;
        std::int32_t width = 0, height = 0;
        Scenario s{};
        if (fields >> bucket >> map >> width >> height >> s.Start.X >> s.Start.Y >> s.Goal.X >> s.Goal.Y >>
            s.Optimum)
            scenarios.push_back(s);
    }
    return scenarios;
}

const char* const TestMaps[] = {"arena", "Berlin_1_256", "den520d"};

TEST(OptimalSearch, MatchesDijkstraOnRealMaps) {
    OptimalContext context;
    for (const char* name : TestMaps) {
        const std::optional<OwnedMap> map = TestMap(name);
        ASSERT_TRUE(map) << name;
        const Grid grid = map->Area.Read();
        std::mt19937 random(7);
        CompareWithReference(grid, random, 3, 24, context, name + std::string(":"));
        if (HasFatalFailure()) return;
    }
}

// Under the strict rule, every scenario query's length is the published
// optimum, which the files print to six significant digits.
TEST(OptimalSearch, StrictLengthsAreTheScenariosOptima) {
    OptimalContext context;
    for (const char* name : TestMaps) {
        const std::optional<OwnedMap> map = TestMap(name);
        ASSERT_TRUE(map) << name;
        const AreaView view = ViewOf(map->Area.Handle());
        const std::vector<Scenario> scenarios = LoadScenarios(name);
        ASSERT_GT(scenarios.size(), 100u) << name;
        for (const Scenario& s : scenarios) {
            double length = -1;
            const PathPoint start = map->Where.ToArea(s.Start), goal = map->Where.ToArea(s.Goal);
            ASSERT_EQ(FindOptimalPath(view, CornerRule::Strict, start.X, start.Y, goal.X, goal.Y, context, nullptr,
                                      false, &length, nullptr),
                      trailgrid::SearchResult::Found)
                << name << " (" << s.Start.X << ", " << s.Start.Y << ")";
            EXPECT_LE(std::abs(length - s.Optimum), 1e-5 * std::max(1.0, s.Optimum) + 1e-4)
                << name << " from (" << s.Start.X << ", " << s.Start.Y << ") to (" << s.Goal.X << ", " << s.Goal.Y
                << "): " << length << " against " << s.Optimum;
        }
    }
}

// The pruning: small pictures whose only shortest path turns at a forced
// neighbour, each in its eight mirror images, so that the forced neighbour
// stands on either side of every direction.
struct PruningCase {
    std::vector<std::string> Rows;  // '#' wall, '.' free; the rest of the 16 x 16 area is wall
    CornerRule Rule;
    PathPoint Start;
    PathPoint Goal;
    Points Turns;  // the unique shortest path's turning points
    const char* Why;
};

const PruningCase PruningCases[] = {
    {{"###########",
      "#####....##",
      "#####.#####",
      "#.........#",
      "###########"},
     CornerRule::Corner, {1, 3}, {8, 1}, {{1, 3}, {4, 3}, {6, 1}, {8, 1}},
     "straight: a side wall ends, the diagonal past its corner is forced"},
    {{"###########",
      "#####....##",
      "#####.#####",
      "#.........#",
      "###########"},
     CornerRule::Strict, {1, 3}, {8, 1}, {{1, 3}, {5, 3}, {5, 1}, {8, 1}},
     "straight: the side cell after a side wall is forced"},
    {{"###########",
      "###########",
      "#####.....#",
      "#......####",
      "###########"},
     CornerRule::Strict, {1, 3}, {9, 2}, {{1, 3}, {5, 3}, {6, 2}, {9, 2}},
     "straight: the diagonal beyond the side cell after a side wall is forced"},
    {{"##########",
      "##########",
      "##########",
      "##########",
      "###..#####",
      "####..####",
      "###..#####",
      "##..######",
      "#..#######",
      "##########"},
     CornerRule::Corner, {1, 8}, {3, 4}, {{1, 8}, {4, 5}, {3, 4}},
     "diagonal: a wall beside the way back, the diagonal past its corner is forced"},
};

// Mirror image m [0 .. 7] of (x, y) in the 16 x 16 area.
PathPoint Mirror(PathPoint p, int m) {
    std::int32_t x = p.X, y = p.Y;
    if (m & 4) std::swap(x, y);
    if (m & 1) x = 15 - x;
    if (m & 2) y = 15 - y;
    return {x, y};
}

TEST(OptimalSearch, ForcedNeighboursOnEachSideOfEachDirection) {
    OptimalContext context;
    for (const PruningCase& c : PruningCases)
        for (int m = 0; m < 8; ++m) {
            Grid grid(16, 16, true);
            for (std::int32_t y = 0; y < static_cast<std::int32_t>(c.Rows.size()); ++y)
                for (std::int32_t x = 0; x < static_cast<std::int32_t>(c.Rows[y].size()); ++x) {
                    const PathPoint at = Mirror({x, y}, m);
                    grid.Set(at.X, at.Y, c.Rows[y][x] == '#');
                }
            const OwnedArea area(grid);
            const PathPoint start = Mirror(c.Start, m);
            const PathPoint goal = Mirror(c.Goal, m);
            Points expected;
            for (const PathPoint& p : c.Turns) expected.push_back(Mirror(p, m));
            PathList path;
            double length = 0;
            ASSERT_EQ(FindOptimalPath(ViewOf(area.Handle()), c.Rule, start.X, start.Y, goal.X, goal.Y, context, &path, false,
                                      &length, nullptr),
                      trailgrid::SearchResult::Found)
                << c.Why << ", mirror " << m;
            EXPECT_EQ(PointsOf(path), expected) << c.Why << ", mirror " << m;
            const OctileCosts least = CheapestOctileCosts(grid, start, StepRule(c.Rule));
            EXPECT_EQ(length, OctileLength(least.Cost[grid.Index(goal.X, goal.Y)]))
                << c.Why << ", mirror " << m;
        }
}

TEST(OptimalSearch, Endpoints) {
    Grid grid = BorderedGrid(16);
    for (std::int32_t y = 1; y < 15; ++y) grid.Set(8, y, true);  // a wall across the area
    const OwnedArea area(grid);
    const AreaView view = ViewOf(area.Handle());
    OptimalContext context;
    struct Case {
        PathPoint Start;
        PathPoint Goal;
        trailgrid::SearchResult Outcome;
        Points Path;
        const char* Why;
    };
    const Case cases[] = {
        {{3, 3}, {3, 3}, trailgrid::SearchResult::Found, {{3, 3}}, "start == goal: one point"},
        {{3, 3}, {8, 5}, trailgrid::SearchResult::NoPath, {}, "a wall goal"},
        {{8, 5}, {3, 3}, trailgrid::SearchResult::NoPath, {}, "a wall start"},
        {{8, 5}, {8, 5}, trailgrid::SearchResult::NoPath, {}, "a wall start that is the goal"},
        {{3, 3}, {12, 3}, trailgrid::SearchResult::NoPath, {}, "the goal beyond the wall"},
        {{1, 1}, {14, 14}, trailgrid::SearchResult::NoPath, {}, "corner to corner beyond the wall"},
        {{1, 1}, {7, 14}, trailgrid::SearchResult::Found, {{1, 1}, {7, 7}, {7, 14}}, "corner to corner of one side"},
    };
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
        for (const Case& c : cases) {
            PathList path;
            path.Insert() = PathPoint{99, 99};  // cleared by the search
            double length = -1;
            EXPECT_EQ(FindOptimalPath(view, rule, c.Start.X, c.Start.Y, c.Goal.X, c.Goal.Y, context, &path,
                                      true, &length, nullptr),
                      c.Outcome)
                << c.Why << ", " << Name(rule);
            if (c.Outcome == trailgrid::SearchResult::NoPath) {
                EXPECT_EQ(length, 0) << c.Why;
                EXPECT_TRUE(path.empty()) << c.Why;
            }
            if (c.Path.size() == 1) {
                EXPECT_EQ(PointsOf(path), c.Path) << c.Why;
                EXPECT_EQ(length, 0) << c.Why;
            }
            PathList turns;
            FindOptimalPath(view, rule, c.Start.X, c.Start.Y, c.Goal.X, c.Goal.Y, context, &turns, false,
                            nullptr, nullptr);
            EXPECT_EQ(PointsOf(turns), c.Path) << c.Why;
        }
}

// The node table's slots are never cleared but name records of their own
// search only; when the search numbers wrap, the pages are cleared, or the
// slots of the first searches would name records of the searches after the
// wrap. The answers stay those of a new context.
TEST(OptimalSearch, ReusedContextsAnswerAsNewOnes) {
    const Grid grid = RandomWalls(128, 0.3, 11);
    const OwnedArea area(grid);
    const AreaView view = ViewOf(area.Handle());
    OptimalContext reused;
    std::mt19937 random(12);
    std::uniform_int_distribution<std::int32_t> coordinate(1, 126);
    for (int i = 0; i < 40; ++i) {
        if (i == 20) reused.Table.Search = 0xFFFFFFFEu;
        const std::int32_t sx = coordinate(random), sy = coordinate(random);
        const std::int32_t gx = coordinate(random), gy = coordinate(random);
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            OptimalContext fresh;
            PathList expected;
            PathList path;
            double expectedLength = -1;
            double length = -1;
            const trailgrid::SearchResult outcome =
                FindOptimalPath(view, rule, sx, sy, gx, gy, fresh, &expected, false, &expectedLength, nullptr);
            ASSERT_EQ(FindOptimalPath(view, rule, sx, sy, gx, gy, reused, &path, false, &length, nullptr), outcome)
                << "query " << i;
            EXPECT_EQ(PointsOf(path), PointsOf(expected)) << "query " << i;
            EXPECT_EQ(length, expectedLength) << "query " << i;
        }
    }
    EXPECT_LT(reused.Table.Search, 40u) << "the numbers wrapped";
}

// Records are made only at jump points: none between start and goal on an
// open diagonal, a few for a goal walled in.
TEST(OptimalSearch, RecordsOnlyJumpPoints) {
    OptimalContext context;
    std::int64_t records = 0;
    double length = 0;
    const OwnedArea open(64);
    EXPECT_EQ(FindOptimalPath(ViewOf(open.Handle()), CornerRule::Corner, 2, 2, 61, 61, context, nullptr, false, &length,
                              &records),
              trailgrid::SearchResult::Found);
    EXPECT_EQ(length, 59 * std::sqrt(2.0));
    EXPECT_EQ(records, 2);
    Grid grid = BorderedGrid(64);
    for (std::int32_t i = 40; i <= 44; ++i) {
        grid.Set(i, 40, true);
        grid.Set(i, 44, true);
        grid.Set(40, i, true);
        grid.Set(44, i, true);
    }
    const OwnedArea boxed(grid);
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
        EXPECT_EQ(FindOptimalPath(ViewOf(boxed.Handle()), rule, 2, 2, 42, 42, context, nullptr, false, nullptr, &records),
                  trailgrid::SearchResult::NoPath);
        EXPECT_GT(records, 1) << Name(rule);
        EXPECT_LT(records, 64) << Name(rule);
    }
}

}  // namespace
