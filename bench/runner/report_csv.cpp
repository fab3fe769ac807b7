#include "report.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Field(std::string_view text) {
    if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void WriteCsv(std::ostream& out, const Workload& workload, const std::vector<SearchRun>& runs) {
    out << "map,search,rule,query,bucket,start_x,start_y,goal_x,goal_y,optimal_length,outcome,us,points,cost,"
           "octile_length,records,problem,euclidean_length\n";
    const std::string map = Field(workload.Name);
    for (const SearchRun& run : runs) {
        const std::string search(SearchName(run.Search));
        for (std::size_t i = 0; i < run.Results.size(); ++i) {
            const Query& q = workload.Queries[i];
            const QueryResult& r = run.Results[i];
            const bool solved = r.Result == Outcome::Solved;
            out << map << ',' << search << ',' << RuleName(run.Rule) << ',' << i << ',' << (q.Bucket ? std::to_string(*q.Bucket) : "") << ','
                << q.StartX << ',' << q.StartY << ',' << q.GoalX << ',' << q.GoalY << ','
                << (q.Optimal ? Format("%.8g", *q.Optimal) : "") << ',' << Field(OutcomeName(r.Result)) << ','
                << Format("%.3f", r.Microseconds) << ',' << r.Points << ',' << (solved ? std::to_string(r.Cost) : "")
                << ',' << (solved ? Format("%.4f", r.Octile) : "") << ','
                << (r.Records >= 0 ? std::to_string(r.Records) : "") << ',' << Field(r.Problem) << ','
                << (solved ? Format("%.4f", r.Euclidean) : "") << '\n';
        }
    }
}
