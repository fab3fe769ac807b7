#include "connectivity.h"

#include "support/step_rule.h"

Connectivity::Connectivity(const Grid& cells)
    : width_(cells.Width), height_(cells.Height),
      labels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {
    std::vector<std::size_t> pending;
    std::int32_t regions = 0;
    const auto index = [this](std::int64_t x, std::int64_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    };
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            if (cells.Wall(x, y) || labels_[index(x, y)] != 0) continue;
            ++regions;
            labels_[index(x, y)] = regions;
            pending.push_back(index(x, y));
            while (!pending.empty()) {
                const std::size_t at = pending.back();
                pending.pop_back();
                const auto cx = static_cast<std::int64_t>(at % static_cast<std::size_t>(width_));
                const auto cy = static_cast<std::int64_t>(at / static_cast<std::size_t>(width_));
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    for (std::int64_t dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || !StepAllowed(cells, cx, cy, dx, dy)) continue;
                        std::int32_t& label = labels_[index(cx + dx, cy + dy)];
                        if (label != 0) continue;
                        label = regions;
                        pending.push_back(index(cx + dx, cy + dy));
                    }
                }
            }
        }
    }
}

std::int32_t Connectivity::Label(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return labels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

bool Connectivity::Connected(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) const {
    const std::int32_t a = Label(ax, ay);
    return a != 0 && a == Label(bx, by);
}
