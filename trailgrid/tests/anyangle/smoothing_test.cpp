#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "support/random_area.h"
#include "support/string_pull.h"
#include "checks/segment_check.h"
#include "support/visibility_graph.h"
#include "trailgrid/any_angle.h"
#include "trailgrid/searcher.h"

namespace {

using Points = std::vector<PathPoint>;

Points ToPoints(const PathList& path) { return Points(path.begin(), path.end()); }

PathList ToList(const Points& points) {
    PathList list;
    for (auto p = points.rbegin(); p != points.rend(); ++p) list.Insert() = *p;
    return list;
}

DoubledPoint Centre(const PathPoint& p) { return {2 * std::int64_t{p.X} + 1, 2 * std::int64_t{p.Y} + 1}; }

// A smoothed path keeps the ends, keeps only points of its input, in order,
// and every segment is free by the reference.
void CheckSmoothed(const Grid& cells, const Points& input, const Points& smooth, const std::string& where) {
    ASSERT_FALSE(smooth.empty()) << where;
    ASSERT_EQ(smooth.front().X, input.front().X) << where;
    ASSERT_EQ(smooth.front().Y, input.front().Y) << where;
    ASSERT_EQ(smooth.back().X, input.back().X) << where;
    ASSERT_EQ(smooth.back().Y, input.back().Y) << where;
    std::size_t from = 0;
    for (const PathPoint& p : smooth) {
        while (from < input.size() && !(input[from].X == p.X && input[from].Y == p.Y)) ++from;
        ASSERT_LT(from, input.size()) << where << ": " << PathText(smooth) << " is not a subsequence of "
                                      << PathText(input);
    }
    for (std::size_t i = 0; i + 1 < smooth.size(); ++i)
        ASSERT_TRUE(ReferenceSegmentFree(cells, Centre(smooth[i]), Centre(smooth[i + 1])))
            << where << ": segment " << i << " of " << PathText(smooth) << " is not free";
}

// The paths of every search of the library, on random areas, from fixed
// seeds: smoothed, they are free, never longer, and never shorter than the
// shortest any-angle path of the reference (which would show a segment the
// line of sight let through wrongly).
TEST(Smooth, EverySearchsPathsOnRandomAreas) {
    const trailgrid::SearchKind kinds[] = {trailgrid::SearchKind::JumpPoints, trailgrid::SearchKind::JumpCells,
                                           trailgrid::SearchKind::AStar, trailgrid::SearchKind::Optimal,
                                           trailgrid::SearchKind::OptimalCells};
    std::int32_t smoothed = 0, shorter = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const std::int32_t side = seed % 8 == 0 ? 64 : (seed % 2 ? 16 : 32);
        const RandomArea area(side, 0.05 * (seed % 8), seed);
        const Grid cells = area.Read();
        trailgrid::Searcher searcher(area.Handle(), seed % 3 ? trailgrid::CornerRule::Corner
                                                             : trailgrid::CornerRule::Strict);
        for (const trailgrid::Query& q : RandomQueries(side, 6, seed)) {
            // NB: the exports' searches step out of a wall start; such a path
            // is no free path of the model.
            if (cells.Wall(q.StartX, q.StartY) || cells.Wall(q.GoalX, q.GoalY)) continue;
            std::optional<double> least;
            bool asked = false;
            for (const trailgrid::SearchKind kind : kinds) {
                PathList path, smooth;
                if (searcher.Search(kind, q, &path) != trailgrid::SearchResult::Found) continue;
                const std::string where = "seed " + std::to_string(seed) + " kind " +
                                          std::to_string(static_cast<int>(kind)) + " " + Describe(q);
                ASSERT_EQ(trailgrid::Smooth(area.Handle(), path, &smooth), trailgrid::SmoothResult::Smoothed)
                    << where << ": " << PathText(ToPoints(path));
                const Points input = ToPoints(path), output = ToPoints(smooth);
                CheckSmoothed(cells, input, output, where);
                const double before = trailgrid::EuclideanLength(path), after = trailgrid::EuclideanLength(smooth);
                EXPECT_LE(after, before + 1e-9) << where;
                if (!asked) least = ReferenceAnyAngleLength(cells, q.StartX, q.StartY, q.GoalX, q.GoalY);
                asked = true;
                ASSERT_TRUE(least.has_value()) << where << ": the reference finds no path";
                EXPECT_GE(after, *least * (1 - 1e-12)) << where << ": shorter than the shortest";
                ++smoothed;
                shorter += after < before - 1e-9;
            }
        }
    }
    EXPECT_GT(smoothed, 300);
    EXPECT_GT(shorter, smoothed / 4) << "smoothing shortened too few paths to be doing its work";
}

// A random walk of count cells from a free cell: mostly single steps to a
// free neighbour (the corner rule not asked), sometimes a jump to any free
// cell, so that some walks are no free path.
Points RandomWalk(const Grid& cells, std::mt19937& random, std::size_t count) {
    const std::int32_t side = cells.Width;
    std::uniform_int_distribution<std::int32_t> any(0, side - 1), step(-1, 1), chance(0, 15);
    Points walk;
    PathPoint p{any(random), any(random)};
    for (std::int32_t tries = 0; cells.Wall(p.X, p.Y) && tries < 1000; ++tries) p = {any(random), any(random)};
    walk.push_back(p);
    while (walk.size() < count) {
        PathPoint next = chance(random) == 0 ? PathPoint{any(random), any(random)}
                                             : PathPoint{p.X + step(random), p.Y + step(random)};
        if (next.X < 0 || next.Y < 0 || next.X >= side || next.Y >= side || cells.Wall(next.X, next.Y)) continue;
        walk.push_back(next);
        p = next;
    }
    return walk;
}

// Smooth keeps exactly the points of the plain pull, segment by segment
// judged by the point-by-point reference, on the searches' paths and on
// random walks (some of them no free path), from fixed seeds.
TEST(Smooth, KeepsThePlainPullsPoints) {
    const trailgrid::SearchKind kinds[] = {trailgrid::SearchKind::JumpPoints, trailgrid::SearchKind::AStar,
                                           trailgrid::SearchKind::Optimal};
    std::int32_t compared = 0, refused = 0;
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        const std::int32_t side = seed % 4 == 0 ? 64 : (seed % 2 ? 16 : 32);
        const RandomArea area(side, 0.05 * (seed % 9), seed);
        const Grid cells = area.Read();
        trailgrid::Searcher searcher(area.Handle(), seed % 3 ? trailgrid::CornerRule::Corner
                                                             : trailgrid::CornerRule::Strict);
        std::vector<Points> paths;
        for (const trailgrid::Query& q : RandomQueries(side, 6, seed)) {
            if (cells.Wall(q.StartX, q.StartY) || cells.Wall(q.GoalX, q.GoalY)) continue;
            for (const trailgrid::SearchKind kind : kinds) {
                PathList path;
                if (searcher.Search(kind, q, &path) == trailgrid::SearchResult::Found) paths.push_back(ToPoints(path));
            }
        }
        std::mt19937 random(seed);
        for (std::size_t walks = 0; walks < 12; ++walks) paths.push_back(RandomWalk(cells, random, 2 + walks * 5));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::string where = "seed " + std::to_string(seed) + " path " + std::to_string(i) + " " +
                                      PathText(paths[i]);
            const std::optional<Points> expected = ReferenceStringPull(cells, paths[i]);
            PathList smooth;
            const trailgrid::SmoothResult result = trailgrid::Smooth(area.Handle(), ToList(paths[i]), &smooth);
            ++compared;
            if (!expected) {
                EXPECT_EQ(result, trailgrid::SmoothResult::NotFree) << where;
                ++refused;
                continue;
            }
            ASSERT_EQ(result, trailgrid::SmoothResult::Smoothed) << where;
            EXPECT_EQ(PathText(ToPoints(smooth)), PathText(*expected)) << where;
        }
    }
    EXPECT_GT(compared, 2500);
    EXPECT_GT(refused, 50) << "too few walks that are no free path";
    EXPECT_LT(refused, compared / 2) << "too few free paths";
}

// Paths of more turns than a smoothing holds on its stack, through the
// thread's buffer: a serpentine of walls with doors at alternate ends, its
// every-cell path and its zig-zag; then a short path, which the grown
// buffer must not mix with the long one's points.
TEST(Smooth, LongPathsAsThePlainPull) {
    const std::int32_t side = 64;
    OwnedArea area(side);
    for (std::int32_t y = 3; y < side - 2; y += 3)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (y % 6 == 3 ? x != side - 2 : x != 1) AddWall(x, y, area.Handle());
    const Grid cells = area.Read();
    trailgrid::Searcher searcher(area.Handle());
    PathList cellsPath;
    ASSERT_EQ(searcher.Search(trailgrid::SearchKind::OptimalCells, {1, 1, 1, side - 2}, &cellsPath),
              trailgrid::SearchResult::Found);
    // NB: a zig-zag along each corridor turns at every cell.
    Points zigzag;
    for (const PathPoint& p : cellsPath) {
        const bool up = (p.X & 1) != 0 && p.Y % 3 == 1 && !cells.Wall(p.X, p.Y + 1) && !cells.Wall(p.X, p.Y - 1);
        zigzag.push_back(up ? PathPoint{p.X, p.Y + 1} : p);
    }
    const Points paths[] = {ToPoints(cellsPath), zigzag, {{1, 1}, {5, 1}, {5, 2}, {9, 2}}};
    ASSERT_GT(paths[0].size(), 1000u);
    for (const Points& path : paths) {
        const std::optional<Points> expected = ReferenceStringPull(cells, path);
        ASSERT_TRUE(expected) << PathText(path);
        PathList smooth;
        ASSERT_EQ(trailgrid::Smooth(area.Handle(), ToList(path), &smooth), trailgrid::SmoothResult::Smoothed)
            << PathText(path);
        EXPECT_EQ(PathText(ToPoints(smooth)), PathText(*expected)) << PathText(path);
    }
    EXPECT_GT(ReferenceStringPull(cells, zigzag)->size(), 20u) << "the serpentine's turns stay";
}

TEST(Smooth, PullsTheStringTight) {
    struct Case {
        std::vector<std::string> rows;
        Points path;
        Points smooth;
        const char* why;
    };
    const std::vector<std::string> open = {"########", "#......#", "#......#", "#......#",
                                           "#......#", "#......#", "#......#", "########"};
    const std::vector<std::string> pillar = {"########", "#......#", "#......#", "#..##..#",
                                             "#..##..#", "#......#", "#......#", "########"};
    const std::vector<std::string> post = {"########", "#......#", "#......#", "#..#...#",
                                           "#......#", "#......#", "#......#", "########"};
    const Case cases[] = {
        {open, {{1, 1}, {1, 6}, {6, 6}}, {{1, 1}, {6, 6}}, "an L in the open is one segment"},
        {open, {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 5}, {5, 5}}, {{1, 1}, {5, 5}},
         "every cell of a zig-zag"},
        {open, {{2, 2}, {2, 2}, {5, 2}}, {{2, 2}, {5, 2}}, "a repeated point"},
        {open, {{3, 3}}, {{3, 3}}, "a single point"},
        {open, {{1, 1}, {3, 1}, {6, 1}}, {{1, 1}, {6, 1}}, "collinear points"},
        {pillar, {{1, 1}, {1, 6}, {6, 6}}, {{1, 1}, {1, 6}, {6, 6}}, "the pillar blocks the chord: the turn stays"},
        {pillar, {{2, 3}, {2, 5}, {6, 5}}, {{2, 3}, {2, 5}, {6, 5}}, "the pillar's corner blocks the chord"},
        {pillar, {{1, 3}, {1, 5}, {2, 6}, {6, 6}, {6, 3}}, {{1, 3}, {2, 6}, {6, 6}, {6, 3}},
         "round the pillar's foot: the first turn goes, the two the pillar hides stay"},
        {pillar, {{2, 1}, {2, 2}, {5, 2}, {5, 5}, {6, 6}}, {{2, 1}, {5, 2}, {6, 6}},
         "along the pillar's top, then past its corner"},
        {post, {{1, 1}, {2, 2}, {2, 4}, {4, 6}}, {{1, 1}, {4, 6}},
         "the chord touches the corner of a wall beside the turn, and passes"},
        {post, {{1, 1}, {2, 2}, {2, 4}, {4, 5}}, {{1, 1}, {2, 4}, {4, 5}},
         "the chord cuts the corner of the wall beside the turn"},
    };
    for (const Case& c : cases) {
        const OwnedArea area(c.rows);
        PathList smooth;
        ASSERT_EQ(trailgrid::Smooth(area.Handle(), ToList(c.path), &smooth), trailgrid::SmoothResult::Smoothed)
            << c.why;
        EXPECT_EQ(PathText(ToPoints(smooth)), PathText(c.smooth)) << c.why;
    }
}

TEST(Smooth, RefusesWhatIsNoPath) {
    const OwnedArea area(std::vector<std::string>{"########", "#......#", "#..#...#", "#......#",
                                                  "#......#", "#......#", "#......#", "########"});
    struct Case {
        Points path;
        trailgrid::SmoothResult result;
        const char* why;
    };
    const Case cases[] = {
        {{}, trailgrid::SmoothResult::Refused, "an empty path"},
        {{{1, 1}, {8, 1}}, trailgrid::SmoothResult::Refused, "a point outside"},
        {{{1, 1}, {1, -1}}, trailgrid::SmoothResult::Refused, "a point outside, below 0"},
        {{{1, 2}, {6, 2}}, trailgrid::SmoothResult::NotFree, "a leg through a wall"},
        {{{1, 1}, {2, 1}, {4, 3}}, trailgrid::SmoothResult::NotFree, "a later leg through a wall"},
        {{{3, 2}, {3, 5}}, trailgrid::SmoothResult::NotFree, "starting on a wall"},
        {{{3, 2}}, trailgrid::SmoothResult::NotFree, "a single wall cell"},
        {{{0, 0}, {1, 1}}, trailgrid::SmoothResult::NotFree, "from the ring"},
    };
    for (const Case& c : cases) {
        PathList smooth;
        smooth.Insert() = PathPoint{7, 7};
        EXPECT_EQ(trailgrid::Smooth(area.Handle(), ToList(c.path), &smooth), c.result) << c.why;
        EXPECT_TRUE(smooth.empty()) << c.why;
    }
    PathList path = ToList({{1, 1}, {5, 5}});
    EXPECT_EQ(trailgrid::Smooth(area.Handle(), path, &path), trailgrid::SmoothResult::Refused) << "in place";
    EXPECT_EQ(path.size(), 2u) << "the input stays as it was";
    EXPECT_EQ(trailgrid::Smooth(area.Handle(), path, nullptr), trailgrid::SmoothResult::Refused);
    PathList smooth;
    EXPECT_EQ(trailgrid::Smooth(nullptr, path, &smooth), trailgrid::SmoothResult::Refused);
}

// A pull that fails is followed by the test of the path's own leg into the
// candidate, read in line for straight legs: a leg through a wall there is
// no free path, and the plain pull says so too.
TEST(Smooth, RefusesALegThroughAWallAfterAFailingPull) {
    const std::vector<std::string> rows = {"########", "#......#", "#.#....#", "#..##..#",
                                           "#......#", "#......#", "#......#", "########"};
    const OwnedArea area(rows);
    const Grid cells = area.Read();
    struct Case {
        Points path;
        trailgrid::SmoothResult result;
        const char* why;
    };
    const Case cases[] = {
        {{{1, 4}, {1, 2}, {4, 2}}, trailgrid::SmoothResult::NotFree, "a straight leg through a wall"},
        {{{1, 4}, {1, 2}, {1, 1}, {4, 1}}, trailgrid::SmoothResult::Smoothed, "the same turn, its leg free"},
        {{{6, 1}, {6, 3}, {1, 3}}, trailgrid::SmoothResult::NotFree, "a straight leg backwards through walls"},
        {{{5, 1}, {1, 1}, {4, 4}}, trailgrid::SmoothResult::NotFree, "a diagonal leg through a wall"},
        {{{1, 6}, {1, 1}, {1, 6}}, trailgrid::SmoothResult::Smoothed, "a leg back over itself"},
    };
    for (const Case& c : cases) {
        const std::optional<Points> expected = ReferenceStringPull(cells, c.path);
        EXPECT_EQ(expected.has_value(), c.result == trailgrid::SmoothResult::Smoothed) << "reference: " << c.why;
        PathList smooth;
        EXPECT_EQ(trailgrid::Smooth(area.Handle(), ToList(c.path), &smooth), c.result) << c.why;
        if (expected) {
            EXPECT_EQ(PathText(ToPoints(smooth)), PathText(*expected)) << c.why;
        }
    }
}

TEST(EuclideanLength, SumsTheSegments) {
    EXPECT_EQ(trailgrid::EuclideanLength(PathList()), 0.0);
    EXPECT_EQ(trailgrid::EuclideanLength(ToList({{4, 4}})), 0.0);
    EXPECT_EQ(trailgrid::EuclideanLength(ToList({{1, 1}, {4, 5}, {4, 9}})), 9.0);
    EXPECT_DOUBLE_EQ(trailgrid::EuclideanLength(ToList({{1, 1}, {2, 2}})), std::sqrt(2.0));
}

}  // namespace
