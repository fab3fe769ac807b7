// What a search reads of an area: its two bitmaps and their geometry. The
// scans, wall tests and searches take one of these instead of reading a
// library-wide selected area, so that searches on one area may run on many
// threads at once while nobody edits it.
#ifndef TRAILGRID_AREA_VIEW_H
#define TRAILGRID_AREA_VIEW_H

#include <cstdint>

struct AreaView {
    const std::uint8_t* RowBitmap;     // line y holds row y
    const std::uint8_t* ColumnBitmap;  // line x holds column x: the transpose
    std::int64_t BytesPerRow;          // bytes per line of either bitmap
    std::int32_t Side;
};

// Bit of (x, y) in the row bitmap: 1 wall, 0 free. No checks.
inline std::int32_t WallAt(const AreaView& area, std::int32_t x, std::int32_t y) {
    const std::uint8_t byte = area.RowBitmap[static_cast<std::int64_t>(y) * area.BytesPerRow + (x >> 3)];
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
