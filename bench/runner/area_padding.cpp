#include "area_padding.h"

std::optional<OwnedArea> PadIntoArea(const Grid& map, std::string& error) {
    OwnedArea area(PaddedGrid(map));
    if (!area.Handle()) {
        error = "the library could not create an area of side " + std::to_string(area.Side());
        return std::nullopt;
    }
    return area;
}
