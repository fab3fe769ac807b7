// The plain reference for jump tables: where a jump from a cell stops, found
// by walking the direction one cell at a time and testing each cell.
#ifndef TRAILGRID_TESTS_SUPPORT_JUMP_REFERENCE_H
#define TRAILGRID_TESTS_SUPPORT_JUMP_REFERENCE_H

#include <cstdint>

#include "checks/grid.h"
#include "checks/step_rule.h"

// Directions by number: east, south-east, south, south-west, west,
// north-west, north, north-east (y grows downwards).
inline constexpr std::int32_t JumpStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr std::int32_t JumpStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

struct JumpStop {
    std::int32_t Steps = 0;  // 0 from a wall
    bool AtPoint = false;    // stops at a jump point, not at a wall or a refused step
    friend bool operator==(const JumpStop&, const JumpStop&) = default;
};

// The jump from the free cell (x, y) of cells [walled at the border] in
// direction d under rule. A straight jump stops at a wall or at the first
// cell with a forced neighbour; a diagonal one at a refused step, at a cell
// with a forced neighbour (corner rule only: the strict rule has none on a
// diagonal) or at one whose straight jumps along its two parts stop at jump
// points.
JumpStop ReferenceJump(const Grid& cells, CornerRule rule, std::int32_t x, std::int32_t y, int d);

#endif
