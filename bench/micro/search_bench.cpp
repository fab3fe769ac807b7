// The three searches on the same areas and the same queries: open and
// randomly walled 512 x 512 areas, the .map / .scen benchmark maps and the
// demo's own mazes. Every query is timed alone; a benchmark reports the
// median and the 90th percentile over its queries (each query's best pass)
// in microseconds, and the records the search made per query. A table at
// the end sets the three side by side with the ratio A* / JPS_ONLY of the
// medians.
//
// Filter with --benchmark_filter, e.g. 'maze512-1-0' or 'JPS_ONLY/'.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/map_folder.h"
#include "generated_areas.h"
#include "random_queries.h"
#include "trailgrid/hash.h"
#include "trailgrid/trailgrid.h"
#include "workload_builder.h"

namespace {

// Every record a search makes passes through Hash_Add, which this program
// puts in front of the node table's own to count them.
std::int64_t recordsMade = 0;

}  // namespace

extern "C" SearchNode* Hash_Add(HashHandle table, std::int32_t x, std::int32_t y, std::int32_t F, std::int32_t G,
                                std::int32_t X, std::int32_t Y, std::int32_t State, std::int32_t Direction,
                                SearchNode* Parent, std::int32_t Spare) {
    using Add = SearchNode* (*)(HashHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t, SearchNode*, std::int32_t);
    static const auto tableAdd = reinterpret_cast<Add>(dlsym(RTLD_NEXT, "Hash_Add"));
    ++recordsMade;
    return tableAdd(table, x, y, F, G, X, Y, State, Direction, Parent, Spare);
}

namespace {

using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);

struct NamedSearch {
    const char* Name;
    Search Function;
};

const NamedSearch searches[] = {{"JPS_ONLY", &JPS_ONLY}, {"JPS_pathfind", &JPS_pathfind}, {"A_pathfind", &A_pathfind}};

constexpr std::int64_t QueriesPerLayout = 256;
constexpr std::uint64_t Seed = 20240611;

// An area and its queries in area coordinates.
struct Layout {
    std::string Name;
    OwnedArea Area;
    std::vector<Query> Queries;
};

struct LayoutRecipe {
    std::string Name;
    enum Kind { RandomWalls, DemoMaze, MapFile } Kind;
    std::int32_t Parameter;  // wall percent or maze step
    std::string Path;        // of the .map
};

std::vector<Query> RandomPairs(const OwnedArea& area) { return RandomQueries(area.Read(), QueriesPerLayout, Seed); }

std::unique_ptr<Layout> Build(const LayoutRecipe& recipe, std::string& error) {
    if (recipe.Kind == LayoutRecipe::MapFile) {
        Options options;
        options.MapPath = recipe.Path;
        options.Sample = QueriesPerLayout;
        auto workload = BuildWorkload(options, error);
        if (!workload) return nullptr;
        std::vector<Query> queries = std::move(workload->Queries);
        for (Query& q : queries) {
            const trailgrid::Query inArea = workload->InArea(q);
            q.StartX = inArea.StartX;
            q.StartY = inArea.StartY;
            q.GoalX = inArea.GoalX;
            q.GoalY = inArea.GoalY;
        }
        return std::make_unique<Layout>(Layout{recipe.Name, std::move(workload->Area), std::move(queries)});
    }
    auto area = recipe.Kind == LayoutRecipe::DemoMaze ? MazeArea(recipe.Parameter, Seed, error)
                                                      : RandomWallArea(recipe.Parameter, Seed, error);
    if (!area) return nullptr;
    std::vector<Query> queries = RandomPairs(*area);
    return std::make_unique<Layout>(Layout{recipe.Name, std::move(*area), std::move(queries)});
}

// Built on first use, so that a filtered run loads only what it times.
const Layout* LayoutFor(const LayoutRecipe& recipe, std::string& error) {
    static std::map<std::string, std::unique_ptr<Layout>> built;
    auto& layout = built[recipe.Name];
    if (!layout) layout = Build(recipe, error);
    return layout.get();
}

struct Figures {
    double MedianMicroseconds = 0;
    double P90Microseconds = 0;
    double RecordsPerQuery = 0;
};

// Layout name -> search name -> figures, for the closing table.
std::map<std::string, std::map<std::string, Figures>> results;
std::vector<std::string> layoutOrder;

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void TimeSearch(benchmark::State& state, const LayoutRecipe* recipe, NamedSearch search) {
    std::string error;
    const Layout* layout = LayoutFor(*recipe, error);
    if (!layout) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::size_t count = layout->Queries.size();
    std::vector<double> best(count, std::numeric_limits<double>::infinity());
    std::int64_t records = 0;
    std::int64_t found = 0;
    PathList path;
    for (auto _ : state) {
        records = 0;
        found = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Query& q = layout->Queries[i];
            recordsMade = 0;
            const auto begin = std::chrono::steady_clock::now();
            const std::int32_t result =
                search.Function(q.StartX, q.StartY, q.GoalX, q.GoalY, layout->Area.Handle(), &path);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(result);
            best[i] = std::min(best[i], std::chrono::duration<double, std::micro>(end - begin).count());
            records += recordsMade;
            found += result;
        }
    }
    Figures figures{Quantile(best, 0.5), Quantile(best, 0.9),
                    static_cast<double>(records) / static_cast<double>(count)};
    state.counters["median_us"] = figures.MedianMicroseconds;
    state.counters["p90_us"] = figures.P90Microseconds;
    state.counters["records"] = figures.RecordsPerQuery;
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(count);
    state.counters["queries"] = static_cast<double>(count);
    if (results.find(layout->Name) == results.end()) layoutOrder.push_back(layout->Name);
    results[layout->Name][search.Name] = figures;
}

std::vector<LayoutRecipe> Layouts() {
    std::vector<LayoutRecipe> layouts = {
        {"open-512", LayoutRecipe::RandomWalls, 0, {}},
        {"random20-512", LayoutRecipe::RandomWalls, 20, {}},
    };
    for (const std::int32_t step : {MinimumMazeStep, 4, 8, 16, MaximumMazeStep})
        layouts.push_back({"demo-maze-" + std::to_string(step), LayoutRecipe::DemoMaze, step, {}});
    for (const std::string& map : MapFilesIn(TRAILGRID_MAPS_DIR))
        layouts.push_back({std::filesystem::path(map).stem().string(), LayoutRecipe::MapFile, 0, map});
    return layouts;
}

void PrintTable() {
    if (layoutOrder.empty()) return;
    std::printf("\n%-18s %21s %21s %21s %8s %10s %10s\n", "layout", "JPS_ONLY med/p90 us", "JPS_pathfind med/p90",
                "A_pathfind med/p90", "A*/JPS", "JPS rec", "A* rec");
    for (const std::string& name : layoutOrder) {
        const auto& row = results[name];
        auto cell = [&row](const char* search) {
            char text[32] = "-";
            const auto it = row.find(search);
            if (it != row.end())
                std::snprintf(text, sizeof text, "%9.1f /%9.1f", it->second.MedianMicroseconds,
                              it->second.P90Microseconds);
            return std::string(text);
        };
        const auto jps = row.find("JPS_ONLY");
        const auto astar = row.find("A_pathfind");
        char ratio[16] = "-";
        char jpsRecords[16] = "-";
        char astarRecords[16] = "-";
        if (jps != row.end() && astar != row.end() && jps->second.MedianMicroseconds > 0)
            std::snprintf(ratio, sizeof ratio, "%.1f", astar->second.MedianMicroseconds / jps->second.MedianMicroseconds);
        if (jps != row.end()) std::snprintf(jpsRecords, sizeof jpsRecords, "%.0f", jps->second.RecordsPerQuery);
        if (astar != row.end())
            std::snprintf(astarRecords, sizeof astarRecords, "%.0f", astar->second.RecordsPerQuery);
        std::printf("%-18s %21s %21s %21s %8s %10s %10s\n", name.c_str(), cell("JPS_ONLY").c_str(),
                    cell("JPS_pathfind").c_str(), cell("A_pathfind").c_str(), ratio, jpsRecords, astarRecords);
    }
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<LayoutRecipe> layouts = Layouts();
    for (const LayoutRecipe& recipe : layouts) {
        for (const NamedSearch& search : searches) {
            // A* is ten to a hundred times slower: one pass keeps the run short.
            const int passes = search.Function == &A_pathfind ? 1 : 3;
            benchmark::RegisterBenchmark((std::string(search.Name) + "/" + recipe.Name).c_str(), TimeSearch, &recipe,
                                         search)
                ->Iterations(passes)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
