#include "connectivity.h"

#include <gtest/gtest.h>

namespace {

Grid FromRows(const std::vector<const char*>& rows) {
    Grid grid(static_cast<std::int32_t>(std::string(rows[0]).size()), static_cast<std::int32_t>(rows.size()), false);
    for (std::int32_t y = 0; y < grid.Height; ++y)
        for (std::int32_t x = 0; x < grid.Width; ++x) grid.Set(x, y, rows[y][x] == '#');
    return grid;
}

TEST(Connectivity, FollowsTheDiagonalRuleOfTheSearches) {
    struct Case {
        std::vector<const char*> rows;
        std::int32_t ax, ay, bx, by;
        bool connected;
        const char* why;
    };
    const Case cases[] = {
        {{".#", "#."}, 0, 0, 1, 1, false, "diagonal between two walls"},
        {{"..", "#."}, 0, 0, 1, 1, true, "diagonal past one wall"},
        {{".#.", "###", "..."}, 0, 0, 2, 0, false, "walled off"},
        {{"...#...", ".#.#.#.", ".#...#."}, 0, 0, 6, 0, true, "winding corridor"},
        {{"..", ".#"}, 0, 0, 1, 1, false, "goal on a wall"},
        {{"..", ".."}, 0, 0, 2, 0, false, "goal outside the grid"},
        {{"..", ".."}, 1, 1, 1, 1, true, "a free cell reaches itself"},
    };
    for (const Case& c : cases) {
        const Connectivity regions(FromRows(c.rows));
        EXPECT_EQ(regions.Connected(c.ax, c.ay, c.bx, c.by), c.connected) << c.why;
        EXPECT_EQ(regions.Connected(c.bx, c.by, c.ax, c.ay), c.connected) << c.why << ", reversed";
    }
}

}  // namespace
