// The runner's three reports of one workload: a table for the terminal,
// JSON with the per-search totals, CSV with one row per query and search.
#ifndef TRAILGRID_BENCH_REPORT_H
#define TRAILGRID_BENCH_REPORT_H

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "query_run.h"
#include "summary.h"
#include "table_upkeep.h"
#include "thread_scaling.h"
#include "workload.h"

struct SearchRun {
    SearchKind Search;
    trailgrid::CornerRule Rule;  // the corner rule its paths keep
    std::int32_t AgentSize;      // cells per side of the agent its paths move
    std::vector<QueryResult> Results;  // Results[i] answers the workload's query i
    SearchSummary Summary;
    bool Tables = false;  // jumped by the jump tables
    std::optional<TableUpkeep> Upkeep;
};

void WriteTable(std::ostream& out, const Workload& workload, const std::vector<SearchRun>& runs);
// The batches' throughput per search, after the table; nothing without runs.
void WriteScalingTable(std::ostream& out, const std::vector<ScalingRun>& runs);
void WriteJson(std::ostream& out, const Workload& workload, const std::vector<SearchRun>& runs,
               const std::vector<ScalingRun>& scaling);
void WriteCsv(std::ostream& out, const Workload& workload, const std::vector<SearchRun>& runs);

// printf-style formatting into a string, shared by the three reports.
std::string Format(const char* format, auto... values) {
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, format, values...)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return text;
}

// "solved", "unsolved", "invalid" or "no path".
const char* OutcomeName(Outcome outcome);

#endif
