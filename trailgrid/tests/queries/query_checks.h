// What the tests of the queries share: the references' name of a rule, and
// the check of an answered path against the octile reference.
#ifndef TRAILGRID_TESTS_QUERY_CHECKS_H
#define TRAILGRID_TESTS_QUERY_CHECKS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "support/message_recorder.h"
#include "support/octile_costs.h"
#include "trailgrid/searcher.h"

inline ::CornerRule StepRule(trailgrid::CornerRule rule) {
    return rule == trailgrid::CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

inline const char* RuleName(trailgrid::CornerRule rule) {
    return rule == trailgrid::CornerRule::Strict ? "strict" : "corner";
}

// The path is legal under the rule from start to end, in the shape asked,
// and costs length; its cost, returned, is what the caller compares.
inline OctileCost CheckedCost(const Grid& cells, trailgrid::CornerRule rule, const std::vector<PathPoint>& path,
                              PathPoint start, PathPoint end, bool everyCell, double length,
                              const std::string& where) {
    const PathCheck check =
        CheckPath(cells, path, start, end, everyCell ? PathShape::Steps : PathShape::Legs, StepRule(rule));
    EXPECT_TRUE(check.Valid()) << where << " " << check.Problem << ": " << PathText(path);
    const OctileCost cost{check.StraightSteps, check.DiagonalSteps};
    EXPECT_EQ(length, OctileLength(cost)) << where;
    return cost;
}

// An area of cells [square]; a side that is no power of two is taken with
// CreateArea's warning, which this asserts.
inline OwnedArea AreaOf(const Grid& cells) {
    const MessageRecorder recorder;
    OwnedArea area(cells);
    const bool powerOfTwo = (cells.Width & (cells.Width - 1)) == 0;
    const std::vector<MessageRecorder::Message> expected =
        powerOfTwo ? std::vector<MessageRecorder::Message>{} : std::vector{NotPowerOfTwoMessage};
    EXPECT_EQ(recorder.messages, expected) << "side " << cells.Width;
    return area;
}

#endif
