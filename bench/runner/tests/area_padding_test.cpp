#include "area_padding.h"

#include <gtest/gtest.h>

#include "seeded_random.h"

namespace {

TEST(AreaPadding, MapCellsMoveOneRightAndDownInsideAWallRing) {
    struct Case {
        std::int32_t width, height;
        std::uint64_t seed;
    };
    const Case cases[] = {{1, 1, 1}, {6, 6, 2}, {7, 3, 3}, {1, 14, 4}, {62, 62, 5}, {40, 63, 6}};
    for (const Case& c : cases) {
        SeededRandom random(c.seed);
        Grid map(c.width, c.height, false);
        for (std::int32_t y = 0; y < c.height; ++y)
            for (std::int32_t x = 0; x < c.width; ++x) map.Set(x, y, random.Uniform(2) == 0);
        std::string error;
        const auto area = PadIntoArea(map, error);
        ASSERT_TRUE(area) << error;
        ASSERT_EQ(area->Side(), PaddedSide(c.width, c.height));
        for (std::int32_t y = 0; y < area->Side(); ++y) {
            for (std::int32_t x = 0; x < area->Side(); ++x) {
                const bool inMap = x >= 1 && y >= 1 && x <= c.width && y <= c.height;
                const bool wall = !inMap || map.Wall(x - 1, y - 1);
                ASSERT_EQ(IsWall(x, y, area->Handle()), wall ? 1 : 0)
                    << c.width << " x " << c.height << " map, seed " << c.seed << ", area cell " << x << ", " << y;
            }
        }
    }
}

}  // namespace
