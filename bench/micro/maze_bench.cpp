// The demo's maze generation on its area, and the redraw that follows it in
// the demo, so the two can be compared in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "maze_generator.h"
#include "trailgrid/trailgrid.h"

namespace {

constexpr std::int32_t Side = DemoAreaSide;

RandomSource Seeded(std::mt19937& generator) {
    return [&generator](std::int32_t n) {
        return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
    };
}

void BM_GenerateMaze(benchmark::State& state) {
    const auto step = static_cast<std::int32_t>(state.range(0));
    const AreaHandle area = CreateArea(Side);
    std::mt19937 generator(12345u);
    const RandomSource random = Seeded(generator);
    for (auto _ : state) {
        GenerateMazeWalls(area, step, random);
        benchmark::ClobberMemory();
    }
    DeleteArea(area);
}
BENCHMARK(BM_GenerateMaze)->Arg(MinimumMazeStep)->Arg(10)->Arg(MaximumMazeStep)->Unit(benchmark::kMillisecond);

// The demo's wall redraw: the image filled black, then one IsWall per cell,
// row by row, a wall painting its pixel blue.
void BM_RedrawWalls(benchmark::State& state) {
    const AreaHandle area = CreateArea(Side);
    std::mt19937 generator(12345u);
    GenerateMazeWalls(area, 10, Seeded(generator));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(Side) * Side * 3);
    for (auto _ : state) {
        std::fill(image.begin(), image.end(), std::uint8_t{0});
        for (std::int32_t y = 0; y < Side; ++y) {
            for (std::int32_t x = 0; x < Side; ++x) {
                if (IsWall(x, y, area)) image[(static_cast<std::size_t>(y) * Side + x) * 3 + 2] = 255;
            }
        }
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    DeleteArea(area);
}
BENCHMARK(BM_RedrawWalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
