// Puts a map into an area: the area's side is the smallest power of two
// that holds the map and a ring of walls around it.
#ifndef TRAILGRID_BENCH_AREA_PADDING_H
#define TRAILGRID_BENCH_AREA_PADDING_H

#include <cstdint>
#include <optional>
#include <string>

#include "support/grid.h"
#include "support/owned_area.h"

// Map cell (x, y) lies at area cell (x + MapOffset, y + MapOffset).
constexpr std::int32_t MapOffset = 1;

// Side of the area for a map of width x height cells [1 .. MaxMapSide]: a
// power of two, at least width + 2 and height + 2, and at least 8.
std::int32_t PaddedSide(std::int32_t width, std::int32_t height);

// A new area holding map at MapOffset, every cell outside the map a wall.
// Returns none and sets error when the library refuses the area.
std::optional<OwnedArea> PadIntoArea(const Grid& map, std::string& error);

#endif
