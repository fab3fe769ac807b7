// A plain model of one area for the fuzzer to check the library against: one
// byte per cell, reachability by breadth-first search, and path checks.
#ifndef TRAILGRID_FUZZ_REFERENCE_AREA_H
#define TRAILGRID_FUZZ_REFERENCE_AREA_H

#include <cstdint>
#include <string>
#include <vector>

#include "trailgrid/trailgrid.h"

class ReferenceArea {
public:
    // All cells free but the border ring [side 8 or more].
    explicit ReferenceArea(std::int32_t side);

    std::int32_t Side() const { return side_; }
    bool Inside(std::int32_t x, std::int32_t y) const;
    bool Inner(std::int32_t x, std::int32_t y) const;
    // Cells outside the area count as walls.
    bool Wall(std::int32_t x, std::int32_t y) const;
    void Set(std::int32_t x, std::int32_t y, bool wall);

    // Whether one step from (x, y) by (dx, dy) [each -1, 0 or 1] is allowed:
    // it enters a free cell and, when diagonal, does not pass between two walls.
    bool StepAllowed(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) const;

    // Whether goal can be reached from start by allowed steps.
    bool Reachable(PathPoint start, PathPoint goal) const;

    // Empty when path runs from start to goal in allowed steps, else what is
    // wrong with it. With legs, neighbouring points may be any horizontal,
    // vertical or 45-degree leg apart; without, exactly one step.
    std::string CheckPath(const PathList& path, PathPoint start, PathPoint goal, bool legs) const;

    // The bitmap bytes the library should hold: row-major, or its transpose.
    const std::vector<std::uint8_t>& Bitmap(bool columns) const { return columns ? columns_ : rows_; }

private:
    std::int32_t side_;
    std::vector<std::uint8_t> walls_;
    // Kept in step with walls_, so that comparing with the library is one memcmp.
    std::vector<std::uint8_t> rows_;
    std::vector<std::uint8_t> columns_;
};

#endif
