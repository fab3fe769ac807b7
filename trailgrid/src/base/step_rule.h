// The movement rule: when the walls around a diagonal step refuse it. The
// one copy that every search, scan and run of the library asks.
#ifndef TRAILGRID_STEP_RULE_H
#define TRAILGRID_STEP_RULE_H

// Each argument is a wall test: bits or a bool, non-zero for a wall. The
// corner rule refuses a diagonal step only between two walls that touch at
// a corner; the strict rule needs both cells beside it free. NB: bitwise,
// so that word-parallel callers test many steps at once and no caller
// branches on the first wall.
template <bool Strict, class Bits>
[[gnu::always_inline]] constexpr Bits SidesRefuse(Bits side, Bits otherSide) {
    if constexpr (Strict) return side | otherSide;
    else return side & otherSide;
}

// The whole step: refused by its sides, or a wall at its target.
template <bool Strict, class Bits>
[[gnu::always_inline]] constexpr Bits StepRefused(Bits side, Bits otherSide, Bits target) {
    return SidesRefuse<Strict>(side, otherSide) | target;
}

#endif
