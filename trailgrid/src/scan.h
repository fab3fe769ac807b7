// Straight jumps along one line of a wall bitmap, 24 cells per 32-bit step.
// On RowBitmap a line is a row and positions are x; on ColumnBitmap a line is
// a column and positions are y. Both read BytesPerRow and Side of the area.
//
// Result: Side when the start cell p is a wall; goalP when line == goalLine
// and goalP lies on the stretch walked (the stopping wall included); 0 when
// the walk ends at a wall with no jump point; otherwise the jump point.
#ifndef TRAILGRID_SCAN_H
#define TRAILGRID_SCAN_H

#include <cstdint>

#include "area_view.h"

// Walks towards lower positions from p.
std::int32_t ScanLineBackward(const AreaView& area, std::int32_t p, std::int32_t line, const std::uint8_t* bitmap,
                              std::int32_t goalP, std::int32_t goalLine);

// Walks towards higher positions from p.
std::int32_t ScanLineForward(const AreaView& area, std::int32_t p, std::int32_t line, const std::uint8_t* bitmap,
                             std::int32_t goalP, std::int32_t goalLine);

#endif
