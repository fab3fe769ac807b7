// String pulling of a path of cells into free segments between their centres.
#ifndef TRAILGRID_SMOOTHING_H
#define TRAILGRID_SMOOTHING_H

#include <vector>

#include "area/area_view.h"
#include "trailgrid/any_angle.h"

// The points of path [each in the area] that Smooth keeps, in order, into
// kept [replacing what it held]. Smoothed or NotFree; it may throw
// std::bad_alloc.
trailgrid::SmoothResult SmoothPoints(const AreaView& area, const std::vector<PathPoint>& path,
                                     std::vector<PathPoint>& kept);

#endif
