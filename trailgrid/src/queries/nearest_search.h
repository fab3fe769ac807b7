// The optimal search between one cell and the nearest of many: goals from
// one start, or starts to one goal.
#ifndef TRAILGRID_NEAREST_SEARCH_H
#define TRAILGRID_NEAREST_SEARCH_H

#include <cstddef>

#include "area/area.h"
#include "optimal/optimal_context.h"
#include "trailgrid/searcher.h"

// From start to the cheapest of goals on area [null: refused], on context;
// the answer's Index names the goal. Endpoints are checked here.
trailgrid::SearchAnswer SearchNearestGoal(TrailgridArea* area, PathPoint start, const PathPoint* goals,
                                          std::size_t count, const trailgrid::SearchOptions& options,
                                          OptimalContext& context, PathList* path);

// From the cheapest of starts to goal; the answer's Index names the start.
trailgrid::SearchAnswer SearchFromNearestStart(TrailgridArea* area, const PathPoint* starts, std::size_t count,
                                               PathPoint goal, const trailgrid::SearchOptions& options,
                                               OptimalContext& context, PathList* path);

// Turns a path around, end for end. May throw std::bad_alloc.
void TurnAround(PathList& path);

#endif
