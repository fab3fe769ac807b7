// An area of the library owned by the runner: deleted with its owner.
#ifndef TRAILGRID_BENCH_OWNED_AREA_H
#define TRAILGRID_BENCH_OWNED_AREA_H

#include <cstdint>
#include <utility>

#include <trailgrid/trailgrid.h>

#include "support/grid.h"

class OwnedArea {
public:
    // Takes over handle [live, or 0 for none] of an area with the given side.
    OwnedArea(AreaHandle handle, std::int32_t side) : handle_(handle), side_(side) {}
    OwnedArea(OwnedArea&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), side_(other.side_) {}
    OwnedArea& operator=(OwnedArea&& other) noexcept {
        std::swap(handle_, other.handle_);
        side_ = other.side_;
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
        Grid grid(side_, side_, false);
        for (std::int32_t y = 0; y < side_; ++y)
            for (std::int32_t x = 0; x < side_; ++x) grid.Set(x, y, IsWall(x, y, handle_) != 0);
        return grid;
    }

private:
    AreaHandle handle_;
    std::int32_t side_;
};

#endif
