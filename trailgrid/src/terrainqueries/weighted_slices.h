// Find with terrain in slices, for callers with a frame-time budget: a
// Dijkstra over the agent's positions (the cells themselves for size one)
// that pauses between slices, its answer that of one call: the same
// result, cost and reached cell as Find's, its path a cheapest one. It
// keeps a spread of its own, so that a Searcher's other searches may run
// between the slices.
#ifndef TRAILGRID_WEIGHTED_SLICES_H
#define TRAILGRID_WEIGHTED_SLICES_H

#include <cstdint>
#include <vector>

#include "area/area.h"
#include "terrainqueries/weighted_spread.h"
#include "trailgrid/searcher.h"

struct WeightedSlices {
    SpreadScratch Spread;
    std::vector<PathPoint> Cells;  // the way read back
    trailgrid::CornerRule Rule = trailgrid::CornerRule::Corner;
    std::int32_t AgentSize = 1;
    PathPoint Goal{-1, -1};
    bool EveryCell = false;
    bool Active = false;
    std::uint64_t Edits = 0;  // the area's wall and cost edits at Begin
};

// Searcher::Begin with options.Terrain [not Ignored] on area [null:
// refused]: the checks of Find with terrain (a size outside [1 .. 32], a
// budget below 1 and closest cells are RefusedOptions).
trailgrid::SearchResult BeginWeightedSlices(TrailgridArea* area, const trailgrid::Query& query,
                                            const trailgrid::SearchOptions& options, WeightedSlices& sliced);

// Searcher::Continue of such a search [sliced.Active]: a wall or cost edit
// since Begin ends it with AreaEdited.
trailgrid::SearchAnswer ContinueWeightedSlices(TrailgridArea* area, std::int64_t records, WeightedSlices& sliced,
                                               PathList* path);

#endif
