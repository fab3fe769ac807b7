// Terrain searches in slices against Find for the same queries: for agents
// of size 3, which Find serves by the same spread, the ratio is what the
// pauses cost; for size one, what the spread costs beside the weighted jump
// search. A 256 x 256 area, 5 % random walls, blobs of costs 1, 2, 4 and 8.
// Run with --benchmark_enable_random_interleaving=true and repetitions,
// pinned to one core: the ratios are what counts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "checks/agent_fit.h"
#include "checks/owned_area.h"
#include "support/random_area.h"
#include "support/random_terrain.h"
#include "trailgrid/searcher.h"
#include "trailgrid/terrain.h"

namespace {

constexpr std::int32_t Side = 256;

struct Setup {
    Terrain Ground;
    OwnedArea Area;
    std::vector<trailgrid::Query> Queries;

    explicit Setup(std::int32_t size)
        : Ground(RandomTerrain(RandomWalls(Side, 0.05, 777), CostKind::Blobs, 777)), Area(Ground.Cells) {
        LayTerrain(Area.Handle(), Ground);
        // Far apart queries between positions where the agent fits.
        const Grid positions = AgentPositions(Ground.Cells, size);
        std::mt19937 random(777);
        std::uniform_int_distribution<std::int32_t> at(1, Side - 1 - size);
        while (Queries.size() < 20) {
            const trailgrid::Query q{at(random), at(random), at(random), at(random)};
            const bool far = std::abs(q.StartX - q.GoalX) + std::abs(q.StartY - q.GoalY) > Side / 2;
            if (far && !positions.Wall(q.StartX, q.StartY) && !positions.Wall(q.GoalX, q.GoalY)) Queries.push_back(q);
        }
    }
};

trailgrid::SearchOptions Options(std::int32_t size) {
    trailgrid::SearchOptions options;
    options.Terrain = trailgrid::TerrainSearch::JumpPoints;
    options.AgentSize = size;
    return options;
}

// Args: the agent size.
void BM_Find(benchmark::State& state) {
    const auto size = static_cast<std::int32_t>(state.range(0));
    const Setup setup(size);
    trailgrid::Searcher searcher(setup.Area.Handle());
    const trailgrid::SearchOptions options = Options(size);
    PathList path;
    for (auto _ : state)
        for (const trailgrid::Query& q : setup.Queries) benchmark::DoNotOptimize(searcher.Find(q, options, &path));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(setup.Queries.size()));
}
BENCHMARK(BM_Find)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Args: the agent size, the records per slice.
void BM_Slices(benchmark::State& state) {
    const auto size = static_cast<std::int32_t>(state.range(0));
    const std::int64_t slice = state.range(1);
    const Setup setup(size);
    trailgrid::Searcher searcher(setup.Area.Handle());
    const trailgrid::SearchOptions options = Options(size);
    PathList path;
    std::int64_t slices = 0;
    for (auto _ : state)
        for (const trailgrid::Query& q : setup.Queries) {
            trailgrid::SearchResult result = searcher.Begin(q, options);
            while (result == trailgrid::SearchResult::Searching) {
                result = searcher.Continue(slice, &path).Result;
                ++slices;
            }
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(setup.Queries.size()));
    state.counters["slices_per_query"] =
        benchmark::Counter(static_cast<double>(slices) /
                           static_cast<double>(state.iterations() * static_cast<std::int64_t>(setup.Queries.size())));
}
BENCHMARK(BM_Slices)->Args({1, 256})->Args({1, 1 << 30})->Args({3, 256})->Args({3, 1 << 30})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
