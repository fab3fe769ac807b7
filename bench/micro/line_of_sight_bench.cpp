// Line of sight, the word per row (or column) of a segment against the same
// test reading its cells one at a time, on segments grouped by direction:
// within 1/8 of a row's direction (|dy| <= |dx| / 8), within 1/8 of a
// column's, and the others. The area is open, with 1 % walls, so that most
// segments run their whole length. Compare the two scans within one run
// (--benchmark_enable_random_interleaving=true): the machine is shared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "anyangle/line_of_sight.h"
#include "area/area.h"
#include "checks/owned_area.h"
#include "support/random_area.h"

namespace {

enum class Direction { NearRow, NearColumn, Other };

struct Segment {
    std::int64_t ax, ay, bx, by;
};

constexpr std::int32_t Side = 1024;

const RandomArea& Area() {
    static const RandomArea area(Side, 0.002, 7);
    return area;
}

// Segments between cell centres of up to 400 cells, of one direction class.
std::vector<Segment> Segments(Direction direction) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> cell(1, Side - 2);
    std::vector<Segment> segments;
    while (segments.size() < 4096) {
        const std::int32_t x0 = cell(random), y0 = cell(random), x1 = cell(random), y1 = cell(random);
        const std::int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        if (dx > 400 || dy > 400 || dx + dy < 16) continue;
        const Direction d = 8 * dy <= dx ? Direction::NearRow : 8 * dx <= dy ? Direction::NearColumn : Direction::Other;
        if (d != direction) continue;
        segments.push_back({2 * x0 + 1, 2 * y0 + 1, 2 * x1 + 1, 2 * y1 + 1});
    }
    return segments;
}

void LineOfSight(benchmark::State& state, Direction direction, LineScan scan) {
    const AreaView view = ViewOf(Area().Handle());
    const std::vector<Segment> segments = Segments(direction);
    std::size_t i = 0;
    std::int64_t seen = 0;
    for (auto _ : state) {
        const Segment& s = segments[i++ & 4095];
        seen += SegmentFree(view, s.ax, s.ay, s.bx, s.by, scan);
    }
    benchmark::DoNotOptimize(seen);
    state.counters["free"] = benchmark::Counter(static_cast<double>(seen) / static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(LineOfSight, near_row_words, Direction::NearRow, LineScan::Words);
BENCHMARK_CAPTURE(LineOfSight, near_row_cells, Direction::NearRow, LineScan::Cells);
BENCHMARK_CAPTURE(LineOfSight, near_column_words, Direction::NearColumn, LineScan::Words);
BENCHMARK_CAPTURE(LineOfSight, near_column_cells, Direction::NearColumn, LineScan::Cells);
BENCHMARK_CAPTURE(LineOfSight, other_words, Direction::Other, LineScan::Words);
BENCHMARK_CAPTURE(LineOfSight, other_cells, Direction::Other, LineScan::Cells);

}  // namespace

BENCHMARK_MAIN();
