#include "diagonal_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "area/area.h"
#include "base/wide_code.h"
#include "checks/owned_area.h"
#include "scan/scan.h"
#include "support/message_recorder.h"
#include "trailgrid/trailgrid.h"

namespace {

using Finds = std::vector<std::pair<std::int32_t, std::int32_t>>;

// What a run reported: the cells it reached and its finds in order.
struct RunRecord {
    int cells = 0;
    Finds finds;
    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

// The run cell by cell: the wall tests through WallAt and a fresh scan of
// each cell's row and column, so that no word is carried.
template <std::int32_t SX, std::int32_t SY>
RunRecord ReferenceRun(const AreaView& area, std::int32_t x, std::int32_t y, std::int32_t goalX,
                       std::int32_t goalY) {
    RunRecord run;
    Finds& finds = run.finds;
    for (;;) {
        if (WallAt(area, x + SX, y) && WallAt(area, x, y + SY)) return run;
        x += SX;
        y += SY;
        if (WallAt(area, x, y)) return run;
        ++run.cells;
        const std::int32_t r = SX > 0 ? ScanLineForward(area, x, y, area.RowBitmap, goalX, goalY)
                                      : ScanLineBackward(area, x, y, area.RowBitmap, goalX, goalY);
        if (r != 0) finds.emplace_back(r, y);
        const std::int32_t q = SY > 0 ? ScanLineForward(area, y, x, area.ColumnBitmap, goalY, goalX)
                                      : ScanLineBackward(area, y, x, area.ColumnBitmap, goalY, goalX);
        if (q != 0) finds.emplace_back(x, q);
    }
}

// What WalkDiagonal reports, with found refusing its call number stopAt
// (none for a negative stopAt); the result tells whether the run ended.
template <std::int32_t SX, std::int32_t SY>
std::pair<bool, RunRecord> Walk(const AreaView& area, std::int32_t x, std::int32_t y, std::int32_t goalX,
                                std::int32_t goalY, int stopAt) {
    RunRecord run;
    const bool ended = WalkDiagonal<SX, SY>(
        area, x, y, goalX, goalY,
        [&run, stopAt](std::int32_t fx, std::int32_t fy) {
            run.finds.emplace_back(fx, fy);
            return static_cast<int>(run.finds.size()) != stopAt + 1;
        },
        [&run] { ++run.cells; });
    return {ended, run};
}

#if TRAILGRID_HAS_WIDE_CODE
// The run compiled for x86-64-v3, as the search's wide copy compiles it.
template <std::int32_t SX, std::int32_t SY>
TRAILGRID_WIDE_TARGET RunRecord WideWalk(const AreaView& area, std::int32_t x, std::int32_t y, std::int32_t goalX,
                                         std::int32_t goalY) {
    RunRecord run;
    WalkDiagonal<SX, SY>(
        area, x, y, goalX, goalY,
        [&run](std::int32_t fx, std::int32_t fy) {
            run.finds.emplace_back(fx, fy);
            return true;
        },
        [&run] { ++run.cells; });
    return run;
}
#endif

template <std::int32_t SX, std::int32_t SY>
void ExpectSameRun(const AreaView& area, std::int32_t x, std::int32_t y, std::int32_t goalX, std::int32_t goalY,
                   std::mt19937& random, int& reported, const char* setting) {
    const RunRecord expected = ReferenceRun<SX, SY>(area, x, y, goalX, goalY);
    const auto [ended, run] = Walk<SX, SY>(area, x, y, goalX, goalY, -1);
    if ((!ended || run != expected) && reported++ < 10) {
        ADD_FAILURE() << setting << ": run (" << SX << ", " << SY << ") from (" << x << ", " << y << ") goal ("
                      << goalX << ", " << goalY << "): " << run.cells << " cells and " << run.finds.size()
                      << " finds, expected " << expected.cells << " and " << expected.finds.size();
    }
#if TRAILGRID_HAS_WIDE_CODE
    if (WideCodeEnabled() && WideWalk<SX, SY>(area, x, y, goalX, goalY) != expected && reported++ < 10) {
        ADD_FAILURE() << setting << ": run (" << SX << ", " << SY << ") from (" << x << ", " << y << ") goal ("
                      << goalX << ", " << goalY << "): the x86-64-v3 copy differs";
    }
#endif
    if (expected.finds.empty()) return;
    // A refused find ends the run at once.
    const int stopAt = static_cast<int>(random() % expected.finds.size());
    const auto [stopped, partial] = Walk<SX, SY>(area, x, y, goalX, goalY, stopAt);
    const Finds prefix(expected.finds.begin(), expected.finds.begin() + stopAt + 1);
    if ((stopped || partial.finds != prefix) && reported++ < 10) {
        ADD_FAILURE() << setting << ": run (" << SX << ", " << SY << ") from (" << x << ", " << y
                      << ") refused at find " << stopAt << " but went on";
    }
}

// Random areas of sides that put lines at every offset of the carried words
// (24 has an odd stride of three bytes), runs from every free cell of the
// small ones and from a sample on the large ones, with goals off the run, on
// its diagonal and on the rows and columns that it scans; the run as this
// test is built and, where the CPU has it, as an x86-64-v3 copy.
TEST(DiagonalRun, MatchesFreshScansAtEveryCell) {
    struct Setting {
        std::int32_t side;
        int areas;
        int startsPerArea;  // 0 for every inner cell
    };
    const MessageRecorder recorder;
    int notPowersOfTwo = 0;
    int reported = 0;
    std::uint32_t seed = 1;
    for (const Setting setting : {Setting{16, 30, 0}, Setting{24, 20, 0}, Setting{64, 12, 0}, Setting{256, 6, 3000},
                                  Setting{1024, 2, 3000}}) {
        for (int n = 0; n < setting.areas; ++n, ++seed) {
            std::mt19937 random(seed);
            const std::int32_t side = setting.side;
            const std::uint32_t density = random() % 50;  // percent
            const OwnedArea area(side);
            notPowersOfTwo += (side & (side - 1)) != 0;
            for (std::int32_t y = 1; y < side - 1; ++y)
                for (std::int32_t x = 1; x < side - 1; ++x)
                    if (random() % 100 < density) AddWall(x, y, area.Handle());
            const AreaView view = ViewOf(area.Handle());
            const std::string name = "seed " + std::to_string(seed) + ", side " + std::to_string(side);
            std::vector<std::pair<std::int32_t, std::int32_t>> starts;
            if (setting.startsPerArea == 0) {
                for (std::int32_t y = 1; y < side - 1; ++y)
                    for (std::int32_t x = 1; x < side - 1; ++x) starts.emplace_back(x, y);
            } else {
                for (int i = 0; i < setting.startsPerArea; ++i)
                    starts.emplace_back(1 + random() % (side - 2), 1 + random() % (side - 2));
            }
            for (const auto& [x, y] : starts) {
                if (WallAt(view, x, y)) continue;
                const std::int32_t d = static_cast<std::int32_t>(random() % side);
                const std::int32_t other = static_cast<std::int32_t>(random() % side);
                const std::pair<std::int32_t, std::int32_t> goals[] = {
                    {other, static_cast<std::int32_t>(random() % side)}, {x + d, y + d}, {x - d, y + d},
                    {other, y + d}, {x - d, other}, {-1, y + d}};
                for (const auto& [gx, gy] : goals) {
                    ExpectSameRun<+1, +1>(view, x, y, gx, gy, random, reported, name.c_str());
                    ExpectSameRun<+1, -1>(view, x, y, gx, gy, random, reported, name.c_str());
                    ExpectSameRun<-1, +1>(view, x, y, gx, gy, random, reported, name.c_str());
                    ExpectSameRun<-1, -1>(view, x, y, gx, gy, random, reported, name.c_str());
                }
            }
        }
    }
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(recorder.messages, std::vector<MessageRecorder::Message>(notPowersOfTwo, NotPowerOfTwoMessage));
}

}  // namespace
