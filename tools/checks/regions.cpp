#include "regions.h"

#include <cstddef>

#include "step_rule.h"

std::vector<std::int32_t> Regions(const Grid& cells) {
    std::vector<std::int32_t> region(cells.Walls.size(), -1);
    std::vector<std::size_t> pending;
    std::int32_t regions = 0;
    for (std::int32_t y = 0; y < cells.Height; ++y) {
        for (std::int32_t x = 0; x < cells.Width; ++x) {
            if (cells.Wall(x, y) || region[cells.Index(x, y)] >= 0) continue;
            region[cells.Index(x, y)] = regions;
            pending.assign(1, cells.Index(x, y));
            while (!pending.empty()) {
                const std::size_t at = pending.back();
                pending.pop_back();
                const auto cx = static_cast<std::int64_t>(at % static_cast<std::size_t>(cells.Width));
                const auto cy = static_cast<std::int64_t>(at / static_cast<std::size_t>(cells.Width));
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    for (std::int64_t dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || !StepAllowed(cells, cx, cy, dx, dy)) continue;
                        std::int32_t& next = region[cells.Index(cx + dx, cy + dy)];
                        if (next >= 0) continue;
                        next = regions;
                        pending.push_back(cells.Index(cx + dx, cy + dy));
                    }
                }
            }
            ++regions;
        }
    }
    return region;
}
