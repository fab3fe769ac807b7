// A whole diagonal run from its origin, the first step tested too, for the
// tests of the runs; the searches test that step themselves.
#ifndef TRAILGRID_DIAGONAL_WALK_H
#define TRAILGRID_DIAGONAL_WALK_H

#include <cstdint>

#include "area/area_view.h"
#include "base/step_rule.h"
#include "scan/diagonal_run.h"

template <std::int32_t SX, std::int32_t SY, class Found, class Reached>
[[gnu::always_inline]] inline bool WalkDiagonal(const AreaView& area, std::int32_t x, std::int32_t y,
                                                std::int32_t goalX, std::int32_t goalY, Found&& found,
                                                Reached&& reached) {
    if (StepRefusedWords<false>(WallAt(area, x + SX, y), WallAt(area, x, y + SY), WallAt(area, x + SX, y + SY)))
        return true;
    return WalkDiagonalFrom<SX, SY>(area, x + SX, y + SY, goalX, goalY, found, reached);
}

#endif
