// Checks a returned path against the query and the walls, and measures it.
#ifndef TRAILGRID_BENCH_PATH_CHECK_H
#define TRAILGRID_BENCH_PATH_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include <trailgrid/trailgrid.h>

#include "grid.h"

// Legs: neighbouring points are joined by a horizontal, vertical or
// 45-degree leg of any length. Steps: each point is one step from the last.
enum class PathShape { Legs, Steps };

struct PathCheck {
    std::string Problem;  // empty when the path is valid
    std::int64_t StraightSteps = 0;
    std::int64_t DiagonalSteps = 0;

    bool Valid() const { return Problem.empty(); }
};

// A valid path starts at (startX, startY), ends at (goalX, goalY), repeats
// no point, has the given shape, and each of its unit steps is allowed in
// cells. Otherwise Problem names the first fault found.
PathCheck CheckPath(const Grid& cells, const std::vector<PathPoint>& path, std::int32_t startX,
                    std::int32_t startY, std::int32_t goalX, std::int32_t goalY, PathShape shape);

#endif
