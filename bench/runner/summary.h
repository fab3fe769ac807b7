// Per-search totals of one run: counts, time percentiles and path lengths.
#ifndef TRAILGRID_BENCH_SUMMARY_H
#define TRAILGRID_BENCH_SUMMARY_H

#include <cstdint>
#include <optional>
#include <vector>

#include "query.h"
#include "query_run.h"
#include "searches.h"

struct SearchSummary {
    SearchKind Search = SearchKind::Jps;
    std::int64_t Queries = 0;
    std::int64_t Solved = 0;
    std::int64_t Unsolved = 0;
    std::int64_t Invalid = 0;
    std::int64_t NoPath = 0;
    double MedianUs = 0;
    double P90Us = 0;
    // Over the rightly unsolved queries, when there are any: through a
    // Searcher the region labels answer most of these without a search.
    std::optional<double> NoPathMedianUs;
    std::int64_t TotalCost = 0;    // over the solved queries
    double OctileLength = 0;       // over the solved queries
    double EuclideanLength = 0;    // over the solved queries
    // Over the same queries, when every solved query has one.
    std::optional<double> OptimalLength;
    // Solved queries whose octile length lies below or above the optimal one.
    std::int64_t Shorter = 0;
    std::int64_t Longer = 0;
    // Solved queries whose octile length differs from the optimal one by
    // more than the files' rounding, OptimalTolerance; when queries have one.
    std::optional<std::int64_t> OptimalMismatch;
    // Records per query, when the search tells them.
    std::optional<double> MedianRecords;
    std::optional<double> MeanRecords;

    bool Failed() const { return Invalid != 0 || Unsolved != 0; }
};

// The value below which a fraction p [0 .. 1] of values lies, interpolated
// linearly between the two nearest ranks; 0 for no values.
double Percentile(std::vector<double> values, double p);

// Whether an octile length matches an optimal one printed with 4 to 8
// decimals.
bool SameLength(double length, double optimal);

// Whether an octile length is the optimal one printed with at least six
// significant digits: within 1e-5 x max(1, optimal) + 1e-4.
bool WithinOptimalTolerance(double length, double optimal);

// results[i] answers queries[i].
SearchSummary Summarize(SearchKind search, const std::vector<Query>& queries,
                        const std::vector<QueryResult>& results);

#endif
