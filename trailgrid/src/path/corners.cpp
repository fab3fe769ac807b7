#include "path/corners.h"

#include <cstdlib>

namespace {

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

}  // namespace

void InsertCorners(PathList& path, std::int32_t startX, std::int32_t startY) {
    PathPoint previous{startX, startY};
    path.Rewind();
    while (path.Next()) {
        const PathPoint point = path.Current();
        const std::int32_t dx = point.X - previous.X;
        const std::int32_t dy = point.Y - previous.Y;
        if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) {
            const std::int32_t m = std::abs(dx) < std::abs(dy) ? std::abs(dx) : std::abs(dy);
            PathPoint& corner = path.Insert();
            corner = PathPoint{previous.X + m * Sign(dx), previous.Y + m * Sign(dy)};
            // Back onto the point the corner was put in front of.
            path.Next();
        }
        previous = point;
    }
}
