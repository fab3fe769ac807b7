// Reader of the octile .map format: a four-line header ("type octile",
// "height H", "width W", "map") and H rows of W cell characters; and where
// a map lies in an area.
#ifndef TRAILGRID_TESTS_SUPPORT_MAP_FILE_H
#define TRAILGRID_TESTS_SUPPORT_MAP_FILE_H

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "checks/grid.h"

// Largest width or height accepted; with the wall ring it fits an area of
// side 16384 (two bitmaps of 32 MiB).
constexpr std::int64_t MaxMapSide = 16382;

// Parses a map read from in. '.', 'G' and 'S' are free; '@', 'O', 'T' and
// 'W' are walls; any other character is an error. Lines may end in CRLF and
// blank lines may follow the last row. On failure returns none and sets
// error to "name:line: what".
std::optional<Grid> ParseMap(std::istream& in, const std::string& name, std::string& error);

// ParseMap on the file at path, named by path in errors.
std::optional<Grid> LoadMap(const std::string& path, std::string& error);

// The paths of the .map files in folder, sorted; none when it cannot be read.
std::vector<std::string> MapFilesIn(const std::string& folder);

// Map cell (x, y) lies at area cell (x + MapOffset, y + MapOffset).
constexpr std::int32_t MapOffset = 1;

// Side of the area for a map of width x height cells [1 .. MaxMapSide]: a
// power of two, at least width + 2 and height + 2, and at least 8.
std::int32_t PaddedSide(std::int32_t width, std::int32_t height);

// The cells of that area: map at MapOffset, every other cell a wall.
Grid PaddedGrid(const Grid& map);

#endif
