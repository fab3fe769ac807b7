#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "area/area.h"
#include "area/region_labels.h"
#include "checks/owned_area.h"
#include "support/failing_new.h"

namespace {

// Two rooms and a pocket: (1, 1) and (6, 1) share the top room, (1, 5) is
// in the bottom room, (6, 5) is a pocket of its own.
const std::vector<std::string> Rooms = {
    "########",
    "#......#",
    "#......#",
    "########",
    "#....###",
    "#....#.#",
    "#....###",
    "########",
};

// Every allocation the labels make, failed in turn: a query then has no
// answer or the right one, and the next query without a failure is right.
TEST(RegionLabelsFaults, AFailedAllocationNeverGivesAWrongAnswer) {
    std::int32_t unanswered = 0;
    for (std::int32_t n = 1; n <= 16; ++n) {
        const std::string what = "allocation " + std::to_string(n);
        OwnedArea area(Rooms);
        allocationsBeforeFailure = n;
        const std::optional<bool> apart = Connected(area.Handle(), 1, 1, 1, 5);
        allocationsBeforeFailure = 0;
        unanswered += !apart.has_value();
        EXPECT_TRUE(!apart || !*apart) << what;
        EXPECT_EQ(Connected(area.Handle(), 1, 1, 1, 5), false) << what;
        EXPECT_EQ(Connected(area.Handle(), 1, 1, 6, 1), true) << what;

        // Opening the pocket joins it in place unless the table of freed
        // cells cannot grow; then the labels go stale and relabel.
        allocationsBeforeFailure = n;
        DeleteWall(6, 4, area.Handle());
        allocationsBeforeFailure = 0;
        EXPECT_EQ(Connected(area.Handle(), 6, 5, 1, 5), false) << what;
        DeleteWall(5, 5, area.Handle());
        EXPECT_EQ(Connected(area.Handle(), 6, 5, 1, 5), true) << what;
        EXPECT_EQ(Connected(area.Handle(), 6, 5, 6, 1), false) << what;
    }
    EXPECT_GT(unanswered, 0);
}

}  // namespace
