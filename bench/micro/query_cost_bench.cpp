// The fixed cost of a query of the optimal search: every arena scenario
// query (each well under a microsecond) and a one-step query in the open,
// with and without jump tables, under both rules.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "checks/owned_map.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::Query;

std::vector<Query> ScenarioQueries(const std::string& path, const trailgrid::MapPlacement& where) {
    std::vector<Query> queries;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string bucket, map;
        int width = 0, height = 0;
        Query q{};
        if (fields >> bucket >> map >> width >> height >> q.StartX >> q.StartY >> q.GoalX >> q.GoalY)
            queries.push_back(where.ToArea(q));
    }
    return queries;
}

void Run(benchmark::State& state, const OwnedArea& area, const std::vector<Query>& queries, CornerRule rule,
         bool tables) {
    trailgrid::Searcher searcher(area.Handle());
    trailgrid::SearchOptions options;
    options.Rule = rule;
    options.UseJumpTables = tables;
    PathList path;
    for (const Query& q : queries) searcher.Find(q, options, &path);
    for (auto _ : state)
        for (const Query& q : queries) benchmark::DoNotOptimize(searcher.Find(q, options, &path));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
}

void Arena(benchmark::State& state, CornerRule rule, bool tables) {
    std::string error;
    const std::optional<OwnedMap> map = LoadOwnedMap(std::string(TRAILGRID_MAPS_DIR) + "/arena.map", error);
    if (!map) {
        state.SkipWithError("arena.map missing");
        return;
    }
    const std::vector<Query> queries =
        ScenarioQueries(std::string(TRAILGRID_MAPS_DIR) + "/arena.map.scen", map->Where);
    Run(state, map->Area, queries, rule, tables);
}

void OneStep(benchmark::State& state, CornerRule rule, bool tables) {
    const OwnedArea area(64);
    Run(state, area, {Query{30, 30, 31, 31}, Query{30, 30, 31, 30}}, rule, tables);
}

BENCHMARK_CAPTURE(Arena, strict, CornerRule::Strict, false);
BENCHMARK_CAPTURE(Arena, strict_tables, CornerRule::Strict, true);
BENCHMARK_CAPTURE(Arena, corner, CornerRule::Corner, false);
BENCHMARK_CAPTURE(Arena, corner_tables, CornerRule::Corner, true);
BENCHMARK_CAPTURE(OneStep, strict, CornerRule::Strict, false);
BENCHMARK_CAPTURE(OneStep, strict_tables, CornerRule::Strict, true);

}  // namespace

BENCHMARK_MAIN();
