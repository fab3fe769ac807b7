// Find with terrain for square agents wider than one cell: the agent of
// size k moves on its fit map's positions, and a step costs its length
// times the mean of the two positions' costs, a position costing the mean
// of the k x k cells it covers (area/agent_terrain.h).
#ifndef TRAILGRID_WEIGHTED_AGENT_H
#define TRAILGRID_WEIGHTED_AGENT_H

#include <cstdint>

#include "area/area.h"
#include "terrainqueries/weighted_nearest.h"
#include "terrainqueries/weighted_spread.h"
#include "trailgrid/searcher.h"

// The view and costs a spread of agents of size [1 .. LargestAgentSize]
// reads (size one: the area and its own costs); false when memory for them
// cannot be had.
bool AgentTerrainView(TrailgridArea* area, std::int32_t size, AreaView& view, SpreadCosts& costs);

// Find with options.Terrain [not Ignored] and an AgentSize of 2 to
// LargestAgentSize on area [not null]: endpoints as the agent search checks
// them (RefusedEndpoints where the agent would cover the ring, NoPath where
// it does not fit or the positions' labels part them). One spread from the
// start until the goal is settled, exact, within options.MaxRecords reached
// positions (BudgetExceeded without a path beyond). ClosestIfUnreachable
// finds the nearest positions as the agent search without terrain does, of
// equally near ones the cheapest, then least y, then least x: Partial with
// its path. The caller watches for edits.
trailgrid::SearchAnswer SearchWeightedAgent(TrailgridArea* area, const trailgrid::Query& query,
                                            const trailgrid::SearchOptions& options, WeightedQueryScratch& scratch,
                                            PathList* path);

#endif
