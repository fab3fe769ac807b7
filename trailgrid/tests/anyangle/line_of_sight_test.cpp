#include "anyangle/line_of_sight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "support/random_area.h"
#include "checks/segment_check.h"
#include "support/visibility_graph.h"
#include "trailgrid/any_angle.h"

namespace {

std::string Segment(const char* kind, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
    return std::string(kind) + " (" + std::to_string(ax) + ", " + std::to_string(ay) + ") - (" +
           std::to_string(bx) + ", " + std::to_string(by) + ")";
}

// The public calls, the word and the cell scans and the centres' own walk,
// against the reference on one pair of centres and one pair of corners.
void ExpectAsReference(const OwnedArea& area, const Grid& cells, std::int32_t x0, std::int32_t y0,
                       std::int32_t x1, std::int32_t y1, const std::string& where) {
    const AreaView view = ViewOf(area.Handle());
    const bool centres = ReferenceSegmentFree(cells, {2 * x0 + 1, 2 * y0 + 1}, {2 * x1 + 1, 2 * y1 + 1});
    ASSERT_EQ(trailgrid::LineOfSight(area.Handle(), x0, y0, x1, y1), centres)
        << where << " " << Segment("centres", x0, y0, x1, y1);
    ASSERT_EQ(SegmentFree(view, 2 * x0 + 1, 2 * y0 + 1, 2 * x1 + 1, 2 * y1 + 1, LineScan::Cells), centres)
        << where << " cells " << Segment("centres", x0, y0, x1, y1);
    ASSERT_EQ(CentresFree(view, x0, y0, x1, y1), centres) << where << " centre walk " << Segment("centres", x0, y0, x1, y1);
    const bool inner = x0 >= 1 && y0 >= 1 && x1 >= 1 && y1 >= 1;
    const bool corners = inner && ReferenceSegmentFree(cells, {2 * x0, 2 * y0}, {2 * x1, 2 * y1});
    ASSERT_EQ(trailgrid::CornerLineOfSight(area.Handle(), x0, y0, x1, y1), corners)
        << where << " " << Segment("corners", x0, y0, x1, y1);
    if (inner) {
        ASSERT_EQ(SegmentFree(view, 2 * x0, 2 * y0, 2 * x1, 2 * y1, LineScan::Cells), corners)
            << where << " cells " << Segment("corners", x0, y0, x1, y1);
    }
}

// Every pair of points of small random areas: every direction and slope
// class, corners crossed, edges run along, walls that touch at corners.
TEST(LineOfSight, EveryPairOfSmallRandomAreasAsTheReference) {
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        const std::int32_t side = seed % 3 == 0 ? 16 : 8;
        const double chance = 0.1 * (seed % 5);
        const RandomArea area(side, chance, seed);
        const Grid cells = area.Read();
        const std::string where = "seed " + std::to_string(seed) + " side " + std::to_string(side);
        for (std::int32_t y0 = 0; y0 < side; ++y0)
            for (std::int32_t x0 = 0; x0 < side; ++x0)
                for (std::int32_t y1 = 0; y1 < side; ++y1)
                    for (std::int32_t x1 = 0; x1 < side; ++x1) ExpectAsReference(area, cells, x0, y0, x1, y1, where);
    }
}

// Long segments, whose rows hold runs of more than one word, and nearly
// straight ones, on larger areas with few walls (so that many are free).
TEST(LineOfSight, LongSegmentsAsTheReference) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const std::int32_t side = 256;
        const RandomArea area(side, 0.002 * seed, seed);
        const Grid cells = area.Read();
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::int32_t> any(1, side - 2);
        std::uniform_int_distribution<std::int32_t> near(-4, 4);
        std::int32_t freeOnes = 0;
        for (int i = 0; i < 600; ++i) {
            const std::int32_t x0 = any(random), y0 = any(random);
            std::int32_t x1 = any(random), y1 = any(random);
            if (i % 3 == 0) y1 = std::clamp(y0 + near(random), 1, side - 2);
            if (i % 3 == 1) x1 = std::clamp(x0 + near(random), 1, side - 2);
            ExpectAsReference(area, cells, x0, y0, x1, y1, "seed " + std::to_string(seed));
            freeOnes += trailgrid::LineOfSight(area.Handle(), x0, y0, x1, y1);
        }
        EXPECT_GT(freeOnes, 20) << "seed " << seed << ": too few free segments to test the free answer";
    }
}

// The model's own cases, each in a picture small enough to check by hand.
TEST(LineOfSight, TheModelsCases) {
    struct Case {
        std::vector<std::string> rows;
        bool corners;  // corner coordinates, else cell centres
        std::int32_t x0, y0, x1, y1;
        bool free;
        const char* why;
    };
    const std::vector<std::string> single = {"########", "#.#....#", "#......#", "#......#",
                                             "#......#", "#......#", "#......#", "########"};
    const std::vector<std::string> touching = {"########", "#.#....#", "##.....#", "#......#",
                                               "#......#", "#......#", "#......#", "########"};
    const std::vector<std::string> ledge = {"########", "#......#", "#......#", "#.####.#",
                                            "#.####.#", "#......#", "#......#", "########"};
    const Case cases[] = {
        {single, false, 1, 1, 3, 3, true, "passes the corner of the one wall beside it"},
        {touching, false, 1, 1, 3, 3, false, "passes where two walls touch only at their corners"},
        {touching, false, 3, 3, 1, 1, false, "the same, the other way"},
        {single, false, 1, 1, 5, 3, false, "a shallower line through the wall itself"},
        {single, false, 1, 1, 1, 6, true, "a column of free cells"},
        {single, false, 2, 1, 2, 6, false, "a column starting on a wall"},
        {ledge, true, 2, 3, 6, 3, true, "along the top edge of walls, free cells above"},
        {ledge, true, 2, 4, 6, 4, false, "along the edge between two rows of walls"},
        {ledge, true, 2, 3, 2, 5, true, "along the left edge of the walls"},
        {ledge, true, 3, 3, 3, 5, false, "down between two columns of walls"},
        {ledge, true, 1, 2, 7, 5, false, "across the walls' corner region"},
        {ledge, true, 2, 3, 6, 5, false, "a diagonal through the walls"},
        {ledge, true, 1, 1, 2, 3, true, "from a free corner to a convex corner of the walls"},
        {touching, true, 2, 2, 4, 4, false, "starts on the corner where two walls touch"},
        {touching, true, 2, 2, 2, 2, false, "that corner alone"},
        {touching, true, 3, 3, 3, 3, true, "a free corner alone"},
        {single, false, 2, 1, 2, 1, false, "a wall cell alone"},
        {single, false, 0, 3, 3, 3, false, "from the ring"},
        {single, true, 0, 3, 3, 3, false, "from a corner on the outer edge"},
    };
    for (const Case& c : cases) {
        const OwnedArea area(c.rows);
        const bool seen = c.corners ? trailgrid::CornerLineOfSight(area.Handle(), c.x0, c.y0, c.x1, c.y1)
                                    : trailgrid::LineOfSight(area.Handle(), c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(seen, c.free) << c.why;
        const Grid cells = area.Read();
        const DoubledPoint a = c.corners ? DoubledPoint{2 * c.x0, 2 * c.y0} : DoubledPoint{2 * c.x0 + 1, 2 * c.y0 + 1};
        const DoubledPoint b = c.corners ? DoubledPoint{2 * c.x1, 2 * c.y1} : DoubledPoint{2 * c.x1 + 1, 2 * c.y1 + 1};
        EXPECT_EQ(ReferenceSegmentFree(cells, a, b), c.free) << "reference: " << c.why;
    }
}

// Long segments that cross corners exactly between two bands: the centre
// (1, 1) to (28, 4) crosses the corners (6, 2), (15, 3) and (24, 4), whose
// two cells beside the line are walled here in turn, one of them or both;
// and the same turned steep, mirrored (up to the right) and reversed. The
// bands are many cells wide, as in the walk that takes a word a band.
TEST(LineOfSight, CornersCrossedBetweenWideBands) {
    struct Case {
        std::vector<PathPoint> walls;  // in the shallow frame; the steep one has them transposed
        bool free;
        const char* why;
    };
    const Case cases[] = {
        {{}, true, "no walls"},
        {{{15, 2}}, true, "one wall beside the middle corner"},
        {{{14, 3}}, true, "the other wall beside it"},
        {{{15, 2}, {14, 3}}, false, "both: walls that touch only at the corner crossed"},
        {{{7, 1}, {5, 2}}, true, "two walls apart, beside the first corner"},
        {{{6, 1}, {5, 2}}, false, "the first corner's pair"},
        {{{24, 3}, {23, 4}}, false, "the last corner's pair"},
        {{{16, 3}}, false, "the cell after the middle corner, which the line enters"},
        {{{14, 2}}, false, "the cell before it"},
    };
    for (const Case& c : cases) {
        for (int variant = 0; variant < 8; ++variant) {
            const bool steep = variant & 1, mirrored = variant & 2, reversed = variant & 4;
            // NB: mirrored, cell row y becomes 5 - y, and the pairs beside
            // each corner swap.
            const auto row = [&](std::int32_t y) { return mirrored ? 5 - y : y; };
            OwnedArea area(32);
            for (const PathPoint& w : c.walls) AddWall(steep ? row(w.Y) : w.X, steep ? w.X : row(w.Y), area.Handle());
            std::int32_t x0 = 1, y0 = row(1), x1 = 28, y1 = row(4);
            if (steep) {
                std::swap(x0, y0);
                std::swap(x1, y1);
            }
            if (reversed) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            const std::string where = std::string(c.why) + (steep ? ", steep" : ", shallow") +
                                      (mirrored ? ", mirrored" : "") + (reversed ? ", reversed" : "");
            EXPECT_EQ(trailgrid::LineOfSight(area.Handle(), x0, y0, x1, y1), c.free) << where;
            EXPECT_EQ(CentresFree(ViewOf(area.Handle()), x0, y0, x1, y1), c.free) << "centre walk: " << where;
            EXPECT_EQ(ReferenceSegmentFree(area.Read(), {2 * x0 + 1, 2 * y0 + 1}, {2 * x1 + 1, 2 * y1 + 1}), c.free)
                << "reference: " << where;
        }
    }
}

TEST(LineOfSight, RefusesWhatIsNoPointOfTheArea) {
    const OwnedArea area(16);
    struct Case {
        std::int32_t x0, y0, x1, y1;
        const char* why;
    };
    const Case cases[] = {{-1, 3, 4, 4, "x below 0"},      {3, 3, 16, 4, "x at the side"},
                          {3, 3, 4, 1 << 30, "far out"},   {3, -5, 4, 4, "y below 0"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(trailgrid::LineOfSight(area.Handle(), c.x0, c.y0, c.x1, c.y1)) << c.why;
        EXPECT_FALSE(trailgrid::CornerLineOfSight(area.Handle(), c.x0, c.y0, c.x1, c.y1)) << c.why;
    }
    EXPECT_FALSE(trailgrid::CornerLineOfSight(area.Handle(), 3, 3, 16, 3)) << "a corner on the outer edge";
    EXPECT_TRUE(trailgrid::CornerLineOfSight(area.Handle(), 1, 1, 15, 15)) << "the inner corners of the ring";
    EXPECT_FALSE(trailgrid::LineOfSight(nullptr, 3, 3, 4, 4));
    EXPECT_FALSE(trailgrid::CornerLineOfSight(nullptr, 3, 3, 4, 4));
}

}  // namespace
