#include "reference_area.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

std::string Describe(PathPoint p) { return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")"; }

}  // namespace

ReferenceArea::ReferenceArea(std::int32_t side)
    : side_(side),
      walls_(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0),
      rows_(walls_.size() / 8, 0),
      columns_(walls_.size() / 8, 0) {
    for (std::int32_t i = 0; i < side; ++i) {
        Set(i, 0, true);
        Set(0, i, true);
        Set(side - 1, i, true);
        Set(i, side - 1, true);
    }
}

bool ReferenceArea::Inside(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < side_ && y < side_;
}

bool ReferenceArea::Inner(std::int32_t x, std::int32_t y) const {
    return x >= 1 && y >= 1 && x < side_ - 1 && y < side_ - 1;
}

bool ReferenceArea::Wall(std::int32_t x, std::int32_t y) const {
    return !Inside(x, y) || walls_[static_cast<std::size_t>(y) * side_ + x];
}

void ReferenceArea::Set(std::int32_t x, std::int32_t y, bool wall) {
    walls_[static_cast<std::size_t>(y) * side_ + x] = wall;
    const std::size_t bytesPerRow = static_cast<std::size_t>(side_ >> 3);
    std::uint8_t& row = rows_[static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x / 8)];
    std::uint8_t& column = columns_[static_cast<std::size_t>(x) * bytesPerRow + static_cast<std::size_t>(y / 8)];
    const auto rowBit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    const auto columnBit = static_cast<std::uint8_t>(0x80u >> (y % 8));
    row = static_cast<std::uint8_t>(wall ? row | rowBit : row & ~rowBit);
    column = static_cast<std::uint8_t>(wall ? column | columnBit : column & ~columnBit);
}

bool ReferenceArea::StepAllowed(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) const {
    if (Wall(x + dx, y + dy)) return false;
    return dx == 0 || dy == 0 || !Wall(x + dx, y) || !Wall(x, y + dy);
}

bool ReferenceArea::Reachable(PathPoint start, PathPoint goal) const {
    if (start.X == goal.X && start.Y == goal.Y) return true;
    std::vector<std::uint8_t> seen(walls_.size(), 0);
    std::deque<PathPoint> queue{start};
    seen[static_cast<std::size_t>(start.Y) * side_ + start.X] = 1;
    while (!queue.empty()) {
        const PathPoint c = queue.front();
        queue.pop_front();
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(c.X, c.Y, dx, dy)) continue;
                const PathPoint n{c.X + dx, c.Y + dy};
                if (n.X == goal.X && n.Y == goal.Y) return true;
                const std::size_t index = static_cast<std::size_t>(n.Y) * side_ + n.X;
                if (seen[index]) continue;
                seen[index] = 1;
                queue.push_back(n);
            }
    }
    return false;
}

std::string ReferenceArea::CheckPath(const PathList& path, PathPoint start, PathPoint goal, bool legs) const {
    if (path.empty()) return "the path is empty";
    if (path.front().X != start.X || path.front().Y != start.Y)
        return "the path begins at " + Describe(path.front()) + ", not at the start";
    if (path.back().X != goal.X || path.back().Y != goal.Y)
        return "the path ends at " + Describe(path.back()) + ", not at the goal";
    std::size_t index = 0;
    PathPoint previous = start;
    for (const PathPoint& p : path) {
        if (index++ == 0) continue;
        const std::int32_t dx = p.X - previous.X;
        const std::int32_t dy = p.Y - previous.Y;
        const std::int32_t length = std::max(std::abs(dx), std::abs(dy));
        const bool straightOrDiagonal = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
        if (length == 0 || !straightOrDiagonal || (!legs && length > 1))
            return "point " + std::to_string(index - 1) + " " + Describe(p) + " cannot follow " +
                   Describe(previous);
        PathPoint cell = previous;
        for (std::int32_t step = 0; step < length; ++step) {
            if (!StepAllowed(cell.X, cell.Y, Sign(dx), Sign(dy)))
                return "the step from " + Describe(cell) + " towards point " + std::to_string(index - 1) + " " +
                       Describe(p) + " is not allowed";
            cell = PathPoint{cell.X + Sign(dx), cell.Y + Sign(dy)};
        }
        previous = p;
    }
    return {};
}
