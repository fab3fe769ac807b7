#include "grid.h"

Grid BorderedGrid(std::int32_t side) {
    Grid grid(side, side, false);
    for (std::int32_t i = 0; i < side; ++i) {
        grid.Set(i, 0, true);
        grid.Set(0, i, true);
        grid.Set(side - 1, i, true);
        grid.Set(i, side - 1, true);
    }
    return grid;
}

Grid GridOfRows(const std::vector<std::string>& rows) {
    const auto height = static_cast<std::int32_t>(rows.size());
    const auto width = static_cast<std::int32_t>(rows.empty() ? 0 : rows.front().size());
    Grid grid(width, height, false);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) grid.Set(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#');
    return grid;
}
