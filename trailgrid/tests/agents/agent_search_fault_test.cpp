// Allocations that fail while a size's fit map and labels are made: a
// search then answers OutOfMemory or rightly, and the next one rightly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "area/area.h"
#include "area/fit_maps.h"
#include "checks/owned_area.h"
#include "support/failing_new.h"
#include "trailgrid/searcher.h"

namespace {

// A door two cells wide: an agent of size 2 passes, one of size 3 does not.
std::vector<std::string> Rooms() {
    std::vector<std::string> rows(16, "#..............#");
    rows.front() = rows.back() = std::string(16, '#');
    for (std::size_t y = 1; y < 15; ++y)
        if (y != 7 && y != 8) rows[y][8] = '#';
    return rows;
}

TEST(AgentSearchFaults, AFailedAllocationNeverGivesAWrongAnswer) {
    struct Case {
        std::int32_t Size;
        trailgrid::SearchResult Right;
        const char* why;
    };
    const Case cases[] = {
        {2, trailgrid::SearchResult::Found, "through the door"},
        {3, trailgrid::SearchResult::NoPath, "too wide for the door"},
    };
    for (const Case& c : cases) {
        std::int32_t outOfMemory = 0;
        for (std::int32_t n = 1; n <= 12; ++n) {
            const std::string what = std::string(c.why) + ", allocation " + std::to_string(n) + " failed";
            const OwnedArea area(Rooms());
            trailgrid::Searcher searcher(area.Handle());
            trailgrid::SearchOptions options;
            options.AgentSize = c.Size;
            PathList path;
            const trailgrid::Query q{2, 2, 12, 12};
            allocationsBeforeFailure = n;
            const trailgrid::SearchAnswer failing = searcher.Find(q, options, &path);
            allocationsBeforeFailure = 0;
            outOfMemory += failing.Result == trailgrid::SearchResult::OutOfMemory;
            EXPECT_TRUE(failing.Result == c.Right || failing.Result == trailgrid::SearchResult::OutOfMemory)
                << what << ": " << static_cast<int>(failing.Result);
            EXPECT_EQ(searcher.Find(q, options, &path).Result, c.Right) << what;
            EXPECT_LE(area.Handle()->Fits.load()->Made.load(), 1u) << what;
        }
        EXPECT_GT(outOfMemory, 0) << c.why << ": no failure reached the fit map";
    }
}

}  // namespace
