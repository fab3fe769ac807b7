// The four-neighbour regions of a grid's free cells, by a plain
// breadth-first flood: each region's box of rows and columns and its cell
// count, the reference for the boxes kept with the region labels.
#ifndef TRAILGRID_TESTS_SUPPORT_REGION_BOXES_H
#define TRAILGRID_TESTS_SUPPORT_REGION_BOXES_H

#include <cstdint>
#include <vector>

#include "checks/grid.h"

struct RegionBox {
    std::int32_t X0, Y0, X1, Y1;
    std::uint32_t Cells;
};

struct RegionBoxes {
    std::vector<std::int32_t> RegionOf;  // per cell, row-major: its region, -1 for a wall
    std::vector<RegionBox> Boxes;        // per region
};

RegionBoxes FloodRegionBoxes(const Grid& cells);

#endif
