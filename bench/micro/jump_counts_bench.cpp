// What the jump point search does per query on each benchmark map, counted
// by the search's counting copy: records expanded, successors offered,
// records made, cells reached by diagonal runs and the scans they start (a
// row and a column scan each), and straight scans from expanded records. The queries are the
// ones that trailgrid-bench --sample 300 runs, so the counts explain its
// times. The counters are means per query; the time of a pass means
// nothing here.
//
// Filter with --benchmark_filter, e.g. 'maze512'.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/map_folder.h"
#include "jump_counts.h"
#include "searcher/classic_components.h"
#include "workload_builder.h"

namespace {

constexpr std::int64_t SampledQueries = 300;

void CountMap(benchmark::State& state, const std::string& path) {
    Options options;
    options.MapPath = path;
    options.Sample = SampledQueries;
    std::string error;
    const auto workload = BuildWorkload(options, error);
    if (!workload) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<Query>& queries = workload->Queries;
    const AreaView view = ViewOf(workload->Area.Handle());
    JumpCounts counts;
    for (auto _ : state) {
        counts = JumpCounts{};
        for (const Query& q : queries) {
            ClassicComponents components;
            components.MakeTable(view.Side);
            components.MakeHeap();
            if (!components.Table || !components.Heap) {
                state.SkipWithError("the components could not be made");
                return;
            }
            const trailgrid::Query inArea = workload->InArea(q);
            CountJumpPath(view, inArea.StartX, inArea.StartY, inArea.GoalX, inArea.GoalY,
                          components.Table, components.Heap, counts);
        }
    }
    const auto perQuery = [&queries](std::int64_t total) {
        return static_cast<double>(total) / static_cast<double>(queries.size());
    };
    state.counters["queries"] = static_cast<double>(queries.size());
    state.counters["expansions"] = perQuery(counts.Expansions);
    state.counters["successors"] = perQuery(counts.Successors);
    state.counters["records"] = perQuery(counts.Records);
    state.counters["diagonal_cells"] = perQuery(counts.DiagonalCells);
    state.counters["diagonal_scans"] = perQuery(2 * counts.DiagonalCells);
    state.counters["straight_scans"] = perQuery(counts.StraightScans);
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::string& map : MapFilesIn(TRAILGRID_MAPS_DIR))
        benchmark::RegisterBenchmark(("JumpCounts/" + std::filesystem::path(map).stem().string()).c_str(), CountMap,
                                     map)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
