#include "weighted_costs.h"

#include <cmath>
#include <cstdlib>
#include <queue>

#include "checks/agent_fit.h"


WeightedSums SumsAlong(const Terrain& terrain, const std::vector<PathPoint>& cells) {
    return SumsOver(terrain.Cells, std::vector<std::int64_t>(terrain.Costs.begin(), terrain.Costs.end()), cells);
}

WeightedSums SumsOver(const Grid& cells, const std::vector<std::int64_t>& costs, const std::vector<PathPoint>& path) {
    WeightedSums sums;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const PathPoint a = path[i - 1];
        const PathPoint b = path[i];
        const std::int64_t sum = costs[cells.Index(a.X, a.Y)] + costs[cells.Index(b.X, b.Y)];
        if (a.X != b.X && a.Y != b.Y) sums.Diagonal += sum;
        else sums.Straight += sum;
    }
    return sums;
}

double WeightedLength(const WeightedSums& sums) { return OctileLength(sums) / 2; }

WeightedCosts CheapestWeightedCosts(const Terrain& terrain, PathPoint start, CornerRule rule) {
    return CheapestWeightedCostsFrom(terrain, std::vector<PathPoint>{start}, rule);
}

WeightedCosts CheapestWeightedCostsFrom(const Terrain& terrain, const std::vector<PathPoint>& sources,
                                        CornerRule rule) {
    return CheapestCostsOver(terrain.Cells, std::vector<std::int64_t>(terrain.Costs.begin(), terrain.Costs.end()),
                             sources, rule);
}

WeightedCosts CheapestCostsOver(const Grid& cells, const std::vector<std::int64_t>& costs,
                                const std::vector<PathPoint>& sources, CornerRule rule) {
    WeightedCosts result{std::vector<WeightedSums>(cells.Walls.size()),
                         std::vector<std::uint8_t>(cells.Walls.size(), 0)};
    std::vector<std::uint8_t> done(cells.Walls.size(), 0);
    struct Entry {
        WeightedSums Sums;
        std::int64_t X;
        std::int64_t Y;
    };
    const auto later = [](const Entry& a, const Entry& b) { return Cheaper(b.Sums, a.Sums); };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    for (const PathPoint& start : sources) {
        result.Reached[cells.Index(start.X, start.Y)] = 1;
        open.push(Entry{WeightedSums{}, start.X, start.Y});
    }
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        if (done[cells.Index(e.X, e.Y)]) continue;
        done[cells.Index(e.X, e.Y)] = 1;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(cells, e.X, e.Y, dx, dy, rule)) continue;
                WeightedSums next = e.Sums;
                const std::int64_t sum = costs[cells.Index(e.X, e.Y)] + costs[cells.Index(e.X + dx, e.Y + dy)];
                if (dx != 0 && dy != 0) next.Diagonal += sum;
                else next.Straight += sum;
                const std::size_t at = cells.Index(e.X + dx, e.Y + dy);
                if (result.Reached[at] && !Cheaper(next, result.Sums[at])) continue;
                result.Reached[at] = 1;
                result.Sums[at] = next;
                open.push(Entry{next, e.X + dx, e.Y + dy});
            }
    }
    return result;
}

AgentGround AgentGroundOf(const Terrain& terrain, std::int32_t size) {
    const Grid& cells = terrain.Cells;
    AgentGround ground{AgentPositions(cells, size), std::vector<std::int64_t>(cells.Walls.size(), 0)};
    for (std::int32_t y = 0; y + size <= cells.Height; ++y)
        for (std::int32_t x = 0; x + size <= cells.Width; ++x) {
            std::int64_t sum = 0;
            for (std::int32_t j = 0; j < size; ++j)
                for (std::int32_t i = 0; i < size; ++i) sum += terrain.Costs[cells.Index(x + i, y + j)];
            ground.Sums[cells.Index(x, y)] = sum;
        }
    return ground;
}

double AgentLength(const WeightedSums& sums, std::int32_t size) {
    return WeightedLength(sums) / (static_cast<double>(size) * size);
}
