#include "terrain_blobs.h"

#include <algorithm>
#include <fstream>

#include <trailgrid/terrain.h>

#include "seeded_random.h"

std::vector<std::uint8_t> BlobTerrain(const Workload& workload, std::uint64_t seed) {
    const std::int32_t side = workload.Area.Side();
    const std::int64_t width = workload.MapWidth;
    const std::int64_t height = workload.MapHeight;
    std::vector<std::uint8_t> costs(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 1);
    SeededRandom random(seed);
    const std::int64_t blobs = std::max<std::int64_t>(4, width * height / 1024);
    const std::int64_t largest = std::max<std::int64_t>(3, std::min(width, height) / 16);
    constexpr std::uint8_t classes[3] = {2, 4, 8};
    for (std::int64_t b = 0; b < blobs; ++b) {
        const std::int64_t cx = random.Uniform(width - 1);
        const std::int64_t cy = random.Uniform(height - 1);
        const std::int64_t r = 3 + random.Uniform(largest - 3);
        const std::uint8_t cost = classes[random.Uniform(2)];
        for (std::int64_t y = std::max<std::int64_t>(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
            for (std::int64_t x = std::max<std::int64_t>(0, cx - r); x <= std::min(width - 1, cx + r); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
                const std::int64_t ax = x + workload.Where.Offset, ay = y + workload.Where.Offset;
                if (workload.Cells.Wall(ax, ay)) continue;
                costs[static_cast<std::size_t>(ay * side + ax)] = cost;
            }
    }
    return costs;
}

bool LayTerrain(Workload& workload, std::vector<std::uint8_t> costs, std::string& error) {
    const std::int32_t side = workload.Area.Side();
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const std::uint8_t cost = costs[static_cast<std::size_t>(y) * side + x];
            if (cost == 1) continue;
            if (trailgrid::SetCellCost(workload.Area.Handle(), x, y, cost) != trailgrid::TerrainResult::Ok) {
                error = "the library refused the terrain";
                return false;
            }
        }
    workload.Costs = std::move(costs);
    return true;
}

bool WriteCosts(const Workload& workload, const std::string& path, std::string& error) {
    const std::int32_t side = workload.Area.Side();
    std::vector<std::uint8_t> costs(static_cast<std::size_t>(side) * side);
    if (trailgrid::ReadCosts(workload.Area.Handle(), costs.data(), static_cast<std::int64_t>(costs.size())) !=
        trailgrid::TerrainResult::Ok) {
        error = "the library did not read the costs back";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::int32_t y = 0; y < workload.MapHeight; ++y) {
        std::string line;
        for (std::int32_t x = 0; x < workload.MapWidth; ++x) {
            if (x > 0) line += ' ';
            line += std::to_string(costs[static_cast<std::size_t>(y + workload.Where.Offset) * side + x + workload.Where.Offset]);
        }
        out << line << '\n';
    }
    if (!out.flush()) {
        error = path + ": writing the file failed";
        return false;
    }
    return true;
}
