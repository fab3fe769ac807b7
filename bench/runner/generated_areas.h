// The demo's own workloads without a window: its DemoAreaSide x DemoAreaSide
// area filled with a maze, or with walls placed at random.
#ifndef TRAILGRID_BENCH_GENERATED_AREAS_H
#define TRAILGRID_BENCH_GENERATED_AREAS_H

#include <cstdint>
#include <optional>
#include <string>

#include "checks/owned_area.h"
#include "maze_generator.h"


// The demo's maze of corridor step [MinimumMazeStep .. MaximumMazeStep] from seed.
std::optional<OwnedArea> MazeArea(std::int32_t step, std::uint64_t seed, std::string& error);

// Every inner cell a wall with a chance of percent in 100 [0 .. 100].
std::optional<OwnedArea> RandomWallArea(std::int32_t percent, std::uint64_t seed, std::string& error);

#endif
