#include "path_check.h"

#include <cstdlib>

#include "path_point_text.h"

namespace {

std::int64_t Sign(std::int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

PathCheck CheckPath(const Grid& cells, const std::vector<PathPoint>& path, PathPoint start, PathPoint goal,
                    PathShape shape, CornerRule rule) {
    PathCheck check;
    if (path.empty()) {
        check.Problem = "the path is empty";
        return check;
    }
    if (path.front().X != start.X || path.front().Y != start.Y) {
        check.Problem = "the path starts at " + PointText(path.front()) + ", not at the start " + PointText(start);
        return check;
    }
    if (path.back().X != goal.X || path.back().Y != goal.Y) {
        check.Problem = "the path ends at " + PointText(path.back()) + ", not at the goal " + PointText(goal);
        return check;
    }
    for (std::size_t i = 1; i < path.size(); ++i) {
        const std::int64_t fromX = path[i - 1].X, fromY = path[i - 1].Y;
        const std::int64_t dx = std::int64_t{path[i].X} - fromX, dy = std::int64_t{path[i].Y} - fromY;
        const std::string leg = "point " + std::to_string(i) + " " + PointText(path[i]);
        if (dx == 0 && dy == 0) {
            check.Problem = leg + " repeats the point before it";
            return check;
        }
        if (shape == PathShape::Steps && (std::llabs(dx) > 1 || std::llabs(dy) > 1)) {
            check.Problem = leg + " is not one step from " + PointText(fromX, fromY);
            return check;
        }
        if (dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy)) {
            check.Problem = leg + " is neither straight nor diagonal from " + PointText(fromX, fromY);
            return check;
        }
        const std::int64_t sx = Sign(dx), sy = Sign(dy);
        const std::int64_t steps = std::llabs(dx) > std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
        // A leg that leaves the area fails at its first outside cell, so the
        // walk stays short even for wild coordinates.
        for (std::int64_t k = 0; k < steps; ++k) {
            const std::int64_t x = fromX + k * sx, y = fromY + k * sy;
            if (StepAllowed(cells, x, y, sx, sy, rule)) continue;
            const std::string step = "the step from " + PointText(x, y) + " to " + PointText(x + sx, y + sy);
            check.Problem = cells.Wall(x + sx, y + sy) ? step + " enters a wall"
                                                       : step + " passes between two walls";
            return check;
        }
        if (sx != 0 && sy != 0) check.DiagonalSteps += steps; else check.StraightSteps += steps;
    }
    return check;
}

std::vector<PathPoint> CellsAlong(const std::vector<PathPoint>& legs) {
    std::vector<PathPoint> cells;
    if (legs.empty()) return cells;
    PathPoint at = legs.front();
    cells.push_back(at);
    for (std::size_t i = 1; i < legs.size(); ++i) {
        const auto sx = static_cast<std::int32_t>(Sign(std::int64_t{legs[i].X} - at.X));
        const auto sy = static_cast<std::int32_t>(Sign(std::int64_t{legs[i].Y} - at.Y));
        while (at.X != legs[i].X || at.Y != legs[i].Y) {
            at = PathPoint{at.X + sx, at.Y + sy};
            cells.push_back(at);
        }
    }
    return cells;
}
