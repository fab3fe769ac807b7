// Line of sight under the any-angle model (trailgrid/any_angle.h), on an
// area's view, in doubled coordinates: a cell centre (x + 0.5, y + 0.5) is
// (2x + 1, 2y + 1) and a corner (x, y) is (2x, 2y), so that every point the
// test needs is an integer.
#ifndef TRAILGRID_LINE_OF_SIGHT_H
#define TRAILGRID_LINE_OF_SIGHT_H

#include <cstdint>

#include "area/area_view.h"

// How the cells a segment crosses in one row (or column) are read.
enum class LineScan {
    Words,  // as a mask on one word of the row or column bitmap
    Cells,  // cell by cell: the plain walk that the word test is measured against
};

// Whether the segment between doubled points a and b is free [both cell
// centres of the area, or both corners in 1 .. side - 1]. Shallow segments
// run over the row bitmap, steep ones over the column bitmap.
bool SegmentFree(const AreaView& area, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                 LineScan scan = LineScan::Words);

// Whether the segment between the centres of cells (ax, ay) and (bx, by)
// [both in the area] is free: SegmentFree of their doubled centres, with
// the corner cases that centres never meet left out of the walk.
bool CentresFree(const AreaView& area, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);

// Whether corner (x, y) [1 .. side - 1] is a free point: some cell round it
// is free, and its walls are not two that touch only there.
bool CornerFree(const AreaView& area, std::int32_t x, std::int32_t y);

#endif
