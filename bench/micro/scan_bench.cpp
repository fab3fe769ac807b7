// The straight-jump scans, word-parallel against a cell-by-cell walk of the
// same rule, on long free runs and on the rows and columns of the demo's
// mazes. The cells counter is the rate of cells walked (from the start to the
// stopping wall or forced neighbour): G/s reads as cells per nanosecond.
// Compare the two kinds of scan within one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "area/area.h"
#include "maze_generator.h"
#include "scan/scan.h"
#include "trailgrid/trailgrid.h"

namespace {

using ScanFunction = std::int32_t (*)(const AreaView&, std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t,
                                      std::int32_t);

enum class Lines { Rows, Columns };

struct CellStop {
    enum Kind { StartWall, Wall, JumpPoint } kind;
    std::int32_t cell;   // the start, the stopping wall or the jump point
    std::int32_t walked; // cells examined, the start included
};

// One cell at a time: what the scan costs without the packed words.
[[gnu::always_inline]] inline CellStop CellWalk(const AreaView& area, std::int32_t step, std::int32_t p,
                                                std::int32_t line, const std::uint8_t* bitmap) {
    const std::int64_t stride = area.BytesPerRow;
    const auto wall = [bitmap, stride](std::int32_t l, std::int32_t q) {
        return (bitmap[l * stride + (q >> 3)] >> (7 - (q & 7))) & 1;
    };
    if (wall(line, p)) return {CellStop::StartWall, p, 1};
    for (std::int32_t c = p + step;; c += step) {
        const std::int32_t behind = c - step;
        const std::int32_t walked = std::abs(c - p) + 1;
        if (wall(line, c)) return {CellStop::Wall, c, walked};
        if ((wall(line - 1, behind) & ~wall(line - 1, c)) | (wall(line + 1, behind) & ~wall(line + 1, c))) {
            return {CellStop::JumpPoint, behind, walked};
        }
    }
}

[[gnu::always_inline]] inline std::int32_t CellResult(const AreaView& area, CellStop stop, std::int32_t low,
                                                      std::int32_t high, std::int32_t line, std::int32_t goalP,
                                                      std::int32_t goalLine) {
    if (stop.kind == CellStop::StartWall) return area.Side;
    if (line == goalLine && static_cast<std::uint32_t>(low) <= static_cast<std::uint32_t>(goalP) &&
        static_cast<std::uint32_t>(goalP) <= static_cast<std::uint32_t>(high)) {
        return goalP;
    }
    return stop.kind == CellStop::Wall ? 0 : stop.cell;
}

// NB: kept out of line, as the word-parallel scans are to their callers.
[[gnu::noinline]] std::int32_t CellBackward(const AreaView& area, std::int32_t p, std::int32_t line,
                                            const std::uint8_t* bitmap, std::int32_t goalP, std::int32_t goalLine) {
    const CellStop stop = CellWalk(area, -1, p, line, bitmap);
    return CellResult(area, stop, stop.cell, p, line, goalP, goalLine);
}

[[gnu::noinline]] std::int32_t CellForward(const AreaView& area, std::int32_t p, std::int32_t line,
                                           const std::uint8_t* bitmap, std::int32_t goalP, std::int32_t goalLine) {
    const CellStop stop = CellWalk(area, 1, p, line, bitmap);
    return CellResult(area, stop, p, stop.cell, line, goalP, goalLine);
}

std::int32_t StepOf(ScanFunction scan) {
    return scan == &ScanLineBackward || scan == &CellBackward ? -1 : 1;
}

void SetCellRate(benchmark::State& state, std::int64_t cellsPerIteration) {
    state.counters["cells"] = benchmark::Counter(
        static_cast<double>(cellsPerIteration) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A free row of `run` cells between the start and the border wall of an
// empty 1024 x 1024 area; each scan takes the next row.
void BM_FreeRun(benchmark::State& state, ScanFunction scan) {
    constexpr std::int32_t side = 1024;
    const auto run = static_cast<std::int32_t>(state.range(0));
    const AreaHandle area = CreateArea(side);
    const AreaView view = ViewOf(area);
    const std::int32_t start = StepOf(scan) < 0 ? run : side - 1 - run;
    std::int32_t row = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan(view, start, row, view.RowBitmap, 0, -1));
        row = row == side - 2 ? 1 : row + 1;
    }
    SetCellRate(state, run);
    DeleteArea(area);
}

// Every free cell of a demo maze (corridors step - 1 wide) on a sparse
// lattice, scanned along its row and along its column.
void BM_MazeLines(benchmark::State& state, ScanFunction scan) {
    constexpr std::int32_t side = DemoAreaSide;
    const auto step = static_cast<std::int32_t>(state.range(0));
    const AreaHandle area = CreateArea(side);
    std::mt19937 generator(12345);
    GenerateMazeWalls(area, step, [&generator](std::int32_t n) {
        return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
    });
    const AreaView view = ViewOf(area);
    struct Start {
        std::int32_t p, line;
        const std::uint8_t* bitmap;
    };
    std::vector<Start> starts;
    std::int64_t cells = 0;
    for (std::int32_t y = 1; y < side - 1; y += 3) {
        for (std::int32_t x = 1; x < side - 1; x += 5) {
            if (WallAt(view, x, y)) continue;
            for (const Lines lines : {Lines::Rows, Lines::Columns}) {
                const Start start = lines == Lines::Rows ? Start{x, y, view.RowBitmap}
                                                         : Start{y, x, view.ColumnBitmap};
                starts.push_back(start);
                cells += CellWalk(view, StepOf(scan), start.p, start.line, start.bitmap).walked;
            }
        }
    }
    for (auto _ : state) {
        for (const Start& start : starts) benchmark::DoNotOptimize(scan(view, start.p, start.line, start.bitmap, 0, -1));
    }
    SetCellRate(state, cells);
    state.counters["cells/scan"] = static_cast<double>(cells) / static_cast<double>(starts.size());
    DeleteArea(area);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FreeRun, word_backward, &ScanLineBackward)->Arg(32)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK_CAPTURE(BM_FreeRun, cell_backward, &CellBackward)->Arg(32)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK_CAPTURE(BM_FreeRun, word_forward, &ScanLineForward)->Arg(32)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK_CAPTURE(BM_FreeRun, cell_forward, &CellForward)->Arg(32)->Arg(100)->Arg(500)->Arg(1000);
BENCHMARK_CAPTURE(BM_MazeLines, word_backward, &ScanLineBackward)->Arg(4)->Arg(16)->Arg(32);
BENCHMARK_CAPTURE(BM_MazeLines, cell_backward, &CellBackward)->Arg(4)->Arg(16)->Arg(32);
BENCHMARK_CAPTURE(BM_MazeLines, word_forward, &ScanLineForward)->Arg(4)->Arg(16)->Arg(32);
BENCHMARK_CAPTURE(BM_MazeLines, cell_forward, &CellForward)->Arg(4)->Arg(16)->Arg(32);

BENCHMARK_MAIN();
