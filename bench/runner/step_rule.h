// The searches' movement rule: a step enters a free cell, and a diagonal
// step is allowed unless both cells beside it are walls.
#ifndef TRAILGRID_BENCH_STEP_RULE_H
#define TRAILGRID_BENCH_STEP_RULE_H

#include <cstdint>

#include "grid.h"

// Whether the step from (x, y) by (dx, dy) [each -1, 0 or 1] is allowed.
inline bool StepAllowed(const Grid& cells, std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy) {
    if (cells.Wall(x + dx, y + dy)) return false;
    return dx == 0 || dy == 0 || !cells.Wall(x + dx, y) || !cells.Wall(x, y + dy);
}

#endif
