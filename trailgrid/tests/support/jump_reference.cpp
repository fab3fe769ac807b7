#include "jump_reference.h"

namespace {

// Whether the free cell (x, y), entered moving straight by (dx, dy), has a
// forced neighbour: a side cell that only a turn here reaches first.
bool Forced(const Grid& cells, CornerRule rule, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
    for (const std::int32_t side : {-1, 1}) {
        const std::int32_t sx = dy * side;
        const std::int32_t sy = dx * side;
        if (rule == CornerRule::BothFree) {
            // The side cell behind was a wall, this one's is free.
            if (cells.Wall(x - dx + sx, y - dy + sy) && !cells.Wall(x + sx, y + sy)) return true;
        } else {
            // The side cell is a wall; the diagonal past its corner is open.
            if (cells.Wall(x + sx, y + sy) && !cells.Wall(x + dx + sx, y + dy + sy) && !cells.Wall(x + dx, y + dy))
                return true;
        }
    }
    return false;
}

JumpStop Straight(const Grid& cells, CornerRule rule, std::int32_t x, std::int32_t y, std::int32_t dx,
                  std::int32_t dy) {
    for (std::int32_t steps = 1;; ++steps) {
        x += dx;
        y += dy;
        if (cells.Wall(x, y)) return {steps, false};
        if (Forced(cells, rule, x, y, dx, dy)) return {steps, true};
    }
}

}  // namespace

JumpStop ReferenceJump(const Grid& cells, CornerRule rule, std::int32_t x, std::int32_t y, int d) {
    if (cells.Wall(x, y)) return {};
    const std::int32_t dx = JumpStepX[d];
    const std::int32_t dy = JumpStepY[d];
    if (dx == 0 || dy == 0) return Straight(cells, rule, x, y, dx, dy);
    for (std::int32_t steps = 1;; ++steps) {
        const bool across = cells.Wall(x + dx, y);
        const bool along = cells.Wall(x, y + dy);
        const bool refused = rule == CornerRule::BothFree ? (across || along) : (across && along);
        x += dx;
        y += dy;
        if (refused || cells.Wall(x, y)) return {steps, false};
        if (rule == CornerRule::OneSideFree &&
            ((cells.Wall(x - dx, y) && !cells.Wall(x - dx, y + dy)) ||
             (cells.Wall(x, y - dy) && !cells.Wall(x + dx, y - dy))))
            return {steps, true};
        if (Straight(cells, rule, x, y, dx, 0).AtPoint || Straight(cells, rule, x, y, 0, dy).AtPoint)
            return {steps, true};
    }
}
