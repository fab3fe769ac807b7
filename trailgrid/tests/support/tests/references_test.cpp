// The references judge every search, so they are checked on pictures small
// enough to work out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "checks/grid.h"
#include "checks/regions.h"
#include "checks/step_rule.h"
#include "support/agent_costs.h"
#include "support/cheapest_costs.h"
#include "support/octile_costs.h"
#include "support/reachable.h"

namespace {

// (1, 1) is shut in: its only free neighbour (2, 2) lies between the two
// walls (2, 1) and (1, 2). (4, 2) is free beside the one wall (4, 1).
Grid Picture() {
    return GridOfRows({
        "#######",
        "#.#.#.#",
        "##....#",
        "#.....#",
        "#######",
    });
}

TEST(StepRule, ADiagonalStepNeedsOneFreeSide) {
    const Grid cells = Picture();
    EXPECT_FALSE(StepAllowed(cells, 1, 1, 1, 1)) << "between two walls";
    EXPECT_TRUE(StepAllowed(cells, 3, 1, 1, 1)) << "past the corner of one wall";
    EXPECT_FALSE(StepAllowed(cells, 3, 2, 1, -1)) << "into a wall";
    EXPECT_TRUE(StepAllowed(cells, 3, 2, 0, 1)) << "straight into a free cell";
    EXPECT_FALSE(StepAllowed(cells, 5, 3, 1, 0)) << "onto the border";
    EXPECT_FALSE(StepAllowed(cells, 6, 3, 1, 0)) << "out of the grid";
}

TEST(StepRule, AStrictDiagonalStepNeedsBothSidesFree) {
    const Grid cells = Picture();
    EXPECT_FALSE(StepAllowed(cells, 3, 1, 1, 1, CornerRule::BothFree)) << "past the corner of one wall";
    EXPECT_TRUE(StepAllowed(cells, 3, 2, 1, 1, CornerRule::BothFree)) << "both sides free";
    EXPECT_TRUE(StepAllowed(cells, 3, 2, 0, 1, CornerRule::BothFree)) << "straight";
}

TEST(OctileCosts, ComparesLengthsExactly) {
    struct Case {
        OctileCost A;
        OctileCost B;
        bool Cheaper;
    };
    const Case cases[] = {
        {{0, 70}, {99, 0}, true},     // 98.99 against 99
        {{99, 0}, {0, 70}, false},
        {{140, 0}, {0, 99}, true},    // 140 against 140.007
        {{0, 99}, {140, 0}, false},
        {{3, 2}, {3, 2}, false},
        {{2, 3}, {3, 2}, false},      // 6.24 against 5.83
        {{5, 1}, {4, 2}, true},       // 6.41 against 6.83
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cheaper(c.A, c.B), c.Cheaper) << c.A.Straight << " + " << c.A.Diagonal << " sqrt 2 against "
                                                << c.B.Straight << " + " << c.B.Diagonal << " sqrt 2";
}

TEST(OctileCosts, CountsStepsUnderEitherRule) {
    const Grid cells = Picture();
    const OctileCosts corner = CheapestOctileCosts(cells, {3, 1}, CornerRule::OneSideFree);
    const OctileCosts strict = CheapestOctileCosts(cells, {3, 1}, CornerRule::BothFree);
    EXPECT_TRUE((corner.Cost[cells.Index(5, 3)] == OctileCost{0, 2})) << "two diagonals past the wall (4, 1)";
    EXPECT_TRUE((strict.Cost[cells.Index(5, 3)] == OctileCost{2, 1})) << "down first, then one diagonal";
    EXPECT_TRUE((strict.Cost[cells.Index(1, 3)] == OctileCost{2, 1}));
    EXPECT_FALSE(corner.Reached[cells.Index(1, 1)]) << "shut in";
    EXPECT_FALSE(strict.Reached[cells.Index(4, 1)]) << "a wall";
    EXPECT_DOUBLE_EQ(OctileLength(OctileCost{1, 1}), 1 + std::sqrt(2.0));
}

TEST(CheapestCosts, ChargesEachSearchItsOwnStepCosts) {
    const Grid cells = Picture();
    const std::vector<std::int64_t> aStar = CheapestCosts(cells, {3, 1}, AStarCosts);
    const std::vector<std::int64_t> jump = CheapestCosts(cells, {3, 1}, JumpSearchCosts);
    EXPECT_EQ(aStar[cells.Index(3, 1)], 0);
    EXPECT_EQ(aStar[cells.Index(5, 3)], 28) << "two diagonal steps";
    EXPECT_EQ(jump[cells.Index(5, 3)], 40);
    EXPECT_EQ(aStar[cells.Index(1, 3)], 28) << "two diagonal steps, each past one wall";
    EXPECT_EQ(aStar[cells.Index(5, 1)], 28) << "round the wall (4, 1)";
    EXPECT_EQ(aStar[cells.Index(1, 1)], Unreached) << "shut in";
    EXPECT_EQ(aStar[cells.Index(4, 1)], Unreached) << "a wall";
    EXPECT_EQ(CheapestCosts(cells, {2, 1}, AStarCosts)[cells.Index(3, 1)], 10) << "a start on a wall is left";
}

TEST(Reachable, FollowsTheStepRule) {
    const Grid cells = Picture();
    EXPECT_FALSE(Reachable(cells, {1, 1}, {3, 1}));
    EXPECT_FALSE(Reachable(cells, {3, 1}, {1, 1}));
    EXPECT_TRUE(Reachable(cells, {1, 1}, {1, 1})) << "a cell reaches itself";
    EXPECT_TRUE(Reachable(cells, {3, 1}, {1, 3}));
    EXPECT_TRUE(Reachable(cells, {2, 1}, {3, 1})) << "a start on a wall is left";
    EXPECT_FALSE(Reachable(cells, {3, 1}, {4, 1})) << "a wall goal is never entered";
}

TEST(Regions, NumberTheCellsThatPathsJoinInRowOrder) {
    const Grid cells = Picture();
    const std::vector<std::int32_t> regions = Regions(cells);
    EXPECT_EQ(regions[cells.Index(1, 1)], 0) << "shut in, and first in row order";
    for (const PathPoint p : {PathPoint{3, 1}, PathPoint{5, 1}, PathPoint{2, 2}, PathPoint{1, 3}, PathPoint{5, 3}})
        EXPECT_EQ(regions[cells.Index(p.X, p.Y)], 1) << p.X << ", " << p.Y;
    for (const PathPoint p : {PathPoint{0, 0}, PathPoint{2, 1}, PathPoint{4, 1}, PathPoint{1, 2}})
        EXPECT_EQ(regions[cells.Index(p.X, p.Y)], -1) << "wall " << p.X << ", " << p.Y;
    EXPECT_EQ(std::set<std::int32_t>(regions.begin(), regions.end()).size(), 3u) << "two regions and the walls";
}

// Two cells share a region exactly when a path joins them, under either
// corner rule.
TEST(Regions, AgreeWithReachableUnderEitherRule) {
    std::mt19937 random(13);
    for (const double wallChance : {0.3, 0.45, 0.6}) {
        Grid cells(12, 12, false);
        std::bernoulli_distribution wall(wallChance);
        for (std::uint8_t& cell : cells.Walls) cell = wall(random) ? 1 : 0;
        const std::vector<std::int32_t> regions = Regions(cells);
        for (std::int32_t a = 0; a < 144; ++a)
            for (std::int32_t b = 0; b < 144; ++b) {
                const PathPoint pa{a % 12, a / 12};
                const PathPoint pb{b % 12, b / 12};
                if (cells.Wall(pa.X, pa.Y) || cells.Wall(pb.X, pb.Y)) continue;
                const bool same = regions[cells.Index(pa.X, pa.Y)] == regions[cells.Index(pb.X, pb.Y)];
                ASSERT_EQ(same, Reachable(cells, pa, pb)) << wallChance << ": " << a << " to " << b;
                ASSERT_EQ(same, Reachable(cells, pa, pb, CornerRule::BothFree)) << wallChance << ": " << a << " to " << b;
            }
    }
}

// Two cells wide: (3, 1) and (1, 4) are the walls an agent of size 2 meets.
Grid AgentPicture() {
    return GridOfRows({
        "#######",
        "#..#..#",
        "#.....#",
        "#.....#",
        "##....#",
        "#######",
    });
}

TEST(AgentCosts, AnAgentFitsWhereAllItsCellsAreFree) {
    const Grid cells = AgentPicture();
    struct Case {
        std::int32_t Size;
        std::int64_t X;
        std::int64_t Y;
        bool Fits;
        const char* why;
    };
    const Case cases[] = {
        {2, 1, 1, true, "four free cells"},
        {2, 2, 1, false, "(3, 1) is a wall"},
        {2, 1, 3, false, "(1, 4) is a wall"},
        {2, 4, 3, true, "the open corner"},
        {2, 5, 3, false, "its right column on the border"},
        {1, 3, 1, false, "size one is the cell itself"},
        {1, 2, 1, true, "size one is the cell itself"},
        {3, 2, 2, true, "nine free cells"},
        {3, 1, 2, false, "(1, 4) again"},
        {4, 1, 1, false, "no four by four square is free"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentFits(cells, c.Size, c.X, c.Y), c.Fits) << c.why;
        EXPECT_EQ(AgentPositions(cells, c.Size).Wall(c.X, c.Y), !c.Fits) << c.why;
    }
}

TEST(AgentCosts, StepsFollowTheRulesOnPositions) {
    const Grid cells = AgentPicture();
    EXPECT_FALSE(AgentStepAllowed(cells, 2, 1, 1, 1, 0, CornerRule::OneSideFree)) << "onto a blocked position";
    EXPECT_TRUE(AgentStepAllowed(cells, 2, 1, 2, 1, 1, CornerRule::OneSideFree)) << "(2, 2) beside it fits";
    EXPECT_FALSE(AgentStepAllowed(cells, 2, 1, 2, 1, 1, CornerRule::BothFree)) << "(1, 3) beside it does not";
    EXPECT_TRUE(AgentStepAllowed(cells, 2, 2, 2, 1, 1, CornerRule::BothFree)) << "both beside it fit";
    EXPECT_TRUE(AgentStepAllowed(cells, 1, 1, 3, 1, -1, CornerRule::OneSideFree)) << "size one as cells";
    // Every step of every size is the size-one step on the positions.
    for (std::int32_t size = 1; size <= 4; ++size) {
        const Grid positions = AgentPositions(cells, size);
        for (const CornerRule rule : {CornerRule::OneSideFree, CornerRule::BothFree})
            for (std::int64_t y = 0; y < cells.Height; ++y)
                for (std::int64_t x = 0; x < cells.Width; ++x)
                    for (std::int64_t d = 0; d < 9; ++d) {
                        const std::int64_t dx = d % 3 - 1;
                        const std::int64_t dy = d / 3 - 1;
                        if ((dx == 0 && dy == 0) || positions.Wall(x, y)) continue;
                        EXPECT_EQ(AgentStepAllowed(cells, size, x, y, dx, dy, rule),
                                  StepAllowed(positions, x, y, dx, dy, rule))
                            << "size " << size << " at " << x << "," << y << " by " << dx << "," << dy;
                    }
    }
}

TEST(AgentCosts, LeastCostsOverPositions) {
    const Grid cells = AgentPicture();
    const PathPoint start{1, 1};
    const std::size_t goal = cells.Index(4, 3);
    // Corner: two diagonals past the corner of (2, 1), then east.
    const OctileCosts corner = CheapestAgentCosts(cells, 2, start, CornerRule::OneSideFree);
    ASSERT_TRUE(corner.Reached[goal]);
    EXPECT_TRUE(corner.Cost[goal] == (OctileCost{1, 2}));
    // Strict: the first diagonal is refused, so south first.
    const OctileCosts strict = CheapestAgentCosts(cells, 2, start, CornerRule::BothFree);
    ASSERT_TRUE(strict.Reached[goal]);
    EXPECT_TRUE(strict.Cost[goal] == (OctileCost{3, 1}));
    EXPECT_FALSE(corner.Reached[cells.Index(2, 1)]) << "a blocked position";
    // Size one is the cells' own reference.
    const OctileCosts one = CheapestAgentCosts(cells, 1, start, CornerRule::BothFree);
    const OctileCosts cellsOwn = CheapestOctileCosts(cells, start, CornerRule::BothFree);
    EXPECT_EQ(one.Reached, cellsOwn.Reached);
    for (std::size_t i = 0; i < one.Cost.size(); ++i)
        if (one.Reached[i]) {
            EXPECT_TRUE(one.Cost[i] == cellsOwn.Cost[i]) << "cell " << i;
        }
}

}  // namespace
