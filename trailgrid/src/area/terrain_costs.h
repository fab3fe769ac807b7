// Terrain costs of an area's cells, kept beside its wall bitmaps. The walls
// stay the bitmaps' alone: a cell keeps its cost under a wall and counts it
// again once the wall goes.
#ifndef TRAILGRID_TERRAIN_COSTS_H
#define TRAILGRID_TERRAIN_COSTS_H

#include <cstdint>

struct TrailgridArea;

// NB: one byte per cell, and two bitmaps of run marks laid out as the wall
// bitmaps (same padding, same bit order): a row mark at (x, y) says that
// cell (x, y) costs otherwise than (x - 1, y), a column mark that it costs
// otherwise than (x, y - 1). A jump finds where the terrain changes along a
// line with the same word loads that find walls: 1.25 bytes per cell.
struct TerrainCosts {
    std::uint8_t* Costs;        // row-major, side x side, each 1 to 255
    std::uint8_t* RowMarks;     // line y holds row y
    std::uint8_t* ColumnMarks;  // line x holds column x
    std::uint8_t* Storage;      // one allocation holding all three
    std::int64_t Count[256];    // cells of each cost, walls' kept costs included
};

// The area's costs, made (all 1) when missing; null when memory is short.
TerrainCosts* TerrainOf(TrailgridArea* area);

// Sets the cost of cell (x, y) [inside the area; cost 1 to 255] and its
// four run marks. O(1).
void SetTerrainCost(TerrainCosts& terrain, std::int32_t side, std::int32_t x, std::int32_t y, std::uint8_t cost);

// The least cost of any cell [terrain may be null: every cell then costs 1].
std::int32_t LeastTerrainCost(const TerrainCosts* terrain);

void DeleteTerrain(TrailgridArea* area);

#endif
