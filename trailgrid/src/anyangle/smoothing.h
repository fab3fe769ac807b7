// String pulling of a path of cells into free segments between their centres.
#ifndef TRAILGRID_SMOOTHING_H
#define TRAILGRID_SMOOTHING_H

#include <vector>

#include "area/area_view.h"
#include "trailgrid/any_angle.h"

// Appends p to turns, the turning points of a path read so far: a repeat of
// the last point is dropped, and a point straight on from the last two
// replaces the last. May throw std::bad_alloc.
void AddTurn(std::vector<PathPoint>& turns, const PathPoint& p);

// Replaces turns [turning points of a path, each in the area, at least one,
// as AddTurn leaves them] by the points Smooth keeps, in order. Smoothed
// or NotFree.
trailgrid::SmoothResult SmoothTurns(const AreaView& area, std::vector<PathPoint>& turns);

#endif
