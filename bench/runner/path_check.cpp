#include "path_check.h"

#include <cstdlib>

#include "step_rule.h"
#include "text_lines.h"

namespace {

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

PathCheck CheckPath(const Grid& cells, const std::vector<PathPoint>& path, std::int32_t startX,
                    std::int32_t startY, std::int32_t goalX, std::int32_t goalY, PathShape shape) {
    PathCheck check;
    if (path.empty()) {
        check.Problem = "the path is empty";
        return check;
    }
    if (path.front().X != startX || path.front().Y != startY) {
        check.Problem = "the path starts at " + CellText(path.front().X, path.front().Y) + ", not at the start " +
                        CellText(startX, startY);
        return check;
    }
    if (path.back().X != goalX || path.back().Y != goalY) {
        check.Problem = "the path ends at " + CellText(path.back().X, path.back().Y) + ", not at the goal " +
                        CellText(goalX, goalY);
        return check;
    }
    for (std::size_t i = 1; i < path.size(); ++i) {
        const std::int64_t fromX = path[i - 1].X, fromY = path[i - 1].Y;
        const std::int64_t dx = std::int64_t{path[i].X} - fromX, dy = std::int64_t{path[i].Y} - fromY;
        const std::string leg = "point " + std::to_string(i) + " " + CellText(path[i].X, path[i].Y);
        if (dx == 0 && dy == 0) {
            check.Problem = leg + " repeats the point before it";
            return check;
        }
        if (shape == PathShape::Steps && (std::llabs(dx) > 1 || std::llabs(dy) > 1)) {
            check.Problem = leg + " is not one step from " + CellText(fromX, fromY);
            return check;
        }
        if (dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy)) {
            check.Problem = leg + " is neither straight nor diagonal from " + CellText(fromX, fromY);
            return check;
        }
        const std::int64_t sx = Sign(dx), sy = Sign(dy);
        const std::int64_t steps = std::llabs(dx) > std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
        // A leg that leaves the area fails at its first outside cell, so the
        // walk stays short even for wild coordinates.
        for (std::int64_t k = 0; k < steps; ++k) {
            const std::int64_t x = fromX + k * sx, y = fromY + k * sy;
            if (StepAllowed(cells, x, y, sx, sy)) continue;
            const std::string step = "the step from " + CellText(x, y) + " to " + CellText(x + sx, y + sy);
            check.Problem = cells.Wall(x + sx, y + sy) ? step + " enters a wall"
                                                       : step + " passes between two walls";
            return check;
        }
        if (sx != 0 && sy != 0) check.DiagonalSteps += steps; else check.StraightSteps += steps;
    }
    return check;
}
