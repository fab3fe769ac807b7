// sqrt 2 in 128-bit fixed point, for the exact costs of searches and fields
// on areas whose 64-bit costs would round.
#ifndef TRAILGRID_SQRT2_WIDE_H
#define TRAILGRID_SQRT2_WIDE_H

__extension__ using WideCost = unsigned __int128;

// floor(sqrt 2 x 2^126), and the check that it is: its square is at most
// 2^253 and the next number's is more.
constexpr WideCost Sqrt2Wide = WideCost{0x5a827999fcef3242u} << 64 | WideCost{0x2cbec4d9baa55f4fu};

namespace sqrt2_wide_check {

struct Square256 {
    WideCost High;
    WideCost Low;
};

constexpr Square256 SquareOf(WideCost v) {
    const auto hi = static_cast<unsigned long long>(v >> 64);
    const auto lo = static_cast<unsigned long long>(v);
    const WideCost middle = WideCost{hi} * lo;  // counted twice: at 2^65
    Square256 r{WideCost{hi} * hi, WideCost{lo} * lo};
    const WideCost middleLow = middle << 65;
    r.Low += middleLow;
    if (r.Low < middleLow) ++r.High;
    r.High += middle >> 63;
    return r;
}

constexpr bool AtMost2To253(Square256 v) {
    return v.High < (WideCost{1} << 125) || (v.High == (WideCost{1} << 125) && v.Low == 0);
}
static_assert(AtMost2To253(SquareOf(Sqrt2Wide)) && !AtMost2To253(SquareOf(Sqrt2Wide + 1)));

}  // namespace sqrt2_wide_check

#endif
