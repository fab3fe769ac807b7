// A rectangle of free and wall cells: the tests', the fuzzer's and the
// runner's own copy of an area or a map, read without asking the library.
#ifndef TRAILGRID_TESTS_SUPPORT_GRID_H
#define TRAILGRID_TESTS_SUPPORT_GRID_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Grid {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Walls;  // row-major, 1 = wall

    Grid() = default;
    Grid(std::int32_t width, std::int32_t height, bool wall)
        : Width(width), Height(height),
          Walls(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), wall ? 1 : 0) {}

    bool Inside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height;
    }
    // Cells outside the rectangle count as walls.
    bool Wall(std::int64_t x, std::int64_t y) const { return !Inside(x, y) || Walls[Index(x, y)] != 0; }
    // [inside]
    void Set(std::int64_t x, std::int64_t y, bool wall) { Walls[Index(x, y)] = wall ? 1 : 0; }
    // Position of cell (x, y) [inside] in Walls and in any per-cell table.
    std::size_t Index(std::int64_t x, std::int64_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x);
    }
};

// side x side cells, all free but the border ring, as a new area has them.
Grid BorderedGrid(std::int32_t side);

// Rows of '#' (wall) and '.' (free) [all of one length], the first row on top.
Grid GridOfRows(const std::vector<std::string>& rows);

#endif
