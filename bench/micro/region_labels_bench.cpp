// Region labels: a relabel from scratch of the demo's densest maze and of a
// large random area, and a query on fresh labels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "area/area.h"
#include "area/region_labels.h"
#include "maze_generator.h"

namespace {

AreaHandle MazeArea(std::int32_t step) {
    const AreaHandle area = CreateArea(512);
    std::mt19937 generator(12345u);
    GenerateMazeWalls(area, step, [&generator](std::int32_t n) {
        return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
    });
    return area;
}

AreaHandle RandomArea(std::int32_t side, double density) {
    const AreaHandle area = CreateArea(side);
    std::mt19937 generator(12345u);
    std::bernoulli_distribution wall(density);
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (wall(generator)) AddWall(x, y, area);
    return area;
}

// Relabels the same labels again and again, as after each edit that may
// split: after the first pass nothing is allocated.
void Relabel(benchmark::State& state, AreaHandle area) {
    RegionLabels labels;
    LabelRegions(labels, ViewOf(area));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LabelRegions(labels, ViewOf(area)));
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = static_cast<double>(labels.RunSets.size());
    state.counters["regions"] = static_cast<double>(labels.Parent.size());
    DeleteArea(area);
}

void BM_RelabelMaze512Step2(benchmark::State& state) { Relabel(state, MazeArea(2)); }
BENCHMARK(BM_RelabelMaze512Step2)->Unit(benchmark::kMicrosecond);

void BM_RelabelMaze512Step10(benchmark::State& state) { Relabel(state, MazeArea(10)); }
BENCHMARK(BM_RelabelMaze512Step10)->Unit(benchmark::kMicrosecond);

void BM_RelabelRandom512Walls40(benchmark::State& state) { Relabel(state, RandomArea(512, 0.4)); }
BENCHMARK(BM_RelabelRandom512Walls40)->Unit(benchmark::kMicrosecond);

void BM_RelabelRandom1024Walls40(benchmark::State& state) { Relabel(state, RandomArea(1024, 0.4)); }
BENCHMARK(BM_RelabelRandom1024Walls40)->Unit(benchmark::kMicrosecond);

void BM_RelabelOpen1024(benchmark::State& state) { Relabel(state, RandomArea(1024, 0.0)); }
BENCHMARK(BM_RelabelOpen1024)->Unit(benchmark::kMicrosecond);

// Connected on fresh labels, random free and walled endpoints.
void BM_ConnectedFresh1024Walls40(benchmark::State& state) {
    const AreaHandle area = RandomArea(1024, 0.4);
    std::mt19937 generator(7u);
    std::uniform_int_distribution<std::int32_t> coordinate(1, 1022);
    std::vector<std::int32_t> points(4096);
    for (std::int32_t& p : points) p = coordinate(generator);
    FreshLabels(area);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Connected(area, points[i], points[i + 1], points[i + 2], points[i + 3]));
        i = (i + 4) % points.size();
    }
    DeleteArea(area);
}
BENCHMARK(BM_ConnectedFresh1024Walls40);

// A wall deleted and put back in an open area: the deletion joins in place,
// the new wall passes the ring test; the labels stay fresh throughout.
void BM_EditKeepsLabels1024(benchmark::State& state) {
    const AreaHandle area = RandomArea(1024, 0.0);
    FreshLabels(area);
    for (auto _ : state) {
        AddWall(500, 500, area);
        DeleteWall(500, 500, area);
    }
    state.counters["relabels"] = static_cast<double>(area->Labels.load()->Relabels.load());
    DeleteArea(area);
}
BENCHMARK(BM_EditKeepsLabels1024);

// The same in a corridor that loops round a 7 x 7 block, at two cells in
// turn (a wall put back where the last cell was freed would be kept at
// once): the ring test fails and the floods from the wall's two sides meet
// round the loop, which keeps the labels fresh.
void BM_EditInALoopKeepsLabels1024(benchmark::State& state) {
    const AreaHandle area = RandomArea(1024, 0.0);
    for (std::int32_t y = 490; y <= 510; ++y)
        for (std::int32_t x = 490; x <= 510; ++x)
            if (std::max(std::abs(x - 500), std::abs(y - 500)) != 4) AddWall(x, y, area);
    FreshLabels(area);
    std::int32_t x = 496;
    for (auto _ : state) {
        AddWall(x, 500, area);
        DeleteWall(x, 500, area);
        x = 1000 - x;
    }
    state.counters["relabels"] = static_cast<double>(area->Labels.load()->Relabels.load());
    DeleteArea(area);
}
BENCHMARK(BM_EditInALoopKeepsLabels1024);

}  // namespace

BENCHMARK_MAIN();
