// Searches of square agents wider than one cell, judged by the plain agent
// reference: found exactly when it reaches the goal, every step legal for
// the size, the least cost.
#include "agents/agent_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "area/area.h"
#include "area/fit_maps.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "maze_generator.h"
#include "support/agent_costs.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"

namespace {

using Points = std::vector<PathPoint>;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

::CornerRule StepRule(trailgrid::CornerRule rule) {
    return rule == trailgrid::CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

SearchOptions Options(std::int32_t size, trailgrid::CornerRule rule, bool everyCell = false) {
    SearchOptions options;
    options.Rule = rule;
    options.EveryCell = everyCell;
    options.AgentSize = size;
    return options;
}

// From a few free starts to many goals (free positions and blocked ones),
// under both rules: the answers against the reference. Returns how many
// were found, so that a case can say that its paths exist.
int CompareWithReference(const OwnedArea& area, const Grid& cells, std::int32_t size, std::uint32_t seed, int starts,
                         int goals, const std::string& where) {
    std::mt19937 random(seed);
    const std::int32_t last = cells.Width - 1 - size;
    if (last < 1) return 0;
    std::uniform_int_distribution<std::int32_t> coordinate(1, last);
    const Grid positions = AgentPositions(cells, size);
    std::vector<PathPoint> free;
    for (std::int32_t y = 1; y <= last; ++y)
        for (std::int32_t x = 1; x <= last; ++x)
            if (!positions.Wall(x, y)) free.push_back(PathPoint{x, y});
    if (free.empty()) return 0;
    std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
    trailgrid::Searcher searcher(area.Handle());
    PathList turns;
    PathList steps;
    int found = 0;
    for (int s = 0; s < starts; ++s) {
        const PathPoint start = free[pick(random)];
        for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
            const OctileCosts least = CheapestAgentCosts(cells, size, start, StepRule(rule));
            for (int g = 0; g < goals; ++g) {
                // Half the goals anywhere the agent stays inside, blocked or not.
                const PathPoint goal = g % 2 == 0 ? free[pick(random)] : PathPoint{coordinate(random), coordinate(random)};
                const trailgrid::Query q{start.X, start.Y, goal.X, goal.Y};
                std::ostringstream what;
                what << where << ", size " << size << ", seed " << seed << ", rule "
                     << (rule == trailgrid::CornerRule::Strict ? "strict" : "corner") << ", " << Describe(q);
                const SearchAnswer legs = searcher.Find(q, Options(size, rule), &turns);
                const SearchAnswer each = searcher.Find(q, Options(size, rule, true), &steps);
                const bool reached = least.Reached[cells.Index(goal.X, goal.Y)] != 0;
                EXPECT_EQ(legs.Result, reached ? SearchResult::Found : SearchResult::NoPath) << what.str();
                EXPECT_EQ(each.Result, legs.Result) << what.str();
                if (!reached || legs.Result != SearchResult::Found) continue;
                ++found;
                const Points turnPoints(turns.begin(), turns.end());
                const Points stepPoints(steps.begin(), steps.end());
                const PathCheck check =
                    CheckPath(positions, turnPoints, start, goal, PathShape::Legs, StepRule(rule));
                EXPECT_TRUE(check.Valid()) << what.str() << ": " << check.Problem << ": " << PathText(turnPoints);
                const PathCheck stepCheck =
                    CheckPath(positions, stepPoints, start, goal, PathShape::Steps, StepRule(rule));
                EXPECT_TRUE(stepCheck.Valid()) << what.str() << ": " << stepCheck.Problem;
                const OctileCost cost{check.StraightSteps, check.DiagonalSteps};
                const OctileCost best = least.Cost[cells.Index(goal.X, goal.Y)];
                EXPECT_TRUE(cost == best) << what.str() << ": cost " << cost.Straight << " + " << cost.Diagonal
                                          << " sqrt 2, least " << best.Straight << " + " << best.Diagonal;
                EXPECT_EQ(legs.Length, OctileLength(best)) << what.str();
                EXPECT_EQ(each.Length, legs.Length) << what.str();
            }
        }
    }
    return found;
}

TEST(AgentSearch, MatchesTheReferenceOnRandomAreas) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::vector<std::int32_t> Sizes;
        int Starts;
        int Goals;
    };
    const Case cases[] = {
        {16, 0.0, {1, 2, 3, 8, 32}, 3, 20},      {16, 0.2, {1, 2, 3}, 3, 20},
        {32, 0.1, {1, 2, 4, 5, 8}, 3, 20},       {64, 0.0, {2, 8, 32}, 2, 20},
        {64, 0.05, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 20}, {64, 0.25, {1, 2, 3}, 2, 30},
        {64, 0.4, {1, 2}, 2, 30},                {128, 0.03, {2, 4, 8, 32}, 1, 20},
        {256, 0.15, {2, 3}, 1, 20},              {512, 0.01, {4, 8, 32}, 1, 10},
    };
    std::uint32_t seed = 1000;
    for (const Case& c : cases) {
        ++seed;
        const RandomArea area(c.Side, c.Walls, seed);
        const Grid cells = area.Read();
        std::ostringstream where;
        where << "random side " << c.Side << ", walls " << c.Walls;
        for (const std::int32_t size : c.Sizes)
            CompareWithReference(area, cells, size, seed + static_cast<std::uint32_t>(size), c.Starts, c.Goals,
                                 where.str());
    }
}

// The demo's mazes have corridors step - 1 cells wide: the sizes up to that
// width find paths, the wider ones have no free position at all.
TEST(AgentSearch, MatchesTheReferenceOnTheDemosMazes) {
    struct Case {
        std::int32_t Step;
        std::int32_t Size;
        bool Fits;
        const char* why;
    };
    const Case cases[] = {
        {3, 2, true, "corridors two cells wide, as wide as the agent"},
        {4, 2, true, "room to spare"},
        {4, 3, true, "corridors as wide as the agent"},
        {4, 4, false, "corridors one cell too narrow"},
        {9, 8, true, "the widest agent that fits"},
        {9, 9, false, "one cell too wide"},
    };
    for (const Case& c : cases) {
        OwnedArea area(DemoAreaSide);
        std::mt19937 generator(4242u + static_cast<std::uint32_t>(c.Step));
        GenerateMazeWalls(area.Handle(), c.Step, [&generator](std::int32_t n) {
            return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
        });
        const Grid cells = area.Read();
        const int found = CompareWithReference(area, cells, c.Size, 99, 1, 12, c.why);
        if (c.Fits) {
            EXPECT_GT(found, 0) << c.why;
        } else {
            EXPECT_EQ(found, 0) << c.why;
        }
    }
}

// Two rooms joined by a door in the wall between them: an agent passes
// exactly when the door is as wide as the agent or wider.
TEST(AgentSearch, PassesADoorExactlyWhenItIsWideEnough) {
    for (std::int32_t door = 1; door <= 4; ++door) {
        Grid cells = BorderedGrid(64);
        for (std::int32_t y = 1; y < 63; ++y)
            if (y < 30 || y >= 30 + door) cells.Set(32, y, true);
        const OwnedArea area(cells);
        for (std::int32_t size = 1; size <= 5; ++size) {
            trailgrid::Searcher searcher(area.Handle());
            PathList path;
            const trailgrid::Query q{5, 5, 50, 50};
            for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
                const SearchAnswer answer = searcher.Find(q, Options(size, rule), &path);
                EXPECT_EQ(answer.Result, size <= door ? SearchResult::Found : SearchResult::NoPath)
                    << "door " << door << ", size " << size;
                if (size > door) {
                    EXPECT_EQ(answer.Records, 0) << "the size's labels answer, door " << door;
                }
            }
            std::ostringstream where;
            where << "rooms, door " << door;
            CompareWithReference(area, cells, size, 7, 2, 10, where.str());
        }
    }
}

TEST(AgentSearch, EndpointsBySize) {
    // A wall at (10, 10) blocks the size-3 positions (8 .. 10, 8 .. 10).
    Grid cells = BorderedGrid(32);
    cells.Set(10, 10, true);
    const OwnedArea area(cells);
    const OwnedArea wide(64);
    struct Case {
        const OwnedArea* Area;
        std::int32_t Size;
        trailgrid::Query Query;
        SearchResult Result;
        std::size_t Points;
        const char* why;
    };
    const Case cases[] = {
        {&area, 3, {1, 1, 28, 1}, SearchResult::Found, 2, "the last position whose agent stays inside"},
        {&area, 3, {1, 1, 29, 28}, SearchResult::RefusedEndpoints, 0, "its agent covers the ring"},
        {&area, 3, {1, 1, 28, 29}, SearchResult::RefusedEndpoints, 0, "its agent covers the ring"},
        {&area, 3, {0, 5, 20, 20}, SearchResult::RefusedEndpoints, 0, "a start on the ring"},
        {&area, 3, {5, 5, 20, 40}, SearchResult::RefusedEndpoints, 0, "a goal outside"},
        {&area, 3, {5, 5, 8, 9}, SearchResult::NoPath, 0, "a blocked goal"},
        {&area, 3, {10, 8, 5, 5}, SearchResult::NoPath, 0, "a blocked start"},
        {&area, 3, {9, 9, 9, 9}, SearchResult::NoPath, 0, "start and goal one blocked position"},
        {&area, 3, {11, 11, 11, 11}, SearchResult::Found, 1, "start and goal one free position"},
        {&area, 1, {9, 9, 9, 9}, SearchResult::Found, 1, "size one: a free cell"},
        {&area, 1, {10, 10, 10, 10}, SearchResult::NoPath, 0, "size one: a wall"},
        {&area, 0, {1, 1, 5, 5}, SearchResult::RefusedEndpoints, 0, "no size below one"},
        {&area, 33, {1, 1, 5, 5}, SearchResult::RefusedEndpoints, 0, "no size above 32"},
        {&area, 32, {1, 1, 1, 1}, SearchResult::RefusedEndpoints, 0, "an agent wider than the inner cells"},
        {&wide, 32, {31, 31, 31, 31}, SearchResult::Found, 1, "the widest agent, exactly inside"},
        {&wide, 32, {1, 1, 31, 31}, SearchResult::Found, 2, "the widest agent along the diagonal"},
    };
    for (const Case& c : cases) {
        trailgrid::Searcher searcher(c.Area->Handle());
        PathList path;
        path.Insert() = PathPoint{7, 7};
        const SearchAnswer answer = searcher.Find(c.Query, Options(c.Size, trailgrid::CornerRule::Corner), &path);
        EXPECT_EQ(answer.Result, c.Result) << c.why;
        EXPECT_EQ(path.size(), c.Points) << c.why;
        if (c.Result != SearchResult::Found) {
            EXPECT_EQ(answer.Length, 0) << c.why;
        }
    }
}

// The model's claim, by construction: a size-k search is the size-one
// search on an area whose walls are the size's blocked positions: the same
// answers, paths and records.
TEST(AgentSearch, IsTheSizeOneSearchOnTheBlockedPositions) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::int32_t Size;
    };
    const Case cases[] = {{64, 0.05, 2}, {128, 0.1, 3}, {128, 0.02, 6}, {256, 0.01, 8}};
    std::uint32_t seed = 300;
    for (const Case& c : cases) {
        ++seed;
        const RandomArea area(c.Side, c.Walls, seed);
        const OwnedArea blocked(AgentPositions(area.Read(), c.Size));
        trailgrid::Searcher sized(area.Handle());
        trailgrid::Searcher one(blocked.Handle());
        PathList a;
        PathList b;
        for (const trailgrid::Query& q : RandomQueries(c.Side - c.Size, 60, seed)) {
            for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
                const SearchAnswer x = sized.Find(q, Options(c.Size, rule), &a);
                const SearchAnswer y = one.Find(q, Options(1, rule), &b);
                EXPECT_EQ(x.Result, y.Result) << Describe(q) << ", seed " << seed;
                EXPECT_EQ(x.Records, y.Records) << Describe(q) << ", seed " << seed;
                EXPECT_EQ(x.Length, y.Length) << Describe(q) << ", seed " << seed;
                EXPECT_EQ(Points(a.begin(), a.end()), Points(b.begin(), b.end())) << Describe(q);
            }
        }
    }
}

// Size one through Find is Optimal, answer for answer, endpoints outside
// included.
TEST(AgentSearch, SizeOneIsTheOptimalSearch) {
    const RandomArea area(128, 0.3, 17);
    trailgrid::Searcher searcher(area.Handle());
    PathList a;
    PathList b;
    for (const trailgrid::Query& q : RandomQueries(128, 200, 18, 5)) {
        double length = 0;
        const SearchResult optimal = searcher.Optimal(q.StartX, q.StartY, q.GoalX, q.GoalY, &a, &length);
        const std::int64_t records = searcher.LastRecords();
        const SearchAnswer answer = searcher.Find(q, SearchOptions{}, &b);
        EXPECT_EQ(answer.Result, optimal) << Describe(q);
        EXPECT_EQ(answer.Length, length) << Describe(q);
        EXPECT_EQ(answer.Records, records) << Describe(q);
        EXPECT_EQ(Points(a.begin(), a.end()), Points(b.begin(), b.end())) << Describe(q);
    }
}

// Edits after the sizes' maps and labels were made: the searches see them,
// and "no path" from labels that split regions in place is never wrong.
TEST(AgentSearch, FollowsWallEdits) {
    const RandomArea area(64, 0.08, 23);
    Grid cells = area.Read();
    trailgrid::Searcher searcher(area.Handle());
    PathList path;
    const std::int32_t sizes[] = {1, 2, 3, 5};
    for (const std::int32_t size : sizes)
        searcher.Find(trailgrid::Query{1, 1, 2, 2}, Options(size, trailgrid::CornerRule::Corner), &path);
    std::mt19937 random(24);
    std::uniform_int_distribution<std::int32_t> inner(1, 62);
    int found = 0;
    for (int round = 0; round < 6; ++round) {
        for (int e = 0; e < 25; ++e) {
            const std::int32_t x = inner(random);
            const std::int32_t y = inner(random);
            if (cells.Wall(x, y)) DeleteWall(x, y, area.Handle());
            else AddWall(x, y, area.Handle());
            cells.Set(x, y, !cells.Wall(x, y));
        }
        std::ostringstream where;
        where << "after round " << round << " of edits";
        for (const std::int32_t size : sizes)
            found += CompareWithReference(area, cells, size, 25 + static_cast<std::uint32_t>(round), 2, 20,
                                          where.str() + ", size " + std::to_string(size));
    }
    EXPECT_GT(found, 0);
}

TEST(AgentSearch, BatchesAnswerAsOneByOne) {
    const RandomArea area(128, 0.05, 31);
    const std::vector<trailgrid::Query> queries = RandomQueries(128, 150, 32, 10);
    for (const std::int32_t size : {1, 3, 5}) {
        const SearchOptions options = Options(size, trailgrid::CornerRule::Strict, size == 3);
        trailgrid::BatchResults results;
        EXPECT_EQ(trailgrid::FindBatch(area.Handle(), queries.data(), queries.size(), options, 4, results), 4u);
        ASSERT_EQ(results.Results.size(), queries.size());
        trailgrid::Searcher searcher(area.Handle());
        PathList path;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const SearchAnswer answer = searcher.Find(queries[i], options, &path);
            EXPECT_EQ(results.Results[i], answer.Result) << "size " << size << ", " << Describe(queries[i]);
            EXPECT_EQ(results.Lengths[i], answer.Length) << "size " << size << ", " << Describe(queries[i]);
            EXPECT_EQ(Points(results.Points.begin() + static_cast<std::ptrdiff_t>(results.Offsets[i]),
                             results.Points.begin() + static_cast<std::ptrdiff_t>(results.Offsets[i + 1])),
                      Points(path.begin(), path.end()))
                << "size " << size << ", " << Describe(queries[i]);
        }
    }
    trailgrid::BatchResults none;
    EXPECT_EQ(trailgrid::FindBatch(nullptr, queries.data(), queries.size(), SearchOptions{}, 2, none), 0u);
    EXPECT_TRUE(none.Results.empty());
}

// Many threads asking for new sizes at once on one area: one map made per
// size, and every answer the serial one.
TEST(AgentSearch, ThreadsAskingForNewSizesAnswerAsOneThread) {
    const RandomArea area(128, 0.04, 41);
    const std::vector<trailgrid::Query> queries = RandomQueries(128, 40, 42);
    const std::vector<std::int32_t> sizes = {2, 3, 5, 8};
    struct Answer {
        SearchResult Result;
        double Length;
        Points Path;
    };
    const auto answerAll = [&](trailgrid::Searcher& searcher, std::size_t first) {
        std::vector<Answer> answers(sizes.size() * queries.size());
        PathList path;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const std::size_t s = (k + first) % sizes.size();
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const SearchAnswer a = searcher.Find(queries[i], Options(sizes[s], trailgrid::CornerRule::Corner), &path);
                answers[s * queries.size() + i] = Answer{a.Result, a.Length, Points(path.begin(), path.end())};
            }
        }
        return answers;
    };
    constexpr int Threads = 8;
    std::vector<std::vector<Answer>> answers(Threads);
    std::latch start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            trailgrid::Searcher searcher(area.Handle());
            start.arrive_and_wait();
            answers[t] = answerAll(searcher, static_cast<std::size_t>(t));
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(area.Handle()->Fits.load()->Made.load(), sizes.size());
    trailgrid::Searcher serial(area.Handle());
    const std::vector<Answer> expected = answerAll(serial, 0);
    for (int t = 0; t < Threads; ++t)
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(answers[t][i].Result, expected[i].Result) << "thread " << t << ", answer " << i;
            EXPECT_EQ(answers[t][i].Length, expected[i].Length) << "thread " << t << ", answer " << i;
            EXPECT_EQ(answers[t][i].Path, expected[i].Path) << "thread " << t << ", answer " << i;
        }
}

}  // namespace
