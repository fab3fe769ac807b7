// Random terrain costs from fixed seeds, for comparing the weighted
// searches with their reference.
#ifndef TRAILGRID_TESTS_SUPPORT_RANDOM_TERRAIN_H
#define TRAILGRID_TESTS_SUPPORT_RANDOM_TERRAIN_H

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "trailgrid/terrain.h"

#include "checks/grid.h"
#include "weighted_costs.h"

enum class CostKind {
    // Every free cell 1, and the wall at (0, 0) 2: one cost on the way, but
    // two in the area, so that the weighted jump search runs its own jumps.
    Ones,
    Single,   // every cell 7: a single cost, which the optimal search serves
    Uniform,  // each cell any of 1 to 255
    Classes,  // each cell one of 1, 2, 4, 8
    Blobs,    // discs of one of 1, 2, 4, 8 over cost 1, so that runs are long
};

inline const char* Name(CostKind kind) {
    switch (kind) {
    case CostKind::Ones: return "ones";
    case CostKind::Single: return "single";
    case CostKind::Uniform: return "uniform";
    case CostKind::Classes: return "classes";
    case CostKind::Blobs: return "blobs";
    }
    return "?";
}

inline Terrain RandomTerrain(const Grid& cells, CostKind kind, std::uint32_t seed) {
    Terrain terrain{cells, std::vector<std::uint8_t>(cells.Walls.size(), 1)};
    std::mt19937 random(seed);
    const std::uint8_t classes[4] = {1, 2, 4, 8};
    std::uniform_int_distribution<int> any(1, 255);
    std::uniform_int_distribution<int> oneOf(0, 3);
    switch (kind) {
    case CostKind::Ones: terrain.Costs[0] = 2; break;
    case CostKind::Single: std::fill(terrain.Costs.begin(), terrain.Costs.end(), std::uint8_t{7}); break;
    case CostKind::Uniform:
        for (std::uint8_t& c : terrain.Costs) c = static_cast<std::uint8_t>(any(random));
        break;
    case CostKind::Classes:
        for (std::uint8_t& c : terrain.Costs) c = classes[oneOf(random)];
        break;
    case CostKind::Blobs: {
        const std::int32_t side = cells.Width;
        std::uniform_int_distribution<std::int32_t> at(0, side - 1);
        std::uniform_int_distribution<std::int32_t> radius(1, std::max(2, side / 6));
        const std::int32_t count = std::max(3, side / 4);
        for (std::int32_t b = 0; b < count; ++b) {
            const std::int32_t cx = at(random), cy = at(random), r = radius(random);
            const std::uint8_t c = classes[oneOf(random)];
            for (std::int32_t y = std::max(0, cy - r); y <= std::min(side - 1, cy + r); ++y)
                for (std::int32_t x = std::max(0, cx - r); x <= std::min(side - 1, cx + r); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) terrain.Costs[cells.Index(x, y)] = c;
        }
        break;
    }
    }
    return terrain;
}

// Gives area [of the terrain's side] the terrain's costs, cell by cell.
inline bool LayTerrain(AreaHandle area, const Terrain& terrain) {
    for (std::int32_t y = 0; y < terrain.Cells.Height; ++y)
        for (std::int32_t x = 0; x < terrain.Cells.Width; ++x)
            if (trailgrid::SetCellCost(area, x, y, terrain.Costs[terrain.Cells.Index(x, y)]) !=
                trailgrid::TerrainResult::Ok)
                return false;
    return true;
}

#endif
