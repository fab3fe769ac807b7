// The any-angle references: an exact test of a straight segment under the
// model of trailgrid/any_angle.h, point by point, and the shortest
// Euclidean path by Dijkstra over a visibility graph.
#ifndef TRAILGRID_TESTS_SUPPORT_VISIBILITY_GRAPH_H
#define TRAILGRID_TESTS_SUPPORT_VISIBILITY_GRAPH_H

#include <cstdint>
#include <optional>
#include <vector>

#include "checks/grid.h"

// A point in doubled coordinates: the centre of cell (x, y) is (2x + 1,
// 2y + 1), corner (x, y) is (2x, 2y).
struct DoubledPoint {
    std::int64_t X;
    std::int64_t Y;
};

// Whether the point (x, y) / scale (doubled coordinates times scale) is
// free: in a free cell's square, and not a corner whose walls are all four
// or two that touch only there. Cells outside the grid are walls.
bool ReferencePointFree(const Grid& cells, std::int64_t x, std::int64_t y, std::int64_t scale);

// Whether every point of the segment a-b is free: every point where it
// crosses a grid line, and a point between each two such crossings, each
// in exact integer coordinates.
bool ReferenceSegmentFree(const Grid& cells, DoubledPoint a, DoubledPoint b);

// The least Euclidean length of a free polyline from the centre of cell
// start to the centre of cell goal, whose turns are at corners; nothing when
// none exists or an endpoint is a wall. NB: a shortest path turns only at
// convex corners (those with one wall of four), so the graph holds just
// those, the start and the goal.
std::optional<double> ReferenceAnyAngleLength(const Grid& cells, std::int32_t startX, std::int32_t startY,
                                              std::int32_t goalX, std::int32_t goalY);

#endif
