#include "trailgrid/searcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/export_kinds.h"
#include "support/message_recorder.h"
#include "support/random_area.h"
#include "support/reachable.h"
#include "trailgrid/trailgrid.h"

namespace {

using trailgrid::Searcher;
using trailgrid::SearchKind;
using trailgrid::SearchResult;

struct AreaCase {
    std::int32_t side;
    double wallChance;
    std::uint32_t seed;
    std::size_t queries;
};

const AreaCase areaCases[] = {
    {8, 0.0, 1, 100},  {16, 0.2, 2, 150},  {32, 0.3, 3, 150}, {64, 0.25, 4, 150},
    {64, 0.4, 5, 150}, {128, 0.35, 6, 80}, {256, 0.3, 7, 20},
};

// One Searcher per area answers every query of every kind, reusing its
// components throughout, and must agree with the export on each: the
// answer, the points (over a list that held points before) and the
// messages. Some endpoints lie on the border or outside.
TEST(Searcher, AnswersExactlyAsTheExportsOnRandomAreas) {
    for (const AreaCase& c : areaCases) {
        RandomArea area(c.side, c.wallChance, c.seed);
        Searcher searcher(area.Handle());
        ASSERT_EQ(searcher.Area(), area.Handle());
        std::size_t found = 0;
        for (const trailgrid::Query& q : RandomQueries(c.side, c.queries, c.seed + 100, 6)) {
            for (const ExportKind& k : exportKinds) {
                const std::string where = std::string(k.name) + " on side " + std::to_string(c.side) + ", seed " +
                                          std::to_string(c.seed) + ", " + Describe(q);
                PathList expected;
                expected.Insert() = PathPoint{-5, -5};
                std::vector<MessageRecorder::Message> wanted;
                std::int32_t answer = 0;
                {
                    MessageRecorder recorder;
                    answer = k.search(q.StartX, q.StartY, q.GoalX, q.GoalY, area.Handle(), &expected);
                    wanted = recorder.messages;
                }
                PathList byMethod;
                byMethod.Insert() = PathPoint{-5, -5};
                SearchResult result;
                {
                    MessageRecorder recorder;
                    result = (searcher.*k.method)(q.StartX, q.StartY, q.GoalX, q.GoalY, &byMethod);
                    ASSERT_EQ(recorder.messages, wanted) << where;
                }
                PathList byKind;
                const SearchResult viaSearch = searcher.Search(k.kind, q, &byKind);

                ASSERT_EQ(result == SearchResult::Found, answer == 1) << where;
                ASSERT_EQ(viaSearch, result) << where;
                ASSERT_EQ(PointsOf(byMethod), PointsOf(expected)) << where;
                ASSERT_EQ(PointsOf(byKind), PointsOf(expected)) << where;
                if (result == SearchResult::Found) ++found;
                ASSERT_EQ(searcher.Search(k.kind, q, nullptr), result) << where << ", without a list";
            }
        }
        EXPECT_GT(found, 0u) << "side " << c.side;
    }
}

// Which endpoints each search refuses, and the reason a search tells.
TEST(Searcher, TellsRefusedEndpointsApartFromNoPath) {
    // A free 16 x 16 area but for a closed room around (11, 11).
    RandomArea area(16, 0.0, 0);
    for (std::int32_t i = 9; i <= 13; ++i) {
        AddWall(i, 9, area.Handle());
        AddWall(i, 13, area.Handle());
        AddWall(9, i, area.Handle());
        AddWall(13, i, area.Handle());
    }
    struct Case {
        trailgrid::Query query;
        SearchResult jump;
        SearchResult aStar;
        const char* why;
    };
    const Case cases[] = {
        {{1, 1, 14, 14}, SearchResult::Found, SearchResult::Found, "both free and joined"},
        {{1, 1, 11, 11}, SearchResult::NoPath, SearchResult::NoPath, "goal in the closed room"},
        {{1, 1, 9, 9}, SearchResult::NoPath, SearchResult::NoPath, "goal on a wall"},
        {{0, 1, 5, 5}, SearchResult::RefusedEndpoints, SearchResult::RefusedEndpoints, "start on the border"},
        {{1, 1, 15, 5}, SearchResult::RefusedEndpoints, SearchResult::NoPath, "goal on the border"},
        {{1, 1, 16, 5}, SearchResult::RefusedEndpoints, SearchResult::RefusedEndpoints, "goal outside"},
        {{-1, 3, 5, 5}, SearchResult::RefusedEndpoints, SearchResult::RefusedEndpoints, "start outside"},
    };
    Searcher searcher(area.Handle());
    Searcher none(nullptr);
    for (const Case& c : cases) {
        PathList path;
        path.Insert() = PathPoint{3, 3};
        EXPECT_EQ(searcher.Search(SearchKind::JumpPoints, c.query, &path), c.jump) << c.why;
        EXPECT_EQ(path.empty(), c.jump != SearchResult::Found) << c.why;
        EXPECT_EQ(searcher.Search(SearchKind::JumpCells, c.query, &path), c.jump) << c.why;
        EXPECT_EQ(searcher.Search(SearchKind::AStar, c.query, &path), c.aStar) << c.why;
        EXPECT_EQ(path.empty(), c.aStar != SearchResult::Found) << c.why;
        for (const ExportKind& k : exportKinds) {
            path.Insert() = PathPoint{3, 3};
            EXPECT_EQ(none.Search(k.kind, c.query, &path), SearchResult::RefusedEndpoints) << k.name << ", no area";
            EXPECT_TRUE(path.empty()) << k.name << ", no area";
        }
    }
}

// A moved-from Searcher has no area and refuses; the one it moved to goes on
// with the same components.
TEST(Searcher, MovesKeepTheComponentsWithTheArea) {
    RandomArea area(64, 0.3, 11);
    Searcher first(area.Handle(), trailgrid::CornerRule::Strict);
    PathList before;
    ASSERT_EQ(first.JumpPoints(1, 1, 62, 62, &before), JPS_ONLY(1, 1, 62, 62, area.Handle(), nullptr) == 1
                                                               ? SearchResult::Found
                                                               : SearchResult::NoPath);
    Searcher second(std::move(first));
    EXPECT_EQ(first.Area(), nullptr);
    EXPECT_EQ(first.LastRecords(), 0);
    EXPECT_EQ(first.JumpPoints(1, 1, 62, 62, nullptr), SearchResult::RefusedEndpoints);
    EXPECT_EQ(second.Area(), area.Handle());
    EXPECT_EQ(second.Rule(), trailgrid::CornerRule::Strict);
    second.SetRule(trailgrid::CornerRule::Corner);
    EXPECT_EQ(second.Rule(), trailgrid::CornerRule::Corner);
    PathList after;
    second.JumpPoints(1, 1, 62, 62, &after);
    EXPECT_EQ(PointsOf(after), PointsOf(before));

    RandomArea other(32, 0.0, 0);
    Searcher third(other.Handle());
    third = std::move(second);
    EXPECT_EQ(third.Area(), area.Handle());
    EXPECT_EQ(second.Area(), nullptr);
    third.JumpPoints(1, 1, 62, 62, &after);
    EXPECT_EQ(PointsOf(after), PointsOf(before));
}

// LastRecords counts the records of the last search only.
TEST(Searcher, LastRecordsCountsTheLastSearch) {
    RandomArea area(64, 0.0, 0);
    for (std::int32_t y = 1; y < 60; ++y) AddWall(32, y, area.Handle());
    Searcher searcher(area.Handle());
    EXPECT_EQ(searcher.LastRecords(), 0);
    for (const ExportKind& k : exportKinds) {
        ASSERT_EQ(searcher.Search(k.kind, {5, 5, 5, 5}, nullptr), SearchResult::Found) << k.name;
        EXPECT_EQ(searcher.LastRecords(), 1) << k.name << ": start is goal";
        ASSERT_EQ(searcher.Search(k.kind, {5, 5, 60, 5}, nullptr), SearchResult::Found) << k.name;
        const std::int64_t records = searcher.LastRecords();
        EXPECT_GT(records, 2) << k.name;
        EXPECT_LE(records, 62 * 62) << k.name;
        ASSERT_EQ(searcher.Search(k.kind, {5, 5, 60, 5}, nullptr), SearchResult::Found) << k.name;
        EXPECT_EQ(searcher.LastRecords(), records) << k.name << ": the same search again";
        ASSERT_EQ(searcher.Search(k.kind, {0, 5, 60, 5}, nullptr), SearchResult::RefusedEndpoints) << k.name;
        EXPECT_EQ(searcher.LastRecords(), 0) << k.name << ": refused";
    }
    // A free goal walled in: the region labels answer without a search.
    AddWall(60, 4, area.Handle());
    AddWall(60, 6, area.Handle());
    AddWall(59, 5, area.Handle());
    AddWall(61, 5, area.Handle());
    AddWall(59, 4, area.Handle());
    AddWall(61, 4, area.Handle());
    AddWall(59, 6, area.Handle());
    AddWall(61, 6, area.Handle());
    for (const ExportKind& k : exportKinds) {
        ASSERT_EQ(searcher.Search(k.kind, {5, 5, 60, 5}, nullptr), SearchResult::NoPath) << k.name;
        EXPECT_EQ(searcher.LastRecords(), 0) << k.name;
    }
    // A goal on a wall is searched for: A* reaches every cell before it gives up.
    AddWall(60, 5, area.Handle());
    ASSERT_EQ(searcher.AStar(5, 5, 60, 5, nullptr), SearchResult::NoPath);
    EXPECT_EQ(searcher.LastRecords(), 62 * 62 - 59 - 8 - 1);
}

// Wall edits between the queries, some that split regions and some that
// join them: the answers stay the exports', and a query between free cells
// that no path joins is answered without a search.
TEST(Searcher, AnswersAsTheExportsAcrossWallEdits) {
    RandomArea area(64, 0.4, 8);
    Searcher searcher(area.Handle());
    std::mt19937 random(9);
    std::uniform_int_distribution<std::int32_t> inner(1, 62);
    std::uniform_int_distribution<std::int32_t> edits(1, 6);
    std::size_t apart = 0;
    for (std::int32_t round = 0; round < 40; ++round) {
        for (std::int32_t e = edits(random); e > 0; --e) {
            const std::int32_t x = inner(random);
            const std::int32_t y = inner(random);
            if (IsWall(x, y, area.Handle())) DeleteWall(x, y, area.Handle());
            else AddWall(x, y, area.Handle());
        }
        const Grid cells = area.Read();
        for (const trailgrid::Query& q : RandomQueries(64, 30, 300 + round)) {
            const bool free = !cells.Wall(q.StartX, q.StartY) && !cells.Wall(q.GoalX, q.GoalY);
            const bool reachable = Reachable(cells, {q.StartX, q.StartY}, {q.GoalX, q.GoalY});
            for (const ExportKind& k : exportKinds) {
                const std::string where = std::string(k.name) + ", round " + std::to_string(round) + ", " + Describe(q);
                PathList expected;
                const std::int32_t answer = k.search(q.StartX, q.StartY, q.GoalX, q.GoalY, area.Handle(), &expected);
                PathList path;
                const SearchResult result = (searcher.*k.method)(q.StartX, q.StartY, q.GoalX, q.GoalY, &path);
                ASSERT_EQ(result == SearchResult::Found, answer == 1) << where;
                ASSERT_EQ(PointsOf(path), PointsOf(expected)) << where;
                if (free && !reachable) {
                    ASSERT_EQ(result, SearchResult::NoPath) << where;
                    EXPECT_EQ(searcher.LastRecords(), 0) << where;
                    ++apart;
                }
            }
            for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
                searcher.SetRule(rule);
                const SearchResult result = searcher.Optimal(q.StartX, q.StartY, q.GoalX, q.GoalY, nullptr);
                ASSERT_EQ(result, free && reachable ? SearchResult::Found : SearchResult::NoPath) << Describe(q);
                if (free && !reachable) {
                    EXPECT_EQ(searcher.LastRecords(), 0) << "Optimal, " << Describe(q);
                }
            }
            ASSERT_EQ(searcher.Connected(q.StartX, q.StartY, q.GoalX, q.GoalY), free && reachable) << Describe(q);
        }
    }
    EXPECT_GT(apart, 100u);
}

TEST(Searcher, ConnectedAgreesWithTheReference) {
    for (const AreaCase& c : areaCases) {
        RandomArea area(c.side, c.wallChance, c.seed);
        const Grid cells = area.Read();
        Searcher searcher(area.Handle());
        for (const trailgrid::Query& q : RandomQueries(c.side, 60, c.seed + 200, 8)) {
            const bool expected = !cells.Wall(q.StartX, q.StartY) && !cells.Wall(q.GoalX, q.GoalY) &&
                                  Reachable(cells, {q.StartX, q.StartY}, {q.GoalX, q.GoalY});
            ASSERT_EQ(searcher.Connected(q.StartX, q.StartY, q.GoalX, q.GoalY), expected)
                << "side " << c.side << ", seed " << c.seed << ", " << Describe(q);
        }
    }
}

}  // namespace
