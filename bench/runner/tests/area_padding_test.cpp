#include "area_padding.h"

#include <gtest/gtest.h>

#include "seeded_random.h"

namespace {

TEST(AreaPadding, SideIsTheSmallestPowerOfTwoHoldingMapAndRing) {
    struct Case {
        std::int32_t width, height, side;
        const char* why;
    };
    const Case cases[] = {
        {1, 1, 8, "the library's smallest area"},
        {6, 6, 8, "ring fills the smallest area exactly"},
        {7, 1, 16, "one column too many for 8"},
        {49, 49, 64, "arena"},
        {62, 3, 64, "exactly 64 with the ring"},
        {63, 3, 128, "one cell over 64"},
        {256, 257, 512, "den520d, the taller side counts"},
        {512, 512, 1024, "a 512 map needs room for its ring"},
    };
    for (const Case& c : cases) EXPECT_EQ(PaddedSide(c.width, c.height), c.side) << c.why;
}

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
