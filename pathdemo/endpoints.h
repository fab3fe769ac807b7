// Random start and goal cells for the next search. Needs no window.
#ifndef PATHDEMO_ENDPOINTS_H
#define PATHDEMO_ENDPOINTS_H

#include "demo_state.h"
#include "random_source.h"

// Sets state.StartCell, then state.GoalCell, each to the first free cell of
// draws x = R(510) + 1, y = R(510) + 1. The two may be the same cell. When no
// cell with both coordinates in 1 .. 511 is free, both keep their values and
// the result is false.
bool PickRandomEndpoints(DemoState& state, const RandomSource& random);

#endif
