// The demo's pseudo-random source R(n): uniform on 0 .. n inclusive. The maze
// and the endpoints draw from the same one.
#ifndef PATHDEMO_RANDOM_SOURCE_H
#define PATHDEMO_RANDOM_SOURCE_H

#include <cstdint>

#include "maze_generator.h"

// A generator seeded differently on every run.
RandomSource MakeRandomSource();

// A generator with a fixed seed, so that a run can be repeated.
RandomSource MakeRandomSource(std::uint32_t seed);

#endif
