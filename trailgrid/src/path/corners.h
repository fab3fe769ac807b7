// The last pass of the jump point search over its list of jump points.
#ifndef TRAILGRID_CORNERS_H
#define TRAILGRID_CORNERS_H

#include <cstdint>

#include "trailgrid/trailgrid.h"

// Inserts a corner into every leg that is neither straight nor 45 degrees,
// so that the diagonal part leaves the earlier point and the straight part
// follows. The list runs from the start (startX, startY) to the goal.
// May throw std::bad_alloc, leaving the list partly cornered.
void InsertCorners(PathList& path, std::int32_t startX, std::int32_t startY);

#endif
