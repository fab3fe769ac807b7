// Which free cells a path can join, labelled once for a whole grid: the
// reference for the library's region labels and for the runner's "no path".
#ifndef TRAILGRID_TESTS_SUPPORT_REGIONS_H
#define TRAILGRID_TESTS_SUPPORT_REGIONS_H

#include <cstdint>
#include <vector>

#include "grid.h"

// Each cell's region by a flood fill of allowed steps, at Index(x, y): the
// regions numbered from 0 in the row-major order of their first cells, -1
// for walls. Either corner rule gives the same regions: a diagonal step that
// one rule allows and the other refuses has a free side cell, which joins
// its two ends by straight steps.
std::vector<std::int32_t> Regions(const Grid& cells);

#endif
