// The endpoint table of trailgrid.h and searcher.h, row by row: what every
// search answers for an endpoint on a wall, on the ring or outside.
#include <gtest/gtest.h>

#include <cstdint>

#include "checks/owned_area.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

namespace {

using trailgrid::SearchResult;

// Walls at (5, 5) and (8, 8) of a 16 x 16 area; every other inner cell free.
OwnedArea TwoWalls() {
    OwnedArea area(16);
    AddWall(5, 5, area.Handle());
    AddWall(8, 8, area.Handle());
    return area;
}

struct Answer {
    std::int32_t exported;  // the export's 0 or 1
    SearchResult searcher;  // the Searcher's method
};

struct Case {
    std::int32_t sx, sy, gx, gy;
    Answer jump;     // JPS_ONLY and JPS_pathfind; JumpPoints and JumpCells
    Answer aStar;    // A_pathfind; AStar
    SearchResult optimal;
    bool connected;
    const char* why;
};

constexpr SearchResult Found = SearchResult::Found;
constexpr SearchResult NoPath = SearchResult::NoPath;
constexpr SearchResult Refused = SearchResult::RefusedEndpoints;

const Case cases[] = {
    {5, 5, 10, 10, {1, Found}, {1, Found}, NoPath, false, "start on a wall: searched from its free neighbours"},
    {10, 10, 5, 5, {1, Found}, {0, NoPath}, NoPath, false, "goal on a wall: the jump search meets it on a line"},
    {5, 5, 5, 5, {1, Found}, {1, Found}, NoPath, false, "start == goal on a wall"},
    {3, 3, 3, 3, {1, Found}, {1, Found}, Found, true, "start == goal, free"},
    {0, 5, 10, 10, {0, Refused}, {0, Refused}, Refused, false, "start on the ring"},
    {10, 10, 0, 5, {0, Refused}, {0, NoPath}, Refused, false, "goal on the ring: A* searches for it, a wall"},
    {-1, 5, 10, 10, {0, Refused}, {0, Refused}, Refused, false, "start outside"},
    {10, 10, 16, 5, {0, Refused}, {0, Refused}, Refused, false, "goal outside"},
};

TEST(Endpoints, EverySearchAnswersAsTheHeadersSay) {
    const OwnedArea area = TwoWalls();
    trailgrid::Searcher searcher(area.Handle());
    for (const Case& c : cases) {
        PathList path;
        EXPECT_EQ(JPS_ONLY(c.sx, c.sy, c.gx, c.gy, area.Handle(), &path), c.jump.exported) << c.why;
        EXPECT_EQ(JPS_pathfind(c.sx, c.sy, c.gx, c.gy, area.Handle(), &path), c.jump.exported) << c.why;
        EXPECT_EQ(A_pathfind(c.sx, c.sy, c.gx, c.gy, area.Handle(), &path), c.aStar.exported) << c.why;
        EXPECT_EQ(searcher.JumpPoints(c.sx, c.sy, c.gx, c.gy, &path), c.jump.searcher) << c.why;
        EXPECT_EQ(searcher.JumpCells(c.sx, c.sy, c.gx, c.gy, &path), c.jump.searcher) << c.why;
        EXPECT_EQ(searcher.AStar(c.sx, c.sy, c.gx, c.gy, &path), c.aStar.searcher) << c.why;
        for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
            searcher.SetRule(rule);
            EXPECT_EQ(searcher.Optimal(c.sx, c.sy, c.gx, c.gy, &path), c.optimal) << c.why;
        }
        EXPECT_EQ(searcher.Connected(c.sx, c.sy, c.gx, c.gy), c.connected) << c.why;
    }
}

// A path found from or to a wall begins or ends on that wall, and start ==
// goal gives the one cell.
TEST(Endpoints, PathsFromAndToWallsEndThere) {
    const OwnedArea area = TwoWalls();
    for (const Case& c : cases) {
        PathList path;
        if (!JPS_pathfind(c.sx, c.sy, c.gx, c.gy, area.Handle(), &path)) continue;
        ASSERT_FALSE(path.empty()) << c.why;
        EXPECT_EQ(path.front().X, c.sx) << c.why;
        EXPECT_EQ(path.front().Y, c.sy) << c.why;
        EXPECT_EQ(path.back().X, c.gx) << c.why;
        EXPECT_EQ(path.back().Y, c.gy) << c.why;
        if (c.sx == c.gx && c.sy == c.gy) {
            EXPECT_EQ(path.size(), 1u) << c.why;
        }
    }
}

}  // namespace
