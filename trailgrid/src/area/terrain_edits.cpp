// The exported cost edits and read-backs of trailgrid/terrain.h.
#include <atomic>

#include "area/area.h"
#include "area/terrain_costs.h"
#include "trailgrid/terrain.h"

namespace trailgrid {

namespace {

bool GoodCost(std::int32_t cost) { return cost >= 1 && cost <= 255; }

void CountCostEdit(TrailgridArea* area) { area->CostEdits.fetch_add(1, std::memory_order_release); }

}  // namespace

TerrainResult SetCellCost(AreaHandle area, std::int32_t x, std::int32_t y, std::int32_t cost) {
    return SetRectangleCost(area, x, y, 1, 1, cost);
}

TerrainResult SetRectangleCost(AreaHandle area, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, std::int32_t cost) {
    if (!area) return TerrainResult::NoArea;
    SelectArea(area);
    if (!GoodCost(cost)) return TerrainResult::BadCost;
    if (width < 1 || height < 1) return TerrainResult::BadSize;
    const std::int64_t side = area->Side;
    if (x < 0 || y < 0 || std::int64_t{x} + width > side || std::int64_t{y} + height > side)
        return TerrainResult::OutsideArea;
    // NB: an area whose cells all cost 1 needs no table until one differs.
    if (!area->Terrain && cost == 1) return TerrainResult::Ok;
    TerrainCosts* terrain = TerrainOf(area);
    if (!terrain) return TerrainResult::OutOfMemory;
    for (std::int32_t row = y; row < y + height; ++row)
        for (std::int32_t column = x; column < x + width; ++column)
            SetTerrainCost(*terrain, area->Side, column, row, static_cast<std::uint8_t>(cost));
    CountCostEdit(area);
    return TerrainResult::Ok;
}

TerrainResult SetMapCosts(AreaHandle area, const std::uint8_t* costs, std::int32_t width, std::int32_t height) {
    if (!area) return TerrainResult::NoArea;
    SelectArea(area);
    if (!costs) return TerrainResult::NullCells;
    if (width < 1 || height < 1 || std::int64_t{width} + 2 > area->Side || std::int64_t{height} + 2 > area->Side)
        return TerrainResult::BadSize;
    TerrainCosts* terrain = TerrainOf(area);
    if (!terrain) return TerrainResult::OutOfMemory;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t cost = costs[static_cast<std::int64_t>(y) * width + x];
            const bool wall = IsWall(x + 1, y + 1, area) != 0;
            if (cost == 0) {
                if (!wall) AddWall(x + 1, y + 1, area);
                continue;
            }
            if (wall) DeleteWall(x + 1, y + 1, area);
            SetTerrainCost(*terrain, area->Side, x + 1, y + 1, cost);
        }
    CountCostEdit(area);
    return TerrainResult::Ok;
}

std::int32_t CellCost(AreaHandle area, std::int32_t x, std::int32_t y) {
    if (!area) return 0;
    SelectArea(area);
    if (!InArea(x, y, area->Side) || WallAt(ViewOf(area), x, y)) return 0;
    if (!area->Terrain) return 1;
    return area->Terrain->Costs[static_cast<std::int64_t>(y) * area->Side + x];
}

TerrainResult ReadCosts(AreaHandle area, std::uint8_t* out, std::int64_t size) {
    if (!area) return TerrainResult::NoArea;
    SelectArea(area);
    if (!out) return TerrainResult::NullCells;
    const std::int32_t side = area->Side;
    if (size != std::int64_t{side} * side) return TerrainResult::BadSize;
    const AreaView view = ViewOf(area);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const std::int64_t at = static_cast<std::int64_t>(y) * side + x;
            out[at] = WallAt(view, x, y) ? 0 : area->Terrain ? area->Terrain->Costs[at] : 1;
        }
    return TerrainResult::Ok;
}

}  // namespace trailgrid
