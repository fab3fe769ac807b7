#include "area/region_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "area/area.h"
#include "area/fit_maps.h"
#include "checks/agent_fit.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/regions.h"
#include "maze_generator.h"
#include "support/message_recorder.h"

namespace {

// The reference regions of the area's walls as they are now.
std::vector<std::int32_t> FloodRegions(const OwnedArea& area) { return Regions(area.Read()); }

// The labels must split the free cells exactly as the flood fill does; asks
// for fresh labels first.
void ExpectSameRegions(const OwnedArea& test, const std::string& what) {
    const AreaHandle area = test.Handle();
    ASSERT_NE(FreshLabels(area), nullptr) << what;
    const std::vector<std::int32_t> flood = FloodRegions(test);
    const RegionLabels& labels = *area->Labels.load();
    ASSERT_EQ(labels.FreshAt.load(), area->Edits.load()) << what;
    const std::int32_t side = area->Side;
    std::map<std::int32_t, std::uint32_t> toLabel;
    std::map<std::uint32_t, std::int32_t> toFlood;
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side; ++x) {
            const std::int32_t f = flood[static_cast<std::size_t>(y) * side + x];
            if (f < 0) continue;
            const std::uint32_t l = RegionOfCell(labels, x, y);
            const auto [a, newA] = toLabel.emplace(f, l);
            const auto [b, newB] = toFlood.emplace(l, f);
            ASSERT_TRUE(a->second == l && b->second == f)
                << what << ": cell " << x << "," << y << " has flood region " << f << " and label " << l;
        }
    }
}

void FillRandomly(AreaHandle area, double density, std::mt19937& random) {
    std::bernoulli_distribution wall(density);
    for (std::int32_t y = 1; y < area->Side - 1; ++y)
        for (std::int32_t x = 1; x < area->Side - 1; ++x)
            if (wall(random)) AddWall(x, y, area);
}

RandomSource Seeded(std::mt19937& random) {
    return [&random](std::int32_t n) { return std::uniform_int_distribution<std::int32_t>(0, n)(random); };
}

std::uint64_t Relabels(AreaHandle area) { return area->Labels.load()->Relabels.load(); }

TEST(RegionLabels, MatchAFloodFillOnRandomAreas) {
    struct Case {
        std::int32_t side;
        double density;
        const char* why;
    };
    const Case cases[] = {
        {8, 0.3, "one partial word per row"},
        {24, 0.45, "three bytes per row"},
        {64, 0.0, "an open area: one region"},
        {64, 0.4, "exactly one word per row"},
        {72, 0.35, "runs that go on into a partial second word"},
        {128, 0.1, "long runs across words"},
        {200, 0.45, "near the percolation threshold: many regions"},
        {256, 0.6, "mostly walls: small pockets"},
        {512, 0.4, "a large area"},
    };
    const MessageRecorder quiet;  // sides that are no power of two are reported
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            std::mt19937 random(seed);
            OwnedArea area(c.side);
            FillRandomly(area.Handle(), c.density, random);
            ExpectSameRegions(area, std::string(c.why) + ", seed " + std::to_string(seed));
        }
    }
}

TEST(RegionLabels, MatchAFloodFillOnTheDemosMazes) {
    for (const std::int32_t step : {2, 3, 10, 32}) {
        std::mt19937 random(static_cast<std::uint32_t>(step));
        OwnedArea area(512);
        GenerateMazeWalls(area.Handle(), step, Seeded(random));
        ExpectSameRegions(area, "maze of step " + std::to_string(step));
    }
}

// Random toggles on the demo's mazes, whose corridors are trees for some
// sizes, with the area's labels and several sizes live: after each, every
// size's labels split its free positions as a flood fill does (size 32,
// whose reference is slow, every tenth edit), and few are left stale.
TEST(RegionLabels, RandomEditsOnTheDemosMazesKeepEverySizeRight) {
    const std::int32_t sizes[] = {1, 2, 3, 4, 8, 32};
    for (const std::int32_t step : {4, 10}) {
        std::mt19937 random(static_cast<std::uint32_t>(40 + step));
        OwnedArea area(128);
        const AreaHandle handle = area.Handle();
        GenerateMazeWalls(handle, step, Seeded(random));
        ASSERT_NE(FreshLabels(handle), nullptr);
        for (const std::int32_t size : sizes) {
            if (size > 1) {
                ASSERT_NE(FreshFitLabels(handle, *FitMapOf(handle, size)), nullptr);
            }
        }
        Grid cells = area.Read();
        std::uniform_int_distribution<std::int32_t> inner(1, 126);
        std::int64_t stale = 0;
        std::int64_t judged = 0;
        for (int e = 0; e < 120; ++e) {
            const std::int32_t x = inner(random);
            const std::int32_t y = inner(random);
            const bool wall = !cells.Wall(x, y);
            if (wall) AddWall(x, y, handle);
            else DeleteWall(x, y, handle);
            cells.Set(x, y, wall);
            for (const std::int32_t size : sizes) {
                if (size == 32 && e % 10 != 9) continue;
                const std::string what = "maze of step " + std::to_string(step) + ", seed " +
                                         std::to_string(40 + step) + ", edit " + std::to_string(e) + " (" +
                                         (wall ? "wall" : "freed") + " at " + std::to_string(x) + "," +
                                         std::to_string(y) + "), size " + std::to_string(size);
                FitMap* map = size > 1 ? handle->Fits.load()->BySize[size].load() : nullptr;
                const RegionLabels& labels = map ? map->Labels : *handle->Labels.load();
                ++judged;
                stale += labels.FreshAt.load() != handle->Edits.load();
                ASSERT_NE(map ? FreshFitLabels(handle, *map) : FreshLabels(handle), nullptr) << what;
                const Grid positions = size == 1 ? cells : AgentPositions(cells, size);
                const std::vector<std::int32_t> flood = Regions(positions);
                std::map<std::int32_t, std::uint32_t> toLabel;
                std::map<std::uint32_t, std::int32_t> toFlood;
                for (std::int32_t py = 0; py < 128; ++py)
                    for (std::int32_t px = 0; px < 128; ++px) {
                        const std::int32_t f = flood[positions.Index(px, py)];
                        if (f < 0) continue;
                        const std::uint32_t l = RegionOfCell(labels, px, py);
                        const auto a = toLabel.emplace(f, l).first;
                        const auto b = toFlood.emplace(l, f).first;
                        ASSERT_TRUE(a->second == l && b->second == f)
                            << what << ": " << px << "," << py << " has flood region " << f << " and label " << l;
                    }
            }
        }
        EXPECT_LE(stale * 100, judged) << "maze of step " << step << ": " << stale << " of " << judged << " stale";
    }
}

TEST(RegionLabels, CornersDoNotJoinRuns) {
    OwnedArea area(16);
    // A diagonal wall line from (1, 8) to (8, 1) cuts the corner off.
    for (std::int32_t i = 0; i < 8; ++i) AddWall(1 + i, 8 - i, area.Handle());
    EXPECT_EQ(Connected(area.Handle(), 1, 1, 14, 14), false);
    // Diagonal free cells with walls on both other corners are apart too.
    OwnedArea pair(16);
    for (std::int32_t y = 1; y < 15; ++y)
        for (std::int32_t x = 1; x < 15; ++x)
            if (!((x == 5 && y == 5) || (x == 6 && y == 6))) AddWall(x, y, pair.Handle());
    EXPECT_EQ(Connected(pair.Handle(), 5, 5, 6, 6), false);
    DeleteWall(6, 5, pair.Handle());
    EXPECT_EQ(Connected(pair.Handle(), 5, 5, 6, 6), true);
}

TEST(RegionLabels, WallsAndCellsOutsideAreNeverConnected) {
    OwnedArea area(16);
    AddWall(5, 5, area.Handle());
    struct Case {
        std::int32_t x0, y0, x1, y1;
        const char* why;
    };
    const Case cases[] = {
        {5, 5, 5, 5, "a wall with itself"},   {5, 5, 6, 6, "a wall and a free cell"},
        {0, 3, 3, 3, "a border cell"},        {-1, 3, 3, 3, "left of the area"},
        {3, 3, 16, 3, "right of the area"},   {3, 3, 3, 16, "below the area"},
    };
    for (const Case& c : cases) EXPECT_EQ(Connected(area.Handle(), c.x0, c.y0, c.x1, c.y1), false) << c.why;
    EXPECT_FALSE(InDifferentRegions(area.Handle(), 5, 5, 6, 6));
    EXPECT_EQ(Connected(nullptr, 1, 1, 1, 1), false);
}

// Random edits, each checked at once: deletions keep the labels fresh, and
// so do new walls, splits included, but for a rare split too large to
// follow; every answer must match the flood fill.
TEST(RegionLabels, FollowRandomEdits) {
    for (const double density : {0.3, 0.45, 0.55}) {
        std::mt19937 random(7);
        OwnedArea area(64);
        FillRandomly(area.Handle(), density, random);
        ExpectSameRegions(area, "before the edits");
        std::uniform_int_distribution<std::int32_t> coordinate(1, 62);
        std::int32_t splits = 0;
        std::int32_t splitsInPlace = 0;
        std::int32_t joins = 0;
        std::int32_t stale = 0;
        for (std::int32_t edit = 0; edit < 600; ++edit) {
            const std::int32_t x = coordinate(random);
            const std::int32_t y = coordinate(random);
            const std::vector<std::int32_t> before = FloodRegions(area);
            const std::uint64_t relabels = Relabels(area.Handle());
            const bool roomForFreedCells = area.Handle()->Labels.load()->Freed.size() < FreedCellsKept(64);
            const bool add = IsWall(x, y, area.Handle()) == 0;
            if (add) AddWall(x, y, area.Handle());
            else DeleteWall(x, y, area.Handle());
            const bool fresh = area.Handle()->Labels.load()->FreshAt.load() == area.Handle()->Edits.load();
            const std::string what = std::string(add ? "wall added" : "wall deleted") + " at " +
                                     std::to_string(x) + "," + std::to_string(y) + ", edit " +
                                     std::to_string(edit) + ", density " + std::to_string(density);
            if (!add && roomForFreedCells) {
                EXPECT_TRUE(fresh) << what;
            }
            ExpectSameRegions(area, what);
            const std::vector<std::int32_t> after = FloodRegions(area);
            std::map<std::int32_t, std::int32_t> seen;
            bool split = false;
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (before[i] < 0 || after[i] < 0) continue;
                const auto [it, inserted] = seen.emplace(before[i], after[i]);
                split = split || it->second != after[i];
            }
            splits += split;
            joins += !add && *std::max_element(after.begin(), after.end()) <
                                 *std::max_element(before.begin(), before.end());
            splitsInPlace += split && fresh;
            stale += !fresh;
            EXPECT_EQ(Relabels(area.Handle()), relabels + (fresh ? 0 : 1)) << what;
        }
        EXPECT_GT(splits, 0) << "density " << density;
        EXPECT_GE(splitsInPlace * 10, splits * 9) << "density " << density;
        EXPECT_LE(stale, 6) << "density " << density;
        EXPECT_GT(joins, 0) << "density " << density;
    }
}

// Many edits between queries: one relabel at most, whatever the batch.
TEST(RegionLabels, OneRelabelPerBatchOfEdits) {
    std::mt19937 random(11);
    OwnedArea area(128);
    FillRandomly(area.Handle(), 0.4, random);
    ExpectSameRegions(area, "start");
    std::uniform_int_distribution<std::int32_t> coordinate(1, 126);
    for (std::int32_t batch = 0; batch < 20; ++batch) {
        const std::uint64_t relabels = Relabels(area.Handle());
        for (std::int32_t edit = 0; edit < 50; ++edit) {
            const std::int32_t x = coordinate(random);
            const std::int32_t y = coordinate(random);
            if (edit % 3 == 0) DeleteWall(x, y, area.Handle());
            else AddWall(x, y, area.Handle());
        }
        ExpectSameRegions(area, "batch " + std::to_string(batch));
        EXPECT_LE(Relabels(area.Handle()), relabels + 1) << "batch " << batch;
        for (std::int32_t query = 0; query < 100; ++query)
            Connected(area.Handle(), coordinate(random), coordinate(random), coordinate(random), coordinate(random));
        EXPECT_LE(Relabels(area.Handle()), relabels + 1) << "batch " << batch;
    }
}

// Cutting a corridor splits it in place; opening the cut joins it again.
TEST(RegionLabels, SplitAndJoinOfACorridor) {
    OwnedArea area(16);
    for (std::int32_t x = 1; x < 15; ++x) {
        AddWall(x, 6, area.Handle());
        AddWall(x, 8, area.Handle());
    }
    ASSERT_EQ(Connected(area.Handle(), 1, 7, 14, 7), true);
    const std::uint64_t relabels = Relabels(area.Handle());
    AddWall(7, 7, area.Handle());
    EXPECT_EQ(Connected(area.Handle(), 1, 7, 14, 7), false);
    EXPECT_TRUE(InDifferentRegions(area.Handle(), 1, 7, 14, 7));
    EXPECT_EQ(Relabels(area.Handle()), relabels) << "a split followed in place";
    DeleteWall(7, 7, area.Handle());
    EXPECT_EQ(Connected(area.Handle(), 1, 7, 14, 7), true);
    EXPECT_EQ(Relabels(area.Handle()), relabels) << "a deleted wall joins in place";
    // A wall in the open part, with its ring free, keeps the labels.
    AddWall(7, 11, area.Handle());
    EXPECT_EQ(Connected(area.Handle(), 1, 10, 14, 12), true);
    EXPECT_EQ(Relabels(area.Handle()), relabels) << "a wall that cannot split keeps the labels";
    // A freed cell with walls all round is a region of its own.
    AddWall(2, 2, area.Handle());
    AddWall(2, 1, area.Handle());
    AddWall(3, 2, area.Handle());
    AddWall(1, 2, area.Handle());
    AddWall(2, 3, area.Handle());
    DeleteWall(2, 2, area.Handle());
    EXPECT_EQ(Connected(area.Handle(), 2, 2, 1, 1), false);
    ExpectSameRegions(area, "after the pocket");
}

// A wall across a corridor that loops round a block: the ring around it
// cannot tell, but the floods from its sides meet round the loop, so the
// labels stay fresh; a second wall across the loop splits it, in place too.
TEST(RegionLabels, AWallInALoopKeepsTheLabels) {
    OwnedArea area({
        "################",
        "################",
        "################",
        "################",
        "####.....#######",
        "####.###.#######",
        "####.###.#######",
        "####.###.#######",
        "####.....#######",
        "################",
        "################",
        "################",
        "################",
        "################",
        "################",
        "################",
    });
    ExpectSameRegions(area, "labelled");
    const std::uint64_t relabels = Relabels(area.Handle());
    AddWall(4, 6, area.Handle());
    EXPECT_EQ(area.Handle()->Labels.load()->FreshAt.load(), area.Handle()->Edits.load());
    EXPECT_EQ(Connected(area.Handle(), 4, 5, 4, 7), true);
    EXPECT_EQ(Relabels(area.Handle()), relabels);
    AddWall(8, 6, area.Handle());
    EXPECT_EQ(area.Handle()->Labels.load()->FreshAt.load(), area.Handle()->Edits.load());
    EXPECT_EQ(Connected(area.Handle(), 4, 5, 4, 7), false);
    EXPECT_EQ(Relabels(area.Handle()), relabels);
    ExpectSameRegions(area, "the loop cut twice");
}

// A cell walled and freed again between relabels belongs to whatever it
// touches then, not to the run it had when labelled.
TEST(RegionLabels, ACellFreedAgainJoinsItsNewNeighbours) {
    OwnedArea area({
        "########",
        "#......#",
        "########",
        "#...#..#",
        "########",
        "########",
        "########",
        "########",
    });
    ExpectSameRegions(area, "labelled");
    const std::uint64_t relabels = Relabels(area.Handle());
    AddWall(3, 3, area.Handle());  // a dead end: cannot split
    AddWall(2, 3, area.Handle());  // now the end of (1, 3)'s corridor
    DeleteWall(4, 3, area.Handle());
    DeleteWall(3, 3, area.Handle());
    EXPECT_EQ(Connected(area.Handle(), 3, 3, 6, 3), true);
    EXPECT_EQ(Connected(area.Handle(), 3, 3, 1, 3), false);
    EXPECT_EQ(Relabels(area.Handle()), relabels);
    ExpectSameRegions(area, "after the edits");
}

// Opening a room cell by cell: the labels join in place until they hold as
// many freed cells as they keep, then one relabel takes over.
TEST(RegionLabels, ManyFreedCellsEndInOneRelabel) {
    OwnedArea area(64);
    for (std::int32_t y = 1; y < 63; ++y)
        for (std::int32_t x = 1; x < 63; ++x) AddWall(x, y, area.Handle());
    DeleteWall(1, 1, area.Handle());
    ExpectSameRegions(area, "all walls but one cell");
    const std::uint64_t relabels = Relabels(area.Handle());
    std::int32_t freed = 0;
    for (std::int32_t y = 10; y < 50; ++y) {
        for (std::int32_t x = 10; x < 50; ++x) {
            DeleteWall(x, y, area.Handle());
            ++freed;
            const bool fresh = area.Handle()->Labels.load()->FreshAt.load() == area.Handle()->Edits.load();
            ASSERT_EQ(fresh, freed <= static_cast<std::int32_t>(FreedCellsKept(64))) << "cell " << x << "," << y;
        }
    }
    ExpectSameRegions(area, "the room opened");
    EXPECT_EQ(Connected(area.Handle(), 10, 10, 49, 49), true);
    EXPECT_EQ(Connected(area.Handle(), 10, 10, 1, 1), false);
    EXPECT_EQ(Relabels(area.Handle()), relabels + 1);
}

// Free endpoints in different regions: every search of the exports finds
// no path, so answering from the labels changes no answer.
TEST(RegionLabels, ApartCellsHaveNoPathInAnySearch) {
    std::mt19937 random(3);
    std::int32_t apart = 0;
    for (std::int32_t round = 0; round < 20; ++round) {
        OwnedArea area(32);
        FillRandomly(area.Handle(), 0.42, random);
        std::uniform_int_distribution<std::int32_t> coordinate(1, 30);
        for (std::int32_t query = 0; query < 40; ++query) {
            const std::int32_t sx = coordinate(random), sy = coordinate(random);
            const std::int32_t gx = coordinate(random), gy = coordinate(random);
            const std::optional<bool> joined = Connected(area.Handle(), sx, sy, gx, gy);
            ASSERT_TRUE(joined.has_value());
            const bool bothFree = !IsWall(sx, sy, area.Handle()) && !IsWall(gx, gy, area.Handle());
            ASSERT_EQ(InDifferentRegions(area.Handle(), sx, sy, gx, gy), bothFree && !*joined);
            if (!bothFree) continue;
            PathList path;
            const std::int32_t expected = *joined ? 1 : 0;
            const std::string what = std::to_string(sx) + "," + std::to_string(sy) + " to " + std::to_string(gx) +
                                     "," + std::to_string(gy) + ", round " + std::to_string(round);
            EXPECT_EQ(A_pathfind(sx, sy, gx, gy, area.Handle(), &path), expected) << what;
            EXPECT_EQ(JPS_ONLY(sx, sy, gx, gy, area.Handle(), &path), expected) << what;
            EXPECT_EQ(JPS_pathfind(sx, sy, gx, gy, area.Handle(), &path), expected) << what;
            apart += !*joined;
        }
    }
    EXPECT_GT(apart, 100);
}

struct Pair {
    std::int32_t x0, y0, x1, y1;
};

// Each round, many threads make the first query after an edit batch at the
// same moment: one relabels, every answer is the flood fill's.
TEST(RegionLabels, ThreadsRaceForTheFirstQueryAfterEdits) {
    constexpr std::int32_t Side = 128;
    constexpr std::int32_t Threads = 8;
    std::mt19937 random(5);
    OwnedArea area(Side);
    FillRandomly(area.Handle(), 0.4, random);
    std::uniform_int_distribution<std::int32_t> coordinate(1, Side - 2);
    std::vector<Pair> pairs(400);
    for (Pair& p : pairs) p = Pair{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};

    for (std::int32_t round = 0; round < 12; ++round) {
        // Round 0 races on making the labels; the others on a stale relabel,
        // but for one round that only reads fresh labels.
        const bool edits = round > 0 && round != 6;
        if (edits) {
            // A full row of walls, opened at one cell, then closed: a split.
            const std::int32_t row = coordinate(random);
            for (std::int32_t x = 1; x < Side - 1; ++x) AddWall(x, row, area.Handle());
            for (std::int32_t e = 0; e < 30; ++e) DeleteWall(coordinate(random), coordinate(random), area.Handle());
        }
        const std::vector<std::int32_t> flood = FloodRegions(area);
        std::vector<char> expected(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            const std::int32_t a = flood[static_cast<std::size_t>(p.y0) * Side + p.x0];
            const std::int32_t b = flood[static_cast<std::size_t>(p.y1) * Side + p.x1];
            expected[i] = a >= 0 && a == b;
        }
        const RegionLabels* before = area.Handle()->Labels.load();
        const std::uint64_t relabels = before ? before->Relabels.load() : 0;
        const bool stale = !before || before->FreshAt.load() != area.Handle()->Edits.load();

        std::latch start(Threads);
        std::vector<std::int32_t> wrong(Threads, 0);
        std::vector<std::thread> threads;
        for (std::int32_t t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (std::size_t k = 0; k < pairs.size(); ++k) {
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 37) % pairs.size();
                    const Pair& p = pairs[i];
                    const std::optional<bool> joined = Connected(area.Handle(), p.x0, p.y0, p.x1, p.y1);
                    wrong[t] += !joined.has_value() || *joined != static_cast<bool>(expected[i]);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (std::int32_t t = 0; t < Threads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t << ", round " << round;
        EXPECT_EQ(Relabels(area.Handle()), relabels + (stale ? 1 : 0)) << "round " << round;
        if (before) {
            EXPECT_EQ(area.Handle()->Labels.load(), before) << "round " << round;
        }
    }
}

}  // namespace
