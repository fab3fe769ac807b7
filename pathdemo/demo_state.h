// What the demo keeps for the whole run: its one area, the path of the last
// search and the endpoints of the next one. The area has DemoAreaSide cells
// per side (maze_generator.h); cell (x, y) is pixel (x, y) of the picture.
#ifndef PATHDEMO_DEMO_STATE_H
#define PATHDEMO_DEMO_STATE_H

#include <cstdint>

#include <trailgrid/trailgrid.h>

#include "maze_generator.h"

// Side in pixels of the square markers at path points and endpoints.
constexpr std::int32_t MarkerSize = 3;
// Canvas pixels per cell: pointer positions are divided by it.
constexpr double CellScale = 1.0;

struct Cell {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Whether the cell lies in the area, 0 .. DemoAreaSide - 1 on both axes.
constexpr bool InDemoArea(Cell cell) {
    return cell.X >= 0 && cell.X < DemoAreaSide && cell.Y >= 0 && cell.Y < DemoAreaSide;
}

struct DemoState {
    AreaHandle area = nullptr;
    // Handed to every search, which clears and refills it.
    PathList path;
    Cell StartCell;
    Cell GoalCell;
    // Whole milliseconds of the last search call.
    std::int64_t lastElapsedMs = 0;
};

#endif
