// Soak of the capabilities beside the five searches: 10^5 queries of every
// kind that the options record and the any-angle header offer (weighted
// searches of both kinds, agents of sizes 2 and 3, closest cells, budgets,
// jump tables of both rules, slices, nearest of many goals and starts,
// fields, line of sight, smoothing, any-angle searches), on the demo's
// mazes and on randomly walled areas, in chunks of 25: every other chunk
// one by one on the area's Searcher, the others as a FindBatch or an
// AnyAngleBatch call on 1, 2 or 4 threads (from a thread that ends with
// it). Before each chunk the area is edited, a wall, a rectangle's cost or a
// bulk edit in turn, and after its last chunk every edit is undone, so that
// each pass sees the same area. What the area makes lazily (fit maps, jump
// tables, terrain, labels) and what each Searcher keeps for reuse has its
// size after the first pass or, for batch threads, is gone with them: the
// live heap blocks after the last pass must equal those after the first,
// else the benchmark ends with an error. Counters: those blocks, and the
// peak resident memory (KiB) after the first, the fifth and the last pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "maze_generator.h"
#include "support/counting_malloc.h"
#include "trailgrid/any_angle.h"
#include "trailgrid/maps.h"
#include "trailgrid/searcher.h"
#include "trailgrid/terrain.h"
#include "trailgrid/trailgrid.h"

namespace {

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

constexpr std::int64_t QueriesPerLayout = 50000;
constexpr std::size_t ChunkQueries = 25;
constexpr std::size_t ChunksPerArea = 5;
constexpr std::size_t BatchThreads[] = {1, 2, 4};
constexpr std::int64_t WarmPasses = 5;
constexpr std::int32_t MazeSteps[] = {MinimumMazeStep, 4, 10, MaximumMazeStep};
struct RandomLayout {
    std::int32_t side;
    std::int32_t wallPercent;
};
constexpr RandomLayout RandomLayouts[] = {{128, 25}, {256, 20}, {512, 10}, {512, 25}};

// The kinds of query, in the order the one-by-one chunks take them.
enum class Kind {
    WeightedPoints, WeightedAStar, Agent2, Agent3, Closest, Budget, Tables, StrictTables, Slices, Nearest,
    FromNearest, Field, Sight, Smooth, AnyAngle, Count
};

struct Chunk {
    std::vector<trailgrid::Query> queries;
    PathPoint wall;       // a free cell walled before the chunk
    PathPoint costs;      // the corner of a 6 x 6 rectangle of cost 9
    PathPoint block;      // the corner of a 3 x 3 block placed from a bitmap
};

struct Area {
    AreaHandle handle;
    std::int32_t side;
    std::vector<Chunk> chunks;
};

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

void ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void AddChunks(Area& area, std::mt19937& random) {
    std::uniform_int_distribution<std::int32_t> coordinate(1, area.side - 8);
    const auto freeCell = [&] {
        PathPoint p;
        do p = {coordinate(random), coordinate(random)};
        while (IsWall(p.X, p.Y, area.handle));
        return p;
    };
    for (std::size_t c = 0; c < ChunksPerArea; ++c) {
        Chunk chunk;
        for (std::size_t i = 0; i < ChunkQueries; ++i) {
            const PathPoint s = freeCell(), g = freeCell();
            chunk.queries.push_back({s.X, s.Y, g.X, g.Y});
        }
        chunk.wall = freeCell();
        chunk.costs = {coordinate(random), coordinate(random)};
        chunk.block = {coordinate(random), coordinate(random)};
        area.chunks.push_back(chunk);
    }
}

std::vector<Area>& Mazes() {
    static std::vector<Area> areas = [] {
        std::vector<Area> made;
        std::mt19937 random(27);
        for (const std::int32_t step : MazeSteps) {
            Area a{CreateArea(DemoAreaSide), DemoAreaSide, {}};
            GenerateMazeWalls(a.handle, step,
                              [&](std::int32_t n) { return std::uniform_int_distribution<std::int32_t>(0, n)(random); });
            AddChunks(a, random);
            made.push_back(a);
        }
        return made;
    }();
    return areas;
}

std::vector<Area>& RandomAreas() {
    static std::vector<Area> areas = [] {
        std::vector<Area> made;
        std::mt19937 random(28);
        for (const RandomLayout& layout : RandomLayouts) {
            Area a{CreateArea(layout.side), layout.side, {}};
            for (std::int32_t y = 1; y < layout.side - 1; ++y)
                for (std::int32_t x = 1; x < layout.side - 1; ++x)
                    if (static_cast<std::int32_t>(random() % 100) < layout.wallPercent) AddWall(x, y, a.handle);
            AddChunks(a, random);
            made.push_back(a);
        }
        return made;
    }();
    return areas;
}

// What each area keeps from pass to pass: its Searchers and the bitmaps
// that undo its bulk edits.
struct Kept {
    trailgrid::Searcher searcher;
    trailgrid::AnyAngleSearcher anyAngle;
    PathList path, smooth;
    std::vector<trailgrid::AnyAnglePoint> points;
    std::vector<double> field;
    std::vector<std::vector<std::uint8_t>> blocks;  // per chunk, the 3 x 3 cells before its bulk edit
};

SearchOptions OptionsOf(Kind kind) {
    SearchOptions o;
    switch (kind) {
    case Kind::WeightedPoints: o.Terrain = trailgrid::TerrainSearch::JumpPoints; break;
    case Kind::WeightedAStar: o.Terrain = trailgrid::TerrainSearch::AStar; break;
    case Kind::Agent2: o.AgentSize = 2; break;
    case Kind::Agent3: o.AgentSize = 3; break;
    case Kind::Closest: o.ClosestIfUnreachable = true; break;
    case Kind::Budget: o.MaxRecords = 500; break;
    case Kind::Tables: o.UseJumpTables = true; break;
    case Kind::StrictTables:
        o.UseJumpTables = true;
        o.Rule = trailgrid::CornerRule::Strict;
        break;
    default: break;
    }
    return o;
}

// One query of kind; whether it found something.
bool Ask(Kind kind, const Area& area, Kept& kept, const trailgrid::Query& q) {
    trailgrid::Searcher& s = kept.searcher;
    const PathPoint start{q.StartX, q.StartY}, goal{q.GoalX, q.GoalY};
    switch (kind) {
    case Kind::Slices: {
        if (s.Begin(q, SearchOptions{}) != SearchResult::Searching) return false;
        SearchAnswer a;
        while ((a = s.Continue(64, &kept.path)).Result == SearchResult::Searching) {
        }
        return a.Result == SearchResult::Found;
    }
    case Kind::Nearest:
    case Kind::FromNearest: {
        const PathPoint many[] = {goal, {q.GoalY, q.GoalX}, {q.StartY, q.GoalX}};
        return (kind == Kind::Nearest ? s.FindNearest(start, many, 3, {}, &kept.path)
                                      : s.FindFromNearest(many, 3, start, {}, &kept.path))
                   .Result == SearchResult::Found;
    }
    case Kind::Field: {
        trailgrid::FieldBounds bounds;
        bounds.MaxDistance = 40;
        kept.field.resize(static_cast<std::size_t>(area.side) * static_cast<std::size_t>(area.side));
        return s.Field(&start, 1, {}, bounds, kept.field.data(), nullptr, kept.field.size()).Result ==
               SearchResult::Found;
    }
    case Kind::Sight: return trailgrid::LineOfSight(area.handle, q.StartX, q.StartY, q.GoalX, q.GoalY);
    case Kind::Smooth:
        return s.Find(q, {}, &kept.path).Result == SearchResult::Found &&
               trailgrid::Smooth(area.handle, kept.path, &kept.smooth) == trailgrid::SmoothResult::Smoothed;
    case Kind::AnyAngle: return kept.anyAngle.Find(q, {}, &kept.points).Result == SearchResult::Found;
    default: return s.Find(q, OptionsOf(kind), &kept.path).Result == SearchResult::Found;
    }
}

// The area's edit before chunk c: a wall, a rectangle's cost or a bulk edit in turn.
void Edit(const Area& area, Kept& kept, std::size_t c) {
    const Chunk& chunk = area.chunks[c];
    switch (c % 3) {
    case 0: AddWall(chunk.wall.X, chunk.wall.Y, area.handle); break;
    case 1: trailgrid::SetRectangleCost(area.handle, chunk.costs.X, chunk.costs.Y, 6, 6, 9); break;
    default: {
        std::vector<std::uint8_t>& before = kept.blocks[c];
        before.assign(3, 0);
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 3; ++x)
                if (IsWall(chunk.block.X + x, chunk.block.Y + y, area.handle))
                    before[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80u >> x);
        const std::uint8_t cross[3] = {0x40, 0xE0, 0x40};
        trailgrid::PlaceWalls(area.handle, chunk.block.X, chunk.block.Y, cross, 3, 3, 1);
    }
    }
}

// Every edit of the area undone, the last first.
void Undo(const Area& area, Kept& kept) {
    for (std::size_t c = area.chunks.size(); c-- > 0;) {
        const Chunk& chunk = area.chunks[c];
        switch (c % 3) {
        case 0: DeleteWall(chunk.wall.X, chunk.wall.Y, area.handle); break;
        case 1: trailgrid::SetRectangleCost(area.handle, chunk.costs.X, chunk.costs.Y, 6, 6, 1); break;
        default:
            trailgrid::PlaceWalls(area.handle, chunk.block.X, chunk.block.Y, kept.blocks[c].data(), 3, 3, 1);
        }
    }
}

// NB: every pass asks the same kinds of the same queries, so that what the
// Searchers keep has its full size after the first.
std::int64_t Pass(const std::vector<Area>& areas, std::vector<Kept>& kept) {
    std::int64_t found = 0;
    std::size_t chunkIndex = 0;
    constexpr auto Kinds = static_cast<std::size_t>(Kind::Count);
    for (std::size_t a = 0; a < areas.size(); ++a) {
        const Area& area = areas[a];
        for (std::size_t c = 0; c < area.chunks.size(); ++c, ++chunkIndex) {
            Edit(area, kept[a], c);
            const std::vector<trailgrid::Query>& queries = area.chunks[c].queries;
            if (chunkIndex % 2 == 0) {
                for (std::size_t i = 0; i < queries.size(); ++i)
                    found += Ask(static_cast<Kind>((chunkIndex + i) % Kinds), area, kept[a], queries[i]);
                continue;
            }
            const std::size_t threads = BatchThreads[(chunkIndex / 2) % std::size(BatchThreads)];
            const Kind kind = static_cast<Kind>((chunkIndex / 2) % 9);
            // NB: from a thread of its own, which ends with the call, so that
            // what its threads keep for reuse is gone before blocks are counted.
            std::thread caller([&] {
                if ((chunkIndex / 2) % 4 == 3) {
                    trailgrid::AnyAngleBatchResults results;
                    trailgrid::AnyAngleBatch(area.handle, queries.data(), queries.size(), {}, threads, results);
                    for (const trailgrid::AnyAngleAnswer& r : results.Answers) found += r.Result == SearchResult::Found;
                } else {
                    trailgrid::BatchResults results;
                    trailgrid::FindBatch(area.handle, queries.data(), queries.size(), OptionsOf(kind), threads, results);
                    for (const SearchResult r : results.Results) found += r == SearchResult::Found;
                }
            });
            caller.join();
        }
        Undo(area, kept[a]);
    }
    return found;
}

void SoakCapabilities(benchmark::State& state, std::vector<Area>& (*layouts)()) {
    const std::vector<Area>& areas = layouts();
    std::vector<Kept> kept;
    for (const Area& a : areas)
        kept.push_back(Kept{trailgrid::Searcher(a.handle), trailgrid::AnyAngleSearcher(a.handle), {}, {}, {}, {},
                            std::vector<std::vector<std::uint8_t>>(a.chunks.size())});
    ResetPeakResident();
    std::int64_t found = Pass(areas, kept);
    const std::int64_t blocksFirst = liveBlocks.load();
    const std::int64_t peakFirst = PeakResidentKiB();
    std::int64_t peakWarm = 0, passes = 1;
    for (auto _ : state) {
        found += Pass(areas, kept);
        if (++passes == WarmPasses) peakWarm = PeakResidentKiB();
    }
    const std::int64_t blocksLast = liveBlocks.load();
    const double queries = static_cast<double>(passes) * static_cast<double>(areas.size() * ChunksPerArea * ChunkQueries);
    state.counters["queries"] = queries;
    state.counters["blocks_first"] = static_cast<double>(blocksFirst);
    state.counters["blocks_last"] = static_cast<double>(blocksLast);
    state.counters["peak_first_KiB"] = static_cast<double>(peakFirst);
    state.counters["peak_warm_KiB"] = static_cast<double>(peakWarm);
    state.counters["peak_last_KiB"] = static_cast<double>(PeakResidentKiB());
    state.counters["found_share"] = static_cast<double>(found) / queries;
    if (blocksLast != blocksFirst) {
        const std::string error = "the live heap blocks went from " + std::to_string(blocksFirst) + " to " +
                                  std::to_string(blocksLast);
        state.SkipWithError(error.c_str());
    }
}

void RegisterAll() {
    // One iteration is a pass; the first, uncounted, makes what is kept.
    const std::int64_t passes = QueriesPerLayout / static_cast<std::int64_t>(4 * ChunksPerArea * ChunkQueries) - 1;
    for (const auto& [layout, make] : {std::pair{"mazes", &Mazes}, std::pair{"random", &RandomAreas}})
        benchmark::RegisterBenchmark((std::string("SoakCapabilities/") + layout).c_str(), SoakCapabilities, make)
            ->Iterations(passes)
            ->Unit(benchmark::kMillisecond);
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
