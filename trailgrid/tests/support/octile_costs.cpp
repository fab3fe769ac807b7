#include "octile_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>

bool Cheaper(const OctileCost& a, const OctileCost& b) {
    // The sign of s + d sqrt 2, without rounding.
    const std::int64_t s = a.Straight - b.Straight;
    const std::int64_t d = a.Diagonal - b.Diagonal;
    if (d == 0) return s < 0;
    if (s <= 0 && d < 0) return true;
    if (s >= 0 && d > 0) return false;
    return s > 0 ? s * s < 2 * d * d : s * s > 2 * d * d;
}

double OctileLength(const OctileCost& cost) {
    return static_cast<double>(cost.Straight) + static_cast<double>(cost.Diagonal) * std::sqrt(2.0);
}

OctileCosts CheapestOctileCosts(const Grid& cells, PathPoint start, CornerRule rule) {
    return CheapestOctileCostsFrom(cells, std::vector<PathPoint>{start}, rule);
}

OctileCosts CheapestOctileCostsFrom(const Grid& cells, const std::vector<PathPoint>& sources, CornerRule rule) {
    OctileCosts result{std::vector<OctileCost>(cells.Walls.size()), std::vector<std::uint8_t>(cells.Walls.size(), 0)};
    std::vector<std::uint8_t> done(cells.Walls.size(), 0);
    struct Entry {
        OctileCost Cost;
        std::int64_t X;
        std::int64_t Y;
    };
    const auto later = [](const Entry& a, const Entry& b) { return Cheaper(b.Cost, a.Cost); };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    for (const PathPoint& source : sources) {
        result.Reached[cells.Index(source.X, source.Y)] = 1;
        open.push(Entry{OctileCost{}, source.X, source.Y});
    }
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        if (done[cells.Index(e.X, e.Y)]) continue;
        done[cells.Index(e.X, e.Y)] = 1;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(cells, e.X, e.Y, dx, dy, rule)) continue;
                OctileCost next = e.Cost;
                if (dx != 0 && dy != 0) ++next.Diagonal;
                else ++next.Straight;
                const std::size_t at = cells.Index(e.X + dx, e.Y + dy);
                if (result.Reached[at] && !Cheaper(next, result.Cost[at])) continue;
                result.Reached[at] = 1;
                result.Cost[at] = next;
                open.push(Entry{next, e.X + dx, e.Y + dy});
            }
    }
    return result;
}

NearestReached NearestReachedCell(const Grid& cells, const OctileCosts& costs, PathPoint goal) {
    // The distance to the goal, as a cost of straight and diagonal steps.
    const auto distance = [&goal](std::int64_t x, std::int64_t y) {
        const std::int64_t dx = std::abs(x - goal.X);
        const std::int64_t dy = std::abs(y - goal.Y);
        return OctileCost{std::max(dx, dy) - std::min(dx, dy), std::min(dx, dy)};
    };
    NearestReached nearest;
    OctileCost best;
    // Rows from the top and cells from the left, so that a tie keeps the first.
    for (std::int64_t y = 0; y < cells.Height; ++y)
        for (std::int64_t x = 0; x < cells.Width; ++x) {
            const std::size_t at = cells.Index(x, y);
            if (!costs.Reached[at]) continue;
            const OctileCost d = distance(x, y);
            if (nearest.Found && (Cheaper(best, d) || (d == best && !Cheaper(costs.Cost[at], nearest.Cost))))
                continue;
            nearest = NearestReached{true, PathPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)},
                                     costs.Cost[at]};
            best = d;
        }
    return nearest;
}
