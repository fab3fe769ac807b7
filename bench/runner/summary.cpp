#include "summary.h"

#include <algorithm>
#include <cmath>

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = p * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (rank - static_cast<double>(below)) * (values[above] - values[below]);
}

bool SameLength(double length, double optimal) {
    return std::fabs(length - optimal) < 1e-3 * std::max(1.0, optimal);
}

bool WithinOptimalTolerance(double length, double optimal) {
    return std::fabs(length - optimal) <= 1e-5 * std::max(1.0, optimal) + 1e-4;
}

SearchSummary Summarize(SearchKind search, const std::vector<Query>& queries,
                        const std::vector<QueryResult>& results) {
    SearchSummary summary;
    summary.Search = search;
    summary.Queries = static_cast<std::int64_t>(results.size());
    std::vector<double> times;
    times.reserve(results.size());
    std::vector<double> records;
    std::vector<double> noPathTimes;
    double optimal = 0;
    bool allOptimal = true;
    std::int64_t mismatch = 0;
    bool anyOptimal = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const QueryResult& r = results[i];
        times.push_back(r.Microseconds);
        if (r.Records >= 0) records.push_back(static_cast<double>(r.Records));
        anyOptimal = anyOptimal || queries[i].Optimal.has_value();
        switch (r.Result) {
            case Outcome::Unsolved: ++summary.Unsolved; continue;
            case Outcome::Invalid: ++summary.Invalid; continue;
            case Outcome::NoPath:
                ++summary.NoPath;
                noPathTimes.push_back(r.Microseconds);
                continue;
            case Outcome::Solved: ++summary.Solved; break;
        }
        summary.TotalCost += r.Cost;
        summary.OctileLength += r.Octile;
        summary.EuclideanLength += r.Euclidean;
        if (!queries[i].Optimal) {
            allOptimal = false;
            continue;
        }
        const double best = *queries[i].Optimal;
        optimal += best;
        // NB: any-angle paths are no grid paths; their octile lengths are
        // not the scenario's to match.
        if (IsAnyAngle(search)) continue;
        if (!WithinOptimalTolerance(r.Octile, best)) ++mismatch;
        if (!SameLength(r.Octile, best)) ++(r.Octile < best ? summary.Shorter : summary.Longer);
    }
    if (allOptimal && summary.Solved > 0) summary.OptimalLength = optimal;
    if (anyOptimal) summary.OptimalMismatch = mismatch;
    if (!records.empty() && records.size() == results.size()) {
        double total = 0;
        for (const double n : records) total += n;
        summary.MeanRecords = total / static_cast<double>(records.size());
        summary.MedianRecords = Percentile(std::move(records), 0.5);
    }
    if (!noPathTimes.empty()) summary.NoPathMedianUs = Percentile(std::move(noPathTimes), 0.5);
    summary.MedianUs = Percentile(times, 0.5);
    summary.P90Us = Percentile(std::move(times), 0.9);
    return summary;
}
