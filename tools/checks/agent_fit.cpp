#include "agent_fit.h"

bool AgentFits(const Grid& cells, std::int32_t size, std::int64_t x, std::int64_t y) {
    for (std::int64_t dy = 0; dy < size; ++dy)
        for (std::int64_t dx = 0; dx < size; ++dx)
            if (cells.Wall(x + dx, y + dy)) return false;
    return true;
}

Grid AgentPositions(const Grid& cells, std::int32_t size) {
    Grid positions(cells.Width, cells.Height, false);
    for (std::int64_t y = 0; y < cells.Height; ++y)
        for (std::int64_t x = 0; x < cells.Width; ++x) positions.Set(x, y, !AgentFits(cells, size, x, y));
    return positions;
}
