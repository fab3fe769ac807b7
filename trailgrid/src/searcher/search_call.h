// The checks and setup of every search, for the exports and the Searcher
// alike: the exports are thin wrappers over these calls, so that a
// Searcher gives exactly their answers.
#ifndef TRAILGRID_SEARCH_CALL_H
#define TRAILGRID_SEARCH_CALL_H

#include <cstdint>

#include "area/area.h"
#include "optimal/optimal_context.h"
#include "searcher/classic_components.h"
#include "weighted/weighted_context.h"
#include "trailgrid/searcher.h"

// Whether a search asks the area's region labels first. The exports do not:
// they search as they always did; a Searcher does.
enum class LabelCheck { Skip, Ask };

// JumpPoints, JumpCells or AStar on area [null: refused] with components,
// which are cleared first and made when missing. Endpoints on the border
// ring or outside are refused, since the scans would read beyond the
// bitmaps; A* takes any goal inside the area.
trailgrid::SearchResult RunClassicSearch(trailgrid::SearchKind kind, TrailgridArea* area,
                                         const trailgrid::Query& query, ClassicComponents& components,
                                         PathList* path, LabelCheck labels);

// Optimal or OptimalCells under rule for agents of agentSize cells a side
// (agents/agent_area.h), on context; records receives the records made (0
// when refused). With tables (agents of one cell only), the search reads
// the area's jump table of the rule, made or rebuilt first when it is
// stale, and scans as without when the table cannot be had or does not
// pay: the answers are the same.
trailgrid::SearchResult RunOptimalSearch(trailgrid::SearchKind kind, TrailgridArea* area,
                                         const trailgrid::Query& query, trailgrid::CornerRule rule,
                                         OptimalContext& context, PathList* path, double* length,
                                         std::int64_t& records, std::int32_t agentSize = 1,
                                         bool tables = false);

// The weighted search of options.Terrain [not Ignored] under options.Rule,
// on context; records receives the records made (0 when refused). Where
// every cell costs the same, the weighted jump point search is the optimal
// search (on optimal, its length times the cost) wherever that is exact.
trailgrid::SearchResult RunWeightedSearch(TrailgridArea* area, const trailgrid::Query& query,
                                          const trailgrid::SearchOptions& options, WeightedContext& context,
                                          OptimalContext& optimal, PathList* path, double* length,
                                          std::int64_t& records);

#endif
