#include "path/corners.h"

#include <gtest/gtest.h>

#include <vector>

#include "trailgrid/trailgrid.h"

// Found by argument lookup, so they sit with PathPoint in the global namespace.
static bool operator==(const PathPoint& a, const PathPoint& b) { return a.X == b.X && a.Y == b.Y; }

static void PrintTo(const PathPoint& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }

namespace {

std::vector<PathPoint> Points(const PathList& list) { return {list.begin(), list.end()}; }

struct Case {
    std::vector<PathPoint> input;
    std::vector<PathPoint> expected;
    const char* why;
};

TEST(InsertCorners, MakesEveryLegStraightOrDiagonal) {
    const Case cases[] = {
        {{{5, 5}}, {{5, 5}}, "the start alone is compared with itself"},
        {{{5, 5}, {12, 8}}, {{5, 5}, {8, 8}, {12, 8}}, "wider than high: diagonal first, then east"},
        {{{5, 5}, {8, 12}}, {{5, 5}, {8, 8}, {8, 12}}, "higher than wide: diagonal first, then south"},
        {{{9, 9}, {2, 7}}, {{9, 9}, {7, 7}, {2, 7}}, "north-west diagonal, then west"},
        {{{9, 9}, {8, 1}}, {{9, 9}, {8, 8}, {8, 1}}, "north-west diagonal, then north"},
        {{{5, 5}, {9, 9}, {9, 2}, {3, 2}}, {{5, 5}, {9, 9}, {9, 2}, {3, 2}}, "straight and 45-degree legs stay"},
        {{{2, 2}, {4, 7}, {10, 9}, {10, 3}},
         {{2, 2}, {4, 4}, {4, 7}, {6, 9}, {10, 9}, {10, 3}},
         "each leg is measured from the point before it, corners included"},
    };
    for (const Case& c : cases) {
        // Inserted last point first, as the search reads the path back.
        PathList list;
        for (auto it = c.input.rbegin(); it != c.input.rend(); ++it) list.Insert() = *it;
        InsertCorners(list, c.input.front().X, c.input.front().Y);
        EXPECT_EQ(Points(list), c.expected) << c.why;
    }
}

}  // namespace
