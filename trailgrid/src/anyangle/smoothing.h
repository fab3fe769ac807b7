// String pulling of a path of cells into free segments between their centres.
#ifndef TRAILGRID_SMOOTHING_H
#define TRAILGRID_SMOOTHING_H

#include <cstddef>
#include <cstdint>

#include "area/area_view.h"
#include "trailgrid/any_angle.h"
#include "trailgrid/trailgrid.h"

// Reads path's turning points into turns [room for path.size() points]: a
// repeat of the last point is dropped, and a point straight on from the
// last two replaces the last. Returns how many, or 0 when a point lies
// outside an area of the given side.
std::size_t ReadTurns(const PathList& path, std::int32_t side, PathPoint* turns);

// Replaces turns [count >= 1 turning points, each in the area, as ReadTurns
// leaves them] by the points Smooth keeps, in order, and count by their
// number. Smoothed or NotFree.
trailgrid::SmoothResult SmoothTurns(const AreaView& area, PathPoint* turns, std::size_t& count);

#endif
