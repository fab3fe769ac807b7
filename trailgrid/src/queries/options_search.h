// The optimal search with the options beyond the rule and the path's form:
// a record budget and the closest reachable cell.
#ifndef TRAILGRID_OPTIONS_SEARCH_H
#define TRAILGRID_OPTIONS_SEARCH_H

#include "area/area.h"
#include "optimal/optimal_context.h"
#include "trailgrid/searcher.h"

// Searches area [null: refused] as options ask, on context. Endpoints are
// checked here, as RunOptimalSearch checks them; the caller watches for
// edits. Records counts every search made.
trailgrid::SearchAnswer SearchAsOptions(TrailgridArea* area, const trailgrid::Query& query,
                                        const trailgrid::SearchOptions& options, OptimalContext& context,
                                        PathList* path);

#endif
