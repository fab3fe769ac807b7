// The plain reference for the weighted searches: Dijkstra over the eight
// neighbours, a step from a to b costing its length times
// (cost(a) + cost(b)) / 2, with the straight and the diagonal sums kept
// apart as integers and compared exactly.
#ifndef TRAILGRID_TESTS_SUPPORT_WEIGHTED_COSTS_H
#define TRAILGRID_TESTS_SUPPORT_WEIGHTED_COSTS_H

#include <cstdint>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "checks/grid.h"
#include "checks/step_rule.h"
#include "octile_costs.h"

// Walls and a cost of 1 to 255 per cell (at cells.Index(x, y)).
struct Terrain {
    Grid Cells;
    std::vector<std::uint8_t> Costs;
};

// A path's cost, twice over: Straight + Diagonal x sqrt 2 is twice the cost.
using WeightedSums = OctileCost;

// The sums of the steps of path [each point one step from the last].
WeightedSums SumsAlong(const Terrain& terrain, const std::vector<PathPoint>& cells);

// The cost as the searches report it: half of the sums' length.
double WeightedLength(const WeightedSums& sums);

// The least sums from start [a free inside cell] to every cell;
// Reached is 0 where no path leads.
struct WeightedCosts {
    std::vector<WeightedSums> Sums;
    std::vector<std::uint8_t> Reached;
};
WeightedCosts CheapestWeightedCosts(const Terrain& terrain, PathPoint start, CornerRule rule);

// The same from many sources [free inside cells] at once: each cell's least
// sums to its cheapest source.
WeightedCosts CheapestWeightedCostsFrom(const Terrain& terrain, const std::vector<PathPoint>& sources,
                                        CornerRule rule);

// The same over any whole costs per cell (at cells.Index(x, y)), such as an
// agent's sums over the cells it covers.
WeightedCosts CheapestCostsOver(const Grid& cells, const std::vector<std::int64_t>& costs,
                                const std::vector<PathPoint>& sources, CornerRule rule);

// The sums of the steps of path over such costs.
WeightedSums SumsOver(const Grid& cells, const std::vector<std::int64_t>& costs, const std::vector<PathPoint>& path);

// The reference for agents of size k on terrain: their positions
// (checks/agent_fit.h) and at each the sum of the costs of the k x k cells
// it covers (0 where it leaves the area). CheapestCostsOver these sums and
// positions gives k^2 times each position's least cost.
struct AgentGround {
    Grid Positions;
    std::vector<std::int64_t> Sums;
};
AgentGround AgentGroundOf(const Terrain& terrain, std::int32_t size);

// The cost of an agent's way, as the searches report it, from its sums.
double AgentLength(const WeightedSums& sums, std::int32_t size);

#endif
