// The nearest of many cells under terrain costs: the cheapest of goals
// from one start, or of starts to one goal, exactly.
#ifndef TRAILGRID_WEIGHTED_NEAREST_H
#define TRAILGRID_WEIGHTED_NEAREST_H

#include <cstddef>

#include "area/area.h"
#include "optimal/optimal_context.h"
#include "terrainqueries/weighted_spread.h"
#include "trailgrid/searcher.h"
#include "weighted/weighted_context.h"

// What the weighted queries keep from call to call: a Searcher owns one.
struct WeightedQueryScratch {
    SpreadScratch Spread;
    std::vector<PathPoint> Cells;  // a way read back
};

// Searcher::FindNearest with options.Terrain [not Ignored] on area [null:
// refused], for agents of every size: goals where the agent does not fit
// or in other regions than the start's are left out; one goal left of size
// one is Find's search, else one spread over the agent's positions from
// the start until the first of them is settled.
trailgrid::SearchAnswer SearchWeightedNearestGoal(TrailgridArea* area, PathPoint start, const PathPoint* goals,
                                                  std::size_t count, const trailgrid::SearchOptions& options,
                                                  WeightedContext& context, OptimalContext& optimal,
                                                  WeightedQueryScratch& scratch, PathList* path);

// Searcher::FindFromNearest with terrain: one spread from every start left
// until the goal is settled; Index names the start its way leads back to.
trailgrid::SearchAnswer SearchWeightedFromNearestStart(TrailgridArea* area, const PathPoint* starts,
                                                       std::size_t count, PathPoint goal,
                                                       const trailgrid::SearchOptions& options,
                                                       WeightedContext& context, OptimalContext& optimal,
                                                       WeightedQueryScratch& scratch, PathList* path);

#endif
