// Random queries between free cells, for workloads without a scenario.
#ifndef TRAILGRID_BENCH_RANDOM_QUERIES_H
#define TRAILGRID_BENCH_RANDOM_QUERIES_H

#include <cstdint>
#include <vector>

#include "checks/grid.h"
#include "query.h"

// count queries whose start and goal are each drawn uniformly from the
// free cells of cells, from seed; start and goal may be the same cell and
// need not be connected. Empty when cells has no free cell.
std::vector<Query> RandomQueries(const Grid& cells, std::int64_t count, std::uint64_t seed);

#endif
