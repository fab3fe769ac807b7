// Soak: 10^5 searches of each kind, half on the demo's mazes and half on
// randomly walled areas of several sides, the same queries pass after pass. A
// search keeps nothing once it returns, and what the node table and the path
// list keep for reuse has reached its size by the end of the first pass, so
// from then on the number of live heap blocks at the end of a pass must stay
// exactly the same; a benchmark where it grew ends with an error. The
// counters give it after the first and the last pass, with the peak resident
// memory of each benchmark at the same two points (KiB), which may still move
// by a few pages as the allocator lays out its heap. The A* runs take
// longest; run the kinds side by side with --benchmark_filter=JPS_ONLY,
// =JPS_pathfind, =A_pathfind and =Searcher.
//
// Soak/*/Searcher runs the same queries through trailgrid::Searcher: in
// chunks of one area's queries, every other chunk one by one on that area's
// Searcher (the five searches and Connected in turn, both corner rules) and
// the others as one batch call on 1, 2 or 4 threads (made from a thread that
// ends with it). Before each chunk a wall
// is added to the area, and after its last chunk they are all deleted again,
// so every pass sees the same walls and must end with the same live blocks.
//
// Limits/LargestSide creates areas of side 2^k for rising k until one is
// refused and reports the largest k that was accepted on this machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "maze_generator.h"
#include "support/counting_malloc.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

namespace {

using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);

constexpr std::int64_t SearchesPerLayout = 50000;
// The queries are run in passes; the first one brings what the library keeps
// for reuse to its full size.
constexpr std::size_t QueriesPerPass = 500;
constexpr std::uint32_t Seed = 7;
constexpr std::int32_t MazeSteps[] = {MinimumMazeStep, 4, 10, MaximumMazeStep};
// Searcher soak: queries per chunk, and the batch calls' thread counts in turn.
constexpr std::size_t ChunkQueries = 25;
constexpr std::size_t BatchThreads[] = {1, 2, 4};
// The peak memory of the Searcher soak is also given after this many passes:
// it rises over the first few, as the batch threads' node tables grow to the
// largest queries each thread happens to draw at the same time as the others.
constexpr std::int64_t WarmPasses = 5;

struct RandomLayout {
    std::int32_t side;
    std::int32_t wallPercent;
};
constexpr RandomLayout RandomLayouts[] = {{128, 35}, {256, 30}, {512, 20}, {512, 35}};

struct Query {
    AreaHandle area;
    std::int32_t startX, startY, goalX, goalY;
};

// The areas live until the program ends. Each area's queries follow one
// another, QueriesPerPass / areas of them.
struct Workload {
    std::vector<Query> queries;
    // Per area, in the order of its queries: free inner cells that the
    // Searcher soak walls up and frees again, one per chunk.
    std::vector<std::vector<PathPoint>> editCells;
};

// Peak resident set size of the process in KiB, from the kernel.
std::int64_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::int64_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// Lowers the peak to the present resident size, so that each benchmark
// measures its own peak and not one left by an earlier, larger one.
void ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Free inner cells, drawn uniformly, as start and goal of each query, and as
// the cells the Searcher soak edits.
void AddQueries(Workload& workload, AreaHandle area, std::int32_t side, std::size_t count, std::mt19937& random) {
    std::uniform_int_distribution<std::int32_t> coordinate(1, side - 2);
    const auto freeCell = [&](std::int32_t& x, std::int32_t& y) {
        do {
            x = coordinate(random);
            y = coordinate(random);
        } while (IsWall(x, y, area));
    };
    for (std::size_t i = 0; i < count; ++i) {
        Query query{area, 0, 0, 0, 0};
        freeCell(query.startX, query.startY);
        freeCell(query.goalX, query.goalY);
        workload.queries.push_back(query);
    }
    std::vector<PathPoint>& edits = workload.editCells.emplace_back();
    for (std::size_t i = 0; i < count / ChunkQueries; ++i) {
        PathPoint& cell = edits.emplace_back();
        freeCell(cell.X, cell.Y);
    }
}

Workload& Mazes() {
    static Workload workload = [] {
        Workload w;
        std::mt19937 random(Seed);
        for (const std::int32_t step : MazeSteps) {
            AreaHandle area = CreateArea(DemoAreaSide);
            GenerateMazeWalls(area, step, [&](std::int32_t n) {
                return std::uniform_int_distribution<std::int32_t>(0, n)(random);
            });
            AddQueries(w, area, DemoAreaSide, QueriesPerPass / std::size(MazeSteps), random);
        }
        return w;
    }();
    return workload;
}

Workload& RandomAreas() {
    static Workload workload = [] {
        Workload w;
        std::mt19937 random(Seed + 1);
        for (const RandomLayout& layout : RandomLayouts) {
            AreaHandle area = CreateArea(layout.side);
            for (std::int32_t y = 1; y < layout.side - 1; ++y)
                for (std::int32_t x = 1; x < layout.side - 1; ++x)
                    if (static_cast<std::int32_t>(random() % 100) < layout.wallPercent) AddWall(x, y, area);
            AddQueries(w, area, layout.side, QueriesPerPass / std::size(RandomLayouts), random);
        }
        return w;
    }();
    return workload;
}

void Soak(benchmark::State& state, Search search, Workload& (*layouts)()) {
    const Workload& workload = layouts();
    PathList path;
    std::int64_t found = 0;
    const auto run = [&](const Query& q) { return search(q.startX, q.startY, q.goalX, q.goalY, q.area, &path); };

    ResetPeakResident();
    for (const Query& q : workload.queries) found += run(q);
    const std::int64_t blocksFirst = liveBlocks;
    const std::int64_t peakFirst = PeakResidentKiB();
    found = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        found += run(workload.queries[next]);
        if (++next == workload.queries.size()) next = 0;
    }
    const std::int64_t blocksLast = liveBlocks;
    const std::int64_t peakLast = PeakResidentKiB();

    state.counters["blocks_first"] = static_cast<double>(blocksFirst);
    state.counters["blocks_last"] = static_cast<double>(blocksLast);
    state.counters["peak_first_KiB"] = static_cast<double>(peakFirst);
    state.counters["peak_last_KiB"] = static_cast<double>(peakLast);
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    if (blocksLast != blocksFirst) {
        const std::string error = "the live heap blocks went from " + std::to_string(blocksFirst) + " to " +
                                  std::to_string(blocksLast);
        state.SkipWithError(error.c_str());
    }
}

// One pass of the Searcher soak over every area of the workload; returns the
// paths found (Connected: the cells joined).
std::int64_t SearcherPass(const Workload& workload, std::vector<trailgrid::Searcher>& searchers, PathList& path,
                          trailgrid::BatchResults& results, std::vector<trailgrid::Query>& chunk) {
    using trailgrid::SearchKind;
    using trailgrid::SearchResult;
    constexpr SearchKind Kinds[] = {SearchKind::JumpPoints, SearchKind::JumpCells, SearchKind::AStar,
                                    SearchKind::Optimal, SearchKind::OptimalCells};
    const std::size_t perArea = workload.queries.size() / searchers.size();
    std::int64_t found = 0;
    std::size_t chunkIndex = 0;
    for (std::size_t a = 0; a < searchers.size(); ++a) {
        trailgrid::Searcher& searcher = searchers[a];
        const AreaHandle area = searcher.Area();
        const std::vector<PathPoint>& edits = workload.editCells[a];
        for (std::size_t c = 0; c < edits.size(); ++c, ++chunkIndex) {
            AddWall(edits[c].X, edits[c].Y, area);
            const Query* first = &workload.queries[a * perArea + c * ChunkQueries];
            const auto rule = chunkIndex % 4 < 2 ? trailgrid::CornerRule::Corner : trailgrid::CornerRule::Strict;
            if (chunkIndex % 2 == 0) {
                for (std::size_t i = 0; i < ChunkQueries; ++i) {
                    const Query& q = first[i];
                    searcher.SetRule(i % 2 == 0 ? trailgrid::CornerRule::Corner : trailgrid::CornerRule::Strict);
                    const std::size_t kind = (chunkIndex + i) % (std::size(Kinds) + 1);
                    if (kind == std::size(Kinds)) {
                        found += searcher.Connected(q.startX, q.startY, q.goalX, q.goalY);
                        continue;
                    }
                    double length = 0;
                    found += searcher.Search(Kinds[kind], {q.startX, q.startY, q.goalX, q.goalY}, &path, &length) ==
                             SearchResult::Found;
                }
            } else {
                chunk.clear();
                for (std::size_t i = 0; i < ChunkQueries; ++i)
                    chunk.push_back({first[i].startX, first[i].startY, first[i].goalX, first[i].goalY});
                const SearchKind kind = Kinds[(chunkIndex / 2) % std::size(Kinds)];
                const std::size_t threads = BatchThreads[(chunkIndex / 2) % std::size(BatchThreads)];
                // NB: from a thread of its own, which ends with the call: every
                // thread keeps one freed node table for reuse, sized by the
                // queries it happened to answer, so the live blocks of two
                // passes compare only once the batch's threads are gone.
                std::thread caller(
                    [&] { trailgrid::SearchBatch(area, chunk.data(), chunk.size(), kind, threads, results, rule); });
                caller.join();
                for (const SearchResult r : results.Results) found += r == SearchResult::Found;
            }
        }
        for (const PathPoint& cell : edits) DeleteWall(cell.X, cell.Y, area);
    }
    return found;
}

void SoakSearcher(benchmark::State& state, Workload& (*layouts)()) {
    const Workload& workload = layouts();
    std::vector<trailgrid::Searcher> searchers;
    for (std::size_t a = 0; a < workload.editCells.size(); ++a)
        searchers.emplace_back(workload.queries[a * (workload.queries.size() / workload.editCells.size())].area);
    PathList path;
    trailgrid::BatchResults results;
    std::vector<trailgrid::Query> chunk;
    chunk.reserve(ChunkQueries);

    ResetPeakResident();
    SearcherPass(workload, searchers, path, results, chunk);
    const std::int64_t blocksFirst = liveBlocks.load();
    const std::int64_t peakFirst = PeakResidentKiB();
    std::int64_t found = 0;
    std::int64_t peakWarm = 0;
    std::int64_t passes = 1;
    for (auto _ : state) {
        found += SearcherPass(workload, searchers, path, results, chunk);
        if (++passes == WarmPasses) peakWarm = PeakResidentKiB();
    }
    const std::int64_t blocksLast = liveBlocks.load();
    const std::int64_t peakLast = PeakResidentKiB();

    const auto queries = static_cast<double>(state.iterations() * workload.queries.size());
    state.counters["queries"] = queries;
    state.counters["blocks_first"] = static_cast<double>(blocksFirst);
    state.counters["blocks_last"] = static_cast<double>(blocksLast);
    state.counters["peak_first_KiB"] = static_cast<double>(peakFirst);
    state.counters["peak_warm_KiB"] = static_cast<double>(peakWarm);
    state.counters["peak_last_KiB"] = static_cast<double>(peakLast);
    state.counters["found_share"] = static_cast<double>(found) / queries;
    if (blocksLast != blocksFirst) {
        const std::string error = "the live heap blocks went from " + std::to_string(blocksFirst) + " to " +
                                  std::to_string(blocksLast);
        state.SkipWithError(error.c_str());
    }
}

void LargestSide(benchmark::State& state) {
    // Refusals report through the handler; keep them off the console.
    SetMessageHandler([](const char*, const char*, void*) {}, nullptr);
    std::int32_t largest = 0;
    for (auto _ : state) {
        for (std::int32_t k = 3; k <= 30; ++k) {
            AreaHandle area = CreateArea(std::int32_t{1} << k);
            if (!area) break;
            largest = k;
            DeleteArea(area);
        }
    }
    SetMessageHandler(nullptr, nullptr);
    state.counters["largest_side_log2"] = largest;
}

void RegisterAll() {
    struct Kind {
        const char* name;
        Search search;
    };
    const Kind kinds[] = {{"JPS_ONLY", JPS_ONLY}, {"JPS_pathfind", JPS_pathfind}, {"A_pathfind", A_pathfind}};
    for (const auto& [layout, make] : {std::pair{"mazes", &Mazes}, std::pair{"random", &RandomAreas}})
        for (const Kind& kind : kinds)
            benchmark::RegisterBenchmark((std::string("Soak/") + layout + "/" + kind.name).c_str(), Soak,
                                         kind.search, make)
                ->Iterations(SearchesPerLayout)
                ->Unit(benchmark::kMicrosecond);
    // One iteration is a pass over the workload's queries.
    for (const auto& [layout, make] : {std::pair{"mazes", &Mazes}, std::pair{"random", &RandomAreas}})
        benchmark::RegisterBenchmark((std::string("Soak/") + layout + "/Searcher").c_str(), SoakSearcher, make)
            ->Iterations(SearchesPerLayout / static_cast<std::int64_t>(QueriesPerPass))
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Limits/LargestSide", LargestSide)->Iterations(1)->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
