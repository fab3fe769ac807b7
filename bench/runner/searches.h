// The three searches as the runner names, calls and measures them.
#ifndef TRAILGRID_BENCH_SEARCHES_H
#define TRAILGRID_BENCH_SEARCHES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <trailgrid/trailgrid.h>

#include "support/path_check.h"

enum class SearchKind { Jps, JpsFull, AStar };

constexpr std::array<SearchKind, 3> AllSearches = {SearchKind::Jps, SearchKind::JpsFull, SearchKind::AStar};

using SearchFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle,
                                        PathList*);

// "jps", "jps-full" or "astar".
std::string_view SearchName(SearchKind kind);
std::optional<SearchKind> SearchByName(std::string_view name);

// JPS_ONLY, JPS_pathfind or A_pathfind.
SearchFunction LibrarySearch(SearchKind kind);

// What the search's points look like: jump points and corners, or cells.
PathShape ShapeOf(SearchKind kind);

// Cost of a path in the search's own measure: 10 a straight step, and 20
// (jump point search) or 14 (A*) a diagonal step.
std::int64_t SearchCost(SearchKind kind, std::int64_t straightSteps, std::int64_t diagonalSteps);

#endif
