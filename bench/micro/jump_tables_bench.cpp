// Jump tables: a build from scratch beside a relabel of the same area, and
// random wall edits (half adds, half deletes), each timed with the first
// table query after it, which rebuilds a table that the edit left stale.
// The edits' median and 99th percentile, the share left stale and the build
// time of the same run are counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "area/area.h"
#include "area/region_labels.h"
#include "checks/owned_map.h"
#include "tables/jump_tables.h"

namespace {

using trailgrid::CornerRule;

const char* const Maps[] = {"maze512-4-0", "maze512-8-0", "maze512-16-0", "maze512-32-0", "random512-10-0",
                            "random512-40-0", "den520d", "Berlin_1_256", "arena"};

std::optional<OwnedArea> MapArea(const std::string& name) {
    std::string error;
    std::optional<OwnedMap> map = LoadOwnedMap(std::string(TRAILGRID_MAPS_DIR) + "/" + name + ".map", error);
    if (!map) return std::nullopt;
    return std::move(map->Area);
}

void Build(benchmark::State& state, const std::string& name, CornerRule rule) {
    const std::optional<OwnedArea> area = MapArea(name);
    if (!area) {
        state.SkipWithError("map missing");
        return;
    }
    EntryBuffer table;
    double steps = 0;
    BuildJumpTable(table, ViewOf(area->Handle()), rule, &steps);
    state.counters["diagonal_steps"] = steps;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildJumpTable(table, ViewOf(area->Handle()), rule));
        benchmark::ClobberMemory();
    }
    state.counters["bytes_per_cell"] = static_cast<double>(table.size() * sizeof(TableEntry)) /
                                       (static_cast<double>(area->Side()) * area->Side());
}

void Relabel(benchmark::State& state, const std::string& name) {
    const std::optional<OwnedArea> area = MapArea(name);
    if (!area) {
        state.SkipWithError("map missing");
        return;
    }
    RegionLabels labels;
    LabelRegions(labels, ViewOf(area->Handle()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LabelRegions(labels, ViewOf(area->Handle())));
        benchmark::ClobberMemory();
    }
}

double Quantile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

// Each iteration: a free cell becomes a wall and then free again, each edit
// timed with the table query after it.
void Edits(benchmark::State& state, const std::string& name, CornerRule rule) {
    using Clock = std::chrono::steady_clock;
    std::optional<OwnedArea> area = MapArea(name);
    if (!area) {
        state.SkipWithError("map missing");
        return;
    }
    const AreaHandle handle = area->Handle();
    const Clock::time_point built = Clock::now();
    FreshJumpTable(handle, rule);
    const double buildUs = std::chrono::duration<double, std::micro>(Clock::now() - built).count();
    const RuleTable& table = TablesOf(handle)->Rules[rule == CornerRule::Strict ? 1 : 0];
    std::mt19937 random(99u);
    std::uniform_int_distribution<std::int32_t> inner(1, area->Side() - 2);
    std::vector<double> times;
    for (auto _ : state) {
        std::int32_t x = inner(random), y = inner(random);
        while (IsWall(x, y, handle)) x = inner(random), y = inner(random);
        for (const bool add : {true, false}) {
            const Clock::time_point begin = Clock::now();
            if (add) AddWall(x, y, handle);
            else DeleteWall(x, y, handle);
            benchmark::DoNotOptimize(FreshJumpTable(handle, rule));
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        }
    }
    const double edits = static_cast<double>(times.size());
    state.counters["build_us"] = buildUs;
    state.counters["edit_median_us"] = Quantile(times, 0.5);
    state.counters["edit_p99_us"] = Quantile(times, 0.99);
    state.counters["build_per_median"] = buildUs / std::max(1e-9, Quantile(times, 0.5));
    state.counters["build_per_p99"] = buildUs / std::max(1e-9, Quantile(times, 0.99));
    state.counters["cells_per_edit"] = static_cast<double>(table.RepairedCells) / std::max(1.0, edits);
    state.counters["stale_share"] = static_cast<double>(table.LeftStale) / std::max(1.0, edits);
}

const int registered = [] {
    for (const char* map : Maps) {
        const std::string name = map;
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const std::string suffix = name + (rule == CornerRule::Strict ? "/strict" : "/corner");
            benchmark::RegisterBenchmark(("BM_BuildTables/" + suffix).c_str(),
                                         [name, rule](benchmark::State& s) { Build(s, name, rule); })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("BM_EditTables/" + suffix).c_str(),
                                         [name, rule](benchmark::State& s) { Edits(s, name, rule); })
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(2000);
        }
        benchmark::RegisterBenchmark(("BM_Relabel/" + name).c_str(), [name](benchmark::State& s) { Relabel(s, name); })
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
