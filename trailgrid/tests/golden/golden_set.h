// The golden query set: fixed areas (benchmark maps, the demo's mazes,
// random walls) and fixed queries on each, with what the three searches
// answer. golden_answers.txt holds the answers as recorded once; the test
// recomputes them and any difference is a change of behaviour.
#ifndef TRAILGRID_GOLDEN_SET_H
#define TRAILGRID_GOLDEN_SET_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <trailgrid/trailgrid.h>

// What one search gave: its return value, the number of points of the path
// and a hash of the points in order.
struct GoldenAnswer {
    std::int32_t Result;
    std::uint64_t Points;
    std::uint64_t Hash;
    friend bool operator==(const GoldenAnswer&, const GoldenAnswer&) = default;
};

// A* runs on every tenth query of an area only, since it is far slower than
// the jump point searches on large areas.
constexpr std::size_t GoldenAStarEvery = 10;

// One query and its answers.
struct GoldenLine {
    std::string Area;
    std::int32_t StartX;
    std::int32_t StartY;
    std::int32_t GoalX;
    std::int32_t GoalY;
    GoldenAnswer JumpPoints;               // JPS_ONLY
    GoldenAnswer EveryCell;                // JPS_pathfind
    std::optional<GoldenAnswer> AStar;     // A_pathfind
};

// Names of the areas of the set, in the order of the golden file.
std::vector<std::string> GoldenAreaNames();

struct GoldenQuery {
    std::int32_t StartX, StartY, GoalX, GoalY;
};

enum class GoldenKind { JumpPoints, EveryCell, AStar };

// Answers query number i [of the area's queries] with one search into path:
// 1 when found, else 0, as the exports return.
using GoldenSearch = std::function<std::int32_t(GoldenKind kind, std::size_t i, const GoldenQuery& q, PathList& path)>;

// Makes the searches of one area, once it is built and its queries drawn.
using GoldenSearches = std::function<GoldenSearch(AreaHandle area, const std::vector<GoldenQuery>& queries)>;

// The exports themselves: the searches whose answers the golden file holds.
GoldenSearch ExportSearches(AreaHandle area, const std::vector<GoldenQuery>& queries);

// Builds the area called name (maps are read from dataDir) and runs its
// queries through the three searches. Empty, with error set, when the area
// cannot be built.
std::vector<GoldenLine> ComputeGoldenLines(const std::string& dataDir, const std::string& name, std::string& error,
                                           const GoldenSearches& searches = ExportSearches);

// One line of the golden file, e.g.
// "arena 2 12 2 13 JPS_ONLY=1/2/9f...  JPS_pathfind=1/2/9f... A_pathfind=-".
std::string FormatGoldenLine(const GoldenLine& line);

// The inverse of FormatGoldenLine; none for a malformed line.
std::optional<GoldenLine> ParseGoldenLine(const std::string& text);

#endif
