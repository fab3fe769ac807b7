// The movement rule: when the walls around a diagonal step refuse it. The
// one copy that every search, scan and run of the library asks.
#ifndef TRAILGRID_STEP_RULE_H
#define TRAILGRID_STEP_RULE_H

// The corner rule refuses a diagonal step only between two walls that touch
// at a corner; the strict rule needs both cells beside it free. Each
// argument is a test, called with no arguments, of whether a cell beside
// the step is a wall. NB: the second test runs only when the first leaves
// the answer open, which saves a load on most steps of a scalar search.
template <bool Strict, class SideTest, class OtherSideTest>
[[gnu::always_inline]] constexpr bool SidesRefuse(SideTest side, OtherSideTest otherSide) {
    if constexpr (Strict) return side() || otherSide();
    else return side() && otherSide();
}

// The same for many steps at once: bit i of each word tells of step i.
template <bool Strict, class Bits>
[[gnu::always_inline]] constexpr Bits SidesRefuseWords(Bits side, Bits otherSide) {
    if constexpr (Strict) return side | otherSide;
    else return side & otherSide;
}

// The whole steps: refused by their sides, or by a wall at their targets.
template <bool Strict, class Bits>
[[gnu::always_inline]] constexpr Bits StepRefusedWords(Bits side, Bits otherSide, Bits target) {
    return SidesRefuseWords<Strict>(side, otherSide) | target;
}

#endif
