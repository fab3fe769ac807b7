// Large areas (sides 4096 and 16384; open, or 40 % random walls): the time
// of a relabel from scratch, the median optimal search between free cells of
// one region under each rule, and the memory per cell of the bitmaps, the
// labels and the search's node table, records and open list after the
// queries. Run pinned to one core:
//   taskset -c 3 build/rel/bench/large_area_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "area/area.h"
#include "area/region_labels.h"
#include "optimal/optimal_search.h"

namespace {

// NB: walls go straight into the bitmaps of a new area, before anything has
// labels or searches on it: 10^8 AddWall calls would take longer than the
// measurements.
AreaHandle LargeArea(std::int32_t side, int wallPercent) {
    const AreaHandle area = CreateArea(side);
    if (!area || wallPercent == 0) return area;
    std::mt19937_64 generator(12345u);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (percent(generator) < wallPercent) {
                area->RowBitmap[static_cast<std::int64_t>(y) * area->BytesPerRow + x / 8] |=
                    static_cast<std::uint8_t>(0x80u >> (x & 7));
                area->ColumnBitmap[static_cast<std::int64_t>(x) * area->BytesPerRow + y / 8] |=
                    static_cast<std::uint8_t>(0x80u >> (y & 7));
            }
    return area;
}

template <class T>
double BytesOf(const std::vector<T>& v) {
    return static_cast<double>(v.capacity() * sizeof(T));
}

double LabelBytes(const RegionLabels& labels) {
    return BytesOf(labels.Free) + BytesOf(labels.RunStarts) + BytesOf(labels.RunsBefore) + BytesOf(labels.RunSets) +
           BytesOf(labels.Parent) + BytesOf(labels.Rank);
}

double SearchBytes(const OptimalContext& context) {
    double pages = 0;
    for (const auto& page : context.Table.Pages) pages += page ? 1 : 0;
    return pages * sizeof(std::uint64_t) * (std::size_t{1} << (2 * PageShift)) +
           BytesOf(context.Table.Pages) + BytesOf(context.Narrow.Records) + BytesOf(context.Narrow.Open) +
           BytesOf(context.Wide.Records) + BytesOf(context.Wide.Open);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One iteration: a relabel from scratch.
void BM_Relabel(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const AreaHandle area = LargeArea(side, static_cast<int>(state.range(1)));
    RegionLabels labels;
    for (auto _ : state) benchmark::DoNotOptimize(LabelRegions(labels, ViewOf(area)));
    const double cells = static_cast<double>(side) * side;
    state.counters["bitmap_B/cell"] = 2.0 * static_cast<double>(area->BytesPerRow) * side / cells;
    state.counters["labels_B/cell"] = LabelBytes(labels) / cells;
    state.counters["regions"] = static_cast<double>(labels.Parent.size());
    DeleteArea(area);
}
BENCHMARK(BM_Relabel)->ArgsProduct({{4096, 16384}, {0, 40}})->Unit(benchmark::kMillisecond)->Iterations(3);

// Iterations are queries, random pairs of free cells of one region, timed
// one by one for the median.
void BM_Optimal(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const auto rule = state.range(2) ? trailgrid::CornerRule::Strict : trailgrid::CornerRule::Corner;
    const AreaHandle area = LargeArea(side, static_cast<int>(state.range(1)));
    RegionLabels labels;
    LabelRegions(labels, ViewOf(area));
    std::mt19937 generator(777u);
    std::uniform_int_distribution<std::int32_t> coordinate(1, side - 2);
    const auto freeCell = [&] {
        for (;;) {
            const std::int32_t x = coordinate(generator), y = coordinate(generator);
            if (!WallAt(ViewOf(area), x, y)) return std::pair{x, y};
        }
    };
    OptimalContext context;
    std::vector<double> micros;
    std::int64_t records = 0;
    for (auto _ : state) {
        std::pair<std::int32_t, std::int32_t> start, goal;
        do {
            start = freeCell();
            goal = freeCell();
        } while (RegionOfCell(labels, start.first, start.second) != RegionOfCell(labels, goal.first, goal.second));
        double length = 0;
        const auto began = std::chrono::steady_clock::now();
        const trailgrid::SearchResult result = FindOptimalPath(ViewOf(area), rule, start.first, start.second,
                                                               goal.first, goal.second, context, nullptr, false,
                                                               &length, &records);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
        if (result != trailgrid::SearchResult::Found) state.SkipWithError("a query in one region found no path");
        benchmark::DoNotOptimize(length);
    }
    const double cells = static_cast<double>(side) * side;
    state.counters["median_us"] = Median(micros);
    state.counters["search_B/cell"] = SearchBytes(context) / cells;
    state.counters["records_last"] = static_cast<double>(records);
    DeleteArea(area);
}
BENCHMARK(BM_Optimal)
    ->ArgsProduct({{4096}, {0, 40}, {0, 1}})
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Optimal)
    ->ArgsProduct({{16384}, {0, 40}, {0, 1}})
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
