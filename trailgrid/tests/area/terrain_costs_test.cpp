// Terrain costs: kept apart from the walls, read back as written, and every
// bad input refused with nothing changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "area/area.h"
#include "area/terrain_costs.h"
#include "checks/owned_area.h"
#include "trailgrid/terrain.h"

namespace {

using trailgrid::TerrainResult;

std::vector<std::uint8_t> AllCosts(AreaHandle area, std::int32_t side) {
    std::vector<std::uint8_t> costs(static_cast<std::size_t>(side) * side, 99);
    EXPECT_EQ(trailgrid::ReadCosts(area, costs.data(), static_cast<std::int64_t>(costs.size())), TerrainResult::Ok);
    return costs;
}

TEST(TerrainCosts, ANewAreaCostsOneAndWallsReadZero) {
    const OwnedArea area(16);
    const std::vector<std::uint8_t> costs = AllCosts(area.Handle(), 16);
    for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 0; x < 16; ++x) {
            const bool ring = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(costs[static_cast<std::size_t>(y) * 16 + x], ring ? 0 : 1) << x << ", " << y;
            EXPECT_EQ(trailgrid::CellCost(area.Handle(), x, y), ring ? 0 : 1) << x << ", " << y;
        }
}

// A wall hides a cell's cost without losing it.
TEST(TerrainCosts, AWallKeepsTheCostUnderIt) {
    const OwnedArea area(16);
    ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), 5, 6, 77), TerrainResult::Ok);
    AddWall(5, 6, area.Handle());
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), 5, 6), 0);
    ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), 5, 6, 42), TerrainResult::Ok) << "a wall's kept cost is set too";
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), 5, 6), 0);
    DeleteWall(5, 6, area.Handle());
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), 5, 6), 42);
}

// The run marks say exactly where a row's or a column's cost changes,
// after every kind of edit, as a fresh count from the costs says.
TEST(TerrainCosts, RunMarksFollowEveryEdit) {
    const std::int32_t side = 32;
    const OwnedArea area(side);
    ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 3, 4, 10, 7, 8), TerrainResult::Ok);
    ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), 5, 5, 1), TerrainResult::Ok);
    ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), 12, 10, 200), TerrainResult::Ok);
    ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 0, 0, side, 1, 3), TerrainResult::Ok);
    std::vector<std::uint8_t> map(20 * 9, 5);
    map[17] = 0;
    map[20 * 8 + 19] = 1;
    ASSERT_EQ(trailgrid::SetMapCosts(area.Handle(), map.data(), 20, 9), TerrainResult::Ok);
    const TerrainCosts* terrain = area.Handle()->Terrain;
    ASSERT_NE(terrain, nullptr);
    const auto bit = [](const std::uint8_t* bitmap, std::int32_t line, std::int32_t position) {
        return (bitmap[line * (32 / 8) + (position >> 3)] >> (7 - (position & 7))) & 1;
    };
    std::int64_t counts[256] = {};
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const std::uint8_t c = terrain->Costs[y * side + x];
            ++counts[c];
            const bool rowChange = x > 0 && terrain->Costs[y * side + x - 1] != c;
            const bool columnChange = y > 0 && terrain->Costs[(y - 1) * side + x] != c;
            EXPECT_EQ(bit(terrain->RowMarks, y, x), rowChange ? 1 : 0) << x << ", " << y;
            EXPECT_EQ(bit(terrain->ColumnMarks, x, y), columnChange ? 1 : 0) << x << ", " << y;
        }
    for (int c = 0; c < 256; ++c) EXPECT_EQ(terrain->Count[c], counts[c]) << "cost " << c;
    EXPECT_EQ(LeastTerrainCost(terrain), 1);
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), 18, 1), 0) << "map cell (17, 0) is a wall";
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), 20, 9), 1) << "map cell (19, 8)";
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), 2, 2), 5);
}

TEST(TerrainCosts, BadInputIsRefusedAndChangesNothing) {
    const std::int32_t side = 16;
    const OwnedArea area(side);
    ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 2, 2, 5, 5, 9), TerrainResult::Ok);
    const std::vector<std::uint8_t> before = AllCosts(area.Handle(), side);
    const std::uint8_t map[4] = {3, 3, 3, 3};
    std::uint8_t out[16];
    struct Case {
        TerrainResult Result;
        TerrainResult Expected;
        const char* Why;
    };
    const Case cases[] = {
        {trailgrid::SetCellCost(nullptr, 3, 3, 5), TerrainResult::NoArea, "a null area"},
        {trailgrid::SetCellCost(area.Handle(), 3, 3, 0), TerrainResult::BadCost, "cost 0: walls are AddWall's"},
        {trailgrid::SetCellCost(area.Handle(), 3, 3, 256), TerrainResult::BadCost, "cost above 255"},
        {trailgrid::SetCellCost(area.Handle(), 3, 3, -1), TerrainResult::BadCost, "a negative cost"},
        {trailgrid::SetCellCost(area.Handle(), -1, 3, 5), TerrainResult::OutsideArea, "x below 0"},
        {trailgrid::SetCellCost(area.Handle(), 3, side, 5), TerrainResult::OutsideArea, "y at the side"},
        {trailgrid::SetRectangleCost(area.Handle(), 10, 10, 7, 2, 5), TerrainResult::OutsideArea,
         "a rectangle reaching past the side"},
        {trailgrid::SetRectangleCost(area.Handle(), 1, 1, 0, 2, 5), TerrainResult::BadSize, "width 0"},
        {trailgrid::SetRectangleCost(area.Handle(), 1, 1, 2, -3, 5), TerrainResult::BadSize, "a negative height"},
        {trailgrid::SetRectangleCost(area.Handle(), 1, 1, 2, 2, 300), TerrainResult::BadCost,
         "a bad cost over a good rectangle"},
        {trailgrid::SetRectangleCost(area.Handle(), 2147483600, 1, 100, 1, 5), TerrainResult::OutsideArea,
         "a rectangle whose end overflows 32 bits"},
        {trailgrid::SetMapCosts(area.Handle(), nullptr, 2, 2), TerrainResult::NullCells, "a null map"},
        {trailgrid::SetMapCosts(nullptr, map, 2, 2), TerrainResult::NoArea, "a map for no area"},
        {trailgrid::SetMapCosts(area.Handle(), map, 15, 1), TerrainResult::BadSize,
         "a map too wide for the area's inside"},
        {trailgrid::SetMapCosts(area.Handle(), map, 1, 0), TerrainResult::BadSize, "a map of no rows"},
        {trailgrid::ReadCosts(area.Handle(), out, 16), TerrainResult::BadSize, "a buffer of the wrong size"},
        {trailgrid::ReadCosts(area.Handle(), nullptr, side * side), TerrainResult::NullCells, "a null buffer"},
        {trailgrid::ReadCosts(nullptr, out, 16), TerrainResult::NoArea, "no area to read"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Result, c.Expected) << c.Why;
    EXPECT_EQ(AllCosts(area.Handle(), side), before) << "no refused call changed a cost";
    EXPECT_EQ(trailgrid::CellCost(nullptr, 3, 3), 0);
    EXPECT_EQ(trailgrid::CellCost(area.Handle(), -5, 3), 0);
}

}  // namespace
