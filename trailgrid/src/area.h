// Areas: the record behind an AreaHandle, the selected area that the scans
// and searches read, and the single-cell wall test.
#ifndef TRAILGRID_AREA_H
#define TRAILGRID_AREA_H

#include <cstdint>

#include "trailgrid/trailgrid.h"

struct TrailgridArea {
    std::uint8_t* RowBitmap;     // line y holds row y
    std::uint8_t* ColumnBitmap;  // line x holds column x: the transpose
    std::int32_t BytesPerRow;
    std::int32_t Side;
    // Registry links; the record never moves while it lives.
    TrailgridArea* Previous;
    TrailgridArea* Following;
    std::uint8_t* Storage;  // one allocation holding both padded bitmaps
};

// Copy of the selected area's fields, read by WallAt, the scans and the searches.
struct SelectedArea {
    std::int32_t BytesPerRow;
    std::uint8_t* RowBitmap;
    std::uint8_t* ColumnBitmap;
    std::int32_t Side;
};

extern SelectedArea CurrentArea;

// Makes area the registry's current record and copies its fields to CurrentArea.
void SelectArea(TrailgridArea* area);

// NB: each bitmap has this many spare zero bytes before and after it, so the
// three-line word loads of the scans stay inside the allocation even for
// starts on the first and last lines (they reach one line and 3 bytes out).
constexpr std::int64_t BitmapPadding(std::int64_t bytesPerRow) { return bytesPerRow + 8; }

// Bit of (x, y) in the selected area's row bitmap: 1 wall, 0 free. No checks.
inline std::int32_t WallAt(std::int32_t x, std::int32_t y) {
    const std::uint8_t byte =
        CurrentArea.RowBitmap[static_cast<std::int64_t>(y) * CurrentArea.BytesPerRow + (x >> 3)];
    return (byte >> (7 - (x & 7))) & 1;
}

// Whether (x, y) lies inside the area of the given side.
inline bool InArea(std::int32_t x, std::int32_t y, std::int32_t side) {
    return x >= 0 && y >= 0 && x < side && y < side;
}

// Whether (x, y) lies inside the border ring.
inline bool InInnerArea(std::int32_t x, std::int32_t y, std::int32_t side) {
    return x >= 1 && y >= 1 && x < side - 1 && y < side - 1;
}

#endif
