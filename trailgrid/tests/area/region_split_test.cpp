#include "area/region_split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "area/area.h"
#include "area/fit_maps.h"
#include "area/region_labels.h"
#include "checks/agent_fit.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/regions.h"
#include "support/random_area.h"
#include "trailgrid/maps.h"

namespace {

// Labels that are fresh without a relabel split the free cells of positions
// exactly as a flood fill does.
void ExpectLabelsOf(const RegionLabels& labels, const Grid& positions, const std::string& what) {
    const std::vector<std::int32_t> flood = Regions(positions);
    std::map<std::int32_t, std::uint32_t> toLabel;
    std::map<std::uint32_t, std::int32_t> toFlood;
    for (std::int32_t y = 0; y < positions.Height; ++y)
        for (std::int32_t x = 0; x < positions.Width; ++x) {
            const std::int32_t f = flood[positions.Index(x, y)];
            if (f < 0) continue;
            const std::uint32_t l = RegionOfCell(labels, x, y);
            const auto a = toLabel.emplace(f, l).first;
            const auto b = toFlood.emplace(l, f).first;
            ASSERT_TRUE(a->second == l && b->second == f)
                << what << ": " << x << "," << y << " has flood region " << f << " and label " << l;
        }
}

// A picture padded with walls to 16 x 16.
std::vector<std::string> Padded(std::vector<std::string> rows) {
    for (std::string& row : rows) row.resize(16, '#');
    rows.resize(16, std::string(16, '#'));
    return rows;
}

struct Edit {
    std::int32_t x, y;
    bool wall;
};

// Walls that cut regions apart, each edit followed at once by a check:
// the labels stay fresh, never relabel, and match the flood fill.
TEST(RegionSplit, WallsThatCutKeepTheLabelsFresh) {
    struct Case {
        std::vector<std::string> rows;
        std::vector<Edit> edits;
        const char* why;
    };
    const std::vector<std::string> loop = {
        "##########", "#........#", "#.######.#", "#........#", "##########",
    };
    const std::vector<std::string> cross = {
        "###########", "#####.#####", "#####.#####", "#####.#####", "#####.#####", "#.........#",
        "#####.#####", "#####.#####", "#####.#####", "#####.#####", "###########",
    };
    const std::vector<std::string> room = {
        "############", "#..........#", "#..........#", "#..........#", "#..........#", "#..........#",
        "#..........#", "#####.######", "#####.######", "####...#####", "####...#####", "############",
    };
    const Case cases[] = {
        {loop, {{4, 1, true}, {6, 3, true}}, "a loop cut twice: the second cut splits a run the first cut"},
        {loop, {{6, 3, true}, {4, 1, true}, {4, 1, false}, {3, 1, true}}, "a cut, its cell freed, the cut moved"},
        {cross, {{5, 5, true}}, "a wall where four corridors meet: four parts"},
        {cross, {{5, 5, true}, {5, 5, false}, {5, 4, true}}, "four parts joined by a freed cell, one cut off again"},
        {room, {{5, 8, true}}, "a pocket cut off a room: its flood ends first"},
        {room, {{5, 7, true}, {5, 8, true}, {5, 7, false}, {5, 8, false}, {5, 9, true}, {5, 8, true}},
         "a corridor of freed cells cut"},
        {room, {{5, 8, true}, {5, 10, true}, {4, 10, true}, {6, 9, true}, {4, 9, true}}, "a pocket cut in pieces"},
    };
    for (const Case& c : cases) {
        OwnedArea area(Padded(c.rows));
        const AreaHandle handle = area.Handle();
        ASSERT_NE(FreshLabels(handle), nullptr) << c.why;
        const RegionLabels& labels = *handle->Labels.load();
        const std::uint64_t relabels = labels.Relabels.load();
        for (std::size_t e = 0; e < c.edits.size(); ++e) {
            const Edit& edit = c.edits[e];
            if (edit.wall) AddWall(edit.x, edit.y, handle);
            else DeleteWall(edit.x, edit.y, handle);
            const std::string what = std::string(c.why) + ", edit " + std::to_string(e);
            ASSERT_EQ(labels.FreshAt.load(), handle->Edits.load()) << what;
            ExpectLabelsOf(labels, area.Read(), what);
        }
        EXPECT_EQ(labels.Relabels.load(), relabels) << c.why;
    }
}

// A corridor across several words of a row, cut in each word and at the
// words' edges: the part cut off is found by whole words.
TEST(RegionSplit, CutsOfACorridorAcrossWords) {
    for (const std::int32_t cut : {2, 63, 64, 65, 127, 128, 200, 253}) {
        OwnedArea area(256);
        const AreaHandle handle = area.Handle();
        for (std::int32_t y = 1; y < 255; ++y)
            if (y != 100)
                for (std::int32_t x = 1; x < 255; ++x) AddWall(x, y, handle);
        ASSERT_NE(FreshLabels(handle), nullptr);
        const std::uint64_t relabels = handle->Labels.load()->Relabels.load();
        AddWall(cut, 100, handle);
        EXPECT_EQ(Connected(handle, 1, 100, 254, 100), false) << "cut at " << cut;
        EXPECT_EQ(Connected(handle, 1, 100, cut - 1, 100), true) << "cut at " << cut;
        EXPECT_EQ(Connected(handle, cut + 1, 100, 254, 100), cut + 1 < 255) << "cut at " << cut;
        EXPECT_EQ(handle->Labels.load()->Relabels.load(), relabels) << "cut at " << cut;
        ExpectLabelsOf(*handle->Labels.load(), area.Read(), "cut at " + std::to_string(cut));
    }
}

// Two halves of an open area, each far larger than a relabel's work allows
// the floods: the labels are left stale, and the relabel that follows is
// right.
TEST(RegionSplit, AHugeSplitLeavesTheLabelsStale) {
    OwnedArea area(512);
    const AreaHandle handle = area.Handle();
    for (std::int32_t x = 1; x < 510; ++x) AddWall(x, 256, handle);
    ASSERT_EQ(Connected(handle, 5, 5, 5, 500), true);
    const RegionLabels& labels = *handle->Labels.load();
    const std::uint64_t relabels = labels.Relabels.load();
    AddWall(510, 256, handle);
    EXPECT_NE(labels.FreshAt.load(), handle->Edits.load());
    EXPECT_EQ(Connected(handle, 5, 5, 5, 500), false);
    EXPECT_EQ(labels.Relabels.load(), relabels + 1);
    ExpectLabelsOf(labels, area.Read(), "after the relabel");
}

// A door opened and shut again costs nothing; but a cell freed after the
// door hangs on it, so shutting the door then cuts it off.
TEST(RegionSplit, ADoorShutAgain) {
    const std::vector<std::string> rows = {
        "##########", "#........#", "#.######.#", "#.##.###.#", "#........#", "##########",
    };
    struct Case {
        std::vector<Edit> edits;
        const char* why;
    };
    const Case cases[] = {
        {{{4, 2, false}, {4, 2, true}}, "the door shut"},
        {{{4, 2, false}, {5, 2, false}, {5, 2, true}, {4, 2, true}}, "two cells shut in reverse order"},
        {{{4, 2, false}, {5, 2, false}, {4, 2, true}}, "the first of two shut: the second stays joined"},
        {{{4, 2, false}, {5, 2, false}, {5, 1, true}, {5, 3, true}, {4, 2, true}},
         "the door shut after walls round the cell beyond it"},
        {{{4, 2, false}, {4, 2, true}, {4, 2, false}, {3, 2, false}, {4, 2, true}}, "opened again, widened, shut"},
    };
    for (const Case& c : cases) {
        OwnedArea area(Padded(rows));
        const AreaHandle handle = area.Handle();
        ASSERT_NE(FreshLabels(handle), nullptr);
        const RegionLabels& labels = *handle->Labels.load();
        const std::uint64_t relabels = labels.Relabels.load();
        for (std::size_t e = 0; e < c.edits.size(); ++e) {
            const Edit& edit = c.edits[e];
            if (edit.wall) AddWall(edit.x, edit.y, handle);
            else DeleteWall(edit.x, edit.y, handle);
            const std::string what = std::string(c.why) + ", edit " + std::to_string(e);
            ASSERT_EQ(labels.FreshAt.load(), handle->Edits.load()) << what;
            ExpectLabelsOf(labels, area.Read(), what);
        }
        EXPECT_EQ(labels.Relabels.load(), relabels) << c.why;
    }
}

// A rectangle walled that closes pockets within the cells its windows
// flood: each pocket takes a region of its own from that flood, sides that
// meet round a loop in the window stay one region, and the floods of the
// region run only for parts that reach beyond the wider window.
// Placed at two columns: within one word of the labels, and across two.
TEST(RegionSplit, PocketsClosedNearAWallNeedNoFloodOfTheRegion) {
    struct Case {
        std::vector<std::string> rows;
        std::int32_t x, y;  // the cell walled, in the picture
        bool floods;        // whether the region's floods must run
        bool far;           // whether the first dead end goes on far to the right along row 2
        const char* why;
    };
    const std::vector<std::string> deadEnds = {
        "####################", "#......#############", "#......#############", "#......#############",
        "#......#############", "#......#############", "#......#############", "#......#############",
        "#......#############", "#......#####.#######", "#......#####.#######", "#......#####.#######",
        "#............#######", "#......#####.#######", "#......#####.#######", "#......#####.#######",
        "#......#############", "####################",
    };
    std::vector<std::string> longDeadEnd = deadEnds;
    for (std::int32_t y = 2; y < 9; ++y) longDeadEnd[static_cast<std::size_t>(y)][12] = '.';
    const std::vector<std::string> loop = {
        "####################", "#......#############", "#......#############", "#......#############",
        "#......#############", "#......#...........#", "#......#.#########.#", "#......#.#########.#",
        "#......#.#########.#", "#......#.#########.#", "#........#########.#", "#......#.#########.#",
        "#......#.#########.#", "#......#.#########.#", "#......#.#########.#", "#......#...........#",
        "#......#############", "####################",
    };
    std::vector<std::string> closedCorridor = deadEnds;
    for (std::int32_t x = 7; x < 12; ++x) closedCorridor[12][static_cast<std::size_t>(x)] = '#';
    const std::vector<std::string> room = {
        "####################", "#......#############", "#......#############", "#......#############",
        "#......#############", "#......#############", "#......#############", "#......#############",
        "#......#############", "#......#############", "#......#####...#####", "#......#####...#####",
        "#..............#####", "#......#####...#####", "#......#####...#####", "#......#############",
        "#......#############", "####################",
    };
    const Case cases[] = {
        {deadEnds, 12, 12, false, false, "two dead ends cut off a corridor: two pockets, each a region"},
        {longDeadEnd, 12, 12, false, false, "a dead end beyond the first window: a pocket of the wider one"},
        {longDeadEnd, 12, 12, true, true, "a dead end beyond both windows: one pocket, the rest flooded"},
        {closedCorridor, 12, 12, false, false, "a closed corridor cut in two: every part a pocket, the first keeps"},
        {room, 11, 12, false, false, "a room shut at its door: the row's run cut, the room's part a pocket"},
        {loop, 13, 5, false, false, "a loop cut: its sides meet round it within the wider window"},
    };
    for (const std::int32_t shift : {0, 52}) {
        for (const Case& c : cases) {
            std::vector<std::string> rows = c.rows;
            for (std::string& row : rows) {
                row.insert(0, static_cast<std::size_t>(shift), '#');
                row.resize(128, '#');
            }
            rows.resize(32, std::string(128, '#'));
            if (c.far)
                for (std::int32_t x = 12; x < 60; ++x) rows[2][static_cast<std::size_t>(x + shift)] = '.';
            // NB: the open block reaches the shifted picture by a corridor,
            // and beyond every window by another.
            for (std::int32_t x = 1; x <= shift; ++x) rows[3][static_cast<std::size_t>(x)] = '.';
            for (std::int32_t y = 17; y <= 20; ++y) rows[static_cast<std::size_t>(y)][1] = '.';
            for (std::int32_t x = 1; x < 127; ++x) rows[20][static_cast<std::size_t>(x)] = '.';
            const std::string what = std::string(c.why) + ", shifted by " + std::to_string(shift);
            OwnedArea area(GridOfRows(rows));
            const AreaHandle handle = area.Handle();
            ASSERT_NE(FreshLabels(handle), nullptr) << what;
            const RegionLabels& labels = *handle->Labels.load();
            trailgrid::AddWalls(handle, c.x + shift, c.y, 1, 1);
            ASSERT_EQ(labels.FreshAt.load(), handle->Edits.load()) << what;
            EXPECT_EQ(!labels.FloodSlots.empty(), c.floods) << what;
            ExpectLabelsOf(labels, area.Read(), what);
            EXPECT_EQ(labels.Relabels.load(), 1u) << what;
            // Freed again, the parts join as before.
            trailgrid::DeleteWalls(handle, c.x + shift, c.y, 1, 1);
            ASSERT_EQ(labels.FreshAt.load(), handle->Edits.load()) << what;
            ExpectLabelsOf(labels, area.Read(), what + ", freed again");
        }
    }
}

// Random toggles with the area's labels and sizes 2 .. 8 live: after each,
// every size's labels match the flood fill of its positions, and nearly
// every edit keeps them fresh in place.
TEST(RegionSplit, RandomEditsKeepEverySizeFresh) {
    struct Case {
        std::int32_t side;
        double walls;
        int edits;
        std::uint32_t seed;
    };
    const Case cases[] = {{32, 0.1, 200, 31}, {64, 0.3, 150, 32}, {64, 0.4, 150, 33}, {128, 0.05, 60, 34},
                          {128, 0.1, 80, 35}};
    for (const Case& c : cases) {
        const RandomArea area(c.side, c.walls, c.seed);
        const AreaHandle handle = area.Handle();
        std::vector<const RegionLabels*> labels = {FreshLabels(handle)};
        for (std::int32_t size = 2; size <= 8; ++size) labels.push_back(FreshFitLabels(handle, *FitMapOf(handle, size)));
        for (const RegionLabels* l : labels) ASSERT_NE(l, nullptr);
        Grid cells = area.Read();
        std::mt19937 random(c.seed);
        std::uniform_int_distribution<std::int32_t> inner(1, c.side - 2);
        std::int64_t stale = 0;
        std::int64_t judged = 0;
        for (int e = 0; e < c.edits; ++e) {
            const std::int32_t x = inner(random);
            const std::int32_t y = inner(random);
            const bool wall = !cells.Wall(x, y);
            if (wall) AddWall(x, y, handle);
            else DeleteWall(x, y, handle);
            cells.Set(x, y, wall);
            for (std::int32_t size = 1; size <= 8; ++size) {
                const RegionLabels& l = *labels[static_cast<std::size_t>(size - 1)];
                std::ostringstream what;
                what << "side " << c.side << ", seed " << c.seed << ", edit " << e << " (" << (wall ? "wall" : "freed")
                     << " at " << x << "," << y << "), size " << size;
                ++judged;
                if (l.FreshAt.load() != handle->Edits.load()) {
                    ++stale;
                    ASSERT_NE(size == 1 ? FreshLabels(handle)
                                        : FreshFitLabels(handle, *handle->Fits.load()->BySize[size].load()),
                              nullptr);
                }
                ExpectLabelsOf(l, size == 1 ? cells : AgentPositions(cells, size), what.str());
            }
        }
        EXPECT_LE(stale * 100, judged) << "side " << c.side << ": " << stale << " of " << judged << " stale";
    }
}

}  // namespace
