#include "area/terrain_costs.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "area/area.h"
#include "base/zeroed_storage.h"

namespace {

void PutBit(std::uint8_t* bitmap, std::int64_t bytesPerRow, std::int32_t line, std::int32_t position, bool on) {
    std::uint8_t& byte = bitmap[static_cast<std::int64_t>(line) * bytesPerRow + (position >> 3)];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (position & 7));
    byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

}  // namespace

TerrainCosts* TerrainOf(TrailgridArea* area) {
    if (area->Terrain) return area->Terrain;
    const std::int64_t side = area->Side;
    const std::int64_t cells = side * side;
    const std::int64_t bitmapBytes = area->BytesPerRow * side;
    const std::int64_t padding = BitmapPadding(area->BytesPerRow);
    auto* terrain = new (std::nothrow) TerrainCosts{};
    if (!terrain) return nullptr;
    void* storage = ZeroedStorage(static_cast<std::size_t>(cells + 3 * padding + 2 * bitmapBytes));
    if (!storage) {
        delete terrain;
        return nullptr;
    }
    terrain->Storage = static_cast<std::uint8_t*>(storage);
    terrain->Costs = terrain->Storage;
    std::memset(terrain->Costs, 1, static_cast<std::size_t>(cells));
    terrain->RowMarks = terrain->Storage + cells + padding;
    terrain->ColumnMarks = terrain->RowMarks + bitmapBytes + padding;
    terrain->Count[1] = cells;
    area->Terrain = terrain;
    return terrain;
}

void SetTerrainCost(TerrainCosts& terrain, std::int32_t side, std::int32_t x, std::int32_t y, std::uint8_t cost) {
    const std::int64_t at = static_cast<std::int64_t>(y) * side + x;
    std::uint8_t& cell = terrain.Costs[at];
    if (cell == cost) return;
    --terrain.Count[cell];
    ++terrain.Count[cost];
    cell = cost;
    const std::int64_t bytesPerRow = side >> 3;
    if (x > 0) PutBit(terrain.RowMarks, bytesPerRow, y, x, terrain.Costs[at - 1] != cost);
    if (x + 1 < side) PutBit(terrain.RowMarks, bytesPerRow, y, x + 1, terrain.Costs[at + 1] != cost);
    if (y > 0) PutBit(terrain.ColumnMarks, bytesPerRow, x, y, terrain.Costs[at - side] != cost);
    if (y + 1 < side) PutBit(terrain.ColumnMarks, bytesPerRow, x, y + 1, terrain.Costs[at + side] != cost);
}

std::int32_t LeastTerrainCost(const TerrainCosts* terrain) {
    if (!terrain) return 1;
    for (std::int32_t c = 1; c < 256; ++c)
        if (terrain->Count[c] != 0) return c;
    return 1;
}

void DeleteTerrain(TrailgridArea* area) {
    TerrainCosts* terrain = area->Terrain;
    area->Terrain = nullptr;
    if (!terrain) return;
    std::free(terrain->Storage);
    delete terrain;
}
