#include "connectivity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/grid.h"

namespace {

TEST(Connectivity, FollowsTheDiagonalRuleOfTheSearches) {
    struct Case {
        std::vector<std::string> rows;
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
        const Connectivity regions(GridOfRows(c.rows));
        EXPECT_EQ(regions.Connected(c.ax, c.ay, c.bx, c.by), c.connected) << c.why;
        EXPECT_EQ(regions.Connected(c.bx, c.by, c.ax, c.ay), c.connected) << c.why << ", reversed";
    }
}

}  // namespace
