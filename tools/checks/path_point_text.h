// Points as the tests' failure messages and the checkers' problems show them.
#ifndef TRAILGRID_TESTS_SUPPORT_PATH_POINT_TEXT_H
#define TRAILGRID_TESTS_SUPPORT_PATH_POINT_TEXT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "trailgrid/trailgrid.h"

// "(x, y)".
std::string PointText(std::int64_t x, std::int64_t y);
inline std::string PointText(PathPoint p) { return PointText(p.X, p.Y); }

// The points of a list, in order, as "(x, y) (x, y) ...".
std::string PathText(const std::vector<PathPoint>& points);

inline std::vector<PathPoint> PointsOf(const PathList& list) { return {list.begin(), list.end()}; }

// Found by argument lookup, so they sit with PathPoint in the global namespace;
// GoogleTest prints and compares points and vectors of points through them.
inline bool operator==(const PathPoint& a, const PathPoint& b) { return a.X == b.X && a.Y == b.Y; }
inline bool operator!=(const PathPoint& a, const PathPoint& b) { return !(a == b); }
inline std::ostream& operator<<(std::ostream& out, const PathPoint& p) { return out << PointText(p); }

#endif
