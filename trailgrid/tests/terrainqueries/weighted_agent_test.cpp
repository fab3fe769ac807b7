// Agents wider than one cell on terrain: a position costs the mean of the
// k x k cells it covers, a step its length times the mean of its two
// positions' costs. Find and fields against the weighted reference over the
// agent's positions and their sums, after cost and wall edits, and the
// refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "checks/agent_fit.h"
#include "terrainqueries/weighted_test_support.h"

namespace {

using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

// Find for q under both path shapes, checked against the reference.
void ExpectAgentFind(trailgrid::Searcher& searcher, const AgentGround& ground, std::int32_t size, const Query& q,
                     trailgrid::CornerRule rule, TerrainSearch search, const std::string& where) {
    const Grid& positions = ground.Positions;
    // If the agent does not fit at either end, no reference is computed and the answer must be
    // NoPath.
    const bool free = !positions.Wall(q.StartX, q.StartY) && !positions.Wall(q.GoalX, q.GoalY);
    WeightedCosts least;
    if (free) least = CheapestCostsOver(positions, ground.Sums, {PathPoint{q.StartX, q.StartY}}, StepRuleOf(rule));
    // The order matters: least stays empty when an end is blocked, and free stops the lookup
    // before Reached is read.
    const bool reached = free && least.Reached[positions.Index(q.GoalX, q.GoalY)];
    // The shape changes how the path is written down, not what it costs, so one reference spread
    // serves both.
    for (const bool everyCell : {false, true}) {
        SearchOptions options;
        options.Rule = rule;
        options.Terrain = search;
        options.AgentSize = size;
        options.EveryCell = everyCell;
        PathList path;
        const SearchAnswer answer = searcher.Find(q, options, &path);
        const std::string at = where + (everyCell ? " cells" : " turns");
        if (!reached) {
            EXPECT_EQ(answer.Result, SearchResult::NoPath) << at;
            EXPECT_TRUE(path.empty()) << at;
            continue;
        }
        ASSERT_EQ(answer.Result, SearchResult::Found) << at;
        const WeightedSums best = least.Sums[positions.Index(q.GoalX, q.GoalY)];
        EXPECT_EQ(answer.Length, AgentLength(best, size)) << at;
        const std::vector<PathPoint> points = PointsOf(path);
        const PathCheck check = CheckPath(positions, points, {q.StartX, q.StartY}, {q.GoalX, q.GoalY},
                                          everyCell ? PathShape::Steps : PathShape::Legs, StepRuleOf(rule));
        ASSERT_TRUE(check.Valid()) << at << ": " << check.Problem << " in " << PathText(points);
        // Turns are widened to all positions along the legs before summing. The sums can be
        // compared exactly, since sqrt 2 is irrational and all cheapest ways therefore share the
        // same pair.
        const WeightedSums sums = SumsOver(positions, ground.Sums, everyCell ? points : CellsAlong(points));
        EXPECT_TRUE(sums == best) << at << " in " << PathText(points);
    }
}

// Queries between positions, most where the agent fits.
std::vector<Query> AgentQueries(const Grid& positions, std::int32_t size, std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    // With Width 32 and size 3 the range is 1 to 27, and an agent at 27 covers up to 29. No query
    // touches the ring, so none is refused for its endpoints.
    std::uniform_int_distribution<std::int32_t> at(1, positions.Width - 2 - size);
    std::vector<Query> queries;
    while (queries.size() < count) {
        const Query q{at(random), at(random), at(random), at(random)};
        const bool fits = !positions.Wall(q.StartX, q.StartY) && !positions.Wall(q.GoalX, q.GoalY);
        // Queries 0, 4, 8 and so on take whatever is drawn first, free or blocked; the others are
        // drawn again until both ends fit. The ground must have room for the agent, or the loop
        // would not end.
        if (fits || queries.size() % 4 == 0) queries.push_back(q);
    }
    return queries;
}

TEST(WeightedAgent, FindMatchesTheReference) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::int32_t Size;
        const char* why;
    };
    const Case cases[] = {
        {32, 0.0, 2, "open ground, size 2"},
        {32, 0.05, 3, "a few walls, size 3"},
        {64, 0.03, 2, "a larger area"},
        {64, 0.02, 5, "size 5: sums of 25 cells"},
    };
    // Raised before its first use: four cases with three kinds of cost take the seeds 9101 to
    // 9112.
    std::uint32_t seed = 9100;
    for (const Case& c : cases)
        for (const CostKind kind : {CostKind::Uniform, CostKind::Classes, CostKind::Blobs}) {
            ++seed;
            const TerrainArea area(c.Side, c.Walls, kind, seed);
            const AgentGround ground = AgentGroundOf(area.Ground, c.Size);
            trailgrid::Searcher searcher(area.Area.Handle());
            for (const Query& q : AgentQueries(ground.Positions, c.Size, 8, seed))
                for (const trailgrid::CornerRule rule : BothRules)
                    for (const TerrainSearch search : {TerrainSearch::JumpPoints, TerrainSearch::AStar})
                        ExpectAgentFind(searcher, ground, c.Size, q, rule, search,
                                        std::string(c.why) + ", seed " + std::to_string(seed) + " " + Name(kind) +
                                            " " + RuleName(rule) + " " + Describe(q));
        }
}

// A field from several sources is compared cell by cell with one reference spread from the same
// sources, and what lies past the bound counts as unreached.
TEST(WeightedAgent, FieldsMatchTheReference) {
    const TerrainArea area(64, 0.04, CostKind::Blobs, 9200);
    trailgrid::Searcher searcher(area.Area.Handle());
    for (const std::int32_t size : {2, 4}) {
        const AgentGround ground = AgentGroundOf(area.Ground, size);
        std::vector<PathPoint> sources;
        // Of three queries only the first may have a blocked start, so at least two sources are
        // free.
        for (const Query& q : AgentQueries(ground.Positions, size, 3, 9200 + size))
            sources.push_back(PathPoint{q.StartX, q.StartY});
        for (const trailgrid::CornerRule rule : BothRules) {
            SearchOptions options;
            options.Rule = rule;
            options.Terrain = TerrainSearch::JumpPoints;
            options.AgentSize = size;
            std::vector<double> distances(64 * 64);
            std::vector<std::uint8_t> flow(64 * 64);
            trailgrid::FieldBounds bounds;
            // A position that costs exactly 50 still counts as reached below; a dearer one must
            // look unreached.
            bounds.MaxDistance = 50;
            ASSERT_EQ(searcher.Field(sources.data(), sources.size(), options, bounds, distances.data(), flow.data(),
                                     distances.size())
                          .Result,
                      SearchResult::Found);
            // Field gets all the sources, the reference only those where the agent fits. A field
            // that spread from a blocked source would show as a difference.
            std::vector<PathPoint> free;
            for (const PathPoint& s : sources)
                if (!ground.Positions.Wall(s.X, s.Y)) free.push_back(s);
            const WeightedCosts least = CheapestCostsOver(ground.Positions, ground.Sums, free, StepRuleOf(rule));
            int faults = 0;
            // Stops after five faults, so a broken field does not bury the output under thousands
            // of lines.
            for (std::size_t at = 0; at < distances.size() && faults < 5; ++at) {
                const bool reached = least.Reached[at] && AgentLength(least.Sums[at], size) <= 50;
                const double expected = reached ? AgentLength(least.Sums[at], size)
                                                : std::numeric_limits<double>::infinity();
                // There is no tolerance: the field must hold the very double that AgentLength
                // gives, and infinity equals itself, so unreached cells compare too. The second
                // half fails when a reached cell has no flow or an unreached one has some.
                if (distances[at] != expected || (flow[at] == trailgrid::FlowNone) == reached) {
                    ADD_FAILURE() << "size " << size << " " << RuleName(rule) << " cell " << at << ": "
                                  << distances[at] << ", the reference " << expected << ", flow " << int{flow[at]};
                    ++faults;
                }
            }
        }
    }
}

// The sums follow cost edits (made stale, made again) and wall edits
// (which change no cost), on a kept Searcher.
TEST(WeightedAgent, FollowsCostAndWallEdits) {
    TerrainArea area(32, 0.02, CostKind::Classes, 9300);
    const AreaHandle handle = area.Area.Handle();
    // Kept through all eight rounds, so sums remembered from before an edit would give wrong
    // answers after it.
    trailgrid::Searcher searcher(handle);
    std::mt19937 random(9300);
    std::uniform_int_distribution<std::int32_t> inner(1, 30);
    std::uniform_int_distribution<int> cost(1, 255);
    const std::int32_t size = 3;
    for (int round = 0; round < 8; ++round) {
        const std::int32_t x = inner(random), y = inner(random);
        // Rounds 2 and 5 add a wall, the other six change costs.
        if (round % 3 == 2) {
            AddWall(x, y, handle);
            // The reference's own copy does not follow edits made through the handle, so each edit
            // is repeated on it.
            area.Ground.Cells.Set(x, y, true);
        } else {
            const int c = cost(random);
            // Clipped to stay off the ring: x = 28 gives a width of min(5, 3) = 3, the cells 28 to
            // 30.
            const std::int32_t w = std::min(5, 31 - x), h = std::min(5, 31 - y);
            ASSERT_EQ(trailgrid::SetRectangleCost(handle, x, y, w, h, c), trailgrid::TerrainResult::Ok);
            for (std::int32_t j = y; j < y + h; ++j)
                for (std::int32_t i = x; i < x + w; ++i)
                    area.Ground.Costs[area.Ground.Cells.Index(i, j)] = static_cast<std::uint8_t>(c);
        }
        // Made anew in each round, because its positions and sums are derived from the copy just
        // edited.
        const AgentGround ground = AgentGroundOf(area.Ground, size);
        for (const Query& q : AgentQueries(ground.Positions, size, 4, 9300 + round))
            ExpectAgentFind(searcher, ground, size, q, trailgrid::CornerRule::Corner, TerrainSearch::JumpPoints,
                            "round " + std::to_string(round) + " " + Describe(q));
    }
}

TEST(WeightedAgent, RefusalsAndEndpoints) {
    const TerrainArea area(32, 0.0, CostKind::Classes, 9400);
    // This blocks positions 8 to 10 on both axes for size 3, so the diagonal from (2, 2) to (20,
    // 20) is not open and the way has to go round.
    AddWall(10, 10, area.Area.Handle());
    trailgrid::Searcher searcher(area.Area.Handle());
    SearchOptions plain;
    plain.Terrain = TerrainSearch::JumpPoints;
    plain.AgentSize = 3;
    SearchOptions budget = plain;
    budget.MaxRecords = 50;
    SearchOptions noBudget = plain;
    noBudget.MaxRecords = 0;
    SearchOptions closest = plain;
    closest.ClosestIfUnreachable = true;
    struct Case {
        Query Q;
        SearchOptions Options;
        SearchResult Expected;
        const char* why;
    };
    // At x = 29 the agent would cover 31, the ring. A plain search refuses that goal; with closest
    // cells it is merely out of reach and gives Partial, while a goal at x = 32 is refused even
    // then. A start on the ring is refused either way.
    const Case cases[] = {
        {{2, 2, 20, 20}, noBudget, SearchResult::RefusedOptions, "a budget of 0"},
        {{2, 2, 20, 20}, budget, SearchResult::BudgetExceeded, "a budget too small for the way"},
        {{2, 2, 29, 20}, closest, SearchResult::Partial, "closest cells: a goal whose agent covers the ring"},
        {{2, 2, 32, 20}, closest, SearchResult::RefusedEndpoints, "closest cells: a goal outside the area"},
        {{0, 2, 20, 20}, closest, SearchResult::RefusedEndpoints, "closest cells: a start on the ring"},
        {{9, 9, 20, 20}, closest, SearchResult::NoPath, "closest cells: the start's agent covers a wall"},
        {{2, 2, 29, 20}, plain, SearchResult::RefusedEndpoints, "the goal's agent would cover the ring"},
        {{0, 2, 20, 20}, plain, SearchResult::RefusedEndpoints, "a start on the ring"},
        {{9, 9, 20, 20}, plain, SearchResult::NoPath, "the start's agent covers a wall"},
        {{2, 2, 20, 20}, plain, SearchResult::Found, "open ground between"},
    };
    for (const Case& c : cases) {
        PathList path;
        // The stale point shows whether Find clears the path when it has none to give.
        path.Insert() = PathPoint{1, 1};
        const SearchAnswer answer = searcher.Find(c.Q, c.Options, &path);
        EXPECT_EQ(answer.Result, c.Expected) << c.why;
        // A partial answer has a path too, the way to the closest position; the other results must
        // leave it empty.
        EXPECT_EQ(path.empty(), c.Expected != SearchResult::Found && c.Expected != SearchResult::Partial) << c.why;
    }
}

}  // namespace
