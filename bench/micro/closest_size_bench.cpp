// The closest reachable position for agents wider than one cell beside a
// plain search of the same size from the same start to the position it
// reached, on the same 512 x 512 areas and queries (apart, and alternating
// within one benchmark), the scan for the nearest positions alone, and the
// making of the regions' boxes. Run with --benchmark_enable_random_interleaving=true
// and repetitions, pinned to one core: the ratio of BM_Closest to
// BM_PlainToReached per area and size is what counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "agents/agent_area.h"
#include "area/area.h"
#include "area/region_extents.h"
#include "area/region_labels.h"
#include "checks/agent_fit.h"
#include "checks/owned_area.h"
#include "maze_generator.h"
#include "queries/closest_cell.h"
#include "trailgrid/searcher.h"

namespace {

constexpr std::int32_t Side = 512;
constexpr std::size_t QueryCount = 64;

// The areas by number: 0 to 4 the demo's mazes of steps 4, 8, 10, 16 and 32,
// 5 to 7 random walls of 3 %, 10 % and 40 %.
constexpr std::int32_t MazeSteps[] = {4, 8, 10, 16, 32};
constexpr double WallShares[] = {0.03, 0.10, 0.40};

OwnedArea MakeArea(std::int64_t which) {
    OwnedArea area(Side);
    std::mt19937 generator(12345u);
    if (which < 5) {
        GenerateMazeWalls(area.Handle(), MazeSteps[which], [&generator](std::int32_t n) {
            return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
        });
        return area;
    }
    std::bernoulli_distribution wall(WallShares[which - 5]);
    for (std::int32_t y = 1; y < Side - 1; ++y)
        for (std::int32_t x = 1; x < Side - 1; ++x)
            if (wall(generator)) AddWall(x, y, area.Handle());
    return area;
}

// Queries from a free position of the size to any free cell that the size
// cannot reach (a goal where it does not fit, or in another region), as a
// click on the map would give, and each answer's reached position.
struct PartialQueries {
    OwnedArea Area;
    std::vector<trailgrid::Query> Closest;
    std::vector<trailgrid::Query> ToReached;
    std::vector<trailgrid::Query> FromReached;
};

PartialQueries MakeQueries(std::int64_t which, std::int32_t size) {
    PartialQueries out{MakeArea(which), {}, {}, {}};
    const Grid cells = out.Area.Read();
    const Grid positions = AgentPositions(cells, size);
    std::vector<PathPoint> starts;
    std::vector<PathPoint> goals;
    for (std::int32_t y = 1; y < Side - 1; ++y)
        for (std::int32_t x = 1; x < Side - 1; ++x) {
            if (!cells.Wall(x, y)) goals.push_back(PathPoint{x, y});
            if (!positions.Wall(x, y)) starts.push_back(PathPoint{x, y});
        }
    if (starts.empty()) return out;
    std::mt19937 generator(7u);
    trailgrid::Searcher searcher(out.Area.Handle());
    trailgrid::SearchOptions options;
    options.AgentSize = size;
    options.ClosestIfUnreachable = true;
    PathList path;
    for (int tries = 0; tries < 100000 && out.Closest.size() < QueryCount; ++tries) {
        const PathPoint s = starts[std::uniform_int_distribution<std::size_t>(0, starts.size() - 1)(generator)];
        const PathPoint g = goals[std::uniform_int_distribution<std::size_t>(0, goals.size() - 1)(generator)];
        const trailgrid::Query q{s.X, s.Y, g.X, g.Y};
        const trailgrid::SearchAnswer answer = searcher.Find(q, options, &path);
        if (answer.Result != trailgrid::SearchResult::Partial) continue;
        out.Closest.push_back(q);
        out.ToReached.push_back(trailgrid::Query{s.X, s.Y, answer.Reached.X, answer.Reached.Y});
        out.FromReached.push_back(trailgrid::Query{answer.Reached.X, answer.Reached.Y, s.X, s.Y});
    }
    return out;
}

void Arguments(benchmark::internal::Benchmark* b) {
    for (std::int64_t which = 0; which < 8; ++which)
        for (const std::int64_t size : {2, 4, 8}) b->Args({which, size});
}

enum class Kind { Closest, ToReached, FromReached };

void RunQueries(benchmark::State& state, Kind kind) {
    const bool closest = kind == Kind::Closest;
    const auto size = static_cast<std::int32_t>(state.range(1));
    const PartialQueries queries = MakeQueries(state.range(0), size);
    if (queries.Closest.empty()) {
        state.SkipWithError("no partial answers for this size here");
        return;
    }
    const std::vector<trailgrid::Query>& list =
        closest ? queries.Closest : kind == Kind::ToReached ? queries.ToReached : queries.FromReached;
    trailgrid::Searcher searcher(queries.Area.Handle());
    trailgrid::SearchOptions options;
    options.AgentSize = size;
    options.ClosestIfUnreachable = closest;
    PathList path;
    for (const trailgrid::Query& q : list) searcher.Find(q, options, &path);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(searcher.Find(list[i], options, &path));
        i = (i + 1) % list.size();
    }
    state.SetLabel(std::to_string(list.size()) + " queries");
}

void BM_Closest(benchmark::State& state) { RunQueries(state, Kind::Closest); }
BENCHMARK(BM_Closest)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

void BM_PlainToReached(benchmark::State& state) { RunQueries(state, Kind::ToReached); }
BENCHMARK(BM_PlainToReached)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

// The same searches the other way, from the reached position to the start,
// as the search from several equally near positions runs.
void BM_PlainFromReached(benchmark::State& state) { RunQueries(state, Kind::FromReached); }
BENCHMARK(BM_PlainFromReached)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

// Both in one run, a pass over all the queries' closest answers, then one
// over their plain searches, alternating: the counter "ratio" is the
// closest passes' time over the plain passes', free of the load's drift
// between two benchmarks.
void BM_ClosestOverPlain(benchmark::State& state) {
    const auto size = static_cast<std::int32_t>(state.range(1));
    const PartialQueries queries = MakeQueries(state.range(0), size);
    if (queries.Closest.empty()) {
        state.SkipWithError("no partial answers for this size here");
        return;
    }
    trailgrid::Searcher searcher(queries.Area.Handle());
    trailgrid::SearchOptions closest;
    closest.AgentSize = size;
    closest.ClosestIfUnreachable = true;
    trailgrid::SearchOptions plain;
    plain.AgentSize = size;
    PathList path;
    using Clock = std::chrono::steady_clock;
    const auto pass = [&](const std::vector<trailgrid::Query>& list, const trailgrid::SearchOptions& options) {
        const Clock::time_point begin = Clock::now();
        for (const trailgrid::Query& q : list) benchmark::DoNotOptimize(searcher.Find(q, options, &path));
        return std::chrono::duration<double>(Clock::now() - begin).count();
    };
    pass(queries.Closest, closest);
    pass(queries.ToReached, plain);
    double closestTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        closestTime += pass(queries.Closest, closest);
        plainTime += pass(queries.ToReached, plain);
    }
    state.counters["ratio"] = closestTime / plainTime;
    state.counters["closest_us"] = 1e6 * closestTime / static_cast<double>(state.iterations() * queries.Closest.size());
    state.counters["plain_us"] = 1e6 * plainTime / static_cast<double>(state.iterations() * queries.Closest.size());
}
BENCHMARK(BM_ClosestOverPlain)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

// The scan for the nearest positions alone, on the size's fit map and labels.
void BM_NearestScan(benchmark::State& state) {
    const auto size = static_cast<std::int32_t>(state.range(1));
    PartialQueries queries = MakeQueries(state.range(0), size);
    if (queries.Closest.empty()) {
        state.SkipWithError("no partial answers for this size here");
        return;
    }
    AgentArea sized;
    if (SetUpAgentView(queries.Area.Handle(), size, sized) != AgentSetup::Ready) {
        state.SkipWithError("no fit map");
        return;
    }
    const RegionLabels* labels = AgentLabels(queries.Area.Handle(), sized);
    if (!labels) {
        state.SkipWithError("no labels");
        return;
    }
    std::size_t tied = 0;
    for (const trailgrid::Query& q : queries.Closest)
        tied += NearestCells(*labels, sized.View, PathPoint{q.StartX, q.StartY}, q.GoalX, q.GoalY, size).size();
    std::size_t i = 0;
    for (auto _ : state) {
        const trailgrid::Query& q = queries.Closest[i];
        benchmark::DoNotOptimize(
            NearestCells(*labels, sized.View, PathPoint{q.StartX, q.StartY}, q.GoalX, q.GoalY, size));
        i = (i + 1) % queries.Closest.size();
    }
    // How many nearest positions a query has on average: more than one
    // takes the search from all of them.
    state.counters["nearest"] = static_cast<double>(tied) / static_cast<double>(queries.Closest.size());
}
BENCHMARK(BM_NearestScan)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

// The boxes of every region of the size's labels made again, as the first
// closest query after an edit makes them.
void BM_MakeExtents(benchmark::State& state) {
    const auto size = static_cast<std::int32_t>(state.range(1));
    const OwnedArea area = MakeArea(state.range(0));
    AgentArea sized;
    if (SetUpAgentView(area.Handle(), size, sized) != AgentSetup::Ready) {
        state.SkipWithError("no fit map");
        return;
    }
    const RegionLabels* labels = AgentLabels(area.Handle(), sized);
    if (!labels) {
        state.SkipWithError("no labels");
        return;
    }
    for (auto _ : state) {
        labels->Extents.MadeAt.store(RegionExtents::Never);
        benchmark::DoNotOptimize(FreshExtents(*labels));
    }
    state.counters["sets"] = static_cast<double>(labels->Parent.size());
}
BENCHMARK(BM_MakeExtents)
    ->Apply([](auto* b) {
        for (std::int64_t which = 0; which < 8; ++which)
            for (const std::int64_t size : {1, 2, 4, 8}) b->Args({which, size});
    })
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
