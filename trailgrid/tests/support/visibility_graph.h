// The any-angle reference: the shortest Euclidean path by A* over a
// visibility graph, its segments judged by the exact segment test of
// checks/segment_check.h.
#ifndef TRAILGRID_TESTS_SUPPORT_VISIBILITY_GRAPH_H
#define TRAILGRID_TESTS_SUPPORT_VISIBILITY_GRAPH_H

#include <cstdint>
#include <optional>

#include "checks/grid.h"
#include "checks/segment_check.h"

// The least Euclidean length of a free polyline from the centre of cell
// start to the centre of cell goal, whose turns are at corners; nothing when
// none exists or an endpoint is a wall. NB: a shortest path turns only at
// convex corners (those with one wall of four), so the graph holds just
// those, the start and the goal.
std::optional<double> ReferenceAnyAngleLength(const Grid& cells, std::int32_t startX, std::int32_t startY,
                                              std::int32_t goalX, std::int32_t goalY);

#endif
