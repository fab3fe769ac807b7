// The optimal jump point search: a path of least octile cost (straight step
// 1, diagonal step sqrt 2) under a corner rule, with jumps that test whole
// words of the area's row and column bitmaps.
#ifndef TRAILGRID_OPTIMAL_SEARCH_H
#define TRAILGRID_OPTIMAL_SEARCH_H

#include <cstdint>

#include "area/area_view.h"
#include "optimal/optimal_context.h"
#include "tables/jump_tables.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

// Searches from start to goal [both inner cells of the area]; a wall start
// or goal has no path, start == goal a path of one point. path, when given,
// is cleared and receives the start, the turning points and the goal
// (neighbouring points joined by a horizontal, vertical or 45-degree leg),
// or with everyCell every cell; it is left empty unless the outcome is
// Found. Results: Found, NoPath, OutOfMemory (also past 2^32 - 1 records),
// CostOverflow (sides above 2^20). length, when given, receives the path's
// octile cost (0 unless Found), and records the records made. The path is
// of least octile length exactly: costs are 64-bit fixed point on areas of
// side 1024 or less, 128-bit above.
// table, when given, is the area's fresh jump table under rule: the jumps
// read it instead of scanning, with the same records, path and length.
trailgrid::SearchResult FindOptimalPath(const AreaView& area, trailgrid::CornerRule rule, std::int32_t startX,
                              std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                              OptimalContext& context, PathList* path, bool everyCell, double* length,
                              std::int64_t* records, const TableEntry* table = nullptr);

#endif
