// A map loaded by the library's .map reader into an area that its owner
// deletes, with where the map lies in it. Header only: it calls whichever
// copy of the library the program links.
#ifndef TRAILGRID_TESTS_SUPPORT_OWNED_MAP_H
#define TRAILGRID_TESTS_SUPPORT_OWNED_MAP_H

#include <optional>
#include <string>
#include <utility>

#include "trailgrid/maps.h"

#include "grid.h"
#include "owned_area.h"

struct OwnedMap {
    OwnedArea Area;
    trailgrid::MapPlacement Where;

    // The map's own cells as the library holds them, read back through the
    // placement.
    Grid Cells() const {
        Grid cells(Where.Width, Where.Height, false);
        for (std::int32_t y = 0; y < Where.Height; ++y)
            for (std::int32_t x = 0; x < Where.Width; ++x) {
                const PathPoint at = Where.ToArea(PathPoint{x, y});
                cells.Set(x, y, IsWall(at.X, at.Y, Area.Handle()) != 0);
            }
        return cells;
    }
};

// Takes over the area of a loaded map; none, with the library's message in
// error, when it was refused.
inline std::optional<OwnedMap> OwnLoadedMap(trailgrid::MapResult loaded, std::string& error) {
    if (loaded.Status != trailgrid::MapStatus::Ok) {
        error = std::move(loaded.Message);
        return std::nullopt;
    }
    return OwnedMap{OwnedArea(loaded.Area, loaded.Where.Side), loaded.Where};
}

// The .map file at path.
inline std::optional<OwnedMap> LoadOwnedMap(const std::string& path, std::string& error) {
    return OwnLoadedMap(trailgrid::AreaFromMapFile(path.c_str()), error);
}

#endif
