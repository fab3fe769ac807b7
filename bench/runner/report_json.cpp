#include "report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Optional(const std::optional<double>& value) { return value ? Format("%.4f", *value) : "null"; }

// The share-th quantile [0..1] of values, by nearest rank; 0 for none.
double Quantile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[rank];
}

}  // namespace

void WriteJson(std::ostream& out, const Workload& workload, const std::vector<SearchRun>& runs,
               const std::vector<ScalingRun>& scaling) {
    out << "{\"map\": " << Text(workload.Name) << ", \"source\": " << Text(workload.Source)
        << ", \"map_width\": " << workload.MapWidth << ", \"map_height\": " << workload.MapHeight
        << ", \"area_side\": " << workload.Area.Side() << ", \"results\": [\n";
    // NB: one result per line, so that line tools can read the file too.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SearchSummary& s = runs[i].Summary;
        out << "  {\"search\": " << Text(SearchName(s.Search)) << ", \"rule\": " << Text(RuleName(runs[i].Rule))
            << ", \"queries\": " << s.Queries
            << ", \"solved\": " << s.Solved << ", \"unsolved\": " << s.Unsolved << ", \"invalid\": " << s.Invalid
            << ", \"no_path\": " << s.NoPath << ", \"median_us\": " << Format("%.3f", s.MedianUs)
            << ", \"p90_us\": " << Format("%.3f", s.P90Us)
            << ", \"no_path_median_us\": " << (s.NoPathMedianUs ? Format("%.3f", *s.NoPathMedianUs) : "null")
            << ", \"median_records\": " << Optional(s.MedianRecords)
            << ", \"mean_records\": " << Optional(s.MeanRecords) << ", \"total_cost\": "
            << (IsOptimal(s.Search) || IsAnyAngle(s.Search) ? "null" : std::to_string(s.TotalCost))
            << ", \"octile_length\": " << Format("%.4f", s.OctileLength)
            << ", \"euclidean_length\": " << Format("%.4f", s.EuclideanLength)
            << ", \"optimal_length\": " << Optional(s.OptimalLength);
        // NB: the Euclidean length against the octile optimum of the same
        // queries: how much shorter than a grid path each search's paths are.
        out << ", \"euclidean_ratio\": "
            << (s.OptimalLength && *s.OptimalLength > 0 ? Format("%.6f", s.EuclideanLength / *s.OptimalLength)
                                                        : "null");
        if (s.OptimalLength) out << ", \"shorter\": " << s.Shorter << ", \"longer\": " << s.Longer;
        out << ", \"optimal_mismatch\": " << (s.OptimalMismatch ? std::to_string(*s.OptimalMismatch) : "null");
        out << ", \"tables\": " << (runs[i].Tables ? "true" : "false");
        if (const std::optional<TableUpkeep>& upkeep = runs[i].Upkeep) {
            out << ", \"table_build_us\": " << Format("%.3f", upkeep->BuildUs) << ", \"edits\": " << upkeep->EditUs.size()
                << ", \"edit_median_us\": " << Format("%.3f", Quantile(upkeep->EditUs, 0.5))
                << ", \"edit_p99_us\": " << Format("%.3f", Quantile(upkeep->EditUs, 0.99));
        }
        out << ", \"agent_size\": " << runs[i].AgentSize;
        if (IsWeighted(s.Search)) {
            out << ", \"weighted_cost\": " << Format("%.4f", s.WeightedCost)
                << ", \"weighted_mismatch\": " << s.WeightedMismatch.value_or(0) << ", \"cost\": [";
            for (std::size_t q = 0; q < runs[i].Results.size(); ++q) {
                const QueryResult& r = runs[i].Results[q];
                out << (q ? ", " : "") << (r.Result == Outcome::Solved ? Format("%.6f", r.Weighted) : "null");
            }
            out << "]";
        }
        out << "}" << (i + 1 < runs.size() ? ",\n" : "\n");
    }
    out << "]";
    if (!scaling.empty()) {
        out << ", \"scaling\": [\n";
        for (std::size_t i = 0; i < scaling.size(); ++i) {
            const ScalingRun& s = scaling[i];
            out << "  {\"search\": " << Text(SearchName(s.Search)) << ", \"threads\": " << s.Threads
                << ", \"one_thread_qps\": " << Format("%.1f", s.OneThreadRate)
                << ", \"threads_qps\": " << Format("%.1f", s.ManyThreadRate)
                << ", \"efficiency\": " << Format("%.4f", s.Efficiency)
                << ", \"one_thread_cpu_use\": " << Format("%.4f", s.OneThreadCpuUse)
                << ", \"cpu_use\": " << Format("%.4f", s.CpuUse)
                << ", \"cpu_efficiency\": " << Format("%.4f", s.CpuEfficiency)
                << ", \"no_path_median_us\": " << Optional(s.NoPathUs) << ", \"mismatches\": " << s.Mismatches << "}"
                << (i + 1 < scaling.size() ? ",\n" : "\n");
        }
        out << "]";
    }
    out << "}\n";
}
