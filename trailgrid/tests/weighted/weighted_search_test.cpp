// The weighted searches against the plain weighted Dijkstra: least costs
// exactly, legal paths, under both corner rules, on random terrain, after
// edits, and on the small grids where each pruning rule decides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "support/random_area.h"
#include "support/random_terrain.h"
#include "support/weighted_costs.h"
#include "trailgrid/searcher.h"
#include "trailgrid/terrain.h"

namespace {

using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::Searcher;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

// The tests loop over these two arrays, often one inside the other, which gives four combinations
// of corner rule and search for each query. A value added here is picked up by those loops, but
// Name and StepRule also have to tell it apart.
constexpr trailgrid::CornerRule Rules[] = {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict};
constexpr TerrainSearch Searches[] = {TerrainSearch::JumpPoints, TerrainSearch::AStar};

::CornerRule StepRule(trailgrid::CornerRule rule) {
    // The library and the reference helpers each have an enum called CornerRule, and the leading
    // :: picks the helpers' one. Whatever is not Strict becomes OneSideFree, so a third library
    // rule would need its own branch here.
    return rule == trailgrid::CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

std::string Name(trailgrid::CornerRule rule, TerrainSearch search) {
    return std::string(rule == trailgrid::CornerRule::Strict ? "strict " : "corner ") +
           (search == TerrainSearch::AStar ? "weighted A*" : "weighted jump search");
}

// Asks q by both shapes of path and checks each against the least sums
// from the reference: found exactly when the goal is reached, a legal path
// whose own cost is the least, and that cost as the length.
void ExpectLeast(Searcher& searcher, const Terrain& terrain, const Query& q, trailgrid::CornerRule rule,
                 TerrainSearch search, const WeightedCosts* least, const std::string& where) {
    const Grid& cells = terrain.Cells;
    // A wall at either end settles the answer before the reference is consulted. ExpectLeastAll
    // relies on this: for a start on a wall it passes a WeightedCosts that was never filled, and
    // the short circuit in the next line keeps it from being indexed.
    const bool wall = cells.Wall(q.StartX, q.StartY) || cells.Wall(q.GoalX, q.GoalY);
    const bool reached = !wall && least->Reached[cells.Index(q.GoalX, q.GoalY)];
    // Each call puts the same query to the searcher twice, first for turning points and then for
    // every cell. The second Find therefore runs on a searcher that has just answered the same
    // question, and both must agree with the one reference.
    for (const bool everyCell : {false, true}) {
        SearchOptions options;
        options.Rule = rule;
        options.Terrain = search;
        options.EveryCell = everyCell;
        PathList path;
        const SearchAnswer answer = searcher.Find(q, options, &path);
        const std::string at = where + (everyCell ? " every cell" : " turns");
        if (!reached) {
            EXPECT_EQ(answer.Result, SearchResult::NoPath) << at;
            EXPECT_TRUE(path.empty()) << at;
            continue;
        }
        // A failed ASSERT returns from this helper only, which also skips the other path shape.
        // The calling loops go on with the next query, so one bad query does not hide the rest.
        ASSERT_EQ(answer.Result, SearchResult::Found) << at;
        const std::vector<PathPoint> points = PointsOf(path);
        // The path is checked as single steps or as whole legs, depending on the shape asked for.
        // It must be legal before its cost is summed, because an illegal path could come out
        // cheaper than the reference.
        const PathCheck check = CheckPath(cells, points, {q.StartX, q.StartY}, {q.GoalX, q.GoalY},
                                          everyCell ? PathShape::Steps : PathShape::Legs, StepRule(rule));
        ASSERT_TRUE(check.Valid()) << at << ": " << check.Problem << " in " << PathText(points);
        const WeightedSums best = least->Sums[cells.Index(q.GoalX, q.GoalY)];
        // Costs belong to cells, so a path given by its turns is first filled out by CellsAlong to
        // the cells between them. Summing the turning points alone would leave out what lies along
        // each leg.
        const WeightedSums sums = SumsAlong(terrain, everyCell ? points : CellsAlong(points));
        // The straight and the diagonal part are compared separately, which keeps the rounding of
        // sqrt 2 out of the test. For whole-number parts nothing is lost by this: sqrt 2 is
        // irrational, so two different pairs never add up to the same cost.
        EXPECT_TRUE(sums == best) << at << ": the path's sums " << sums.Straight << " + " << sums.Diagonal
                                  << " sqrt 2, the least " << best.Straight << " + " << best.Diagonal << " sqrt 2 in "
                                  << PathText(points);
        // The length is a rounded double, so it is compared within the few units in the last place
        // that EXPECT_DOUBLE_EQ allows. The exact comparison is the one on the sums above.
        EXPECT_DOUBLE_EQ(answer.Length, WeightedLength(best)) << at;
        if (!everyCell) {
            // Turning points only: no point lies on a straight line between
            // its neighbours.
            for (std::size_t i = 1; i + 1 < points.size(); ++i) {
                // Legs differ in length, so directions are compared by the signs of their steps.
                // From (1, 1) to (3, 3) to (4, 4) both legs give (1, 1), and the middle point is
                // no turn; with (5, 3) as the last point the second leg gives (1, 0), and it is
                // one.
                const auto sign = [](std::int32_t v) { return (v > 0) - (v < 0); };
                const bool straightOn = sign(points[i].X - points[i - 1].X) == sign(points[i + 1].X - points[i].X) &&
                                        sign(points[i].Y - points[i - 1].Y) == sign(points[i + 1].Y - points[i].Y);
                EXPECT_FALSE(straightOn) << at << ": no turn at " << points[i] << " in " << PathText(points);
            }
        }
    }
}

// Every query under both rules and both searches, by one searcher.
void ExpectLeastAll(Searcher& searcher, const Terrain& terrain, const std::vector<Query>& queries,
                    const std::string& where) {
    for (const trailgrid::CornerRule rule : Rules) {
        for (const Query& q : queries) {
            // The reference is only started from a free cell. With a start on a wall, least stays
            // as constructed and ExpectLeast expects NoPath without reading it.
            const bool free = !terrain.Cells.Wall(q.StartX, q.StartY);
            WeightedCosts least;
            // One reference run gives the least sums from this start under this rule, so both
            // searches share it. It has to be run again for the other rule, since the rule changes
            // which diagonals are legal.
            if (free) least = CheapestWeightedCosts(terrain, {q.StartX, q.StartY}, StepRule(rule));
            for (const TerrainSearch search : Searches)
                ExpectLeast(searcher, terrain, q, rule, search, &least,
                            where + " " + Name(rule, search) + " " + Describe(q));
        }
    }
}

void ExpectLeastAll(AreaHandle area, const Terrain& terrain, const std::vector<Query>& queries,
                    const std::string& where) {
    // A new Searcher starts with nothing kept from earlier searches. The queries of this one call
    // still share it, so from the second query on it is no longer fresh.
    Searcher searcher(area);
    ExpectLeastAll(searcher, terrain, queries, where);
}

TEST(WeightedSearch, LeastCostsOnRandomTerrain) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::size_t Queries;
    };
    // Each row gives a side, a share of walls and a number of queries. One query leads to eight
    // calls of Find: two rules, two searches and two path shapes, so a row with 12 queries makes
    // 96 of them for each kind of cost.
    const Case cases[] = {{16, 0.0, 12}, {16, 0.3, 12}, {32, 0.1, 10}, {32, 0.4, 10},
                          {64, 0.0, 8},  {64, 0.25, 8}, {128, 0.15, 4}, {128, 0.4, 4}};
    const CostKind kinds[] = {CostKind::Ones, CostKind::Single, CostKind::Uniform, CostKind::Classes, CostKind::Blobs};
    std::uint32_t seed = 2300;
    for (const Case& c : cases)
        for (const CostKind kind : kinds) {
            // The seed goes up before each use, so the eight cases with five kinds run on seeds
            // 2301 to 2340. A row inserted in the middle shifts the seeds, and with them the
            // terrain, of the rows after it.
            ++seed;
            const Grid cells = RandomWalls(c.Side, c.Walls, seed);
            const Terrain terrain = RandomTerrain(cells, kind, seed);
            const OwnedArea area(cells);
            // OwnedArea is built from the walls alone; the costs reach the area only through
            // LayTerrain. If that failed, the searches and the reference would work on different
            // terrain, so the test stops here.
            ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
            const std::string where = "seed " + std::to_string(seed) + " side " + std::to_string(c.Side) +
                                      " walls " + std::to_string(c.Walls) + " " + Name(kind);
            ExpectLeastAll(area.Handle(), terrain, RandomQueries(c.Side, c.Queries, seed), where);
        }
}

// A kept searcher reads straight jumps back from its cache; a later goal
// on the way of a kept jump must stop it there. One start, goals on every
// free cell of its row and column and of a few other lines, in an order
// where the far ones come first.
TEST(WeightedSearch, KeptJumpsStopAtALaterGoalOnTheirWay) {
    struct Case {
        std::int32_t Side;
        double Walls;
        CostKind Kind;
        const char* why;
    };
    const Case cases[] = {
        {64, 0.0, CostKind::Blobs, "open blobs: long kept jumps across runs"},
        {64, 0.15, CostKind::Classes, "walls and few classes: short jumps ending at walls and turns"},
        {48, 0.05, CostKind::Single, "one cost: jumps as long as the walls allow"},
    };
    std::uint32_t seed = 2450;
    for (const Case& c : cases) {
        ++seed;
        const Grid cells = RandomWalls(c.Side, c.Walls, seed);
        const Terrain terrain = RandomTerrain(cells, c.Kind, seed);
        const OwnedArea area(cells);
        ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
        std::mt19937 random(seed);
        // Coordinates run from 1 to Side - 2, which leaves out the outer ring of cells.
        std::uniform_int_distribution<std::int32_t> inner(1, c.Side - 2);
        // The start is drawn again below until it is free. That has to hold, because the reference
        // run further down starts from it without the check that ExpectLeastAll makes.
        std::int32_t sx = inner(random), sy = inner(random);
        while (cells.Wall(sx, sy)) sx = inner(random), sy = inner(random);
        std::vector<Query> queries;
        const auto line = [&](bool row, std::int32_t at) {
            // From the far ends inwards, so that the nearer goals fall on the
            // ways of jumps already kept.
            for (std::int32_t k = 1; k <= c.Side - 2; ++k) {
                // Odd k counts up from 1 and even k counts down from Side - 2. With Side 64 the
                // order is 1, 62, 2, 61 and so on to 31, 32, so each inner cell of the line comes
                // up exactly once.
                const std::int32_t v = k % 2 ? k / 2 + 1 : c.Side - 1 - k / 2;
                const std::int32_t gx = row ? v : at, gy = row ? at : v;
                // Walls are left out as goals, but the start is not: its own row and its own
                // column each add one query whose start is also its goal.
                if (!cells.Wall(gx, gy)) queries.push_back(Query{sx, sy, gx, gy});
            }
        };
        line(true, sy);
        line(false, sx);
        // The extra lines are a row, a column and a row at random places. Their goals mostly lie
        // off the start's own lines, so reaching them takes turns as well as straight runs.
        for (int i = 0; i < 3; ++i) line(i % 2 == 0, inner(random));
        for (const trailgrid::CornerRule rule : Rules) {
            // All queries share one start, so a single reference run per rule serves every goal.
            const WeightedCosts least = CheapestWeightedCosts(terrain, {sx, sy}, StepRule(rule));
            // This searcher has to outlive the whole query loop, as only then can a later goal
            // meet jumps kept for an earlier one. A new Searcher inside the loop would leave the
            // test passing without testing that.
            Searcher kept(area.Handle());
            for (const Query& q : queries)
                ExpectLeast(kept, terrain, q, rule, TerrainSearch::JumpPoints, &least,
                            "seed " + std::to_string(seed) + " " + c.why + " " + Name(rule, TerrainSearch::JumpPoints) +
                                " " + Describe(q));
        }
    }
}

// A budget of at least the records an answer took gives that answer; one
// record less stops the search with BudgetExceeded and no path; no budget
// of records at all is refused. One cost everywhere is answered by the
// optimal search, whose budget the same option sets.
TEST(WeightedSearch, BudgetsGiveTheAnswerOrStop) {
    struct Case {
        double Walls;
        CostKind Kind;
        const char* why;
    };
    const Case cases[] = {
        {0.1, CostKind::Classes, "few classes: the weighted searches' own budget"},
        {0.3, CostKind::Blobs, "blobs behind walls: no-path searches are stopped too"},
        {0.2, CostKind::Ones, "one cost: the optimal search's budget"},
    };
    std::uint32_t seed = 2470;
    for (const Case& c : cases) {
        ++seed;
        const Grid cells = RandomWalls(48, c.Walls, seed);
        const Terrain terrain = RandomTerrain(cells, c.Kind, seed);
        const OwnedArea area(cells);
        ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
        Searcher searcher(area.Handle());
        // Counts the searches that were really cut short. Without the check at the end of the
        // case, terrain whose answers all took fewer than two records would pass with the budget
        // never tried.
        int stopped = 0;
        for (const Query& q : RandomQueries(48, 12, seed))
            for (const trailgrid::CornerRule rule : Rules)
                for (const TerrainSearch search : Searches) {
                    const std::string at = "seed " + std::to_string(seed) + " " + c.why + " " + Name(rule, search) +
                                           " " + Describe(q);
                    SearchOptions options;
                    options.Rule = rule;
                    options.Terrain = search;
                    PathList full;
                    // The first search runs under the default budget and reports how many records
                    // it took. The budgets below are derived from that number, so nothing here
                    // depends on a fixed count.
                    const SearchAnswer whole = searcher.Find(q, options, &full);
                    options.MaxRecords = whole.Records;
                    // An answer that took no records cannot be repeated under its own count,
                    // because a budget of 0 is refused rather than met.
                    if (whole.Records >= 1) {
                        PathList within;
                        const SearchAnswer answer = searcher.Find(q, options, &within);
                        EXPECT_EQ(answer.Result, whole.Result) << at;
                        // Lengths are compared exactly here: the same query with just enough
                        // budget must repeat the same answer, down to the last bit.
                        EXPECT_EQ(answer.Length, whole.Length) << at;
                        EXPECT_EQ(answer.Records, whole.Records) << at;
                        EXPECT_EQ(PointsOf(within), PointsOf(full)) << at;
                    }
                    // At least two records are needed to take one away. An answer that took 500 is
                    // tried with 499, while one that took a single record would be left with 0 and
                    // get RefusedOptions instead of BudgetExceeded.
                    if (whole.Records >= 2) {
                        options.MaxRecords = whole.Records - 1;
                        PathList cut;
                        // The list goes in with a point already in it, so finding it empty
                        // afterwards proves that the stopped search cleared it. An empty list
                        // going in would prove nothing.
                        cut.Insert() = PathPoint{1, 1};
                        const SearchAnswer answer = searcher.Find(q, options, &cut);
                        EXPECT_EQ(answer.Result, SearchResult::BudgetExceeded) << at;
                        EXPECT_EQ(answer.Length, 0) << at;
                        EXPECT_TRUE(cut.empty()) << at;
                        ++stopped;
                    }
                    // These budgets are tried for every query, also for those that took no
                    // records, since the refusal must not depend on how much work the search would
                    // need.
                    for (const std::int64_t none : {std::int64_t{0}, std::int64_t{-3}}) {
                        options.MaxRecords = none;
                        PathList refused;
                        refused.Insert() = PathPoint{1, 1};
                        EXPECT_EQ(searcher.Find(q, options, &refused).Result, SearchResult::RefusedOptions) << at;
                        EXPECT_TRUE(refused.empty()) << at;
                    }
                }
        EXPECT_GT(stopped, 0) << c.why;
    }
}

// A large open area of blobs: long runs, the jumps' word scans at work.
TEST(WeightedSearch, LeastCostsOnALargeBlobArea) {
    const std::uint32_t seed = 2399;
    const Grid cells = RandomWalls(512, 0.02, seed);
    const Terrain terrain = RandomTerrain(cells, CostKind::Blobs, seed);
    const OwnedArea area(cells);
    ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
    // The label spells out the seed and side by hand, so it has to be changed together with the
    // values above.
    ExpectLeastAll(area.Handle(), terrain, RandomQueries(512, 3, seed), "seed 2399 side 512 blobs");
}

// All costs 1 is the optimal search's measure: the same lengths.
TEST(WeightedSearch, CostsOfOneGiveTheOptimalLengths) {
    const Grid cells = RandomWalls(64, 0.3, 2310);
    // No costs are laid on this area, so the weighted searches run on the costs it was created
    // with.
    const OwnedArea area(cells);
    Searcher searcher(area.Handle());
    for (const trailgrid::CornerRule rule : Rules)
        for (const Query& q : RandomQueries(64, 60, 2311)) {
            // The options are built anew for each query because the loop below changes Terrain.
            // Kept across queries, they would make the next optimal search a weighted one, and the
            // comparison would be of weighted with weighted.
            SearchOptions options;
            options.Rule = rule;
            const SearchAnswer optimal = searcher.Find(q, options, nullptr);
            for (const TerrainSearch search : Searches) {
                options.Terrain = search;
                const SearchAnswer weighted = searcher.Find(q, options, nullptr);
                EXPECT_EQ(weighted.Result, optimal.Result) << Name(rule, search) << " " << Describe(q);
                EXPECT_DOUBLE_EQ(weighted.Length, optimal.Length) << Name(rule, search) << " " << Describe(q);
            }
        }
}

// Edits between searches: costs raised and lowered a cell or a rectangle at
// a time, walls added and removed (a freed cell counts its cost again) and
// whole maps laid from arrays; every search after each edit is right, by a
// Searcher that searched the area before the edit as well as by a new one.
TEST(WeightedSearch, LeastCostsAfterEdits) {
    const std::int32_t side = 32;
    const std::uint32_t seed = 2320;
    // This terrain is the test's own model of the area. Each edit below is made to both, and the
    // reference reads only the model, so an edit made to one side alone would show up as a wrong
    // answer.
    Terrain terrain = RandomTerrain(RandomWalls(side, 0.2, seed), CostKind::Classes, seed);
    const OwnedArea area(terrain.Cells);
    ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
    Searcher kept(area.Handle());
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> inner(1, side - 2);
    // Costs are drawn from 1 to 255. Zero is kept out because in the map edit below it stands for
    // a wall.
    std::uniform_int_distribution<std::int32_t> cost(1, 255);
    std::uniform_int_distribution<int> kindOf(0, 4);
    for (int round = 0; round < 40; ++round) {
        const int kind = kindOf(random);
        // The cell is drawn for every kind of edit. Laying a map does not use it, and there it
        // appears only in the failure message.
        const std::int32_t x = inner(random), y = inner(random);
        std::string edit;
        if (kind == 0) {
            const std::int32_t c = cost(random);
            ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), x, y, c), trailgrid::TerrainResult::Ok);
            terrain.Costs[terrain.Cells.Index(x, y)] = static_cast<std::uint8_t>(c);
            edit = "cell cost " + std::to_string(c);
        } else if (kind == 1) {
            // The width is cut at the side of the area, so the rectangle can cover the outer ring
            // but not pass it. With x = 30 and side 32 it is at most 2 wide and takes in columns
            // 30 and 31.
            const std::int32_t w = std::min(side - x, inner(random) / 2 + 1);
            const std::int32_t h = std::min(side - y, inner(random) / 2 + 1);
            // Odd rounds set the rectangle back to 1, so that costs also fall; random costs alone
            // would seldom go that low.
            const std::int32_t c = round % 2 ? 1 : cost(random);
            ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), x, y, w, h, c), trailgrid::TerrainResult::Ok);
            for (std::int32_t ry = y; ry < y + h; ++ry)
                for (std::int32_t rx = x; rx < x + w; ++rx)
                    terrain.Costs[terrain.Cells.Index(rx, ry)] = static_cast<std::uint8_t>(c);
            edit = "rectangle cost " + std::to_string(c);
        } else if (kind == 2) {
            AddWall(x, y, area.Handle());
            // Only the wall changes and the cell's entry in Costs stays. That entry is what the
            // reference counts once the wall is removed again, so the area has to remember it too.
            terrain.Cells.Set(x, y, true);
            edit = "wall added";
        } else if (kind == 3) {
            DeleteWall(x, y, area.Handle());
            terrain.Cells.Set(x, y, false);
            edit = "wall removed";
        } else {
            // The map covers the cells inside the ring, 30 by 30 here, so its entry (0, 0) belongs
            // to cell (1, 1). That is the reason for the + 1 on both coordinates below.
            const std::int32_t width = side - 2;
            std::vector<std::uint8_t> map(static_cast<std::size_t>(width) * width);
            std::uniform_int_distribution<int> chance(0, 9);
            for (std::int32_t my = 0; my < width; ++my)
                for (std::int32_t mx = 0; mx < width; ++mx) {
                    // Two draws out of ten give a 0, so about a fifth of the cells become walls.
                    const std::uint8_t c = chance(random) < 2 ? 0 : static_cast<std::uint8_t>(cost(random));
                    map[static_cast<std::size_t>(my) * width + mx] = c;
                    terrain.Cells.Set(mx + 1, my + 1, c == 0);
                    // A wall in the map leaves the cell's earlier cost in the model. If a later
                    // round frees the cell, the cost from before the map is the one expected.
                    if (c != 0) terrain.Costs[terrain.Cells.Index(mx + 1, my + 1)] = c;
                }
            ASSERT_EQ(trailgrid::SetMapCosts(area.Handle(), map.data(), width, width), trailgrid::TerrainResult::Ok);
            edit = "map laid";
        }
        const std::string where = "round " + std::to_string(round) + " after " + edit + " at " + PointText(x, y);
        // The seed moves with the round, so each edit is followed by new queries. Both searchers
        // get the same ones, which tells a fault in kept data from one in the search itself.
        const std::vector<Query> queries = RandomQueries(side, 3, seed + round);
        ExpectLeastAll(kept, terrain, queries, where + ", the kept searcher");
        ExpectLeastAll(area.Handle(), terrain, queries, where + ", a new searcher");
    }
}

// Rows of a small area: '#' a wall, '.' cost 1, a digit its cost, 'M' 255.
Terrain TerrainOfRows(const std::vector<std::string>& rows) {
    // GridOfRows is given only '#' and '.', so digits and 'M' are first turned into free cells.
    // The costs are then read from the untouched rows.
    std::vector<std::string> walls = rows;
    for (std::string& row : walls)
        for (char& c : row) c = c == '#' ? '#' : '.';
    Terrain terrain{GridOfRows(walls), {}};
    // Costs are appended row by row from the left, the order in which the cells are indexed. Walls
    // get an entry of 1 as well, since skipping them would shift every cost after them.
    for (const std::string& row : rows)
        for (const char c : row)
            terrain.Costs.push_back(c == 'M' ? 255 : c >= '1' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 1);
    return terrain;
}

// The small grids where a pruning rule decides: each is met away from the
// start, where the search prunes, and the least cost is found only when
// the rule keeps the move it must keep or drops only what it may.
TEST(WeightedSearch, PruningRulesKeepTheLeastCost) {
    struct Case {
        std::vector<std::string> Rows;
        Query Q;
        const char* Why;
    };
    // Queries read as start x, start y, goal x, goal y, with x the column and y the row, both from
    // 0. In the third grid, going from (1, 2) straight to (6, 2) costs 513 because of the two
    // cells of 255. Passing above them by (2, 2), (3, 1), (4, 1) and (5, 2) takes three straight
    // steps and two diagonals, about 5.83.
    const Case cases[] = {
        {{"########", "#MMMMMM#", "#MMMMMM#", "#.M1MMM#", "#MMMMMM#", "#MMMMMM#", "#MMMMMM#", "########"},
         {1, 3, 3, 2},
         "a cheap cell makes the turn through it cheaper than the diagonal beside it: a straight move's side "
         "neighbour is kept"},
        {{"########", "#MMMMMM#", "#MM11MM#", "#.M1MMM#", "#MMMMMM#", "#MMMMMM#", "#MMMMMM#", "########"},
         {1, 3, 4, 2},
         "a turn through a cheap cell ties a turn through another: the tie that is no swap of a diagonal "
         "prunes neither"},
        {{"########", "#......#", "#..MM..#", "#......#", "#......#", "#......#", "#......#", "########"},
         {1, 2, 6, 2},
         "a dear cell ahead: the natural move straight on is dropped for the two diagonals around it"},
        {{"########", "#......#", "#.4444.#", "#.4444.#", "#......#", "#......#", "#......#", "########"},
         {1, 1, 6, 4},
         "a diagonal first and a straight step first tie across a block of one cost: one of them is kept"},
        {{"########", "#......#", "#.####.#", "#.#..#.#", "#.#.##.#", "#......#", "#......#", "########"},
         {1, 1, 3, 3},
         "walls of one cost: the moves that walls force, under each corner rule"},
        {{"########", "#111111#", "#1#2222#", "#12#MM1#", "#1222M1#", "#11111M#", "#M11111#", "########"},
         {3, 4, 6, 1},
         "costs and walls beside each other: a diagonal past a wall's corner is allowed only by the corner rule"},
        {{"########", "#.8.8.8#", "#8.8.8.#", "#.8.8.8#", "#8.8.8.#", "#.8.8.8#", "#8.8.8.#", "########"},
         {1, 1, 6, 6},
         "a checkerboard of costs: every cell a terrain change, no run to jump"},
    };
    for (const Case& c : cases) {
        Terrain terrain = TerrainOfRows(c.Rows);
        const OwnedArea area(terrain.Cells);
        ASSERT_TRUE(LayTerrain(area.Handle(), terrain)) << c.Why;
        ExpectLeastAll(area.Handle(), terrain, {c.Q}, c.Why);
    }
}

}  // namespace

namespace {

// Endpoints as the optimal search answers them, the terrain cost as the
// length, and a Searcher that reads costs edited after its last search.
TEST(WeightedSearch, EndpointsAndLengths) {
    const OwnedArea area(16);
    AddWall(5, 5, area.Handle());
    // The rectangle covers cells 1 to 14 both ways, the whole inside of an area of side 16. Every
    // step in the cases below therefore costs 10 times its length.
    ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 1, 1, 14, 14, 10), trailgrid::TerrainResult::Ok);
    Searcher searcher(area.Handle());
    struct Case {
        Query Q;
        SearchResult Expected;
        double Length;
        std::size_t Points;
        const char* Why;
    };
    // Points counts turning points, as EveryCell is left at its default: a straight run has just
    // its two ends, and a start that is also the goal has one point. Refused and unreachable
    // queries must report length 0 and no points.
    const Case cases[] = {
        {{0, 3, 4, 4}, SearchResult::RefusedEndpoints, 0, 0, "a start on the ring"},
        {{3, 3, 16, 4}, SearchResult::RefusedEndpoints, 0, 0, "a goal outside"},
        {{5, 5, 4, 4}, SearchResult::NoPath, 0, 0, "a start on a wall"},
        {{4, 4, 5, 5}, SearchResult::NoPath, 0, 0, "a goal on a wall"},
        {{7, 7, 7, 7}, SearchResult::Found, 0, 1, "start is goal"},
        {{1, 1, 4, 1}, SearchResult::Found, 30, 2, "three straight steps of cost 10"},
        {{1, 1, 3, 3}, SearchResult::Found, 20 * std::sqrt(2.0), 2, "two diagonal steps of cost 10"},
    };
    for (const TerrainSearch search : Searches)
        for (const Case& c : cases) {
            SearchOptions options;
            options.Terrain = search;
            PathList path;
            const SearchAnswer answer = searcher.Find(c.Q, options, &path);
            EXPECT_EQ(answer.Result, c.Expected) << c.Why;
            EXPECT_DOUBLE_EQ(answer.Length, c.Length) << c.Why;
            EXPECT_EQ(path.size(), c.Points) << c.Why;
        }
    SearchOptions options;
    options.Terrain = TerrainSearch::JumpPoints;
    // The same searcher has already answered this query with 30. Straight through the dear cell
    // now costs 270, while the way round costs 10 + 20 sqrt 2, about 38.28, so a cost kept from
    // before the edit would show.
    ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), 2, 1, 250), trailgrid::TerrainResult::Ok);
    const SearchAnswer around = searcher.Find({1, 1, 4, 1}, options, nullptr);
    EXPECT_EQ(around.Result, SearchResult::Found);
    EXPECT_DOUBLE_EQ(around.Length, 10 + 20 * std::sqrt(2.0)) << "round the dear cell: two diagonals and a step";
    // A Searcher without an area can be built and asked; it refuses the endpoints, as no cell
    // exists for them to be on.
    Searcher none(nullptr);
    EXPECT_EQ(none.Find({1, 1, 2, 2}, options, nullptr).Result, SearchResult::RefusedEndpoints);
    // Sizes there are no maps of are refused, never ignored.
    for (const std::int32_t size : {0, 33}) {
        SearchOptions odd = options;
        // The endpoints and all other options are valid, so the size alone can cause the refusal.
        // Every way into a search is tried with it: Find, Find with the closest cell allowed,
        // FindNearest and Begin.
        odd.AgentSize = size;
        PathList path;
        path.Insert() = PathPoint{9, 9};
        EXPECT_EQ(searcher.Find({1, 1, 4, 1}, odd, &path).Result, SearchResult::RefusedOptions) << size;
        EXPECT_TRUE(path.empty()) << size;
        odd.ClosestIfUnreachable = true;
        EXPECT_EQ(searcher.Find({1, 1, 4, 1}, odd, &path).Result, SearchResult::RefusedOptions) << size;
        const PathPoint goals[] = {{4, 1}, {6, 6}};
        EXPECT_EQ(searcher.FindNearest({1, 1}, goals, 2, odd, &path).Result, SearchResult::RefusedOptions) << size;
        EXPECT_EQ(searcher.Begin({1, 1, 4, 1}, odd), SearchResult::RefusedOptions) << size;
    }
}

}  // namespace

namespace {

// Many Searchers on one area with terrain at once, each answering as the
// same search one query at a time does.
TEST(WeightedSearch, ManyThreadsOnOneArea) {
    const std::uint32_t seed = 2330;
    const Grid cells = RandomWalls(128, 0.2, seed);
    const Terrain terrain = RandomTerrain(cells, CostKind::Blobs, seed);
    const OwnedArea area(cells);
    ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
    const std::vector<Query> queries = RandomQueries(128, 40, seed);
    SearchOptions options;
    options.Terrain = TerrainSearch::JumpPoints;
    std::vector<double> serial;
    {
        // The expected lengths come from one searcher before any thread starts, and the block ends
        // its life there. The threads share only the area, which is not edited while they run.
        Searcher searcher(area.Handle());
        for (const Query& q : queries) serial.push_back(searcher.Find(q, options, nullptr).Length);
    }
    constexpr int Threads = 4;
    // The outer vector gets its full size before the threads start and is not resized after, so
    // each thread appends only to its own inner vector and no lock is needed.
    std::vector<std::vector<double>> lengths(Threads);
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop goes on changing t while the
    // threads run. The rest is captured by reference and stays alive until the joins below.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            Searcher searcher(area.Handle());
            // The second and third rounds repeat the queries on a searcher that has already
            // answered them, so answers from kept data are compared too.
            for (int round = 0; round < 3; ++round)
                for (const Query& q : queries) lengths[t].push_back(searcher.Find(q, options, nullptr).Length);
        });
    // All threads are joined before any length is read, and the expectations are checked on this
    // thread alone.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t)
        for (std::size_t i = 0; i < lengths[t].size(); ++i)
            EXPECT_EQ(lengths[t][i], serial[i % queries.size()]) << "thread " << t << " " << Describe(queries[i % queries.size()]);
}

}  // namespace

namespace {

// The weighted kinds by Search and through batches on several threads:
// the answers, lengths and paths of Find, one query at a time.
TEST(WeightedSearch, KindsAndBatchesAnswerAsFind) {
    const std::uint32_t seed = 2340;
    const Grid cells = RandomWalls(64, 0.25, seed);
    const Terrain terrain = RandomTerrain(cells, CostKind::Classes, seed);
    const OwnedArea area(cells);
    ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
    const std::vector<Query> queries = RandomQueries(64, 50, seed, 10);
    struct Case {
        trailgrid::SearchKind Kind;
        TerrainSearch Search;
        bool EveryCell;
        const char* Why;
    };
    // Each row pairs a kind with the two options that ask Find for the same thing. A wrong pairing
    // would compare two different searches, and might go unseen where their paths happen to agree.
    const Case cases[] = {
        {trailgrid::SearchKind::WeightedPoints, TerrainSearch::JumpPoints, false, "jump search, turning points"},
        {trailgrid::SearchKind::WeightedCells, TerrainSearch::JumpPoints, true, "jump search, every cell"},
        {trailgrid::SearchKind::WeightedAStarPoints, TerrainSearch::AStar, false, "A*, turning points"},
        {trailgrid::SearchKind::WeightedAStarCells, TerrainSearch::AStar, true, "A*, every cell"},
    };
    for (const trailgrid::CornerRule rule : Rules)
        for (const Case& c : cases) {
            trailgrid::BatchResults batch;
            ASSERT_GT(trailgrid::SearchBatch(area.Handle(), queries.data(), queries.size(), c.Kind, 3, batch, rule), 0u);
            // Search has no parameter for the corner rule and takes it from the constructor,
            // whereas Find is given it in the options. Both have to be set to the same rule.
            Searcher searcher(area.Handle(), rule);
            SearchOptions options;
            options.Rule = rule;
            options.Terrain = c.Search;
            options.EveryCell = c.EveryCell;
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const std::string where = std::string(c.Why) + " " + Name(rule, c.Search) + " " + Describe(queries[i]);
                PathList path;
                const SearchAnswer answer = searcher.Find(queries[i], options, &path);
                PathList byKind;
                // No answer has a length of -1, so the comparison also shows that Search writes
                // the length when there is no path.
                double length = -1;
                EXPECT_EQ(searcher.Search(c.Kind, queries[i], &byKind, &length), answer.Result) << where;
                EXPECT_EQ(length, answer.Length) << where;
                EXPECT_EQ(PointsOf(byKind), PointsOf(path)) << where;
                EXPECT_EQ(batch.Results[i], answer.Result) << where;
                EXPECT_EQ(batch.Lengths[i], answer.Length) << where;
                // The points of all queries lie in one array, and query i owns those from
                // Offsets[i] up to Offsets[i + 1], so there is one offset more than queries.
                // Offsets 0, 3, 3 mean three points for the first query and none for the second.
                const std::vector<PathPoint> points(batch.Points.begin() + static_cast<std::ptrdiff_t>(batch.Offsets[i]),
                                                    batch.Points.begin() + static_cast<std::ptrdiff_t>(batch.Offsets[i + 1]));
                EXPECT_EQ(points, PointsOf(path)) << where;
            }
        }
}

// Every cost edit starts a new generation of a kept Searcher's move cache,
// and each page renews itself by a 16-bit stamp: more edits than stamps,
// each followed by a search whose answer the edit changes, so that a page
// that kept a stale cell's moves or jumps past the stamps' wrap answers
// wrongly.
TEST(WeightedSearch, AKeptCacheStaysRightThroughMoreEditsThanStamps) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "one thread; its 70000 edits take seconds under ThreadSanitizer";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // The feature test sits in an #if of its own because a compiler without __has_feature could
    // not parse it, even behind a defined() in the same condition.
    GTEST_SKIP() << "one thread; its 70000 edits take seconds under ThreadSanitizer";
#endif
#endif
    Terrain terrain{BorderedGrid(16), std::vector<std::uint8_t>(16 * 16, 1)};
    const OwnedArea area(terrain.Cells);
    // The block of cost 4 covers columns 9 to 12 and rows 3 to 6. It lies off the diagonal from
    // (6, 6) to (10, 10), so it adds a change of terrain nearby without touching that route.
    for (std::int32_t y = 3; y <= 6; ++y)
        for (std::int32_t x = 9; x <= 12; ++x) terrain.Costs[terrain.Cells.Index(x, y)] = 4;
    ASSERT_TRUE(LayTerrain(area.Handle(), terrain));
    const Query q{6, 6, 10, 10};
    // The diagonal from the start to the goal crosses (8, 8), dear or cheap.
    double lengths[2];
    for (int dear = 0; dear < 2; ++dear) {
        terrain.Costs[terrain.Cells.Index(8, 8)] = static_cast<std::uint8_t>(dear ? 9 : 1);
        // BothFree is the reference's name for the Strict rule set in the options below; the two
        // have to be changed together.
        const WeightedCosts least = CheapestWeightedCosts(terrain, {q.StartX, q.StartY}, ::CornerRule::BothFree);
        lengths[dear] = WeightedLength(least.Sums[terrain.Cells.Index(q.GoalX, q.GoalY)]);
    }
    // With (8, 8) cheap the way is four diagonals, about 5.66. With it dear, three diagonals and
    // two straight steps round it are best, about 6.24. Were the two equal, a stale answer could
    // not be told from a right one.
    ASSERT_NE(lengths[0], lengths[1]);
    Searcher searcher(area.Handle());
    SearchOptions options;
    options.Rule = trailgrid::CornerRule::Strict;
    options.Terrain = TerrainSearch::JumpPoints;
    // A 16-bit stamp has 65536 values, so 70000 edits go 4464 past the point where it starts over.
    // A lower count than 65536 would leave the wrap untested.
    for (int i = 0; i < 70000; ++i) {
        const int dear = i % 2;
        // The cost alternates between 1 and 9, so from the second edit on each one reverses the
        // last, and the answer of the search before it is wrong for this one.
        ASSERT_EQ(trailgrid::SetCellCost(area.Handle(), 8, 8, dear ? 9 : 1), trailgrid::TerrainResult::Ok);
        const SearchAnswer answer = searcher.Find(q, options, nullptr);
        ASSERT_EQ(answer.Result, SearchResult::Found) << "edit " << i;
        ASSERT_EQ(answer.Length, lengths[dear]) << "edit " << i;
    }
}

}  // namespace
