#include "reference_area.h"

ReferenceArea::ReferenceArea(std::int32_t side)
    : cells_(side, side, false), rows_(cells_.Walls.size() / 8, 0), columns_(cells_.Walls.size() / 8, 0),
      costs_(cells_.Walls.size(), 1) {
    for (std::int32_t i = 0; i < side; ++i) {
        Set(i, 0, true);
        Set(0, i, true);
        Set(side - 1, i, true);
        Set(i, side - 1, true);
    }
}

bool ReferenceArea::Inner(std::int32_t x, std::int32_t y) const {
    return x >= 1 && y >= 1 && x < Side() - 1 && y < Side() - 1;
}

void ReferenceArea::Set(std::int32_t x, std::int32_t y, bool wall) {
    cells_.Set(x, y, wall);
    const std::size_t bytesPerRow = static_cast<std::size_t>(Side() >> 3);
    std::uint8_t& row = rows_[static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x / 8)];
    std::uint8_t& column = columns_[static_cast<std::size_t>(x) * bytesPerRow + static_cast<std::size_t>(y / 8)];
    const auto rowBit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    const auto columnBit = static_cast<std::uint8_t>(0x80u >> (y % 8));
    row = static_cast<std::uint8_t>(wall ? row | rowBit : row & ~rowBit);
    column = static_cast<std::uint8_t>(wall ? column | columnBit : column & ~columnBit);
}
