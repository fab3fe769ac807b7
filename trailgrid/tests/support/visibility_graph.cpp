#include "visibility_graph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

bool ReferencePointFree(const Grid& cells, std::int64_t x, std::int64_t y, std::int64_t scale) {
    // One cell spans 2 * scale in these units.
    const std::int64_t unit = 2 * scale;
    const bool onX = x % unit == 0, onY = y % unit == 0;
    const std::int64_t cx = FloorDiv(x, unit), cy = FloorDiv(y, unit);
    if (!onX && !onY) return !cells.Wall(cx, cy);
    if (onX && !onY) return !cells.Wall(cx - 1, cy) || !cells.Wall(cx, cy);
    if (!onX && onY) return !cells.Wall(cx, cy - 1) || !cells.Wall(cx, cy);
    const bool a = cells.Wall(cx - 1, cy - 1), b = cells.Wall(cx, cy - 1);
    const bool c = cells.Wall(cx - 1, cy), d = cells.Wall(cx, cy);
    if (a && b && c && d) return false;
    if (a && d && !b && !c) return false;
    if (b && c && !a && !d) return false;
    return true;
}

bool ReferenceSegmentFree(const Grid& cells, DoubledPoint a, DoubledPoint b) {
    const std::int64_t dx = b.X - a.X, dy = b.Y - a.Y;
    // Along the segment a + t (b - a), t = s / (2 den): every crossing of a
    // grid line (an even doubled coordinate) falls on an even s, so the
    // midpoints between crossings are integers s too.
    const std::int64_t den = std::max<std::int64_t>(1, std::abs(dx)) * std::max<std::int64_t>(1, std::abs(dy));
    std::vector<std::int64_t> stops = {0, 2 * den};
    const auto crossings = [&](std::int64_t from, std::int64_t delta) {
        if (delta == 0) return;
        const std::int64_t lo = std::min(from, from + delta), hi = std::max(from, from + delta);
        for (std::int64_t v = lo; v <= hi; ++v)
            if (v % 2 == 0) stops.push_back(2 * den * (v - from) / delta);
    };
    crossings(a.X, dx);
    crossings(a.Y, dy);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    // A point at s is a + s (b - a) / (2 den); in units scaled by 2 den.
    const std::int64_t scale = 2 * den;
    const auto freeAt = [&](std::int64_t s) {
        return ReferencePointFree(cells, a.X * scale + s * dx, a.Y * scale + s * dy, scale);
    };
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (!freeAt(stops[i])) return false;
        if (i + 1 < stops.size() && !freeAt((stops[i] + stops[i + 1]) / 2)) return false;
    }
    return true;
}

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
    std::vector<double> best(n, std::numeric_limits<double>::infinity());
    std::vector<bool> done(n, false);
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[0] = 0;
    open.push({0, 0});
    while (!open.empty()) {
        const auto [cost, i] = open.top();
        open.pop();
        if (done[i]) continue;
        done[i] = true;
        if (i == 1) return cost;
        for (std::size_t j = 0; j < n; ++j) {
            if (done[j]) continue;
            const double ex = static_cast<double>(nodes[j].X - nodes[i].X) / 2;
            const double ey = static_cast<double>(nodes[j].Y - nodes[i].Y) / 2;
            const double next = cost + std::sqrt(ex * ex + ey * ey);
            if (next >= best[j] || !ReferenceSegmentFree(cells, nodes[i], nodes[j])) continue;
            best[j] = next;
            open.push({next, j});
        }
    }
    return std::nullopt;
}
