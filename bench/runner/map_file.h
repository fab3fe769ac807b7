// Reader of the octile .map format: a four-line header ("type octile",
// "height H", "width W", "map") and H rows of W cell characters.
#ifndef TRAILGRID_BENCH_MAP_FILE_H
#define TRAILGRID_BENCH_MAP_FILE_H

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "support/grid.h"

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

#endif
