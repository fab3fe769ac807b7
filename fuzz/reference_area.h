// A plain model of one area for the fuzzer to check the library against: one
// byte per cell, its terrain cost, and the bitmaps the library should hold.
#ifndef TRAILGRID_FUZZ_REFERENCE_AREA_H
#define TRAILGRID_FUZZ_REFERENCE_AREA_H

#include <cstdint>
#include <vector>

#include "checks/grid.h"

class ReferenceArea {
public:
    // All cells free but the border ring [side 8 or more].
    explicit ReferenceArea(std::int32_t side);

    std::int32_t Side() const { return cells_.Width; }
    bool Inside(std::int32_t x, std::int32_t y) const { return cells_.Inside(x, y); }
    bool Inner(std::int32_t x, std::int32_t y) const;
    // Cells outside the area count as walls.
    bool Wall(std::int32_t x, std::int32_t y) const { return cells_.Wall(x, y); }
    void Set(std::int32_t x, std::int32_t y, bool wall);

    const Grid& Cells() const { return cells_; }
    // Terrain costs 1 to 255, kept under walls as the library keeps them.
    const std::vector<std::uint8_t>& Costs() const { return costs_; }
    void SetCost(std::int32_t x, std::int32_t y, std::uint8_t cost) { costs_[cells_.Index(x, y)] = cost; }
    // The bitmap bytes the library should hold: row-major, or its transpose.
    const std::vector<std::uint8_t>& Bitmap(bool columns) const { return columns ? columns_ : rows_; }

private:
    Grid cells_;
    // Kept in step with cells_, so that comparing with the library is one memcmp.
    std::vector<std::uint8_t> rows_;
    std::vector<std::uint8_t> columns_;
    std::vector<std::uint8_t> costs_;
};

#endif
