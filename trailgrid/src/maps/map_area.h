// The area that holds a map: its side, its making with every cell outside
// the map walled, and the refusals that the map readers share.
#ifndef TRAILGRID_MAP_AREA_H
#define TRAILGRID_MAP_AREA_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "trailgrid/maps.h"

struct TrailgridArea;

namespace trailgrid {

// A refusal with its text; never throws (a text that memory cannot hold is
// left empty).
MapResult Refusal(MapStatus status, const char* text) noexcept;
MapResult Refusal(MapStatus status, const std::string& text) noexcept;

// "NAME: no memory to read the map".
MapResult NoMemoryToRead(std::string_view name) noexcept;

// The refusal of a map of width x height cells by size, if any.
std::optional<MapResult> SizeRefusal(std::int64_t width, std::int64_t height);

// The smallest side [a power of two, 8 or more] that holds a map of
// width x height cells [1 .. LargestMapSide] inside the wall ring.
std::int32_t MapSide(std::int64_t width, std::int64_t height);

// A new area for a map of width x height cells [checked sizes], walled
// outside the map, the map's cells still free; its placement goes to where.
// Null, with the refusal in refusal, when the area cannot be made.
TrailgridArea* StartMapArea(std::int64_t width, std::int64_t height, MapPlacement& where, MapResult& refusal);

// Brings the column bitmap level with the map's rows, written with
// CopyRowBits, and counts the load as one edit.
MapResult FinishMapArea(TrailgridArea* area, const MapPlacement& where);

}  // namespace trailgrid

#endif
