// Checks a returned path against the query and the walls, and measures it.
#ifndef TRAILGRID_TESTS_SUPPORT_PATH_CHECK_H
#define TRAILGRID_TESTS_SUPPORT_PATH_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "grid.h"
#include "step_rule.h"

// Legs: neighbouring points are joined by a horizontal, vertical or
// 45-degree leg of any length. Steps: each point is one step from the last.
enum class PathShape { Legs, Steps };

struct PathCheck {
    std::string Problem;  // empty when the path is valid
    std::int64_t StraightSteps = 0;
    std::int64_t DiagonalSteps = 0;

    bool Valid() const { return Problem.empty(); }
    std::int64_t Cost(StepCosts costs) const {
        return StraightSteps * costs.Straight + DiagonalSteps * costs.Diagonal;
    }
};

// A valid path starts at start, ends at goal, repeats no point, has the given
// shape, and each of its unit steps is allowed in cells. Otherwise Problem
// names the first fault found.
PathCheck CheckPath(const Grid& cells, const std::vector<PathPoint>& path, PathPoint start, PathPoint goal,
                    PathShape shape, CornerRule rule = CornerRule::OneSideFree);

// Every cell that the legs of a path [a valid Legs path] pass, in order.
std::vector<PathPoint> CellsAlong(const std::vector<PathPoint>& legs);

#endif
