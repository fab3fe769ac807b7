// What the bad-input tests of the walls, the exports and the Searcher share:
// a snapshot of everything an area's calls may write, stale points for a
// search to clear away, and an area with a wall and a shut-in cell.
#ifndef TRAILGRID_TESTS_BAD_INPUT_FIXTURES_H
#define TRAILGRID_TESTS_BAD_INPUT_FIXTURES_H

#include <cstdint>
#include <vector>

#include "area/area.h"
#include "trailgrid/trailgrid.h"

// Both bitmaps with the spare bytes around them.
inline std::vector<std::uint8_t> Storage(AreaHandle area) {
    const std::int64_t padding = BitmapPadding(area->BytesPerRow);
    const std::int64_t bytes = std::int64_t{area->BytesPerRow} * area->Side;
    return {area->RowBitmap - padding, area->ColumnBitmap + bytes + padding};
}

// Points a search must clear away.
inline void FillWithStalePoints(PathList& path) {
    path.Clear();
    for (int i = 0; i < 3; ++i) path.Insert() = PathPoint{-5, i};
}

// A wall at (10, 5), and the free cell (20, 20) shut in by walls.
inline void ShutIn(AreaHandle area) {
    AddWall(10, 5, area);
    for (int i = 19; i <= 21; ++i) {
        AddWall(i, 19, area);
        AddWall(i, 21, area);
        AddWall(19, i, area);
        AddWall(21, i, area);
    }
}

#endif
