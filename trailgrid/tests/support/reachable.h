// Whether a path exists at all, by breadth-first search under the movement
// rule: the reference for every "no path".
#ifndef TRAILGRID_TESTS_SUPPORT_REACHABLE_H
#define TRAILGRID_TESTS_SUPPORT_REACHABLE_H

#include "trailgrid/trailgrid.h"

#include "checks/grid.h"
#include "checks/step_rule.h"

// Whether goal can be reached from start by allowed steps. A cell reaches
// itself; a start on a wall is left like any other cell.
bool Reachable(const Grid& cells, PathPoint start, PathPoint goal, CornerRule rule = CornerRule::OneSideFree);

#endif
