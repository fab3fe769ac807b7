// The plain reference for searches of square agents wider than one cell:
// an octile Dijkstra over the agent's positions (checks/agent_fit.h: where
// it fits, cell by cell), with the steps written out from the cells they
// cover.
#ifndef TRAILGRID_TESTS_SUPPORT_AGENT_COSTS_H
#define TRAILGRID_TESTS_SUPPORT_AGENT_COSTS_H

#include <cstdint>

#include "checks/agent_fit.h"
#include "checks/grid.h"
#include "checks/step_rule.h"
#include "support/octile_costs.h"

// Whether an agent of size may step from (x, y) by (dx, dy) [each -1, 0 or
// 1, not both 0]: it fits where it lands and, when the step is diagonal, on
// both positions beside it under BothFree, on one of them at least under
// OneSideFree.
bool AgentStepAllowed(const Grid& cells, std::int32_t size, std::int64_t x, std::int64_t y, std::int64_t dx,
                      std::int64_t dy, CornerRule rule);

// The least octile cost from start [a position where the agent fits] to
// every position, at cells.Index(x, y); Reached is 0 where no path leads.
// Steps as AgentStepAllowed, which the references test holds equal to the
// size-one steps on AgentPositions.
OctileCosts CheapestAgentCosts(const Grid& cells, std::int32_t size, PathPoint start, CornerRule rule);

#endif
