#include "cheapest_costs.h"

#include <functional>
#include <queue>
#include <utility>

std::vector<std::int64_t> CheapestCosts(const Grid& cells, PathPoint start, StepCosts costs, CornerRule rule) {
    std::vector<std::int64_t> cost(cells.Walls.size(), Unreached);
    using Entry = std::pair<std::int64_t, std::size_t>;  // cost, index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    cost[cells.Index(start.X, start.Y)] = 0;
    queue.push({0, cells.Index(start.X, start.Y)});
    const auto width = static_cast<std::size_t>(cells.Width);
    while (!queue.empty()) {
        const auto [g, index] = queue.top();
        queue.pop();
        if (g != cost[index]) continue;
        const auto x = static_cast<std::int64_t>(index % width);
        const auto y = static_cast<std::int64_t>(index / width);
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(cells, x, y, dx, dy, rule)) continue;
                const std::int64_t next = g + (dx != 0 && dy != 0 ? costs.Diagonal : costs.Straight);
                std::int64_t& known = cost[cells.Index(x + dx, y + dy)];
                if (known == Unreached || next < known) {
                    known = next;
                    queue.push({next, cells.Index(x + dx, y + dy)});
                }
            }
    }
    return cost;
}
