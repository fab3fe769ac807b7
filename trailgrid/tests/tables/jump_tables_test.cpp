#include "tables/jump_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "area/area.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "support/jump_reference.h"
#include "support/random_area.h"
#include "trailgrid/maps.h"
#include "trailgrid/trailgrid.h"

namespace {

using trailgrid::CornerRule;

const char* Name(CornerRule rule) { return rule == CornerRule::Strict ? "strict" : "corner"; }

::CornerRule StepRule(CornerRule rule) {
    return rule == CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
}

// Every entry of every free cell against the reference walk; stops at the
// first wrong one, naming it.
void ExpectTableMatches(const Grid& grid, const TableEntry* table, CornerRule rule, const std::string& where) {
    ASSERT_NE(table, nullptr) << where;
    for (std::int32_t y = 0; y < grid.Height; ++y)
        for (std::int32_t x = 0; x < grid.Width; ++x) {
            if (grid.Wall(x, y)) continue;
            for (int d = 0; d < 8; ++d) {
                const TableEntry e = table[(static_cast<std::int64_t>(y) * grid.Width + x) * 8 + d];
                const JumpStop want = ReferenceJump(grid, StepRule(rule), x, y, d);
                ASSERT_EQ(EntrySteps(e), want.Steps)
                    << where << " " << Name(rule) << " (" << x << ", " << y << ") direction " << d;
                ASSERT_EQ(EntryAtPoint(e), want.AtPoint)
                    << where << " " << Name(rule) << " (" << x << ", " << y << ") direction " << d;
            }
        }
}

const RuleTable& TableOf(AreaHandle area, CornerRule rule) {
    return TablesOf(area)->Rules[rule == CornerRule::Strict ? 1 : 0];
}

TEST(JumpTables, BuildMatchesTheReferenceWalk) {
    struct Case {
        std::int32_t Side;
        double Walls;
        std::int32_t Used;  // cells from x or y on this are walls, as around a map in a larger area; 0: none
        std::int32_t Left;  // cells of x below this are walls too
        const char* Why;
    };
    const Case cases[] = {
        {8, 0.0, 0, 0, "the smallest area, empty"},
        {16, 0.3, 0, 0, "rows shorter than the build's blocks of cells"},
        {64, 0.0, 0, 0, "open: jumps run to the border"},
        {64, 0.1, 0, 0, "sparse walls: long jumps, few stops"},
        {128, 0.3, 0, 0, "a side that is no multiple of the words' 55 cells"},
        {128, 0.45, 0, 0, "dense: short jumps, many refused diagonals"},
        {256, 0.2, 0, 0, "jumps across several words"},
        {128, 0.05, 37, 0, "a map in a larger area: rows of walls only, rows ending inside a byte"},
        {128, 0.02, 121, 0, "a nearly open map in a larger area: runs past several words to its edge"},
        {128, 0.25, 107, 45, "rows whose free cells start and end at odd columns, past several blocks"},
        {64, 0.6, 0, 0, "a stop at nearly every cell"},
        {64, 0.1, 0, 30, "rows whose blocks of cells run far past the area's last column"},
    };
    for (const Case& c : cases)
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            Grid grid = RandomWalls(c.Side, c.Walls, seed);
            if (c.Used > 0)
                for (std::int32_t y = 0; y < c.Side; ++y)
                    for (std::int32_t x = 0; x < c.Side; ++x)
                        if (x >= c.Used || y >= c.Used) grid.Set(x, y, true);
            for (std::int32_t y = 0; y < c.Side; ++y)
                for (std::int32_t x = 0; x < c.Left; ++x) grid.Set(x, y, true);
            const OwnedArea area(grid);
            for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
                ExpectTableMatches(grid, FreshJumpTable(area.Handle(), rule), rule,
                                   std::string(c.Why) + ", seed " + std::to_string(seed) + ":");
                if (HasFatalFailure()) return;
            }
        }
}

// Walls along every row and column that is a multiple of room, each wall
// opened with the chance open: rooms and corridors with long straight runs.
Grid RoomWalls(std::int32_t side, std::int32_t room, double open, std::uint32_t seed) {
    Grid grid = BorderedGrid(side);
    std::mt19937 random(seed);
    std::bernoulli_distribution opened(open);
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if ((x % room == 0 || y % room == 0) && !opened(random)) grid.Set(x, y, true);
    return grid;
}

// Where the edits of a case fall.
enum class EditPlace {
    Anywhere,
    RunEnd,    // beside a wall along a row or column: the end of a straight run
    Diagonal,  // a wall only diagonally beside: where diagonal jumps stop
    Border,    // on the first or last inner row or column, or next to it
};

// An inner cell at place, drawn from random; a cell anywhere when none is
// found in a few tries.
std::pair<std::int32_t, std::int32_t> EditCell(const Grid& grid, EditPlace place, std::mt19937& random) {
    const std::int32_t side = grid.Width;
    std::uniform_int_distribution<std::int32_t> inner(1, side - 2);
    std::uniform_int_distribution<std::int32_t> edge(0, 3);
    const auto walls = [&](std::int32_t x, std::int32_t y, bool straight) {
        int count = 0;
        for (int d = 0; d < 8; ++d)
            if ((d % 2 == 0) == straight) count += grid.Wall(x + TableStepX[d], y + TableStepY[d]);
        return count;
    };
    for (int tries = 0; tries < 200; ++tries) {
        std::int32_t x = inner(random), y = inner(random);
        switch (place) {
        case EditPlace::Anywhere:
            return {x, y};
        case EditPlace::RunEnd:
            if (walls(x, y, true) > 0) return {x, y};
            break;
        case EditPlace::Diagonal:
            if (walls(x, y, true) == 0 && walls(x, y, false) > 0) return {x, y};
            break;
        case EditPlace::Border: {
            const std::int32_t at = edge(random) % 2 == 0 ? 1 + edge(random) % 2 : side - 2 - edge(random) % 2;
            if (random() % 2 == 0) x = at;
            else y = at;
            return {x, y};
        }
        }
    }
    return {inner(random), inner(random)};
}

// Random adds and deletes on areas with both tables made: after each edit
// the tables are right without a rebuild unless the repair gave up, which
// it may do only for large repairs.
struct RepairCase {
    std::int32_t Side;
    double Walls;
    std::int32_t Room;  // rooms of this many cells (RoomWalls) instead of random walls; 0: none
    EditPlace Place;
    int Edits;
    const char* Why;
};

void ExpectRepairsRight(const RepairCase& c) {
    const std::uint32_t seed = static_cast<std::uint32_t>(c.Side * 7 + c.Edits);
    Grid grid = c.Room > 0 ? RoomWalls(c.Side, c.Room, 0.1, seed) : RandomWalls(c.Side, c.Walls, seed);
    const OwnedArea area(grid);
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
        ASSERT_NE(FreshJumpTable(area.Handle(), rule), nullptr);
    std::mt19937 random(seed);
    std::uint64_t changes = 0;
    for (int e = 0; e < c.Edits; ++e) {
        const auto [x, y] = EditCell(grid, c.Place, random);
        // Mostly the cell's opposite, so that walls come and go.
        const bool add = random() % 4 == 0 ? random() % 2 == 0 : !grid.Wall(x, y);
        changes += grid.Wall(x, y) != add;
        if (add) AddWall(x, y, area.Handle());
        else DeleteWall(x, y, area.Handle());
        grid.Set(x, y, add);
        const std::string where = std::string(c.Why) + ", seed " + std::to_string(seed) + ", edit " +
                                  std::to_string(e) + (add ? " adds" : " deletes") + " (" + std::to_string(x) +
                                  ", " + std::to_string(y) + "):";
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const RuleTable& table = TableOf(area.Handle(), rule);
            // A table the edit kept fresh is read as it is, one it left
            // stale after the rebuild. NB: the walk of every entry is the slow part; one edit in
            // four is checked, and a wrong entry stays wrong until a
            // rebuild.
            const bool fresh = table.FreshAt.load() == area.Handle()->Edits.load();
            const bool check = e % 4 == 3 || e + 1 == c.Edits;
            if (fresh && check) ExpectTableMatches(grid, table.Entries.data(), rule, where + " repaired");
            const TableEntry* now = FreshJumpTable(area.Handle(), rule);
            ASSERT_NE(now, nullptr) << where;
            if (!fresh && check) ExpectTableMatches(grid, now, rule, where + " rebuilt");
            if (::testing::Test::HasFatalFailure()) return;
            EXPECT_EQ(table.Builds.load(), 1 + table.LeftStale) << where << " " << Name(rule);
        }
    }
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
        const RuleTable& table = TableOf(area.Handle(), rule);
        EXPECT_EQ(table.Repairs + table.LeftStale, changes) << c.Why << " " << Name(rule);
        EXPECT_GT(table.Repairs, changes * 9 / 10) << c.Why << " " << Name(rule) << ": most edits repaired";
    }
}

TEST(JumpTables, RepairsKeepTheTablesRight) {
    const RepairCase cases[] = {
        {32, 0.25, 0, EditPlace::Anywhere, 300, "a small area, most cells near an edit"},
        {64, 0.1, 0, EditPlace::Anywhere, 200, "sparse: edits change long jumps"},
        {64, 0.4, 0, EditPlace::Anywhere, 200, "dense"},
        {128, 0.02, 0, EditPlace::Anywhere, 40, "nearly open: walls appear in the open"},
        {64, 0.15, 0, EditPlace::Border, 150, "edits on and beside the border ring"},
        {32, 0.3, 0, EditPlace::RunEnd, 200, "short runs, edits at their ends"},
    };
    for (const RepairCase& c : cases) {
        ExpectRepairsRight(c);
        if (HasFatalFailure()) return;
    }
}

// The same in open areas, rooms and corridors, where one wall changes long
// straight runs and the diagonals that reach them.
TEST(JumpTables, RepairsOfLongRunsKeepTheTablesRight) {
    const RepairCase cases[] = {
        {64, 0.0, 0, EditPlace::Anywhere, 60, "open: runs across the whole area, diagonals to its border"},
        {128, 0.0, 24, EditPlace::RunEnd, 40, "long corridors, edits at the ends of their runs"},
        {64, 0.0, 12, EditPlace::Diagonal, 120, "rooms, edits beside the corners where diagonals stop"},
        {64, 0.0, 16, EditPlace::Border, 100, "open rooms, edits on and beside the border ring"},
    };
    for (const RepairCase& c : cases) {
        ExpectRepairsRight(c);
        if (HasFatalFailure()) return;
    }
}

// A repair that passes its limit halfway leaves the table stale, partly
// repaired; the next query rebuilds it right.
TEST(JumpTables, RepairsThatGiveUpLeaveTheTableStale) {
    const double share = RepairShare;
    RepairShare = 0.05;
    // Dense walls on the left, whose repairs are small, and an open right
    // half, whose are not.
    Grid grid = RandomWalls(64, 0.3, 81);
    for (std::int32_t y = 1; y < 63; ++y)
        for (std::int32_t x = 32; x < 63; ++x) grid.Set(x, y, false);
    const OwnedArea area(grid);
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
        ASSERT_NE(FreshJumpTable(area.Handle(), rule), nullptr);
    std::mt19937 random(82);
    for (int e = 0; e < 40; ++e) {
        const auto [x, y] = EditCell(grid, EditPlace::Anywhere, random);
        const bool add = !grid.Wall(x, y);
        if (add) AddWall(x, y, area.Handle());
        else DeleteWall(x, y, area.Handle());
        grid.Set(x, y, add);
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const RuleTable& table = TableOf(area.Handle(), rule);
            if (table.FreshAt.load() == area.Handle()->Edits.load())
                ExpectTableMatches(grid, table.Entries.data(), rule, "edit " + std::to_string(e) + " repaired");
            ExpectTableMatches(grid, FreshJumpTable(area.Handle(), rule), rule, "edit " + std::to_string(e));
            if (HasFatalFailure()) break;
        }
        if (HasFatalFailure()) break;
    }
    RepairShare = share;
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
        const RuleTable& table = TableOf(area.Handle(), rule);
        EXPECT_GT(table.LeftStale, 0u) << Name(rule) << ": the repairs in the open gave up";
        EXPECT_GT(table.Repairs, 0u) << Name(rule) << ": the small ones among the walls did not";
        EXPECT_EQ(table.Builds.load(), 1 + table.LeftStale) << Name(rule);
    }
}

// Bulk edits of random rectangles (walls added, freed, or placed from a
// random bitmap): the tables are repaired as one edit, or left stale when
// the rectangle is too large, and right either way.
TEST(JumpTables, BulkEditsKeepTheTablesRight) {
    const std::int32_t side = 128;
    Grid grid = RandomWalls(side, 0.2, 51);
    const OwnedArea area(grid);
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict})
        ASSERT_NE(FreshJumpTable(area.Handle(), rule), nullptr);
    std::mt19937 random(52);
    std::uniform_int_distribution<std::int32_t> corner(-4, side);
    std::uniform_int_distribution<std::int32_t> extent(0, 8);
    std::uint64_t bulk = 0;
    for (int e = 0; e < 40; ++e) {
        std::int32_t x = corner(random), y = corner(random);
        if (e % 16 == 15) x = y = -4;
        // Mostly small rectangles; one in eight as large as a third of the
        // side, one in sixteen nearly the whole area, which leaves the
        // tables stale.
        const std::int32_t large = e % 16 == 15 ? side : 40;
        const std::int32_t w = e % 8 == 7 ? large : extent(random), h = e % 8 == 7 ? large : extent(random);
        const int kind = static_cast<int>(random() % 3);
        std::vector<std::uint8_t> bits(static_cast<std::size_t>((w + 7) / 8 * std::max(h, 1)));
        for (std::uint8_t& b : bits) b = static_cast<std::uint8_t>(random() & random());
        trailgrid::EditResult result;
        if (kind == 0) result = trailgrid::AddWalls(area.Handle(), x, y, w, h);
        else if (kind == 1) result = trailgrid::DeleteWalls(area.Handle(), x, y, w, h);
        else result = trailgrid::PlaceWalls(area.Handle(), x, y, bits.data(), w, h, (w + 7) / 8);
        bulk += result == trailgrid::EditResult::Edited || result == trailgrid::EditResult::Clipped;
        grid = area.Read();
        const std::string where = "bulk edit " + std::to_string(e) + " kind " + std::to_string(kind) + " at (" +
                                  std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(w) + " x " +
                                  std::to_string(h) + ":";
        for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
            const RuleTable& table = TableOf(area.Handle(), rule);
            if (table.FreshAt.load() == area.Handle()->Edits.load())
                ExpectTableMatches(grid, table.Entries.data(), rule, where + " repaired");
            ExpectTableMatches(grid, FreshJumpTable(area.Handle(), rule), rule, where);
            if (HasFatalFailure()) return;
        }
    }
    for (const CornerRule rule : {CornerRule::Corner, CornerRule::Strict}) {
        const RuleTable& table = TableOf(area.Handle(), rule);
        EXPECT_LE(table.Repairs + table.LeftStale, bulk) << Name(rule);
        EXPECT_GT(table.Repairs, bulk / 2) << Name(rule) << ": the small ones repaired";
        EXPECT_GT(table.LeftStale, 0u) << Name(rule) << ": the large ones left stale";
    }
}

// An edit that changes nothing, or one of a table never made, costs the
// table nothing; a table of one rule is made alone.
TEST(JumpTables, MadeOnlyWhenAskedAndPerRule) {
    const OwnedArea area(RandomWalls(64, 0.2, 5));
    EXPECT_EQ(TablesOf(area.Handle()), nullptr);
    ASSERT_NE(FreshJumpTable(area.Handle(), CornerRule::Strict), nullptr);
    const RuleTable& strict = TableOf(area.Handle(), CornerRule::Strict);
    const RuleTable& corner = TableOf(area.Handle(), CornerRule::Corner);
    EXPECT_EQ(corner.Builds.load(), 0u);
    EXPECT_TRUE(corner.Entries.empty());
    AddWall(0, 5, area.Handle());  // the border: already a wall
    EXPECT_EQ(strict.FreshAt.load(), area.Handle()->Edits.load());
    EXPECT_EQ(strict.Repairs, 0u);
    ASSERT_NE(FreshJumpTable(area.Handle(), CornerRule::Strict), nullptr);
    EXPECT_EQ(strict.Builds.load(), 1u);
}

// Sides above the largest tabled one get none; the search then scans.
TEST(JumpTables, NoneBeyondTheLargestSide) {
    TrailgridArea big{};
    big.Side = LargestTabledSide * 2;
    EXPECT_EQ(FreshJumpTable(&big, CornerRule::Corner), nullptr);
    EXPECT_EQ(TablesOf(&big), nullptr);
}

}  // namespace
