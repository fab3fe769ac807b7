// Any-angle paths: line of sight between points of an area, and smoothing
// of the library's grid paths into straight segments between cell centres.
//
//   PathList path, smooth;
//   if (searcher.Optimal(1, 1, 500, 500, &path) == trailgrid::SearchResult::Found &&
//       trailgrid::Smooth(area, path, &smooth) == trailgrid::SmoothResult::Smoothed)
//       draw(smooth, trailgrid::EuclideanLength(smooth));
//
// The model. Cell (x, y) is the unit square [x, x + 1] x [y, y + 1]; its
// centre is (x + 0.5, y + 0.5) and its corners are the points with integer
// coordinates, corner (x, y) being its top-left one. A straight segment is
// free when none of its points is
//   - inside a wall cell, or on an edge between two wall cells (#),
//   - a corner where two walls touch only at their corners (X below),
//   - a corner with walls all round.
// It may run along a wall's edge that borders a free cell, and touch a
// single wall's corner (o below). This is the grid's corner rule carried
// over to straight lines: a diagonal step of the grid is a free segment
// exactly where the corner rule allows it. The calls here take no rule.
//
//      a # .       a-b: free; it passes the corner of the one wall beside it
//      . . .
//      . . b
//
//      c # .       c-d: not free; it passes where two walls touch only at
//      # . .            their corners
//      . . d
//
// Threads: these calls only read the area; any number may run at once on
// one area, beside Searchers, as long as nobody edits its walls meanwhile.
//
// This header is C++17.
#ifndef TRAILGRID_ANY_ANGLE_H
#define TRAILGRID_ANY_ANGLE_H

#include <cstdint>

#include "trailgrid/trailgrid.h"

namespace trailgrid {

// Whether the straight segment between the centres of cells (x0, y0) and
// (x1, y1) is free under the model above. false when area is 0 or a cell
// lies outside it (the border ring is walls, so a segment touching it is
// never free); a single free cell sees itself.
TRAILGRID_API bool LineOfSight(AreaHandle area, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                               std::int32_t y1);

// The same between corners (x0, y0) and (x1, y1) [corner coordinates 0 ..
// side; corners on the area's outer edge touch only the ring, so they are
// never free].
TRAILGRID_API bool CornerLineOfSight(AreaHandle area, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                     std::int32_t y1);

// What Smooth answered.
enum class SmoothResult : std::int32_t {
    Smoothed = 0,     // smoothed holds the result
    Refused = 1,      // area 0, an empty path, a point outside the area, smoothed null or path itself
    NotFree = 2,      // a point or a leg of the path is not free (a wall start, say): no path here
    OutOfMemory = 3,  // smoothed could not grow
};

// Shortens path, a path of the library (its turning points, or every cell)
// or any list of cells whose consecutive centres see each other, by string
// pulling: from the start on, each kept point is joined to the last point
// of the path that it still sees, and the points between are dropped.
// smoothed [not path itself] receives the kept cells, whose centres, joined
// in order, form free segments; it starts and ends with path's first and
// last cell, and its Euclidean length is never more than path's. Collinear
// cells are dropped too. On a result other than Smoothed, smoothed is empty.
TRAILGRID_API SmoothResult Smooth(AreaHandle area, const PathList& path, PathList* smoothed);

// The Euclidean length of the polyline through the centres of path's cells;
// 0 for fewer than two points.
TRAILGRID_API double EuclideanLength(const PathList& path);

}  // namespace trailgrid

#endif
