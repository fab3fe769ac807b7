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

// Cells per side of the area a maze fills: the demo's area, and the one the
// benchmarks and trailgrid-bench measure the demo's mazes on.
constexpr std::int32_t DemoAreaSide = 512;

// The range of the maze step: cells between neighbouring nodes.
constexpr std::int32_t MinimumMazeStep = 2;
constexpr std::int32_t MaximumMazeStep = 32;

// Rewrites every cell of the DemoAreaSide x DemoAreaSide area with a new maze whose corridors
// are step - 1 cells wide [step MinimumMazeStep .. MaximumMazeStep; any other
// step leaves the area unchanged]. Each move draws random(3) until it names
// an unvisited neighbour (a draw outside 0 .. 3 is drawn again). Nothing is
// kept after the call but the walls.
void GenerateMazeWalls(AreaHandle area, std::int32_t step, const RandomSource& random);

#endif
