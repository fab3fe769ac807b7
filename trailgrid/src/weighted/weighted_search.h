// The weighted searches: paths of least terrain cost (trailgrid/terrain.h)
// under a corner rule. WeightedJumpSearch prunes as a jump point search
// does, with each pruning rule decided by the costs around the cell, and
// jumps over runs of equal terrain a word at a time; WeightedAStar expands
// every neighbour and is the baseline it is measured against. Both give
// least costs exactly.
#ifndef TRAILGRID_WEIGHTED_SEARCH_H
#define TRAILGRID_WEIGHTED_SEARCH_H

#include <cstdint>

#include "area/area_view.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"
#include "weighted/weighted_context.h"

// What a weighted search reads beside the walls: the costs and their run
// marks (area/terrain_costs.h), or nulls when every cell costs 1.
struct TerrainView {
    const std::uint8_t* Costs = nullptr;
    const std::uint8_t* RowMarks = nullptr;
    const std::uint8_t* ColumnMarks = nullptr;
    std::int32_t Least = 1;  // the least cost of any cell
    // Who the area is and how often it was edited: the moves a search works
    // out are kept for the next search while these stay the same.
    const void* Identity = nullptr;
    std::uint64_t Edits = 0;
};

enum class WeightedMethod { Jump, AStar };

// Searches from start to goal [both inner cells of the area]; a wall start
// or goal has no path, start == goal a path of one point. path, when given,
// is cleared and receives the start, the turning points and the goal, or
// with everyCell every cell; it stays empty unless Found. Results: Found,
// NoPath, OutOfMemory, and BudgetExceeded (no path) when the search would
// go on while holding more than maxRecords records [0 or more]. length
// receives the path's cost (0 unless Found), records the records made.
trailgrid::SearchResult FindWeightedPath(const AreaView& area, const TerrainView& terrain, WeightedMethod method,
                                         trailgrid::CornerRule rule, std::int32_t startX, std::int32_t startY,
                                         std::int32_t goalX, std::int32_t goalY, WeightedContext& context,
                                         PathList* path, bool everyCell, double* length, std::int64_t* records,
                                         std::int64_t maxRecords = trailgrid::SearchOptions::NoRecordLimit);

#endif
