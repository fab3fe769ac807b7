#include "weighted_check.h"

#include <cmath>
#include <queue>

namespace {

std::int64_t CostAt(const Workload& w, std::int64_t x, std::int64_t y) {
    return w.Costs.empty() ? 1 : w.Costs[w.Cells.Index(x, y)];
}

// Whether a costs less than b, exactly: the sign of s + d sqrt 2.
bool Less(const CostSums& a, const CostSums& b) {
    const std::int64_t s = a.Straight - b.Straight;
    const std::int64_t d = a.Diagonal - b.Diagonal;
    if (d == 0) return s < 0;
    if (s <= 0 && d < 0) return true;
    if (s >= 0 && d > 0) return false;
    __extension__ using Wide = __int128;
    const Wide ss = static_cast<Wide>(s) * s;
    const Wide dd = 2 * static_cast<Wide>(d) * d;
    return s > 0 ? ss < dd : ss > dd;
}

}  // namespace

double CostOf(const CostSums& sums) {
    return (static_cast<double>(sums.Straight) + static_cast<double>(sums.Diagonal) * std::sqrt(2.0)) / 2;
}

CostSums SumsAlong(const Workload& workload, const std::vector<PathPoint>& cells) {
    CostSums sums;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const std::int64_t sum = CostAt(workload, cells[i - 1].X, cells[i - 1].Y) + CostAt(workload, cells[i].X, cells[i].Y);
        if (cells[i - 1].X != cells[i].X && cells[i - 1].Y != cells[i].Y) sums.Diagonal += sum;
        else sums.Straight += sum;
    }
    return sums;
}

std::optional<CostSums> LeastCost(const Workload& workload, PathPoint start, PathPoint goal, CornerRule rule) {
    const Grid& cells = workload.Cells;
    if (cells.Wall(start.X, start.Y) || cells.Wall(goal.X, goal.Y)) return std::nullopt;
    std::vector<CostSums> best(cells.Walls.size());
    std::vector<std::uint8_t> state(cells.Walls.size(), 0);  // 1 reached, 2 done
    struct Entry {
        CostSums Sums;
        std::int64_t X;
        std::int64_t Y;
    };
    const auto later = [](const Entry& a, const Entry& b) { return Less(b.Sums, a.Sums); };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    state[cells.Index(start.X, start.Y)] = 1;
    open.push(Entry{CostSums{}, start.X, start.Y});
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        const std::size_t at = cells.Index(e.X, e.Y);
        if (state[at] == 2) continue;
        state[at] = 2;
        if (e.X == goal.X && e.Y == goal.Y) return e.Sums;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(cells, e.X, e.Y, dx, dy, rule)) continue;
                CostSums next = e.Sums;
                const std::int64_t sum = CostAt(workload, e.X, e.Y) + CostAt(workload, e.X + dx, e.Y + dy);
                if (dx != 0 && dy != 0) next.Diagonal += sum;
                else next.Straight += sum;
                const std::size_t to = cells.Index(e.X + dx, e.Y + dy);
                if (state[to] != 0 && !Less(next, best[to])) continue;
                if (state[to] == 2) continue;
                state[to] = 1;
                best[to] = next;
                open.push(Entry{next, e.X + dx, e.Y + dy});
            }
    }
    return std::nullopt;
}
