// An area of the library made from a picture of its cells, deleted on scope
// exit. Header only: it calls whichever copy of the library the test links.
#ifndef TRAILGRID_TESTS_SUPPORT_TEST_AREA_H
#define TRAILGRID_TESTS_SUPPORT_TEST_AREA_H

#include <cstdint>
#include <string>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "grid.h"

class TestArea {
public:
    // All free but the border ring.
    explicit TestArea(std::int32_t side) : side_(side), handle_(CreateArea(side)) {}
    // The walls of cells [a square grid], the border included.
    explicit TestArea(const Grid& cells) : TestArea(cells.Width) {
        for (std::int32_t y = 0; y < side_; ++y)
            for (std::int32_t x = 0; x < side_; ++x)
                if (cells.Wall(x, y)) AddWall(x, y, handle_);
    }
    // Rows of '#' (wall) and '.' (free), the border included.
    explicit TestArea(const std::vector<std::string>& rows) : TestArea(GridOfRows(rows)) {}
    ~TestArea() { DeleteArea(handle_); }
    TestArea(const TestArea&) = delete;
    TestArea& operator=(const TestArea&) = delete;

    AreaHandle Handle() const { return handle_; }
    std::int32_t Side() const { return side_; }

    // Every cell as the library reports it through IsWall.
    Grid Read() const {
        Grid cells(side_, side_, false);
        for (std::int32_t y = 0; y < side_; ++y)
            for (std::int32_t x = 0; x < side_; ++x) cells.Set(x, y, IsWall(x, y, handle_) != 0);
        return cells;
    }

private:
    std::int32_t side_;
    AreaHandle handle_;
};

#endif
