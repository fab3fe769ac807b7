// The movement rule of the searches and what their steps cost, as plainly as
// it can be written, for the references that judge the searches.
#ifndef TRAILGRID_TESTS_SUPPORT_STEP_RULE_H
#define TRAILGRID_TESTS_SUPPORT_STEP_RULE_H

#include <cstdint>

#include "grid.h"

// How a diagonal step may pass the two cells beside it.
enum class CornerRule {
    OneSideFree,  // allowed unless both are walls: the rule of the exports
    BothFree,     // needs both free: the optimal search's strict rule
};

// What a search charges per straight and per diagonal step.
struct StepCosts {
    std::int64_t Straight;
    std::int64_t Diagonal;
};

// The jump point search charges 10 x (|dx| + |dy|) per move, A* 10 and 14.
inline constexpr StepCosts JumpSearchCosts{10, 20};
inline constexpr StepCosts AStarCosts{10, 14};

// Whether the step from (x, y) by (dx, dy) [each -1, 0 or 1, not both 0] is
// allowed: it enters a free cell and, when diagonal, obeys rule.
bool StepAllowed(const Grid& cells, std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy,
                 CornerRule rule = CornerRule::OneSideFree);

#endif
