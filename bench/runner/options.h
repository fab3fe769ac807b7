// The runner's command line.
#ifndef TRAILGRID_BENCH_OPTIONS_H
#define TRAILGRID_BENCH_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "query_modes.h"
#include "searches.h"

// Queries drawn for a generated area when --random does not say.
constexpr std::int64_t DefaultRandomQueries = 1000;

struct Options {
    bool Help = false;
    std::string MapPath;       // empty for a generated area
    std::string ScenarioPath;  // empty: MapPath + ".scen", unless RandomQueries
    std::optional<std::int32_t> MazeStep;
    std::optional<std::int32_t> RandomWallPercent;
    std::optional<std::int64_t> RandomQueries;
    std::optional<std::int64_t> Sample;  // at most this many of the scenario's queries
    std::uint64_t Seed = 1;
    std::vector<SearchKind> Searches{AllSearches.begin(), AllSearches.end()};
    trailgrid::CornerRule Rule = trailgrid::CornerRule::Corner;  // of the optimal searches
    std::int32_t AgentSize = 1;  // cells per side of the optimal searches' agent
    bool Tables = false;  // the optimal searches read jump tables
    // Also measure the searches through batches on this many threads (0:
    // every core the process may run on) against one thread.
    std::optional<std::int64_t> Threads;
    // Terrain of smooth blobs from this seed over the free cells (terrain_blobs.h).
    std::optional<std::uint64_t> TerrainSeed;
    std::string CostsPath;  // --write-costs: the area's costs as text, in map coordinates
    // Measure one of the queries beyond a path between two cells instead of
    // the searches: --query, with --goals and --budget.
    std::optional<QueryMode> Query;
    std::int64_t Goals = 16;
    std::optional<std::int64_t> Budget;
    std::string JsonPath;
    std::string CsvPath;
};

extern const char* const UsageText;

// Parses the arguments after the program name. On failure returns none and
// sets error to one line saying what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

#endif
