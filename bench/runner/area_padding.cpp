#include "area_padding.h"

#include <algorithm>

std::int32_t PaddedSide(std::int32_t width, std::int32_t height) {
    const std::int32_t needed = std::max(width, height) + 2 * MapOffset;
    std::int32_t side = 8;
    while (side < needed) side *= 2;
    return side;
}

std::optional<OwnedArea> PadIntoArea(const Grid& map, std::string& error) {
    const std::int32_t side = PaddedSide(map.Width, map.Height);
    OwnedArea area(side);
    if (!area.Handle()) {
        error = "the library could not create an area of side " + std::to_string(side);
        return std::nullopt;
    }
    // The border ring is wall already; everything else that is not a free
    // map cell becomes one.
    for (std::int32_t y = 1; y < side - 1; ++y) {
        for (std::int32_t x = 1; x < side - 1; ++x) {
            if (map.Wall(x - MapOffset, y - MapOffset)) AddWall(x, y, area.Handle());
        }
    }
    return area;
}
