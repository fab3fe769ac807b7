#include "maze_generator.h"

#include <array>
#include <cstddef>
#include <vector>

namespace {

constexpr std::int32_t Last = DemoAreaSide - 1;
// NB: positions 0 .. DemoAreaSide, one beyond the area's last cell as a
// margin; steps within range keep every neighbour inside 0 .. Last.
constexpr std::int32_t TableSide = DemoAreaSide + 1;

struct Move {
    std::int32_t dx;
    std::int32_t dy;
};

struct Position {
    std::int32_t x;
    std::int32_t y;
};

// Indexed by the draw R(3): up, right, down, left.
constexpr std::array<Move, 4> Directions{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

class VisitedTable {
public:
    VisitedTable() : flags_(static_cast<std::size_t>(TableSide) * TableSide, 0) {}

    bool Test(std::int32_t x, std::int32_t y) const { return flags_[Index(x, y)] != 0; }
    void Set(std::int32_t x, std::int32_t y) { flags_[Index(x, y)] = 1; }

private:
    static std::size_t Index(std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * TableSide + static_cast<std::size_t>(x);
    }

    std::vector<std::uint8_t> flags_;
};

// Walls the frame and frees everything inside it. The frame is flagged as
// visited so that the walk treats it as already taken.
void LayFrame(AreaHandle area, std::int32_t step, VisitedTable& visited) {
    for (std::int32_t y = 0; y <= Last; ++y) {
        for (std::int32_t x = 0; x <= Last; ++x) {
            if (x == 0 || y == 0 || x > Last - step || y > Last - step) {
                visited.Set(x, y);
                AddWall(x, y, area);
            } else {
                DeleteWall(x, y, area);
            }
        }
    }
}

bool IsDeadEnd(const VisitedTable& visited, Position at, std::int32_t step) {
    return visited.Test(at.x, at.y - step) && visited.Test(at.x - step, at.y) &&
           visited.Test(at.x + step, at.y) && visited.Test(at.x, at.y + step);
}

// Draws until the candidate is unvisited; only called when one exists.
Move ChooseMove(const VisitedTable& visited, Position at, std::int32_t step,
                const RandomSource& random) {
    for (;;) {
        const std::int32_t d = random(3);
        if (d < 0 || d > 3) continue;
        const Move move = Directions[static_cast<std::size_t>(d)];
        if (!visited.Test(at.x + step * move.dx, at.y + step * move.dy)) return move;
    }
}

// The run of step cells from the current position towards the candidate,
// which stays free until the walk moves on from it.
void DrawSegment(AreaHandle area, Position at, Move move, std::int32_t step) {
    for (std::int32_t q = 0; q < step; ++q) {
        for (std::int32_t r = 0; r < step; ++r) {
            AddWall(at.x + move.dx * r, at.y + move.dy * q, area);
        }
    }
}

}  // namespace

void GenerateMazeWalls(AreaHandle area, std::int32_t step, const RandomSource& random) {
    if (step < MinimumMazeStep || step > MaximumMazeStep) return;

    VisitedTable visited;
    std::vector<Position> stack;
    LayFrame(area, step, visited);

    // The start stays unflagged, so one later move enters it again and may
    // close a loop of walls around the cells beside it.
    Position current{step, step};
    for (;;) {
        if (IsDeadEnd(visited, current, step)) {
            if (stack.empty()) break;
            current = stack.back();
            stack.pop_back();
            continue;
        }
        const Move move = ChooseMove(visited, current, step, random);
        const Position candidate{current.x + step * move.dx, current.y + step * move.dy};
        visited.Set(candidate.x, candidate.y);
        stack.push_back(current);
        DrawSegment(area, current, move, step);
        current = candidate;
    }
}
