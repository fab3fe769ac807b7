#include "visibility_graph.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

std::optional<double> ReferenceAnyAngleLength(const Grid& cells, std::int32_t startX, std::int32_t startY,
                                              std::int32_t goalX, std::int32_t goalY) {
    if (cells.Wall(startX, startY) || cells.Wall(goalX, goalY)) return std::nullopt;
    std::vector<DoubledPoint> nodes = {{2 * std::int64_t{startX} + 1, 2 * std::int64_t{startY} + 1},
                                       {2 * std::int64_t{goalX} + 1, 2 * std::int64_t{goalY} + 1}};
    for (std::int64_t y = 1; y < cells.Height; ++y)
        for (std::int64_t x = 1; x < cells.Width; ++x) {
            const int walls = cells.Wall(x - 1, y - 1) + cells.Wall(x, y - 1) + cells.Wall(x - 1, y) + cells.Wall(x, y);
            if (walls == 1) nodes.push_back({2 * x, 2 * y});
        }
    const std::size_t n = nodes.size();
    // A* with the straight distance to the goal: consistent, so the goal's
    // first pop is its least cost.
    const auto toGoal = [&](std::size_t i) {
        const double ex = static_cast<double>(nodes[1].X - nodes[i].X) / 2;
        const double ey = static_cast<double>(nodes[1].Y - nodes[i].Y) / 2;
        return std::sqrt(ex * ex + ey * ey);
    };
    std::vector<double> best(n, std::numeric_limits<double>::infinity());
    std::vector<bool> done(n, false);
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[0] = 0;
    open.push({toGoal(0), 0});
    while (!open.empty()) {
        const std::size_t i = open.top().second;
        open.pop();
        if (done[i]) continue;
        done[i] = true;
        if (i == 1) return best[1];
        for (std::size_t j = 0; j < n; ++j) {
            if (done[j]) continue;
            const double ex = static_cast<double>(nodes[j].X - nodes[i].X) / 2;
            const double ey = static_cast<double>(nodes[j].Y - nodes[i].Y) / 2;
            const double next = best[i] + std::sqrt(ex * ex + ey * ey);
            if (next >= best[j] || !ReferenceSegmentFree(cells, nodes[i], nodes[j])) continue;
            best[j] = next;
            open.push({next + toGoal(j), j});
        }
    }
    return std::nullopt;
}
