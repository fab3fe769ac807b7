#include "support/region_boxes.h"

#include <algorithm>
#include <cstddef>

RegionBoxes FloodRegionBoxes(const Grid& cells) {
    RegionBoxes out;
    out.RegionOf.assign(static_cast<std::size_t>(cells.Width) * static_cast<std::size_t>(cells.Height), -1);
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(cells.Width) + static_cast<std::size_t>(x);
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> todo;
    for (std::int32_t y = 0; y < cells.Height; ++y)
        for (std::int32_t x = 0; x < cells.Width; ++x) {
            if (cells.Wall(x, y) || out.RegionOf[at(x, y)] >= 0) continue;
            const auto region = static_cast<std::int32_t>(out.Boxes.size());
            RegionBox box{x, y, x, y, 0};
            out.RegionOf[at(x, y)] = region;
            todo.assign(1, {x, y});
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                ++box.Cells;
                box.X0 = std::min(box.X0, cx);
                box.X1 = std::max(box.X1, cx);
                box.Y0 = std::min(box.Y0, cy);
                box.Y1 = std::max(box.Y1, cy);
                const std::int32_t next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= cells.Width || n[1] >= cells.Height) continue;
                    if (cells.Wall(n[0], n[1]) || out.RegionOf[at(n[0], n[1])] >= 0) continue;
                    out.RegionOf[at(n[0], n[1])] = region;
                    todo.push_back({n[0], n[1]});
                }
            }
            out.Boxes.push_back(box);
        }
    return out;
}
