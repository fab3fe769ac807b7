// Expansion of a cornered jump point path to every cell it passes.
#ifndef TRAILGRID_LEG_CELLS_H
#define TRAILGRID_LEG_CELLS_H

#include <cstdint>

#include "trailgrid/trailgrid.h"

// Inserts the cells strictly inside every leg of path [each leg horizontal,
// vertical or 45 degrees], walking from the start (startX, startY), so that
// neighbouring points end up one step apart. May throw std::bad_alloc,
// leaving the list partly expanded.
void InsertLegCells(PathList& path, std::int32_t startX, std::int32_t startY);

#endif
