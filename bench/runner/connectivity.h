// Which free cells are joined by some path under the searches' movement
// rule, so that a search's "no path" can be told right from wrong.
#ifndef TRAILGRID_BENCH_CONNECTIVITY_H
#define TRAILGRID_BENCH_CONNECTIVITY_H

#include <cstdint>
#include <vector>

#include "checks/grid.h"

class Connectivity {
public:
    explicit Connectivity(const Grid& cells);

    // Whether a path leads from (ax, ay) to (bx, by); never for a wall.
    bool Connected(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) const;

private:
    std::int32_t Label(std::int32_t x, std::int32_t y) const;

    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::int32_t> labels_;  // -1 for walls, else the region's number
};

#endif
