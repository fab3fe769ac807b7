// An area of the library that its owner deletes: made empty or from a picture
// of its cells, or taken over from a handle. Header only: it calls whichever
// copy of the library the program links.
#ifndef TRAILGRID_TESTS_SUPPORT_OWNED_AREA_H
#define TRAILGRID_TESTS_SUPPORT_OWNED_AREA_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "trailgrid/trailgrid.h"

#include "grid.h"

class OwnedArea {
public:
    // Takes over handle [live, or 0 for none] of an area with the given side.
    OwnedArea(AreaHandle handle, std::int32_t side) : handle_(handle), side_(side) {}
    // All free but the border ring; no area when the library refuses the side.
    explicit OwnedArea(std::int32_t side) : OwnedArea(CreateArea(side), side) {}
    // The walls of cells [a square grid], the border included.
    explicit OwnedArea(const Grid& cells) : OwnedArea(cells.Width) {
        if (!handle_) return;
        for (std::int32_t y = 0; y < side_; ++y)
            for (std::int32_t x = 0; x < side_; ++x)
                if (cells.Wall(x, y)) AddWall(x, y, handle_);
    }
    // Rows of '#' (wall) and '.' (free), the border included.
    explicit OwnedArea(const std::vector<std::string>& rows) : OwnedArea(GridOfRows(rows)) {}

    OwnedArea(OwnedArea&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)), side_(other.side_) {}
    OwnedArea& operator=(OwnedArea&& other) noexcept {
        std::swap(handle_, other.handle_);
        std::swap(side_, other.side_);
        return *this;
    }
    OwnedArea(const OwnedArea&) = delete;
    OwnedArea& operator=(const OwnedArea&) = delete;
    ~OwnedArea() {
        if (handle_) DeleteArea(handle_);
    }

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
    AreaHandle handle_;
    std::int32_t side_;
};

#endif
