#include "maze_generator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Side = 512;
constexpr std::int32_t Last = Side - 1;

std::size_t Index(std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * Side + static_cast<std::size_t>(x);
}

// One flag per cell, 1 = wall.
using WallMap = std::vector<std::uint8_t>;

WallMap ReadWalls(AreaHandle area) {
    WallMap walls(static_cast<std::size_t>(Side) * Side);
    for (std::int32_t y = 0; y < Side; ++y)
        for (std::int32_t x = 0; x < Side; ++x) walls[Index(x, y)] = IsWall(x, y, area) ? 1 : 0;
    return walls;
}

std::string Cell(std::int32_t x, std::int32_t y) {
    std::string text = std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    return '(' + text + ')';
}

// Free regions under the searches' movement rule: eight neighbours, a
// diagonal step allowed unless both cells beside it are walls.
struct Regions {
    std::vector<std::int32_t> label;  // -1 for walls
    std::vector<std::int64_t> size;
};

Regions LabelRegions(const WallMap& walls) {
    Regions regions{std::vector<std::int32_t>(walls.size(), -1), {}};
    std::vector<std::pair<std::int32_t, std::int32_t>> queue;
    for (std::int32_t y = 0; y < Side; ++y) {
        for (std::int32_t x = 0; x < Side; ++x) {
            if (walls[Index(x, y)] || regions.label[Index(x, y)] >= 0) continue;
            const auto id = static_cast<std::int32_t>(regions.size.size());
            regions.size.push_back(0);
            regions.label[Index(x, y)] = id;
            queue.assign(1, {x, y});
            while (!queue.empty()) {
                const auto [cx, cy] = queue.back();
                queue.pop_back();
                ++regions.size.back();
                for (std::int32_t dy = -1; dy <= 1; ++dy) {
                    for (std::int32_t dx = -1; dx <= 1; ++dx) {
                        const std::int32_t nx = cx + dx;
                        const std::int32_t ny = cy + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= Side || ny >= Side)
                            continue;
                        if (walls[Index(nx, ny)] || regions.label[Index(nx, ny)] >= 0) continue;
                        if (dx != 0 && dy != 0 && walls[Index(nx, cy)] && walls[Index(cx, ny)])
                            continue;
                        regions.label[Index(nx, ny)] = id;
                        queue.emplace_back(nx, ny);
                    }
                }
            }
        }
    }
    return regions;
}

// The walls a maze of this step must have before the walk draws anything.
WallMap FrameOnly(std::int32_t step) {
    WallMap walls(static_cast<std::size_t>(Side) * Side, 0);
    for (std::int32_t y = 0; y < Side; ++y)
        for (std::int32_t x = 0; x < Side; ++x)
            if (x == 0 || y == 0 || x > Last - step || y > Last - step) walls[Index(x, y)] = 1;
    return walls;
}

void AddRun(WallMap& walls, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = y0; y <= y1; ++y)
        for (std::int32_t x = x0; x <= x1; ++x) walls[Index(x, y)] = 1;
}

// Empty when equal, else the first differing cell.
std::string FirstDifference(const WallMap& expected, const WallMap& actual) {
    for (std::int32_t y = 0; y < Side; ++y)
        for (std::int32_t x = 0; x < Side; ++x)
            if (expected[Index(x, y)] != actual[Index(x, y)])
                return Cell(x, y) + (expected[Index(x, y)] ? " should be a wall" : " should be free");
    return {};
}

struct RecordedMessage {
    std::string title;
    std::string text;
};

void Record(const char* title, const char* text, void* context) {
    static_cast<std::vector<RecordedMessage>*>(context)->push_back({title, text});
}

class MazeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageHandler(Record, &messages_);
        area_ = CreateArea(Side);
        ASSERT_NE(area_, nullptr);
    }

    void TearDown() override {
        DeleteArea(area_);
        SetMessageHandler(nullptr, nullptr);
        for (const RecordedMessage& m : messages_)
            ADD_FAILURE() << "unexpected message \"" << m.title << "\": \"" << m.text << "\"";
    }

    // Stands for walls painted by the user and the previous maze.
    void FillWithWalls() {
        for (std::int32_t y = 0; y < Side; ++y)
            for (std::int32_t x = 0; x < Side; ++x) AddWall(x, y, area_);
    }

    AreaHandle area_ = nullptr;
    std::vector<RecordedMessage> messages_;
};

// The walk is only ever asked for R(3).
RandomSource Seeded(std::mt19937& generator) {
    return [&generator](std::int32_t n) {
        EXPECT_EQ(n, 3);
        return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
    };
}

// What every maze of a step must look like: the frame, walls only on the
// lattice lines between nodes, each segment between neighbouring nodes all
// wall or all free, the wall segments a spanning tree of the nodes plus at
// most one extra segment into the start. Returns whether that extra segment
// (the closed pocket) is there.
bool CheckShape(const WallMap& walls, std::int32_t step, std::int32_t nodes) {
    const auto at = [&](std::int32_t x, std::int32_t y) { return walls[Index(x, y)] != 0; };
    const std::int32_t far = nodes * step;
    for (std::int32_t y = 0; y < Side; ++y) {
        for (std::int32_t x = 0; x < Side; ++x) {
            const bool frame = x == 0 || y == 0 || x > Last - step || y > Last - step;
            const bool lattice = (x % step == 0 && x >= step && x <= far && y >= step && y <= far) ||
                                 (y % step == 0 && y >= step && y <= far && x >= step && x <= far);
            if (frame && !at(x, y)) {
                ADD_FAILURE() << "frame cell " << Cell(x, y) << " is free";
                return false;
            }
            if (!frame && !lattice && at(x, y)) {
                ADD_FAILURE() << "wall off the lattice at " << Cell(x, y);
                return false;
            }
        }
    }

    // Nodes k, m from 1 to nodes; union-find over the wall segments.
    const auto node = [&](std::int32_t k, std::int32_t m) {
        return static_cast<std::size_t>((m - 1) * nodes + (k - 1));
    };
    std::vector<std::size_t> parent(static_cast<std::size_t>(nodes) * nodes);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<std::int32_t> degree(parent.size(), 0);
    std::int64_t segments = 0;
    std::int64_t components = static_cast<std::int64_t>(parent.size());
    for (std::int32_t m = 1; m <= nodes; ++m) {
        for (std::int32_t k = 1; k <= nodes; ++k) {
            for (const bool across : {true, false}) {
                const std::int32_t k2 = across ? k + 1 : k;
                const std::int32_t m2 = across ? m : m + 1;
                if (k2 > nodes || m2 > nodes) continue;
                std::int32_t wallCells = 0;
                for (std::int32_t i = 1; i < step; ++i)
                    wallCells += at(k * step + (across ? i : 0), m * step + (across ? 0 : i));
                if (wallCells != 0 && wallCells != step - 1) {
                    ADD_FAILURE() << "segment from node " << Cell(k * step, m * step)
                                  << (across ? " rightwards" : " downwards") << " is broken";
                    return false;
                }
                if (wallCells == 0) continue;
                ++segments;
                ++degree[node(k, m)];
                ++degree[node(k2, m2)];
                const std::size_t a = root(node(k, m));
                const std::size_t b = root(node(k2, m2));
                if (a != b) {
                    parent[a] = b;
                    --components;
                }
            }
        }
    }
    EXPECT_EQ(components, 1) << "the walk left nodes unreached";

    // A node's cell is a wall exactly when the walk moved on from it: always
    // for the start, never for a leaf. The node first moved to may move on
    // only back onto the first segment, which leaves it a wall with one segment.
    for (std::int32_t m = 1; m <= nodes; ++m) {
        for (std::int32_t k = 1; k <= nodes; ++k) {
            const std::int32_t d = degree[node(k, m)];
            const bool startOrFirst = (k == 1 && m == 1) || (k + m == 3);
            const bool wall = at(k * step, m * step);
            if ((k == 1 && m == 1 && !wall) || (d >= 2 && !wall) || (d == 1 && !startOrFirst && wall)) {
                ADD_FAILURE() << "node " << Cell(k * step, m * step) << " with " << d
                              << " segments is " << (wall ? "a wall" : "free");
                return false;
            }
        }
    }

    const std::int64_t nodeCount = static_cast<std::int64_t>(nodes) * nodes;
    EXPECT_TRUE(segments == nodeCount - 1 || segments == nodeCount) << segments << " segments";
    return segments == nodeCount;
}

// Free columns between the outermost walls of the walk and the right frame
// (and rows before the bottom frame), counted from the frame inwards.
std::int32_t FreeBand(const WallMap& walls, std::int32_t step, bool columns) {
    std::int32_t width = 0;
    for (std::int32_t line = Last - step; line > 0; --line, ++width) {
        for (std::int32_t i = 1; i <= Last - step; ++i) {
            const std::int32_t x = columns ? line : i;
            const std::int32_t y = columns ? i : line;
            if (walls[Index(x, y)]) return width;
        }
    }
    return width;
}

TEST_F(MazeTest, WorkedExampleDrawsEachSegmentAndClosesThePocketAroundTheStart) {
    constexpr std::int32_t step = 10;
    // The walls expected when each draw is made, that is after every move so far.
    WallMap stage = FrameOnly(step);
    std::vector<WallMap> before;
    before.push_back(stage);  // 3: left of the start is frame
    before.push_back(stage);  // 1: right to (20, 10)
    AddRun(stage, 10, 10, 19, 10);
    before.push_back(stage);  // 2: down to (20, 20)
    AddRun(stage, 20, 10, 20, 19);
    before.push_back(stage);  // 3: left to (10, 20)
    AddRun(stage, 11, 20, 20, 20);
    before.push_back(stage);  // 0: up into the unflagged start
    AddRun(stage, 10, 11, 10, 20);  // The start is a dead end; back at (10, 20) only down is open.
    for (int i = 0; i < 4; ++i) before.push_back(stage);  // 0, 3, 1 refused, then 2
    AddRun(stage, 10, 20, 10, 29);
    before.push_back(stage);  // first draw at (10, 30)
    const std::vector<std::int32_t> script{3, 1, 2, 3, 0, 0, 3, 1, 2};

    std::mt19937 generator(20260101u);
    std::size_t draws = 0;
    const RandomSource random = [&](std::int32_t n) {
        EXPECT_EQ(n, 3);
        if (draws < before.size()) {
            const std::string difference = FirstDifference(before[draws], ReadWalls(area_));
            EXPECT_EQ(difference, "") << "at draw " << draws;
        }
        const std::size_t index = draws++;
        if (index < script.size()) return script[index];
        return std::uniform_int_distribution<std::int32_t>(0, n)(generator);
    };
    FillWithWalls();
    GenerateMazeWalls(area_, step, random);
    ASSERT_GT(draws, before.size());

    const WallMap walls = ReadWalls(area_);
    const Regions regions = LabelRegions(walls);
    const std::int32_t pocket = regions.label[Index(15, 15)];
    ASSERT_GE(pocket, 0);
    EXPECT_EQ(regions.size[static_cast<std::size_t>(pocket)], 81);
    for (std::int32_t y = 11; y <= 19; ++y)
        for (std::int32_t x = 11; x <= 19; ++x)
            EXPECT_EQ(regions.label[Index(x, y)], pocket) << Cell(x, y);
    EXPECT_EQ(regions.size.size(), 2u);
    EXPECT_TRUE(CheckShape(walls, step, 50));
}

TEST_F(MazeTest, EveryStepGivesTheLatticeMazeWithAtMostOnePocket) {
    struct Case {
        std::int32_t step;
        std::int32_t nodes;
        const char* why;
    };
    const Case cases[] = {
        {2, 254, "corridors one cell wide, a one-cell band before the far frame"},
        {7, 72, "divides 511: the last node lines lie against the far frame"},
        {10, 50, "the start-up step, a one-cell band"},
        {32, 14, "the widest corridors, a 31-cell band"},
    };
    for (const Case& c : cases) {
        constexpr std::int32_t mazes = 5;
        std::int32_t pockets = 0;
        for (std::int32_t i = 0; i < mazes; ++i) {
            const auto seed = static_cast<std::uint32_t>(c.step * 1000 + i);
            SCOPED_TRACE("step " + std::to_string(c.step) + ", seed " + std::to_string(seed) + ": " + c.why);
            FillWithWalls();
            std::mt19937 generator(seed);
            GenerateMazeWalls(area_, c.step, Seeded(generator));
            const WallMap walls = ReadWalls(area_);

            EXPECT_TRUE(walls[Index(c.step, c.step)]) << "the start is always moved on from";
            const bool pocket = CheckShape(walls, c.step, c.nodes);
            pockets += pocket;
            EXPECT_EQ(FreeBand(walls, c.step, true), 511 % c.step);
            EXPECT_EQ(FreeBand(walls, c.step, false), 511 % c.step);

            const Regions regions = LabelRegions(walls);
            if (c.step == 7) {
                EXPECT_GT(regions.size.size(), 2u) << "the far frame closes off many pockets";
                continue;
            }
            ASSERT_EQ(regions.size.size(), pocket ? 2u : 1u);
            if (pocket) {
                // The loop runs through both segments of the start, so the
                // cell diagonally inside it is in the pocket.
                const std::int32_t inside = regions.label[Index(c.step + 1, c.step + 1)];
                EXPECT_EQ(inside, 1 - regions.label[Index(1, 1)]);
            }
        }
        // The start is entered again from its second neighbour in about two
        // mazes out of three, else straight back from the first.
        EXPECT_GT(pockets, 0) << "step " << c.step;
        EXPECT_LT(pockets, mazes) << "step " << c.step;
    }
}

TEST_F(MazeTest, StepOutsideTheRangeLeavesTheAreaAlone) {
    struct Case {
        std::int32_t step;
        const char* why;
    };
    const Case cases[] = {
        {1, "no corridor between the walls"},
        {33, "just above the spin box range"},
        {0, "the walk would never leave the start"},
        {-4, "nodes at negative positions"},
        {300, "neighbours beyond the visited table"},
    };
    AddWall(100, 200, area_);
    const WallMap before = ReadWalls(area_);
    const RandomSource never = [](std::int32_t) {
        ADD_FAILURE() << "random source called";
        return 0;
    };
    for (const Case& c : cases) {
        GenerateMazeWalls(area_, c.step, never);
        EXPECT_EQ(FirstDifference(before, ReadWalls(area_)), "") << "step " << c.step << ": " << c.why;
    }
}

}  // namespace
