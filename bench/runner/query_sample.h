// An evenly spread subset of queries, for runs that cannot afford them all.
#ifndef TRAILGRID_BENCH_QUERY_SAMPLE_H
#define TRAILGRID_BENCH_QUERY_SAMPLE_H

#include <cstdint>
#include <vector>

#include "query.h"

// count queries [1 or more] taken at even intervals, in their order, the
// i-th from the middle of the i-th of count equal stretches; all of them
// when there are no more than count. Scenarios list their queries by length
// bucket, so the sample keeps the spread of lengths.
std::vector<Query> SampleQueries(const std::vector<Query>& queries, std::int64_t count);

#endif
