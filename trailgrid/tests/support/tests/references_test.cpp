// The references judge every search, so they are checked on pictures small
// enough to work out by hand.
#include <gtest/gtest.h>

#include "support/cheapest_costs.h"
#include "support/grid.h"
#include "support/reachable.h"
#include "support/step_rule.h"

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

}  // namespace
