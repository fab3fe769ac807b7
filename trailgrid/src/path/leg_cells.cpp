#include "path/leg_cells.h"

#include <cstdlib>

namespace {

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// 1 + the steps of every leg: the length of the expanded list.
std::size_t ExpandedLength(const PathList& path, PathPoint previous) {
    std::size_t length = 1;
    for (const PathPoint& point : path) {
        const std::int32_t dx = std::abs(point.X - previous.X);
        const std::int32_t dy = std::abs(point.Y - previous.Y);
        length += static_cast<std::size_t>(dx > dy ? dx : dy);
        previous = point;
    }
    return length;
}

}  // namespace

void InsertLegCells(PathList& path, std::int32_t startX, std::int32_t startY) {
    PathPoint previous{startX, startY};
    // One allocation up front, so a long path neither regrows the list nor
    // fails half way.
    path.reserve(ExpandedLength(path, previous));
    path.Rewind();
    while (path.Next()) {
        const PathPoint point = path.Current();
        const std::int32_t dx = point.X - previous.X;
        const std::int32_t dy = point.Y - previous.Y;
        const std::int32_t steps = dx != 0 ? std::abs(dx) : std::abs(dy);
        if (steps > 1) {
            const std::int32_t stepX = Sign(dx);
            const std::int32_t stepY = Sign(dy);
            // The cells go in from the far end backwards, each in front of
            // the one after it; the saved cursor then skips over them.
            path.SavePosition();
            PathPoint after = point;
            for (std::int32_t i = 1; i < steps; ++i) {
                after = PathPoint{after.X - stepX, after.Y - stepY};
                path.Insert() = after;
            }
            path.RestorePosition();
        }
        previous = point;
    }
}
