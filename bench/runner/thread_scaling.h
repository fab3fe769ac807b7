// How a search's throughput grows with threads: the queries of a workload
// through trailgrid::SearchBatch on one thread and on many, interleaved.
#ifndef TRAILGRID_BENCH_THREAD_SCALING_H
#define TRAILGRID_BENCH_THREAD_SCALING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <trailgrid/searcher.h>

#include "query_run.h"
#include "searches.h"
#include "workload.h"

struct ScalingRun {
    SearchKind Search = SearchKind::Jps;
    std::size_t Threads = 0;          // of the many-thread batches
    std::size_t OneThreadBatch = 0;   // queries per batch
    std::size_t ManyThreadBatch = 0;
    double OneThreadRate = 0;         // queries per second, best round
    double ManyThreadRate = 0;
    // ManyThreadRate / (Threads x OneThreadRate).
    double Efficiency = 0;
    // CPU time of the process over threads x wall time, in the best round
    // of each: below 1 when the threads did not all get a core.
    double OneThreadCpuUse = 0;
    double CpuUse = 0;
    // The same ratio per CPU second instead of per second: Efficiency x
    // OneThreadCpuUse / CpuUse. Below 1 only for what the threads cost each
    // other (memory, caches, the batch's own work), not for cores that
    // other work held.
    double CpuEfficiency = 0;
    // Microseconds per query of one-thread batches of the queries that have
    // no path, the median of NoPathRounds batches; when there are such queries.
    std::optional<double> NoPathUs;
    // Queries whose batch answer (found or not, number of points) differs
    // from the checked one-by-one answer.
    std::int64_t Mismatches = 0;
};

// threads: 0 for every core the process may run on; rule and agentSize: of
// the optimal searches. serial[i] is the checked answer of query i.
ScalingRun MeasureScaling(const Workload& workload, SearchKind kind, trailgrid::CornerRule rule, std::size_t threads,
                          const std::vector<QueryResult>& serial, std::int32_t agentSize = 1);

#endif
