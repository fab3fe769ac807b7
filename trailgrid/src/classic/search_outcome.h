// How a search that ran on given components ended.
#ifndef TRAILGRID_SEARCH_OUTCOME_H
#define TRAILGRID_SEARCH_OUTCOME_H

#include <cstdint>

enum class SearchOutcome : std::int32_t {
    Found,
    NoPath,
    OutOfMemory,   // a record, the open list or the path could not grow
    CostOverflow,  // a path cost would not fit the records' 32-bit fields
};

#endif
