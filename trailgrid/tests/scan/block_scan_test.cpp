#include "scan/block_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "area/area.h"
#include "trailgrid/trailgrid.h"

namespace {

// A line of the area read one cell at a time: along rows (x varies) or
// along columns (y varies).
struct Line {
    const AreaView& Area;
    bool Rows;
    std::int32_t At;

    bool Wall(std::int32_t p, std::int32_t offset) const {
        return Rows ? WallAt(Area, p, At + offset) != 0 : WallAt(Area, At + offset, p) != 0;
    }
};

// The jump one cell at a time, with the forced-neighbour tests written out.
std::int32_t WalkedJump(const Line& line, std::int32_t p, std::int32_t step, std::int32_t goalP, bool strict) {
    for (std::int32_t q = p + step;; q += step) {
        if (q == goalP) return q;
        if (line.Wall(q, 0)) return 0;
        for (const std::int32_t side : {-1, 1}) {
            const bool forced = strict ? line.Wall(q - step, side) && !line.Wall(q, side)
                                       : line.Wall(q, side) && !line.Wall(q + step, side) && !line.Wall(q + step, 0);
            if (forced) return q;
        }
    }
}

std::int32_t BlockJump(const AreaView& area, bool rows, std::int32_t at, std::int32_t p, std::int32_t step,
                       std::int32_t goalP, bool strict) {
    const std::uint8_t* line = (rows ? area.RowBitmap : area.ColumnBitmap) + at * area.BytesPerRow;
    if (strict)
        return step > 0 ? JumpUp<true>(line, area.BytesPerRow, p, goalP)
                        : JumpDown<true>(line, area.BytesPerRow, p, goalP);
    return step > 0 ? JumpUp<false>(line, area.BytesPerRow, p, goalP) : JumpDown<false>(line, area.BytesPerRow, p, goalP);
}

// Every free inner cell, both axes, both ways, both rules, with and without
// a goal somewhere on the line, against the walk. The starts run over every
// cell, so the words' edges fall at every offset of a jump.
TEST(BlockScan, MatchesTheWalkOnRandomAreas) {
    const std::int32_t sides[] = {16, 64, 128, 256};
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const std::int32_t side = sides[seed % 4];
        const double density = 0.05 + 0.6 * static_cast<double>(seed % 6) / 5.0;
        const AreaHandle handle = CreateArea(side);
        std::bernoulli_distribution wall(density);
        for (std::int32_t y = 1; y < side - 1; ++y)
            for (std::int32_t x = 1; x < side - 1; ++x)
                if (wall(random)) AddWall(x, y, handle);
        const AreaView area = ViewOf(handle);
        std::uniform_int_distribution<std::int32_t> position(1, side - 2);
        for (std::int32_t at = 1; at < side - 1; ++at)
            for (std::int32_t p = 1; p < side - 1; ++p)
                for (const bool rows : {true, false}) {
                    const Line line{area, rows, at};
                    if (line.Wall(p, 0)) continue;
                    for (const std::int32_t step : {-1, 1})
                        for (const bool strict : {false, true}) {
                            const std::int32_t goal = position(random);
                            for (const std::int32_t goalP : {-1, goal}) {
                                const std::int32_t walked = WalkedJump(line, p, step, goalP, strict);
                                ASSERT_EQ(BlockJump(area, rows, at, p, step, goalP, strict), walked)
                                    << "seed " << seed << ", side " << side << (rows ? ", row " : ", column ")
                                    << at << ", from " << p << ", step " << step << ", goal " << goalP
                                    << (strict ? ", strict" : ", corner");
                            }
                        }
                }
        DeleteArea(handle);
    }
}

}  // namespace
