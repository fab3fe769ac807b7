#include "scan/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "area/area.h"
#include "checks/owned_area.h"
#include "support/message_recorder.h"
#include "trailgrid/trailgrid.h"

namespace {

enum class Walk { Backward, Forward };
enum class Lines { Rows, Columns };

const char* Name(Walk walk) { return walk == Walk::Backward ? "backward" : "forward"; }
const char* Name(Lines lines) { return lines == Lines::Rows ? "rows" : "columns"; }

// An area with the border ring and the given inner walls, and its scans.
class ScanArea {
public:
    ScanArea(std::int32_t side, std::initializer_list<std::pair<std::int32_t, std::int32_t>> walls) : area_(side) {
        for (const auto& [x, y] : walls) AddWall(x, y, area_.Handle());
    }

    AreaHandle Handle() const { return area_.Handle(); }

    std::int32_t Scan(Walk walk, Lines lines, std::int32_t p, std::int32_t line, std::int32_t goalP,
                      std::int32_t goalLine) const {
        const AreaView view = ViewOf(area_.Handle());
        const std::uint8_t* bitmap = lines == Lines::Rows ? view.RowBitmap : view.ColumnBitmap;
        return walk == Walk::Backward ? ScanLineBackward(view, p, line, bitmap, goalP, goalLine)
                                      : ScanLineForward(view, p, line, bitmap, goalP, goalLine);
    }

private:
    OwnedArea area_;
};

struct Case {
    Walk walk;
    Lines lines;
    std::int32_t p, line, goalP, goalLine;
    std::int32_t expected;
    const char* why;
};

void ExpectCases(const ScanArea& area, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(area.Scan(c.walk, c.lines, c.p, c.line, c.goalP, c.goalLine), c.expected)
            << Name(c.walk) << " on " << Name(c.lines) << " (" << c.p << ", " << c.line << ") goal (" << c.goalP
            << ", " << c.goalLine << "): " << c.why;
    }
}

constexpr Walk B = Walk::Backward;
constexpr Walk F = Walk::Forward;
constexpr Lines R = Lines::Rows;
constexpr Lines C = Lines::Columns;

// 16 x 16 with a few inner walls placed to give forced neighbours on rows
// 4, 9 and 11 and walls that stop walks on rows 5 and 10.
ScanArea Example() { return ScanArea(16, {{8, 4}, {3, 5}, {9, 9}, {11, 10}, {6, 11}}); }

TEST(ScanLineTest, ExampleRowBytes) {
    const ScanArea area = Example();
    const AreaView view = ViewOf(area.Handle());
    struct Row {
        std::int32_t y;
        std::uint8_t first, second;
    };
    for (const Row row : {Row{3, 0x80, 0x01}, Row{4, 0x80, 0x81}, Row{5, 0x90, 0x01}, Row{6, 0x80, 0x01},
                          Row{9, 0x80, 0x41}, Row{10, 0x80, 0x11}, Row{11, 0x82, 0x01}, Row{12, 0x80, 0x01}}) {
        EXPECT_EQ(view.RowBitmap[row.y * 2], row.first) << "row " << row.y;
        EXPECT_EQ(view.RowBitmap[row.y * 2 + 1], row.second) << "row " << row.y;
    }
}

TEST(ScanLineTest, Example) {
    const ScanArea area = Example();
    ExpectCases(area, {
        {B, R, 13, 5, 1, 14, 8, "(8, 4) behind the free (7, 4): jump point 8, found in the first word"},
        {B, R, 13, 5, 10, 5, 10, "goal on the row between the jump point and the start"},
        {B, R, 13, 5, 8, 5, 8, "goal on the jump point itself"},
        {B, R, 13, 5, 13, 5, 13, "goal on the start"},
        {B, R, 13, 5, 5, 5, 8, "goal on the row beyond the jump point"},
        {B, R, 13, 5, 10, 6, 8, "goal position on the stretch but on another row"},
        {B, R, 7, 5, 1, 14, 0, "the pattern of (8, 4) at the start does not count; (3, 5) stops the walk"},
        {B, R, 7, 5, 5, 5, 5, "goal between the stopping wall and the start"},
        {B, R, 7, 5, 3, 5, 3, "goal on the stopping wall"},
        {B, R, 7, 5, 2, 5, 0, "goal beyond the stopping wall"},
        {B, R, 8, 5, 1, 14, 8, "the start is its own jump point"},
        {B, R, 8, 4, 1, 1, 16, "start on a wall"},
        {B, R, 8, 4, 7, 4, 16, "start on a wall, goal next to it"},
        {B, R, 1, 5, 1, 14, 0, "the border wall comes next"},
        {F, R, 2, 10, 14, 14, 6, "(6, 11) behind the free (7, 11): jump point 6"},
        {F, R, 2, 10, 5, 10, 5, "goal on the row between the start and the jump point"},
        {F, R, 2, 10, 7, 10, 6, "goal on the row beyond the jump point"},
        {F, R, 7, 10, 14, 14, 9, "the pattern of (6, 11) at the start does not count; (9, 9) gives 9"},
        {F, R, 7, 10, 8, 10, 8, "goal between the start and the jump point"},
        {F, R, 10, 10, 14, 14, 0, "(11, 10) stops the walk at once"},
        {F, R, 10, 10, 11, 10, 11, "goal on the stopping wall"},
        {F, R, 11, 10, 1, 1, 16, "start on a wall"},
        {F, R, 11, 10, 11, 10, 16, "start on a wall that is also the goal"},
        {F, R, 12, 10, 14, 14, 0, "the border wall stops the walk"},
        {F, C, 2, 9, 14, 14, 4, "column 9 south: (8, 4) behind the free (8, 5), jump point y = 4"},
        {B, C, 14, 7, 1, 1, 11, "column 7 north: (6, 11) behind the free (6, 10), jump point y = 11"},
        {B, C, 14, 7, 12, 7, 12, "goal on the column between the jump point and the start"},
        {F, C, 1, 3, 14, 14, 0, "column 3 south: the wall (3, 5) stops the walk"},
        {F, C, 1, 3, 5, 3, 5, "goal on the stopping wall of a column"},
    });
}

// Walls row 9, or column 9, from first to last.
void AddRunOnLine9(const ScanArea& area, Lines lines, std::int32_t first, std::int32_t last) {
    for (std::int32_t q = first; q <= last; ++q) {
        if (lines == Lines::Rows) AddWall(q, 9, area.Handle()); else AddWall(9, q, area.Handle());
    }
}

TEST(ScanLineTest, WordBoundaries) {
    const ScanArea empty(64, {});
    ExpectCases(empty, {
        {B, R, 45, 20, 1, 1, 0, "the border wall lies in the second word"},
        {B, R, 45, 20, 3, 20, 3, "goal in the second word"},
        {F, R, 18, 20, 1, 1, 0, "the border wall lies in the second word"},
        {F, R, 18, 20, 63, 20, 63, "goal on the border wall"},
        {B, C, 45, 20, 3, 20, 3, "goal in the second word of a column"},
        {B, R, 0, 20, 1, 20, 64, "start on the border position"},
        {F, C, 63, 20, 62, 20, 64, "start on the border position of a column"},
    });
    const ScanArea sameSpot(64, {{9, 20}, {10, 19}});
    ExpectCases(sameSpot, {
        {B, R, 45, 20, 1, 1, 0, "wall and forced event at x = 9 count as the wall"},
        {B, R, 45, 20, 9, 20, 9, "goal on that wall"},
        {B, R, 45, 20, 8, 20, 0, "goal beyond that wall"},
        {B, C, 45, 9, 1, 1, 0, "the same on a column"},
    });
    const ScanArea wide(128, {});
    ExpectCases(wide, {
        {B, R, 100, 20, 1, 1, 0, "the border wall lies in the second 64-bit word"},
        {B, R, 100, 20, 3, 20, 3, "goal in the second 64-bit word"},
        {F, R, 18, 20, 1, 1, 0, "the border wall lies in the second 64-bit word"},
        {F, C, 18, 20, 120, 20, 120, "goal in the second 64-bit word of a column"},
    });
}

// Row 9 (or column 9) walled from first to last. On side 128, from position
// first the free cell at last + 1 is the last position of the first forward
// word, from first - 1 it lies in the second word; the backward words mirror
// that. On side 64 the same events lie inside the first word.
TEST(ScanLineTest, EventsAtTheEndOfTheFirstWord) {
    struct Words {
        std::int32_t side, forwardFirst, forwardLast, backwardFirst, backwardLast;
    };
    for (const Words w : {Words{64, 8, 38, 25, 55}, Words{128, 8, 70, 57, 119}}) {
        SCOPED_TRACE("side " + std::to_string(w.side));
        const ScanArea forwardRow(w.side, {}), forwardColumn(w.side, {}), backwardRow(w.side, {}),
            backwardColumn(w.side, {});
        AddRunOnLine9(forwardRow, R, w.forwardFirst, w.forwardLast);
        AddRunOnLine9(forwardColumn, C, w.forwardFirst, w.forwardLast);
        AddRunOnLine9(backwardRow, R, w.backwardFirst, w.backwardLast);
        AddRunOnLine9(backwardColumn, C, w.backwardFirst, w.backwardLast);
        const std::int32_t f = w.forwardFirst, fl = w.forwardLast, b = w.backwardLast, bl = w.backwardFirst;
        ExpectCases(forwardRow, {
            {F, R, f, 10, 60, 50, fl, "forced event at the last position of the first word"},
            {F, R, f, 10, fl + 1, 10, fl, "goal just beyond that jump point"},
            {F, R, f - 1, 10, 60, 50, fl, "the same event in the second word"},
        });
        ExpectCases(forwardColumn, {{F, C, f, 10, 50, 60, fl, "forced event at the last position of the first word"}});
        ExpectCases(backwardRow, {
            {B, R, b, 10, 1, 50, bl, "forced event at the last position of the first word"},
            {B, R, b, 10, bl - 1, 10, bl, "goal just beyond that jump point"},
            {B, R, b + 1, 10, 1, 50, bl, "the same event in the second word"},
        });
        ExpectCases(backwardColumn, {{B, C, b, 10, 50, 1, bl, "forced event at the last position of the first word"}});
    }
}

// Starts on the border read up to one line and 7 bytes outside the bitmap;
// under AddressSanitizer this shows that the padding covers every such load.
TEST(ScanLineTest, BorderStartsAreWalls) {
    // Side 24, no power of two, is tested for its odd line stride.
    const MessageRecorder recorder;
    for (const std::int32_t side : {16, 24, 64, 256}) {
        const ScanArea area(side, {});
        const std::int32_t last = side - 1;
        for (const Walk walk : {B, F}) {
            for (const Lines lines : {R, C}) {
                for (std::int32_t i = 0; i < side; ++i) {
                    for (const auto& [p, line] : {std::pair{i, 0}, std::pair{i, last}, std::pair{0, i},
                                                 std::pair{last, i}}) {
                        ASSERT_EQ(area.Scan(walk, lines, p, line, p, line), side)
                            << "side " << side << ", " << Name(walk) << " on " << Name(lines) << " from (" << p
                            << ", " << line << ")";
                    }
                }
            }
        }
    }
    EXPECT_EQ(recorder.messages, (std::vector<MessageRecorder::Message>{NotPowerOfTwoMessage}));
}

// Where a walk ends under the rule, found cell by cell: at the start when it
// is a wall, else at the first later cell with a wall or a forced neighbour.
struct Stop {
    enum Kind { StartWall, Wall, JumpPoint } kind;
    std::int32_t cell;  // position of the start, the wall or the jump point
};

// Reads walls through WallAt on the row bitmap, so that the column scans
// also check the transpose.
Stop ReferenceWalk(const AreaView& view, Walk walk, Lines lines, std::int32_t p, std::int32_t line) {
    const auto wall = [&view, lines](std::int32_t l, std::int32_t q) {
        return lines == Lines::Rows ? WallAt(view, q, l) == 1 : WallAt(view, l, q) == 1;
    };
    if (wall(line, p)) return {Stop::StartWall, p};
    const std::int32_t step = walk == Walk::Backward ? -1 : 1;
    for (std::int32_t c = p + step;; c += step) {
        const std::int32_t behind = c - step;
        if (wall(line, c)) return {Stop::Wall, c};
        if ((wall(line - 1, behind) && !wall(line - 1, c)) || (wall(line + 1, behind) && !wall(line + 1, c))) {
            return {Stop::JumpPoint, behind};
        }
    }
}

std::int32_t ReferenceResult(Stop stop, std::int32_t side, std::int32_t p, std::int32_t line, std::int32_t goalP,
                             std::int32_t goalLine) {
    if (stop.kind == Stop::StartWall) return side;
    const std::int64_t low = std::min(p, stop.cell);
    const std::int64_t high = std::max(p, stop.cell);
    if (line == goalLine && low <= goalP && goalP <= high) return goalP;
    return stop.kind == Stop::Wall ? 0 : stop.cell;
}

// Both scans against the reference on random areas: every start of each
// line checked (a sample of lines on the big sides), with goals off the
// line, on it at random, at the start, at the stopping cell and one past
// it, and outside the grid.
TEST(ScanLineTest, MatchesCellByCellRule) {
    struct Setting {
        std::int32_t side;
        int areas;
        int sampledLines;  // per bitmap; 0 for every line
    };
    int reported = 0;
    const MessageRecorder recorder;
    std::uint32_t seed = 1;
    int notPowersOfTwo = 0;
    for (const Setting setting : {Setting{16, 40, 0}, Setting{24, 20, 0}, Setting{32, 20, 0}, Setting{64, 12, 0},
                                  Setting{128, 6, 24}, Setting{256, 4, 12}, Setting{512, 3, 6},
                                  Setting{1024, 2, 3}}) {
        for (int n = 0; n < setting.areas; ++n, ++seed) {
            std::mt19937 random(seed);
            const std::int32_t side = setting.side;
            const std::uint32_t density = random() % 61;  // percent
            const ScanArea area(side, {});
            notPowersOfTwo += (side & (side - 1)) != 0;
            for (std::int32_t y = 1; y < side - 1; ++y) {
                for (std::int32_t x = 1; x < side - 1; ++x) {
                    if (random() % 100 < density) AddWall(x, y, area.Handle());
                }
            }
            std::vector<std::int32_t> lineList;
            if (setting.sampledLines == 0) {
                for (std::int32_t line = 0; line < side; ++line) lineList.push_back(line);
            } else {
                for (int i = 0; i < setting.sampledLines; ++i) {
                    lineList.push_back(1 + static_cast<std::int32_t>(random() % (side - 2)));
                }
            }
            const AreaView view = ViewOf(area.Handle());
            for (const Lines lines : {R, C}) {
                for (const Walk walk : {B, F}) {
                    for (const std::int32_t line : lineList) {
                        for (std::int32_t p = 0; p < side; ++p) {
                            const Stop stop = ReferenceWalk(view, walk, lines, p, line);
                            const std::int32_t otherLine =
                                (line + 1 + static_cast<std::int32_t>(random() % (side - 1))) % side;
                            const std::int32_t beyond = walk == Walk::Backward ? stop.cell - 1 : stop.cell + 1;
                            const std::pair<std::int32_t, std::int32_t> goals[] = {
                                {p, otherLine}, {static_cast<std::int32_t>(random() % side), line}, {p, line},
                                {stop.cell, line}, {beyond, line}, {-1, line}, {side, line}, {INT32_MIN, line}};
                            for (const auto& [goalP, goalLine] : goals) {
                                const std::int32_t expected = ReferenceResult(stop, side, p, line, goalP, goalLine);
                                const std::int32_t got = area.Scan(walk, lines, p, line, goalP, goalLine);
                                if (got != expected && reported++ < 10) {
                                    ADD_FAILURE() << "seed " << seed << ", side " << side << ", " << Name(walk)
                                                  << " on " << Name(lines) << ", line " << line << ", start " << p
                                                  << ", goal (" << goalP << ", " << goalLine << "): got " << got
                                                  << ", expected " << expected;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(recorder.messages, std::vector<MessageRecorder::Message>(notPowersOfTwo, NotPowerOfTwoMessage));
}

}  // namespace
