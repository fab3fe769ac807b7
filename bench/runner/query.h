// One benchmark query in map coordinates.
#ifndef TRAILGRID_BENCH_QUERY_H
#define TRAILGRID_BENCH_QUERY_H

#include <cstdint>
#include <optional>

struct Query {
    std::int32_t StartX = 0;
    std::int32_t StartY = 0;
    std::int32_t GoalX = 0;
    std::int32_t GoalY = 0;
    // Scenario queries carry their bucket and their optimal octile length.
    std::optional<std::int32_t> Bucket;
    std::optional<double> Optimal;
};

#endif
