#include "endpoints.h"

namespace {

constexpr std::int32_t Lowest = 1;
constexpr std::int32_t Highest = DemoAreaSide - 1;

bool AnyCandidateFree(AreaHandle area) {
    for (std::int32_t y = Lowest; y <= Highest; ++y)
        for (std::int32_t x = Lowest; x <= Highest; ++x)
            if (!IsWall(x, y, area)) return true;
    return false;
}

Cell DrawFreeCell(AreaHandle area, const RandomSource& random) {
    for (;;) {
        const std::int32_t x = random(Highest - Lowest) + Lowest;
        const std::int32_t y = random(Highest - Lowest) + Lowest;
        if (!IsWall(x, y, area)) return Cell{x, y};
    }
}

}  // namespace

bool PickRandomEndpoints(DemoState& state, const RandomSource& random) {
    // NB: the draws below end only if a free cell exists; the scan stops at
    // the first one, which an ordinary maze has near the top-left corner.
    if (!AnyCandidateFree(state.area)) return false;
    state.StartCell = DrawFreeCell(state.area, random);
    state.GoalCell = DrawFreeCell(state.area, random);
    return true;
}
