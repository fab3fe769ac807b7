// What the edit watch of every Searcher search costs: the watch alone, beside
// the quickest queries a Searcher answers, which it costs the most: goals in
// another region (the region labels answer at once) and goals one step
// away. Run it pinned to one core, e.g. taskset -c 3.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "area/area.h"
#include "area/edit_watch.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

namespace {

constexpr std::int32_t Side = 512;
constexpr std::int32_t WallPercent = 45;
constexpr std::size_t Queries = 4096;

struct Workload {
    AreaHandle area = nullptr;
    std::vector<trailgrid::Query> apart;       // free endpoints in different regions
    std::vector<trailgrid::Query> neighbours;  // free endpoints one straight step apart
};

const Workload& Load() {
    static const Workload workload = [] {
        Workload w;
        w.area = CreateArea(Side);
        std::mt19937 random(11);
        for (std::int32_t y = 1; y < Side - 1; ++y)
            for (std::int32_t x = 1; x < Side - 1; ++x)
                if (static_cast<std::int32_t>(random() % 100) < WallPercent) AddWall(x, y, w.area);
        std::uniform_int_distribution<std::int32_t> coordinate(1, Side - 2);
        trailgrid::Searcher searcher(w.area);
        while (w.apart.size() < Queries || w.neighbours.size() < Queries) {
            const trailgrid::Query q{coordinate(random), coordinate(random), coordinate(random),
                                     coordinate(random)};
            if (IsWall(q.StartX, q.StartY, w.area)) continue;
            if (w.neighbours.size() < Queries && !IsWall(q.StartX + 1, q.StartY, w.area))
                w.neighbours.push_back({q.StartX, q.StartY, q.StartX + 1, q.StartY});
            if (w.apart.size() < Queries && !IsWall(q.GoalX, q.GoalY, w.area) &&
                !searcher.Connected(q.StartX, q.StartY, q.GoalX, q.GoalY))
                w.apart.push_back(q);
        }
        return w;
    }();
    return workload;
}

void BM_EditWatch(benchmark::State& state) {
    const TrailgridArea& area = *Load().area;
    for (auto _ : state) {
        const EditWatch watch(area);
        benchmark::DoNotOptimize(watch.Edited());
    }
}

void Search(benchmark::State& state, const std::vector<trailgrid::Query>& queries) {
    trailgrid::Searcher searcher(Load().area);
    PathList path;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(searcher.Search(trailgrid::SearchKind::JumpPoints, queries[next], &path));
        if (++next == queries.size()) next = 0;
    }
}

void BM_SearcherOtherRegion(benchmark::State& state) { Search(state, Load().apart); }
void BM_SearcherOneStep(benchmark::State& state) { Search(state, Load().neighbours); }

BENCHMARK(BM_EditWatch);
BENCHMARK(BM_SearcherOtherRegion);
BENCHMARK(BM_SearcherOneStep);

}  // namespace

BENCHMARK_MAIN();
