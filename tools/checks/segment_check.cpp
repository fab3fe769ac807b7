#include "segment_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

std::string CheckCentrePolyline(const Grid& cells, const std::vector<PathPoint>& points, PathPoint start,
                                PathPoint goal) {
    if (points.empty()) return "no points";
    if (points.front().X != start.X || points.front().Y != start.Y) return "it does not start at the start";
    if (points.back().X != goal.X || points.back().Y != goal.Y) return "it does not end at the goal";
    const auto centre = [](const PathPoint& p) {
        return DoubledPoint{2 * std::int64_t{p.X} + 1, 2 * std::int64_t{p.Y} + 1};
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t next = i + 1 < points.size() ? i + 1 : i;
        if (!ReferenceSegmentFree(cells, centre(points[i]), centre(points[next])))
            return "segment " + std::to_string(i) + " is not free";
    }
    return "";
}

std::string CheckDoubledPolyline(const Grid& cells, const std::vector<DoubledPoint>& points, DoubledPoint start,
                                 DoubledPoint goal) {
    if (points.empty()) return "no points";
    if (points.front().X != start.X || points.front().Y != start.Y) return "it does not start at the start";
    if (points.back().X != goal.X || points.back().Y != goal.Y) return "it does not end at the goal";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DoubledPoint& p = points[i];
        if (i > 0 && i + 1 < points.size()) {
            if (p.X % 2 != 0 || p.Y % 2 != 0) return "vertex " + std::to_string(i) + " is no corner";
            const DoubledPoint& a = points[i - 1];
            const DoubledPoint& c = points[i + 1];
            if ((p.X - a.X) * (c.Y - p.Y) == (p.Y - a.Y) * (c.X - p.X))
                return "vertex " + std::to_string(i) + " does not turn";
        }
        const std::size_t next = i + 1 < points.size() ? i + 1 : i;
        if (!ReferenceSegmentFree(cells, p, points[next])) return "segment " + std::to_string(i) + " is not free";
    }
    return "";
}

double PolylineLength(const std::vector<PathPoint>& points) {
    double length = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double dx = static_cast<double>(points[i + 1].X) - points[i].X;
        const double dy = static_cast<double>(points[i + 1].Y) - points[i].Y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}
