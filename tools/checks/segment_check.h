// The any-angle model's test of a straight segment (trailgrid/any_angle.h),
// point by point in exact integers: what trailgrid-bench and the tests judge
// any-angle paths by.
#ifndef TRAILGRID_TESTS_SUPPORT_SEGMENT_CHECK_H
#define TRAILGRID_TESTS_SUPPORT_SEGMENT_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "grid.h"

// A point in doubled coordinates: the centre of cell (x, y) is (2x + 1,
// 2y + 1), corner (x, y) is (2x, 2y).
struct DoubledPoint {
    std::int64_t X;
    std::int64_t Y;
};

// Whether the point (x, y) / scale (doubled coordinates times scale) is
// free: in a free cell's square, not on an edge between two walls, and not
// a corner whose walls are all four or two that touch only there. Cells
// outside the grid are walls.
bool ReferencePointFree(const Grid& cells, std::int64_t x, std::int64_t y, std::int64_t scale);

// Whether every point of the segment a-b is free: every point where it
// crosses a grid line, and a point between each two such crossings, each
// in exact integers [grids of sides up to 2^18, whose products fit in 64
// bits].
bool ReferenceSegmentFree(const Grid& cells, DoubledPoint a, DoubledPoint b);

// The problem of a polyline through the centres of cells [its points], from
// start to goal, each segment free; empty when it is such a path.
std::string CheckCentrePolyline(const Grid& cells, const std::vector<PathPoint>& points, PathPoint start,
                                PathPoint goal);

// The same for a polyline of doubled points from start to goal [all in the
// grid]: its inner points corners, none of them straight on, each segment
// free.
std::string CheckDoubledPolyline(const Grid& cells, const std::vector<DoubledPoint>& points, DoubledPoint start,
                                 DoubledPoint goal);

// The Euclidean length of the polyline through points.
double PolylineLength(const std::vector<PathPoint>& points);

#endif
