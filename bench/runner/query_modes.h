// The queries beyond one path between two cells, as the runner measures
// them: the closest reachable cell, the nearest of many goals, whole
// distance and flow fields, and record budgets.
#ifndef TRAILGRID_BENCH_QUERY_MODES_H
#define TRAILGRID_BENCH_QUERY_MODES_H

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include <trailgrid/searcher.h>

#include "workload.h"

enum class QueryMode { Closest, Nearest, Field, Budget };

// "closest", "nearest", "field" or "budget".
std::string_view QueryModeName(QueryMode mode);
std::optional<QueryMode> QueryModeByName(std::string_view name);

struct QueryModeOptions {
    QueryMode Mode = QueryMode::Closest;
    trailgrid::CornerRule Rule = trailgrid::CornerRule::Corner;
    std::int64_t Goals = 16;                                       // of nearest
    std::int64_t Budget = trailgrid::SearchOptions::NoRecordLimit;  // of closest, nearest and budget
    std::uint64_t Seed = 1;
    // weigh the workload's terrain costs (the run's --terrain)
    bool Terrain = false;
    std::int32_t AgentSize = 1;  // of closest, nearest and budget
};

// What a mode's run found: its answers by kind, their times, and the faults.
struct QueryModeRun {
    std::int64_t Answers = 0;
    std::int64_t Found = 0;
    std::int64_t Partial = 0;
    std::int64_t Exceeded = 0;
    std::int64_t NoPath = 0;
    std::int64_t Faults = 0;
    std::int64_t Records = 0;
    double MedianMicroseconds = 0;
    double TotalMilliseconds = 0;
    // closest: the time of the partial answers, and of plain searches from
    // their starts to the cells they reached.
    double PartialMicroseconds = 0;
    double PlainMicroseconds = 0;
};

// Runs the mode over the workload's queries (field: one field per distinct
// start), each once untimed and once timed, checks every answer, and
// writes the faults on err.
QueryModeRun RunQueryMode(const Workload& workload, const QueryModeOptions& options, std::ostream& err);

void WriteQueryModeTable(std::ostream& out, const Workload& workload, const QueryModeOptions& options,
                         const QueryModeRun& run);
void WriteQueryModeJson(std::ostream& out, const Workload& workload, const QueryModeOptions& options,
                        const QueryModeRun& run);

#endif
