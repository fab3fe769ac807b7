// Reader of the .scen format: a "version 1" line, then one query per line
// of nine tab-separated fields: bucket, map path, map width, map height,
// start x, start y, goal x, goal y, optimal length.
#ifndef TRAILGRID_BENCH_SCENARIO_FILE_H
#define TRAILGRID_BENCH_SCENARIO_FILE_H

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "query.h"

// Parses the queries of a scenario for map, whose file name (a path or a
// basename) is mapName; each query must name that map by basename and size,
// with both endpoints free cells of it. Blank lines are skipped. On failure
// returns none and sets error to "name:line: what".
std::optional<std::vector<Query>> ParseScenario(std::istream& in, const std::string& name, const Grid& map,
                                                const std::string& mapName, std::string& error);

// ParseScenario on the file at path, named by path in errors.
std::optional<std::vector<Query>> LoadScenario(const std::string& path, const Grid& map,
                                               const std::string& mapName, std::string& error);

#endif
