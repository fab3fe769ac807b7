#include "step_rule.h"

bool StepAllowed(const Grid& cells, std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy,
                 CornerRule rule) {
    if (cells.Wall(x + dx, y + dy)) return false;
    if (dx == 0 || dy == 0) return true;
    switch (rule) {
    case CornerRule::OneSideFree: return !cells.Wall(x + dx, y) || !cells.Wall(x, y + dy);
    case CornerRule::BothFree: return !cells.Wall(x + dx, y) && !cells.Wall(x, y + dy);
    }
    return false;
}
