#include "connectivity.h"

#include <cstddef>

#include "checks/regions.h"

Connectivity::Connectivity(const Grid& cells) : width_(cells.Width), height_(cells.Height), labels_(Regions(cells)) {}

std::int32_t Connectivity::Label(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return labels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

bool Connectivity::Connected(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) const {
    const std::int32_t a = Label(ax, ay);
    return a >= 0 && a == Label(bx, by);
}
