#include "report.h"

#include <cstdio>
#include <string>

namespace {

std::string Length(const std::optional<double>& length) { return length ? Format("%.1f", *length) : "-"; }

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Solved: return "solved";
        case Outcome::Unsolved: return "unsolved";
        case Outcome::Invalid: return "invalid";
        case Outcome::NoPath: return "no path";
    }
    return "";
}

void WriteTable(std::ostream& out, const Workload& workload, const std::vector<SearchRun>& runs) {
    out << workload.Name << ": " << workload.MapWidth << " x " << workload.MapHeight << " cells in an area of side "
        << workload.Area.Side() << ", " << workload.Queries.size() << " queries from " << workload.Source << "\n\n";
    const char* const row = "%-12s %6s %8s %8s %8s %8s %8s %10s %10s %11s %9s %12s %14s %14s %7s %8s %7s %8s\n";
    out << Format(row, "search", "rule", "queries", "solved", "unsolved", "invalid", "no path", "median us",
                  "p90 us", "no-path us", "records", "cost", "octile length", "optimal", "ratio", "shorter", "longer", "mismatch");
    for (const SearchRun& run : runs) {
        const SearchSummary& s = run.Summary;
        const std::string ratio =
            s.OptimalLength && *s.OptimalLength > 0 ? Format("%.4f", s.OctileLength / *s.OptimalLength) : "-";
        const bool judged = s.OptimalLength.has_value();
        const std::string records = s.MedianRecords ? Format("%.0f", *s.MedianRecords) : "-";
        const std::string cost = IsOptimal(s.Search) || IsAnyAngle(s.Search) ? "-" : std::to_string(s.TotalCost);
        const std::string mismatch = s.OptimalMismatch ? std::to_string(*s.OptimalMismatch) : "-";
        out << Format(row, std::string(SearchName(s.Search)).c_str(), std::string(RuleName(run.Rule)).c_str(),
                      std::to_string(s.Queries).c_str(),
                      std::to_string(s.Solved).c_str(), std::to_string(s.Unsolved).c_str(),
                      std::to_string(s.Invalid).c_str(), std::to_string(s.NoPath).c_str(),
                      Format("%.2f", s.MedianUs).c_str(), Format("%.2f", s.P90Us).c_str(),
                      (s.NoPathMedianUs ? Format("%.2f", *s.NoPathMedianUs) : std::string("-")).c_str(),
                      records.c_str(),
                      cost.c_str(), Format("%.1f", s.OctileLength).c_str(),
                      Length(s.OptimalLength).c_str(), ratio.c_str(),
                      judged ? std::to_string(s.Shorter).c_str() : "-",
                      judged ? std::to_string(s.Longer).c_str() : "-", mismatch.c_str());
    }
    out << "\nrule: when a diagonal step may pass a wall (corner: unless two walls touch at its corner;\n"
           "strict: only with both side cells free). no-path us: the median time of the queries rightly left\n"
           "without a path. records: the median of the records a search made per query.\n"
           "cost: the search's own measure (10 a straight step; a diagonal step 20 for jps, 14 for astar).\n"
           "octile length: straight step 1, diagonal step sqrt(2)";
    if (!runs.empty() && runs.front().Summary.OptimalLength) {
        out << "; optimal: the scenario's lengths of the same queries,\n"
               "which allow no diagonal step past a wall corner, so shorter paths are expected under the corner rule;\n"
               "mismatch: solved queries more than 1e-5 x max(1, optimal) + 1e-4 off the scenario's length";
    }
    out << ".\n";
    for (const SearchRun& run : runs) {
        if (run.AgentSize == 1) continue;
        out << "agent size: the optimal searches moved a " << run.AgentSize << " x " << run.AgentSize
            << " agent, their paths checked for it; the others one cell.\n";
        break;
    }
}

void WriteScalingTable(std::ostream& out, const std::vector<ScalingRun>& runs) {
    if (runs.empty()) return;
    const ScalingRun& first = runs.front();
    out << "\nthreads: " << first.Threads << ", batches through trailgrid::SearchBatch against one thread,\n"
        << "best of 3 interleaved rounds of each\n";
    const char* const row = "%-9s %8s %14s %14s %9s %11s %10s %8s %15s %11s %11s\n";
    out << Format(row, "search", "threads", "1 thread q/s", "threads q/s", "speed-up", "efficiency", "1 cpu use",
                  "cpu use", "cpu efficiency", "no-path us", "mismatches");
    for (const ScalingRun& s : runs) {
        const double speedUp = s.OneThreadRate > 0 ? s.ManyThreadRate / s.OneThreadRate : 0;
        out << Format(row, std::string(SearchName(s.Search)).c_str(), std::to_string(s.Threads).c_str(),
                      Format("%.0f", s.OneThreadRate).c_str(), Format("%.0f", s.ManyThreadRate).c_str(),
                      Format("%.2f", speedUp).c_str(), Format("%.3f", s.Efficiency).c_str(),
                      Format("%.2f", s.OneThreadCpuUse).c_str(), Format("%.2f", s.CpuUse).c_str(),
                      Format("%.3f", s.CpuEfficiency).c_str(),
                      (s.NoPathUs ? Format("%.3f", *s.NoPathUs) : std::string("-")).c_str(),
                      std::to_string(s.Mismatches).c_str());
    }
    out << "\nefficiency: threads q/s / (threads x 1 thread q/s). cpu use (1 cpu use for one thread): the\n"
           "process's CPU time over threads x wall time in the best round; below 1 when the threads did\n"
           "not all get a core. cpu efficiency: the efficiency per CPU second, which other work on the\n"
           "machine does not lower. no-path us: per query, in one-thread batches of the queries without\n"
           "a path (the median of 5).\n"
           "mismatches: batch answers unlike the checked one-by-one answers.\n";
}
