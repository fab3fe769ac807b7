#include "queries/distance_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/octile_distance.h"

namespace {

constexpr std::uint64_t Unreached = ~std::uint64_t{0};

// The directions of the flow codes: east, south-east, south, south-west,
// west, north-west, north, north-east (y grows downwards).
constexpr std::int32_t StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

double Length(std::uint64_t steps) {
    return static_cast<double>(steps >> 32) + static_cast<double>(steps & 0xFFFFFFFFu) * std::sqrt(2.0);
}

bool Shorter(std::uint64_t a, std::uint64_t b) {
    if (b == Unreached) return a != Unreached;
    return OctileLess(OctileDistance{static_cast<std::int64_t>(a >> 32), static_cast<std::int64_t>(a & 0xFFFFFFFFu)},
                      OctileDistance{static_cast<std::int64_t>(b >> 32), static_cast<std::int64_t>(b & 0xFFFFFFFFu)});
}

bool Later(const FieldScratch::Entry& a, const FieldScratch::Entry& b) { return a.Key > b.Key; }

template <bool Strict>
void Spread(const AreaView& area, double maxDistance, FieldScratch& scratch, std::int64_t& records) {
    const std::int64_t side = area.Side;
    std::vector<FieldScratch::Entry>& open = scratch.Open;
    std::uint64_t* steps = scratch.Steps.data();
    std::uint8_t* flow = scratch.Flow.data();
    const auto free = [&area](std::int32_t x, std::int32_t y) { return WallAt(area, x, y) == 0; };
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), Later);
        const FieldScratch::Entry top = open.back();
        open.pop_back();
        const std::uint64_t here = steps[top.Cell];
        // NB: keys are rounded, so two ways of nearly one length may come
        // out of order; exact comparisons below decide, and a cell whose
        // way shortens later is simply taken again.
        if (Length(here) != top.Key) continue;
        ++records;
        const auto x = static_cast<std::int32_t>(top.Cell % side);
        const auto y = static_cast<std::int32_t>(top.Cell / side);
        for (int d = 0; d < 8; ++d) {
            const std::int32_t nx = x + StepX[d];
            const std::int32_t ny = y + StepY[d];
            // The wall ring keeps every neighbour of an inner cell inside.
            if (!free(nx, ny)) continue;
            const bool diagonal = (d & 1) != 0;
            if (diagonal) {
                const bool across = free(nx, y);
                const bool along = free(x, ny);
                if (Strict ? !(across && along) : !(across || along)) continue;
            }
            const std::uint64_t next = here + (diagonal ? 1 : std::uint64_t{1} << 32);
            const std::size_t at = static_cast<std::size_t>(ny) * static_cast<std::size_t>(side) +
                                   static_cast<std::size_t>(nx);
            if (!Shorter(next, steps[at])) continue;
            const double key = Length(next);
            if (key > maxDistance) continue;
            steps[at] = next;
            flow[at] = static_cast<std::uint8_t>((d + 4) & 7);  // back the way it came
            open.push_back(FieldScratch::Entry{key, static_cast<std::uint32_t>(at)});
            std::push_heap(open.begin(), open.end(), Later);
        }
    }
}

}  // namespace

void FillField(const AreaView& area, trailgrid::CornerRule rule, const PathPoint* sources, std::size_t count,
               double maxDistance, const FieldRectangle& rectangle, FieldScratch& scratch, double* distances,
               std::uint8_t* flow, std::int64_t& records) {
    records = 0;
    const auto cells = static_cast<std::size_t>(area.Side) * static_cast<std::size_t>(area.Side);
    scratch.Open.clear();
    scratch.Steps.assign(cells, Unreached);
    scratch.Flow.assign(cells, trailgrid::FlowNone);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(sources[i].Y) * static_cast<std::size_t>(area.Side) +
                               static_cast<std::size_t>(sources[i].X);
        if (scratch.Steps[at] == 0) continue;
        scratch.Steps[at] = 0;
        scratch.Flow[at] = trailgrid::FlowSource;
        scratch.Open.push_back(FieldScratch::Entry{0.0, static_cast<std::uint32_t>(at)});
    }
    if (rule == trailgrid::CornerRule::Strict) Spread<true>(area, maxDistance, scratch, records);
    else Spread<false>(area, maxDistance, scratch, records);
    const double far = std::numeric_limits<double>::infinity();
    for (std::int32_t row = 0; row < rectangle.Height; ++row) {
        const std::size_t from = static_cast<std::size_t>(rectangle.Y + row) * static_cast<std::size_t>(area.Side) +
                                 static_cast<std::size_t>(rectangle.X);
        const std::size_t to = static_cast<std::size_t>(row) * static_cast<std::size_t>(rectangle.Width);
        for (std::int32_t column = 0; column < rectangle.Width; ++column) {
            const std::uint64_t s = scratch.Steps[from + static_cast<std::size_t>(column)];
            if (distances) distances[to + static_cast<std::size_t>(column)] = s == Unreached ? far : Length(s);
            if (flow) flow[to + static_cast<std::size_t>(column)] = scratch.Flow[from + static_cast<std::size_t>(column)];
        }
    }
}
