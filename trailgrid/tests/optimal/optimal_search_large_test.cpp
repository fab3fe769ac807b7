// The optimal search on areas of side above 1024, where it compares 128-bit
// costs. The areas are bitmaps made here, not library areas: a library area
// of side 16384 would take hundreds of millions of AddWall calls to fill.
#include "optimal/optimal_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "area/area.h"
#include "checks/grid.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "support/octile_costs.h"

namespace {

using trailgrid::CornerRule;
using trailgrid::SearchResult;

const char* Name(CornerRule rule) { return rule == CornerRule::Strict ? "strict" : "corner"; }

::CornerRule StepRule(CornerRule rule) {
    return rule == CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

// An area's two bitmaps, padded as the library pads them, with fast
// rectangle fills.
class Bitmaps {
public:
    Bitmaps(std::int32_t side, bool walls)
        : side_(side), bytesPerRow_(side / 8), padding_(BitmapPadding(side / 8)),
          row_(Size(), 0), column_(Size(), 0) {
        if (walls) Fill(0, 0, side - 1, side - 1, true);
    }

    // The cells x0 .. x1 of the rows y0 .. y1 become walls or free.
    void Fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, bool wall) {
        for (std::int32_t y = y0; y <= y1; ++y) FillLine(Line(row_, y), x0, x1, wall);
        for (std::int32_t x = x0; x <= x1; ++x) FillLine(Line(column_, x), y0, y1, wall);
    }

    AreaView View() const {
        return AreaView{row_.data() + padding_, column_.data() + padding_, bytesPerRow_, side_};
    }

    // Every cell, for the reference.
    Grid Cells() const {
        Grid cells(side_, side_, false);
        const AreaView view = View();
        for (std::int32_t y = 0; y < side_; ++y)
            for (std::int32_t x = 0; x < side_; ++x) cells.Set(x, y, WallAt(view, x, y) != 0);
        return cells;
    }

private:
    std::size_t Size() const { return static_cast<std::size_t>(bytesPerRow_ * side_ + 2 * padding_); }
    std::uint8_t* Line(std::vector<std::uint8_t>& bitmap, std::int32_t at) {
        return bitmap.data() + padding_ + static_cast<std::int64_t>(at) * bytesPerRow_;
    }
    // Bit 7 of a byte is its first cell.
    static void FillLine(std::uint8_t* line, std::int32_t from, std::int32_t to, bool wall) {
        for (std::int32_t i = from; i <= to;) {
            if ((i & 7) == 0 && i + 7 <= to) {
                const std::int32_t bytes = (to + 1 - i) / 8;
                std::fill_n(line + i / 8, bytes, wall ? 0xFF : 0);
                i += 8 * bytes;
                continue;
            }
            const auto bit = static_cast<std::uint8_t>(0x80u >> (i & 7));
            line[i / 8] = static_cast<std::uint8_t>(wall ? line[i / 8] | bit : line[i / 8] & ~bit);
            ++i;
        }
    }

    std::int32_t side_;
    std::int64_t bytesPerRow_;
    std::int64_t padding_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> column_;
};

// The octile cost of a path of turning points, and whether every step of
// it is allowed on view under rule (its problem, else empty).
struct Walked {
    OctileCost Cost;
    std::string Problem;
};

Walked Walk(const AreaView& view, CornerRule rule, const std::vector<PathPoint>& turns, PathPoint start,
            PathPoint goal) {
    Walked w;
    if (turns.empty() || !(turns.front() == start) || !(turns.back() == goal)) {
        w.Problem = "not from start to goal";
        return w;
    }
    for (std::size_t i = 1; i < turns.size(); ++i) {
        const std::int32_t dx = turns[i].X - turns[i - 1].X;
        const std::int32_t dy = turns[i].Y - turns[i - 1].Y;
        if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) {
            w.Problem = "a leg that is no line";
            return w;
        }
        const std::int32_t sx = (dx > 0) - (dx < 0);
        const std::int32_t sy = (dy > 0) - (dy < 0);
        for (std::int32_t x = turns[i - 1].X, y = turns[i - 1].Y; x != turns[i].X || y != turns[i].Y;) {
            if (sx != 0 && sy != 0) {
                const bool a = WallAt(view, x + sx, y) != 0;
                const bool b = WallAt(view, x, y + sy) != 0;
                if (rule == CornerRule::Strict ? a || b : a && b) w.Problem = "a diagonal step refused";
                ++w.Cost.Diagonal;
            } else {
                ++w.Cost.Straight;
            }
            x += sx;
            y += sy;
            if (WallAt(view, x, y)) w.Problem = "a step onto a wall";
            if (!w.Problem.empty()) return w;
        }
    }
    return w;
}

std::string CostText(const OctileCost& c) {
    return std::to_string(c.Straight) + " + " + std::to_string(c.Diagonal) + " sqrt 2";
}

// Searches under rule and checks the path against the least cost.
void ExpectLeast(const AreaView& view, CornerRule rule, PathPoint start, PathPoint goal, const OctileCost& least,
                 OptimalContext& context, const std::string& where) {
    PathList path;
    double length = -1;
    ASSERT_EQ(FindOptimalPath(view, rule, start.X, start.Y, goal.X, goal.Y, context, &path, false, &length, nullptr),
              SearchResult::Found)
        << where;
    const Walked walked = Walk(view, rule, PointsOf(path), start, goal);
    ASSERT_TRUE(walked.Problem.empty()) << where << ": " << walked.Problem;
    EXPECT_TRUE(walked.Cost == least) << where << ": cost " << CostText(walked.Cost) << ", least "
                                      << CostText(least);
    EXPECT_EQ(length, OctileLength(least)) << where;
}

// Random walls in two bands across the area: one along the rows through its
// middle and one along its diagonal, so that paths run the whole side while
// the reference has few cells to search.
TEST(OptimalSearchLarge, MatchesDijkstraOnRandomBandsOfLargeAreas) {
    struct Case {
        std::int32_t Side;
        std::uint32_t Seed;
        int Starts;
        int Goals;
    };
    const Case cases[] = {{2048, 41, 2, 6}, {4096, 42, 1, 6}};
    OptimalContext context;
    for (const Case& c : cases) {
        std::mt19937 random(c.Seed);
        std::bernoulli_distribution wall(0.25);
        Bitmaps area(c.Side, true);
        const std::int32_t middle = c.Side / 2;
        for (std::int32_t y = 1; y < c.Side - 1; ++y)
            for (std::int32_t x = std::max(1, y - 24); x <= std::min(c.Side - 2, y + 24); ++x)
                area.Fill(x, y, x, y, false);
        area.Fill(1, middle - 20, c.Side - 2, middle + 20, false);
        for (std::int32_t y = 1; y < c.Side - 1; ++y)
            for (std::int32_t x = 1; x < c.Side - 1; ++x)
                if (WallAt(area.View(), x, y) == 0 && wall(random)) area.Fill(x, y, x, y, true);
        const Grid cells = area.Cells();
        std::vector<PathPoint> free;
        for (std::int32_t y = 0; y < c.Side; ++y)
            for (std::int32_t x = 0; x < c.Side; ++x)
                if (!cells.Wall(x, y)) free.push_back({x, y});
        std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
        int found = 0;
        for (int s = 0; s < c.Starts; ++s) {
            const PathPoint start = free[pick(random)];
            std::vector<PathPoint> goals;
            for (int g = 0; g < c.Goals; ++g) goals.push_back(free[pick(random)]);
            for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
                const OctileCosts least = CheapestOctileCosts(cells, start, StepRule(rule));
                for (const PathPoint& goal : goals) {
                    std::ostringstream where;
                    where << "side " << c.Side << ", seed " << c.Seed << ", " << Name(rule) << " from (" << start.X
                          << ", " << start.Y << ") to (" << goal.X << ", " << goal.Y << ")";
                    const std::size_t at = cells.Index(goal.X, goal.Y);
                    if (!least.Reached[at]) {
                        EXPECT_EQ(FindOptimalPath(area.View(), rule, start.X, start.Y, goal.X, goal.Y, context,
                                                  nullptr, false, nullptr, nullptr),
                                  SearchResult::NoPath)
                            << where.str();
                        continue;
                    }
                    ++found;
                    ExpectLeast(area.View(), rule, start, goal, least.Cost[at], context, where.str());
                    if (HasFatalFailure()) return;
                }
            }
        }
        EXPECT_GT(found, c.Starts * c.Goals) << "side " << c.Side << ": most queries find paths";
    }
}


// Two routes from a corridor along the top to a room at the bottom: route X
// through rows of small rooms, door to door on the rooms' diagonals, and
// route Y along a serpentine of corridors. Every leg runs between doors
// (or an endpoint) through one free rectangle, so its least cost is known:
// the octile distance, and under the strict rule one straight step out of
// and into each door first, as a door is left only across its wall.
struct Door {
    PathPoint At;
    int Across;  // 0: an endpoint; 1: a door in a row of walls, crossed up or down; 2: in a column of walls
};

struct Layout {
    std::int32_t Side;
    std::int32_t RoomWidth;   // w; the rooms are w + 2 high
    std::int32_t Rooms;       // per row
    std::int32_t RoomRows;
    std::int32_t Corridors;   // of route Y
    std::int32_t CorridorWidth;
    std::int32_t BottomHeight;
    std::int32_t StartX;
    PathPoint Goal;

    std::int32_t RoomsRight() const { return Rooms * (RoomWidth + 1) - 1; }
    std::int32_t CorridorsRight() const { return Side - 2; }
    std::int32_t CorridorsLeft() const { return Side - 1 - CorridorWidth; }
    std::int32_t BottomTop() const { return 3 + RoomRows * (RoomWidth + 3); }
    PathPoint Start() const { return {StartX, 1}; }

    // The doors of a route in order, its endpoints first and last.
    std::vector<Door> RouteX() const {
        const std::int32_t w = RoomWidth;
        std::vector<Door> doors{{Start(), 0}, {{1, 2}, 1}};
        for (std::int32_t r = 0; r < RoomRows; ++r) {
            const std::int32_t top = 3 + r * (w + 3);
            const std::int32_t bottom = top + w + 1;
            for (std::int32_t k = 0; k + 1 < Rooms; ++k) {
                const std::int32_t wall = r % 2 == 0 ? k + 1 : Rooms - 1 - k;
                doors.push_back({{wall * (w + 1), k % 2 == 0 ? bottom : top}, 2});
            }
            doors.push_back({{r % 2 == 0 ? RoomsRight() : 1, bottom + 1}, 1});
        }
        doors.push_back({Goal, 0});
        return doors;
    }
    std::vector<Door> RouteY() const {
        std::vector<Door> doors{{Start(), 0}, {{CorridorsLeft(), 2}, 1}};
        for (std::int32_t i = 0; i < Corridors; ++i)
            doors.push_back({{i % 2 == 0 ? CorridorsRight() : CorridorsLeft(), 4 + 2 * i}, 1});
        doors.push_back({{doors.back().At.X, BottomTop() - 1}, 1});
        doors.push_back({Goal, 0});
        return doors;
    }

    // Whether it fits in the area, its parts apart.
    bool Fits() const {
        return RoomRows >= 1 && Rooms >= 2 && Corridors >= 1 && CorridorsLeft() >= RoomsRight() + 2 &&
               2 * Corridors + 5 <= BottomTop() && BottomTop() + BottomHeight <= Side - 1 && Goal.X >= 1 &&
               Goal.X <= Side - 2 && Goal.Y >= BottomTop() && Goal.Y < BottomTop() + BottomHeight &&
               StartX >= 1 && StartX <= Side - 2;
    }

    // The walls: all but the rooms, corridors and doors; openX and openY
    // say whether each route's first door is open.
    Bitmaps Area(bool openX, bool openY) const {
        Bitmaps area(Side, true);
        const std::int32_t w = RoomWidth;
        area.Fill(1, 1, CorridorsRight(), 1, false);
        for (std::int32_t r = 0; r < RoomRows; ++r)
            for (std::int32_t j = 0; j < Rooms; ++j) {
                const std::int32_t top = 3 + r * (w + 3);
                area.Fill(1 + j * (w + 1), top, j * (w + 1) + w, top + w + 1, false);
            }
        for (std::int32_t i = 0; i < Corridors; ++i)
            area.Fill(CorridorsLeft(), 3 + 2 * i, CorridorsRight(), 3 + 2 * i, false);
        const std::vector<Door> y = RouteY();
        const std::int32_t column = y[y.size() - 2].At.X;
        area.Fill(column, 2 * Corridors + 3, column, BottomTop() - 2, false);
        area.Fill(1, BottomTop(), CorridorsRight(), BottomTop() + BottomHeight - 1, false);
        const std::vector<Door> x = RouteX();
        for (std::size_t i = 1; i + 1 < x.size(); ++i) area.Fill(x[i].At.X, x[i].At.Y, x[i].At.X, x[i].At.Y, false);
        for (std::size_t i = 1; i + 1 < y.size(); ++i) area.Fill(y[i].At.X, y[i].At.Y, y[i].At.X, y[i].At.Y, false);
        if (!openX) area.Fill(1, 2, 1, 2, true);
        if (!openY) area.Fill(CorridorsLeft(), 2, CorridorsLeft(), 2, true);
        return area;
    }
};

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

OctileCost Octile(PathPoint a, PathPoint b) {
    const std::int64_t dx = std::abs(a.X - b.X);
    const std::int64_t dy = std::abs(a.Y - b.Y);
    return {std::max(dx, dy) - std::min(dx, dy), std::min(dx, dy)};
}

// The least cost of a route under rule.
OctileCost RouteCost(const std::vector<Door>& doors, CornerRule rule) {
    OctileCost cost;
    for (std::size_t i = 1; i < doors.size(); ++i) {
        PathPoint a = doors[i - 1].At;
        PathPoint b = doors[i].At;
        if (rule == CornerRule::Strict) {
            // Out of a door, and into the next, across its wall.
            const PathPoint from = a;
            const PathPoint to = b;
            if (doors[i - 1].Across == 1) a.Y += Sign(to.Y - from.Y), ++cost.Straight;
            if (doors[i - 1].Across == 2) a.X += Sign(to.X - from.X), ++cost.Straight;
            if (doors[i].Across == 1) b.Y += Sign(from.Y - to.Y), ++cost.Straight;
            if (doors[i].Across == 2) b.X += Sign(from.X - to.X), ++cost.Straight;
        }
        const OctileCost leg = Octile(a, b);
        cost.Straight += leg.Straight;
        cost.Diagonal += leg.Diagonal;
    }
    return cost;
}

// Route X's cost less route Y's.
OctileCost Difference(const Layout& layout, CornerRule rule) {
    const OctileCost x = RouteCost(layout.RouteX(), rule);
    const OctileCost y = RouteCost(layout.RouteY(), rule);
    return {x.Straight - y.Straight, x.Diagonal - y.Diagonal};
}

// The cost the search compared before it went to 128 bits on areas above
// side 1024: 64-bit fixed point with k = 62 - 2 bits(side - 1).
WideCost OldCost(const OctileCost& cost, std::int32_t side) {
    const int k = 62 - 2 * static_cast<int>(std::bit_width(static_cast<std::uint32_t>(side - 1)));
    const auto diagonal = static_cast<std::uint64_t>(std::llround(std::ldexp(std::sqrt(2.0), k)));
    return (WideCost(cost.Straight) << k) + WideCost(cost.Diagonal) * diagonal;
}

// The route costs, as RouteCost gives them, are the reference's on small
// layouts of each shape: either route alone, and both.
TEST(OptimalSearchLarge, RouteCostsAreTheReferencesOnSmallLayouts) {
    const Layout layouts[] = {
        {256, 4, 6, 4, 5, 60, 60, 100, {180, 80}},
        {256, 4, 6, 5, 4, 60, 60, 20, {160, 70}},
        {256, 6, 5, 3, 7, 90, 80, 200, {60, 100}},
        {256, 6, 5, 3, 7, 90, 80, 200, {250, 32}},
    };
    OptimalContext context;
    for (const Layout& layout : layouts) {
        ASSERT_TRUE(layout.Fits());
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const OctileCost x = RouteCost(layout.RouteX(), rule);
            const OctileCost y = RouteCost(layout.RouteY(), rule);
            struct Open {
                bool X;
                bool Y;
                OctileCost Least;
                const char* Why;
            };
            const Open opens[] = {
                {true, false, x, "route X alone"},
                {false, true, y, "route Y alone"},
                {true, true, Cheaper(x, y) ? x : y, "both routes"},
            };
            for (const Open& open : opens) {
                const Bitmaps area = layout.Area(open.X, open.Y);
                const Grid cells = area.Cells();
                const OctileCosts least = CheapestOctileCosts(cells, layout.Start(), StepRule(rule));
                const std::string where = std::string(open.Why) + ", " + Name(rule) + ", " +
                                          std::to_string(layout.RoomRows) + " room rows";
                ASSERT_TRUE(least.Reached[cells.Index(layout.Goal.X, layout.Goal.Y)]) << where;
                EXPECT_TRUE(least.Cost[cells.Index(layout.Goal.X, layout.Goal.Y)] == open.Least)
                    << where << ": reference " << CostText(least.Cost[cells.Index(layout.Goal.X, layout.Goal.Y)])
                    << ", routes " << CostText(open.Least);
                ExpectLeast(area.View(), rule, layout.Start(), layout.Goal, open.Least, context, where);
            }
        }
    }
}

// A layout of side 16384 whose route X is shorter than route Y by 2.6e-6
// exactly, s = -390050 straight and d = 275807 diagonal steps (390050 /
// 275807 is a convergent of sqrt 2), while the old 64-bit costs, whose
// diagonal 24296004000 / 2^34 errs by +0.19 / 2^34, put route Y first. The
// search must take route X under either rule.
TEST(OptimalSearchLarge, TwoRoutesCloserThanTheOld64BitCostsCouldTell) {
    constexpr std::int32_t side = 16384;
    const OctileCost target{-390050, 275807};
    OptimalContext context;
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
        Layout layout{side, 14, 136, 2, 1, 2040, 10000, 8000, {}};
        // The goal where both routes' last legs change with it: route X's
        // mostly across, route Y's mostly down.
        const auto placeGoal = [&](Layout& l) {
            const std::vector<Door> x = l.RouteX();
            const std::vector<Door> y = l.RouteY();
            const PathPoint p = x[x.size() - 2].At;
            const PathPoint q = y[y.size() - 2].At;
            const std::int32_t span = q.X - p.X;
            l.Goal = {p.X + span / 2 + 3000, l.BottomTop() - 1 + span / 2};
        };
        // Rows of rooms for the diagonals, corridors for the straights: d
        // grows with the rows and s falls with the corridors, so each scan
        // stops once it is past the target; the second round looks close by.
        for (int round = 0; round < 2; ++round) {
            const std::int32_t rowsFrom = round == 0 ? 1 : std::max(1, layout.RoomRows - 3);
            const std::int32_t corridorsFrom = round == 0 ? 1 : std::max(1, layout.Corridors - 3);
            std::int64_t best = -1;
            for (std::int32_t rows = rowsFrom; rows < rowsFrom + 400; ++rows) {
                Layout l = layout;
                l.RoomRows = rows;
                placeGoal(l);
                if (!l.Fits()) break;
                const std::int64_t miss = Difference(l, rule).Diagonal - target.Diagonal;
                if (best < 0 || std::abs(miss) < best) best = std::abs(miss), layout.RoomRows = rows;
                if (miss > 10000) break;
            }
            best = -1;
            for (std::int32_t corridors = corridorsFrom; corridors < corridorsFrom + 1000; ++corridors) {
                Layout l = layout;
                l.Corridors = corridors;
                placeGoal(l);
                if (!l.Fits()) break;
                const std::int64_t miss = Difference(l, rule).Straight - target.Straight;
                if (best < 0 || std::abs(miss) < best) best = std::abs(miss), layout.Corridors = corridors;
                if (miss < -10000) break;
            }
        }
        placeGoal(layout);
        // Then the goal, one step right or down at a time in effect.
        const OctileCost base = Difference(layout, rule);
        Layout moved = layout;
        ++moved.Goal.X;
        const OctileCost right = Difference(moved, rule);
        moved = layout;
        ++moved.Goal.Y;
        const OctileCost down = Difference(moved, rule);
        const std::int64_t rs = right.Straight - base.Straight, rd = right.Diagonal - base.Diagonal;
        const std::int64_t ds = down.Straight - base.Straight, dd = down.Diagonal - base.Diagonal;
        const std::int64_t ms = target.Straight - base.Straight, md = target.Diagonal - base.Diagonal;
        const std::int64_t det = rs * dd - rd * ds;
        ASSERT_NE(det, 0) << Name(rule);
        ASSERT_EQ((ms * dd - md * ds) % det, 0) << Name(rule);
        ASSERT_EQ((rs * md - rd * ms) % det, 0) << Name(rule);
        layout.Goal.X += static_cast<std::int32_t>((ms * dd - md * ds) / det);
        layout.Goal.Y += static_cast<std::int32_t>((rs * md - rd * ms) / det);
        ASSERT_TRUE(layout.Fits()) << Name(rule);
        const OctileCost difference = Difference(layout, rule);
        ASSERT_TRUE(difference == target) << Name(rule) << ": " << CostText(difference);

        const OctileCost x = RouteCost(layout.RouteX(), rule);
        const OctileCost y = RouteCost(layout.RouteY(), rule);
        ASSERT_TRUE(Cheaper(x, y)) << Name(rule);
        ASSERT_GT(OldCost(x, side), OldCost(y, side)) << Name(rule) << ": the old costs order them wrongly";
        const Bitmaps area = layout.Area(true, true);
        ExpectLeast(area.View(), rule, layout.Start(), layout.Goal, x, context,
                    std::string(Name(rule)) + ", " + std::to_string(layout.RoomRows) + " room rows, " +
                        std::to_string(layout.Corridors) + " corridors");
    }
}

// Past side 2^20 a 128-bit cost could overflow: the search refuses before
// it reads more than its endpoints' rows.
TEST(OptimalSearchLarge, SidesAbove2To20AnswerCostOverflow) {
    struct Case {
        std::int32_t Side;
        SearchResult Result;
        const char* Why;
    };
    const Case cases[] = {
        {1 << 21, SearchResult::CostOverflow, "free endpoints"},
        {1 << 24, SearchResult::CostOverflow, "far above"},
    };
    for (const Case& c : cases) {
        const std::int64_t bytesPerRow = c.Side / 8;
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(3 * bytesPerRow), 0);
        const AreaView view{rows.data(), rows.data(), bytesPerRow, c.Side};
        OptimalContext context;
        PathList path;
        double length = -1;
        std::int64_t records = -1;
        EXPECT_EQ(FindOptimalPath(view, CornerRule::Corner, 1, 1, 5, 2, context, &path, false, &length, &records),
                  c.Result)
            << c.Why;
        EXPECT_TRUE(path.empty()) << c.Why;
        EXPECT_EQ(length, 0) << c.Why;
        EXPECT_EQ(records, 0) << c.Why;
    }
}

}  // namespace
