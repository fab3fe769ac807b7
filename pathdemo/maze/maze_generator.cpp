#include "maze_generator.h"

void GenerateMazeWalls(AreaHandle, std::int32_t, const RandomSource&) {}
