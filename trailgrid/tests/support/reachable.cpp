#include "reachable.h"

#include <cstdint>
#include <deque>
#include <vector>

bool Reachable(const Grid& cells, PathPoint start, PathPoint goal, CornerRule rule) {
    if (start.X == goal.X && start.Y == goal.Y) return true;
    if (!cells.Inside(start.X, start.Y)) return false;
    std::vector<std::uint8_t> seen(cells.Walls.size(), 0);
    std::deque<PathPoint> queue{start};
    seen[cells.Index(start.X, start.Y)] = 1;
    while (!queue.empty()) {
        const PathPoint c = queue.front();
        queue.pop_front();
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(cells, c.X, c.Y, dx, dy, rule)) continue;
                const PathPoint n{c.X + dx, c.Y + dy};
                if (n.X == goal.X && n.Y == goal.Y) return true;
                std::uint8_t& mark = seen[cells.Index(n.X, n.Y)];
                if (mark) continue;
                mark = 1;
                queue.push_back(n);
            }
    }
    return false;
}
