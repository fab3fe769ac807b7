// The demo's maze: a randomized depth-first walk with backtracking over a
// square lattice of nodes `step` cells apart, drawing a straight wall
// segment for every move. Needs no window, so tests and benchmarks use it
// with a seeded generator.
#ifndef PATHDEMO_MAZE_GENERATOR_H
#define PATHDEMO_MAZE_GENERATOR_H

#include <cstdint>
#include <functional>

#include <trailgrid/trailgrid.h>

// R(n): a uniformly distributed integer from 0 to n inclusive.
using RandomSource = std::function<std::int32_t(std::int32_t n)>;

// Rewrites every cell of the 512 x 512 area with a new maze [step 2 .. 32].
void GenerateMazeWalls(AreaHandle area, std::int32_t step, const RandomSource& random);

#endif
