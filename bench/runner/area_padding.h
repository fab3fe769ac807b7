// Puts a map into an area of the library, as PaddedGrid lays it out.
#ifndef TRAILGRID_BENCH_AREA_PADDING_H
#define TRAILGRID_BENCH_AREA_PADDING_H

#include <optional>
#include <string>

#include "checks/grid.h"
#include "checks/map_file.h"
#include "checks/owned_area.h"

// A new area holding map at MapOffset, every cell outside the map a wall.
// Returns none and sets error when the library refuses the area.
std::optional<OwnedArea> PadIntoArea(const Grid& map, std::string& error);

#endif
