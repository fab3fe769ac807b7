#include "path/leg_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "trailgrid/trailgrid.h"

// Found by argument lookup, so they sit with PathPoint in the global namespace.
static bool operator==(const PathPoint& a, const PathPoint& b) { return a.X == b.X && a.Y == b.Y; }

static void PrintTo(const PathPoint& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }

namespace {

std::vector<PathPoint> Points(const PathList& list) { return {list.begin(), list.end()}; }

struct Case {
    std::vector<PathPoint> input;  // starts with the start cell
    std::vector<PathPoint> expected;
    const char* why;
};

TEST(InsertLegCells, FillsEveryLegInWalkingOrder) {
    const Case cases[] = {
        {{{4, 4}}, {{4, 4}}, "the start alone: nothing to insert"},
        {{{4, 4}, {5, 5}, {5, 6}, {4, 6}}, {{4, 4}, {5, 5}, {5, 6}, {4, 6}}, "legs of one step stay as they are"},
        {{{2, 2}, {5, 5}, {5, 7}},
         {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {5, 6}, {5, 7}},
         "a diagonal leg, then a vertical one"},
        {{{9, 4}, {6, 4}, {6, 1}},
         {{9, 4}, {8, 4}, {7, 4}, {6, 4}, {6, 3}, {6, 2}, {6, 1}},
         "a westward leg, then a northward one"},
        {{{7, 7}, {3, 11}, {3, 9}, {6, 6}},
         {{7, 7}, {6, 8}, {5, 9}, {4, 10}, {3, 11}, {3, 10}, {3, 9}, {4, 8}, {5, 7}, {6, 6}},
         "south-west, north and north-east legs"},
    };
    for (const Case& c : cases) {
        PathList list;
        for (auto it = c.input.rbegin(); it != c.input.rend(); ++it) list.Insert() = *it;
        InsertLegCells(list, c.input.front().X, c.input.front().Y);
        EXPECT_EQ(Points(list), c.expected) << c.why;
    }
}

// The inserted cells are real elements of the list: walking it with the
// cursor, as the demo does, meets them in order.
TEST(InsertLegCells, CursorWalkMeetsTheInsertedCells) {
    PathList list;
    for (const PathPoint p : {PathPoint{1, 8}, PathPoint{1, 5}, PathPoint{4, 5}}) list.Insert() = p;
    InsertLegCells(list, 4, 5);
    std::vector<PathPoint> walked;
    list.Rewind();
    while (list.Next()) walked.push_back(list.Current());
    const std::vector<PathPoint> expected{{4, 5}, {3, 5}, {2, 5}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(list.size(), expected.size());
}

}  // namespace
