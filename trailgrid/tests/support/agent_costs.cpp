#include "agent_costs.h"

#include <queue>
#include <vector>

bool AgentStepAllowed(const Grid& cells, std::int32_t size, std::int64_t x, std::int64_t y, std::int64_t dx,
                      std::int64_t dy, CornerRule rule) {
    if (!AgentFits(cells, size, x + dx, y + dy)) return false;
    if (dx == 0 || dy == 0) return true;
    const bool across = AgentFits(cells, size, x + dx, y);
    const bool along = AgentFits(cells, size, x, y + dy);
    return rule == CornerRule::BothFree ? across && along : across || along;
}

OctileCosts CheapestAgentCosts(const Grid& cells, std::int32_t size, PathPoint start, CornerRule rule) {
    // NB: the steps are the size-one steps on the positions, so the fits are
    // worked out once, not eight times per position.
    const Grid positions = AgentPositions(cells, size);
    OctileCosts result{std::vector<OctileCost>(cells.Walls.size()), std::vector<std::uint8_t>(cells.Walls.size(), 0)};
    std::vector<std::uint8_t> done(cells.Walls.size(), 0);
    struct Entry {
        OctileCost Cost;
        std::int64_t X;
        std::int64_t Y;
    };
    const auto later = [](const Entry& a, const Entry& b) { return Cheaper(b.Cost, a.Cost); };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    result.Reached[cells.Index(start.X, start.Y)] = 1;
    open.push(Entry{OctileCost{}, start.X, start.Y});
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        if (done[cells.Index(e.X, e.Y)]) continue;
        done[cells.Index(e.X, e.Y)] = 1;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !StepAllowed(positions, e.X, e.Y, dx, dy, rule)) continue;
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
