#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/owned_area.h"
#include "classic/jump_search.h"
#include "jump_counts.h"
#include "searcher/classic_components.h"
#include "trailgrid/trailgrid.h"

namespace {

struct Counted {
    trailgrid::SearchResult Outcome;
    JumpCounts Counts;
};

Counted Count(const OwnedArea& area, std::int32_t sx, std::int32_t sy, std::int32_t gx, std::int32_t gy) {
    ClassicComponents components;
    components.MakeTable(area.Side());
    components.MakeHeap();
    Counted counted{trailgrid::SearchResult::NoPath, {}};
    counted.Outcome =
        CountJumpPath(ViewOf(area.Handle()), sx, sy, gx, gy, components.Table, components.Heap, counted.Counts);
    return counted;
}

// Worked by hand: the start is expanded once, its only open side is east,
// whose scan meets the goal; the goal's record then leaves the open list.
TEST(JumpCounts, CorridorGivesOneExpansionAndOneScan) {
    std::vector<std::string> rows(8, "########");
    rows[3] = "#......#";
    const OwnedArea area(rows);
    const Counted counted = Count(area, 1, 3, 6, 3);
    EXPECT_EQ(counted.Outcome, trailgrid::SearchResult::Found);
    EXPECT_EQ(counted.Counts.Expansions, 1);
    EXPECT_EQ(counted.Counts.Successors, 1);
    EXPECT_EQ(counted.Counts.Records, 2);
    EXPECT_EQ(counted.Counts.StraightScans, 1);
    EXPECT_EQ(counted.Counts.DiagonalCells, 0);
}

// The counting copy is the same search: the same answer as FindJumpPath on
// random areas, and at least one expansion whenever start and goal differ.
TEST(JumpCounts, SameOutcomesAsTheSearch) {
    std::mt19937 random(7);
    for (int n = 0; n < 20; ++n) {
        const OwnedArea area(64);
        const std::uint32_t density = random() % 45;
        for (std::int32_t y = 1; y < 63; ++y)
            for (std::int32_t x = 1; x < 63; ++x)
                if (random() % 100 < density) AddWall(x, y, area.Handle());
        for (int q = 0; q < 20; ++q) {
            const std::int32_t sx = 1 + random() % 62, sy = 1 + random() % 62;
            const std::int32_t gx = 1 + random() % 62, gy = 1 + random() % 62;
            ClassicComponents components;
            components.MakeTable(64);
            components.MakeHeap();
            const trailgrid::SearchResult searched =
                FindJumpPath(ViewOf(area.Handle()), sx, sy, gx, gy, components.Table, components.Heap, nullptr, false);
            const Counted counted = Count(area, sx, sy, gx, gy);
            EXPECT_EQ(counted.Outcome, searched) << "area " << n << " from (" << sx << ", " << sy << ") to (" << gx
                                                 << ", " << gy << ")";
            if (sx != gx || sy != gy) {
                EXPECT_GE(counted.Counts.Expansions, 1);
            }
            EXPECT_GE(counted.Counts.Records, 1);
        }
    }
}

}  // namespace
