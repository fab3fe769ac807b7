// Loading a 512 x 512 map (40 % random walls) into an area, the bulk way
// beside a loop of AddWall over the same cells: the whole load (the area
// made, the cells outside the map walled, the map's walls, the area deleted)
// and the map's walls alone, placed on an area that exists. Compare the
// times of each pair; run it pinned to one core, e.g. taskset -c 3.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "trailgrid/maps.h"
#include "trailgrid/trailgrid.h"

namespace {

constexpr std::int32_t MapSide = 512;
constexpr std::int32_t AreaSideForMap = 1024;  // 512 cells and the ring do not fit 512
constexpr std::int64_t BytesPerRow = MapSide / 8;

struct Map {
    std::vector<std::uint8_t> Cells;  // one byte per cell, row by row
    std::vector<std::uint8_t> Bits;   // the library's bit order
};

const Map& TheMap() {
    static const Map map = [] {
        Map m;
        m.Cells.resize(static_cast<std::size_t>(MapSide) * MapSide);
        m.Bits.resize(static_cast<std::size_t>(BytesPerRow) * MapSide);
        std::mt19937 random(512);
        for (std::int32_t y = 0; y < MapSide; ++y)
            for (std::int32_t x = 0; x < MapSide; ++x)
                if (random() % 100 < 40) {
                    m.Cells[static_cast<std::size_t>(y) * MapSide + x] = 1;
                    m.Bits[static_cast<std::size_t>(y * BytesPerRow + x / 8)] |=
                        static_cast<std::uint8_t>(0x80u >> (x % 8));
                }
        return m;
    }();
    return map;
}

bool MapWall(std::int32_t x, std::int32_t y) {
    return TheMap().Cells[static_cast<std::size_t>(y) * MapSide + x] != 0;
}

void BM_LoadByAddWall(benchmark::State& state) {
    TheMap();
    for (auto _ : state) {
        const AreaHandle area = CreateArea(AreaSideForMap);
        for (std::int32_t y = 0; y < AreaSideForMap; ++y)
            for (std::int32_t x = 0; x < AreaSideForMap; ++x) {
                const bool inMap = x >= 1 && y >= 1 && x <= MapSide && y <= MapSide;
                if (!inMap || MapWall(x - 1, y - 1)) AddWall(x, y, area);
            }
        benchmark::DoNotOptimize(area);
        DeleteArea(area);
    }
}

void BM_LoadFromBits(benchmark::State& state) {
    const Map& map = TheMap();
    for (auto _ : state) {
        const trailgrid::MapResult loaded = trailgrid::AreaFromBits(map.Bits.data(), MapSide, MapSide, BytesPerRow);
        if (loaded.Status != trailgrid::MapStatus::Ok) state.SkipWithError(loaded.Message.c_str());
        benchmark::DoNotOptimize(loaded.Area);
        DeleteArea(loaded.Area);
    }
}

void BM_LoadFromBytes(benchmark::State& state) {
    const Map& map = TheMap();
    for (auto _ : state) {
        const trailgrid::MapResult loaded = trailgrid::AreaFromBytes(map.Cells.data(), MapSide, MapSide, MapSide);
        if (loaded.Status != trailgrid::MapStatus::Ok) state.SkipWithError(loaded.Message.c_str());
        benchmark::DoNotOptimize(loaded.Area);
        DeleteArea(loaded.Area);
    }
}

// NB: the same area each round; AddWall does its whole work on a cell that
// is a wall already, so every round costs the same.
void BM_PlaceByAddWall(benchmark::State& state) {
    TheMap();
    const AreaHandle area = CreateArea(AreaSideForMap);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < MapSide; ++y)
            for (std::int32_t x = 0; x < MapSide; ++x)
                if (MapWall(x, y)) AddWall(x + 1, y + 1, area);
        benchmark::ClobberMemory();
    }
    DeleteArea(area);
}

void BM_PlaceWalls(benchmark::State& state) {
    const Map& map = TheMap();
    const AreaHandle area = CreateArea(AreaSideForMap);
    for (auto _ : state) {
        benchmark::DoNotOptimize(trailgrid::PlaceWalls(area, 1, 1, map.Bits.data(), MapSide, MapSide, BytesPerRow));
        benchmark::ClobberMemory();
    }
    DeleteArea(area);
}

}  // namespace

BENCHMARK(BM_LoadByAddWall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromBits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceByAddWall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceWalls)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
