// What keeping an area's jump tables costs: a build from scratch, and random
// wall edits, each with the first query after it (which rebuilds a table
// that the edit left stale).
#ifndef TRAILGRID_BENCH_TABLE_UPKEEP_H
#define TRAILGRID_BENCH_TABLE_UPKEEP_H

#include <cstdint>
#include <vector>

#include "trailgrid/searcher.h"
#include "workload.h"

struct TableUpkeep {
    double BuildUs = 0;
    std::vector<double> EditUs;  // one per edit, half adds and half deletes
};

// Measures on a copy of the workload's area, so that its own area and its
// region labels stay as they were: the build of rule's table, then edits
// random free cells into walls and back, seeded by seed.
TableUpkeep MeasureTableUpkeep(const Workload& workload, trailgrid::CornerRule rule, std::uint64_t seed,
                               std::int64_t edits = 500);

#endif
