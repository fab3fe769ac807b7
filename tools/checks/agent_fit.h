// Where a square agent fits, cell by cell: the positions that the searches
// for agents wider than one cell move on, for the runner's checks and the
// tests' reference.
#ifndef TRAILGRID_TESTS_SUPPORT_AGENT_FIT_H
#define TRAILGRID_TESTS_SUPPORT_AGENT_FIT_H

#include <cstdint>

#include "grid.h"

// Whether an agent of size at (x, y) finds all its size x size cells, from
// there to the right and down, inside cells and free.
bool AgentFits(const Grid& cells, std::int32_t size, std::int64_t x, std::int64_t y);

// The positions of agents of size as a grid of the same shape: a wall where
// the agent does not fit. Size 1 gives the cells themselves.
Grid AgentPositions(const Grid& cells, std::int32_t size);

#endif
