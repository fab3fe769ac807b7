#include "thread_scaling.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <trailgrid/searcher.h>

#include "summary.h"

namespace {

// NB: each many-thread batch gives every thread about this much work, so
// that starting the threads and warming their tables weighs little; the
// one-thread batch runs as long.
constexpr double SecondsPerThread = 0.25;
constexpr int Rounds = 3;
// NB: batches of the queries without a path are made this long at least, so
// that the call's own cost (a Searcher, its first table) weighs little
// against answers that the region labels give in tens of nanoseconds.
constexpr std::size_t NoPathBatch = 1 << 14;
constexpr int NoPathRounds = 5;

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The workload's queries in area coordinates, repeated copies times.
std::vector<trailgrid::Query> Batch(const Workload& workload, std::size_t copies) {
    std::vector<trailgrid::Query> batch;
    batch.reserve(workload.Queries.size() * copies);
    for (std::size_t c = 0; c < copies; ++c)
        for (const Query& q : workload.Queries) batch.push_back(workload.InArea(q));
    return batch;
}

struct Timing {
    double Rate;
    double CpuUse;
    std::size_t Threads;
};

Timing Time(const Workload& workload, const std::vector<trailgrid::Query>& batch, trailgrid::SearchKind kind,
            trailgrid::CornerRule rule, std::int32_t agentSize, std::size_t threads,
            trailgrid::BatchResults& results) {
    using Clock = std::chrono::steady_clock;
    const bool sized = agentSize > 1 && (kind == trailgrid::SearchKind::Optimal ||
                                              kind == trailgrid::SearchKind::OptimalCells);
    trailgrid::SearchOptions options;
    options.Rule = rule;
    options.EveryCell = kind == trailgrid::SearchKind::OptimalCells;
    options.AgentSize = agentSize;
    const double cpuBefore = CpuSeconds();
    const Clock::time_point begin = Clock::now();
    const std::size_t used =
        sized ? trailgrid::FindBatch(workload.Area.Handle(), batch.data(), batch.size(), options, threads, results)
              : trailgrid::SearchBatch(workload.Area.Handle(), batch.data(), batch.size(), kind, threads, results, rule);
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = CpuSeconds() - cpuBefore;
    if (wall <= 0 || used == 0) return {0, 0, used};
    return {static_cast<double>(batch.size()) / wall, cpu / (wall * static_cast<double>(used)), used};
}

// The time per query of one-thread batches of the queries whose checked
// answer is that there is no path.
std::optional<double> NoPathMicroseconds(const Workload& workload, trailgrid::SearchKind kind,
                                         trailgrid::CornerRule rule, std::int32_t agentSize,
                                         const std::vector<QueryResult>& serial,
                                         trailgrid::BatchResults& results) {
    std::vector<trailgrid::Query> apart;
    for (std::size_t i = 0; i < serial.size(); ++i)
        if (serial[i].Result == Outcome::NoPath) apart.push_back(workload.InArea(workload.Queries[i]));
    if (apart.empty()) return std::nullopt;
    std::vector<trailgrid::Query> batch;
    while (batch.size() < NoPathBatch) batch.insert(batch.end(), apart.begin(), apart.end());
    std::vector<double> times;
    for (int round = 0; round < NoPathRounds; ++round) {
        const Timing timing = Time(workload, batch, kind, rule, agentSize, 1, results);
        if (timing.Rate > 0) times.push_back(1e6 / timing.Rate);
    }
    if (times.empty()) return std::nullopt;
    return Percentile(std::move(times), 0.5);
}

std::int64_t Mismatches(const trailgrid::BatchResults& results, const std::vector<QueryResult>& serial) {
    std::int64_t wrong = 0;
    for (std::size_t i = 0; i < results.Results.size(); ++i) {
        const QueryResult& expected = serial[i % serial.size()];
        const std::size_t points = results.Offsets[i + 1] - results.Offsets[i];
        const bool found = results.Results[i] == trailgrid::SearchResult::Found;
        wrong += points != expected.Points || found != (expected.Points > 0);
    }
    return wrong;
}

}  // namespace

ScalingRun MeasureScaling(const Workload& workload, SearchKind kind, trailgrid::CornerRule rule, std::size_t threads,
                          const std::vector<QueryResult>& serial, std::int32_t agentSize) {
    ScalingRun run;
    run.Search = kind;
    if (workload.Queries.empty()) return run;
    const trailgrid::SearchKind batchKind = SearcherKind(kind);
    trailgrid::BatchResults results;
    // The count that 0 stands for, from a batch of queries that are refused
    // at once (the corner cell), more of them than there are cores.
    if (threads == 0) {
        const std::vector<trailgrid::Query> probe(1 << 16, trailgrid::Query{0, 0, 0, 0});
        threads = Time(workload, probe, batchKind, rule, agentSize, 0, results).Threads;
    }
    run.Threads = threads;
    double serialSeconds = 0;
    for (const QueryResult& r : serial) serialSeconds += r.Microseconds * 1e-6;
    const auto copiesFor = [&](double seconds) {
        const double copies = std::ceil(seconds / std::max(serialSeconds, 1e-6));
        return static_cast<std::size_t>(std::clamp(copies, 1.0, 1e6));
    };
    const std::vector<trailgrid::Query> one = Batch(workload, copiesFor(SecondsPerThread));
    const std::vector<trailgrid::Query> many =
        Batch(workload, copiesFor(SecondsPerThread * static_cast<double>(threads)));
    run.OneThreadBatch = one.size();
    run.ManyThreadBatch = many.size();
    for (int round = 0; round < Rounds; ++round) {
        const Timing single = Time(workload, one, batchKind, rule, agentSize, 1, results);
        if (round == 0) run.Mismatches += Mismatches(results, serial);
        if (single.Rate > run.OneThreadRate) {
            run.OneThreadRate = single.Rate;
            run.OneThreadCpuUse = single.CpuUse;
        }
        const Timing spread = Time(workload, many, batchKind, rule, agentSize, threads, results);
        if (round == 0) run.Mismatches += Mismatches(results, serial);
        if (spread.Rate > run.ManyThreadRate) {
            run.ManyThreadRate = spread.Rate;
            run.CpuUse = spread.CpuUse;
        }
    }
    run.NoPathUs = NoPathMicroseconds(workload, batchKind, rule, agentSize, serial, results);
    if (run.OneThreadRate > 0)
        run.Efficiency = run.ManyThreadRate / (static_cast<double>(threads) * run.OneThreadRate);
    if (run.CpuUse > 0) run.CpuEfficiency = run.Efficiency * run.OneThreadCpuUse / run.CpuUse;
    return run;
}
