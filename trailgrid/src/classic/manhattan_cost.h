// The cost and the estimate of the exports' searches: 10 per unit of
// Manhattan distance. The jump point search charges it for every move and
// both searches estimate the rest of the way by it.
#ifndef TRAILGRID_MANHATTAN_COST_H
#define TRAILGRID_MANHATTAN_COST_H

#include <cstdint>
#include <cstdlib>

// The cells are the area's [0 .. side - 1, side at most 2^30], so each
// difference fits 32 bits. NB: the sum is taken in 64 bits, so that a cost
// that would not fit the records' 32-bit fields (only on sides above 2^14)
// is seen and ends the search instead of wrapping into a wrong path.
[[gnu::always_inline]] inline std::int64_t ManhattanCost(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                                         std::int32_t y1) {
    return 10 * (std::int64_t{std::abs(x1 - x0)} + std::abs(y1 - y0));
}

#endif
