#include "query_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

QueryResult Judge(const Workload& workload, SearchKind kind, trailgrid::CornerRule rule, const Query& query,
                  std::int32_t found, const PathList& list, std::vector<PathPoint>& points) {
    const trailgrid::Query inArea = workload.InArea(query);
    const std::int32_t sx = inArea.StartX, sy = inArea.StartY, gx = inArea.GoalX, gy = inArea.GoalY;
    QueryResult result;
    result.Points = list.size();
    if (found != 0 && found != 1) {
        result.Result = Outcome::Invalid;
        result.Problem = "the search returned " + std::to_string(found) + ", not 0 or 1";
        return result;
    }
    if (found == 0) {
        if (!list.empty()) {
            result.Result = Outcome::Invalid;
            result.Problem = "no path reported, but the list holds " + std::to_string(list.size()) +
                             (list.size() == 1 ? " point" : " points");
        } else if (workload.Regions.Connected(sx, sy, gx, gy)) {
            result.Result = Outcome::Unsolved;
            result.Problem = "no path reported, but the start and the goal are connected";
        } else {
            result.Result = Outcome::NoPath;
        }
        return result;
    }
    points.assign(list.begin(), list.end());
    const PathCheck check =
        CheckPath(workload.Cells, points, {sx, sy}, {gx, gy}, ShapeOf(kind), StepRuleOf(kind, rule));
    if (!check.Valid()) {
        result.Result = Outcome::Invalid;
        result.Problem = check.Problem;
        return result;
    }
    result.Result = Outcome::Solved;
    result.Cost = SearchCost(kind, check.StraightSteps, check.DiagonalSteps).value_or(0);
    result.Octile =
        static_cast<double>(check.StraightSteps) + std::sqrt(2.0) * static_cast<double>(check.DiagonalSteps);
    return result;
}

}  // namespace

std::vector<QueryResult> RunQueries(const Workload& workload, SearchKind kind, SearchFunction search,
                                    const std::function<void()>& tick) {
    using Clock = std::chrono::steady_clock;
    const AreaHandle area = workload.Area.Handle();
    PathList list;
    std::vector<PathPoint> points;
    std::vector<QueryResult> results;
    results.reserve(workload.Queries.size());
    for (const Query& q : workload.Queries) {
        const trailgrid::Query inArea = workload.InArea(q);
        const std::int32_t sx = inArea.StartX, sy = inArea.StartY, gx = inArea.GoalX, gy = inArea.GoalY;
        search(sx, sy, gx, gy, area, &list);
        const Clock::time_point begin = Clock::now();
        const std::int32_t found = search(sx, sy, gx, gy, area, &list);
        const Clock::time_point end = Clock::now();
        QueryResult result = Judge(workload, kind, trailgrid::CornerRule::Corner, q, found, list, points);
        result.Microseconds = std::chrono::duration<double, std::micro>(end - begin).count();
        results.push_back(std::move(result));
        tick();
    }
    return results;
}

std::vector<QueryResult> RunOptimalQueries(const Workload& workload, SearchKind kind, trailgrid::CornerRule rule,
                                           const std::function<void()>& tick, bool tables) {
    using Clock = std::chrono::steady_clock;
    trailgrid::Searcher searcher(workload.Area.Handle(), rule);
    trailgrid::SearchOptions options;
    options.Rule = rule;
    options.EveryCell = SearcherKind(kind) == trailgrid::SearchKind::OptimalCells;
    options.UseJumpTables = tables;
    PathList list;
    std::vector<PathPoint> points;
    std::vector<QueryResult> results;
    results.reserve(workload.Queries.size());
    for (const Query& q : workload.Queries) {
        const trailgrid::Query query = workload.InArea(q);
        searcher.Find(query, options, &list);
        const Clock::time_point begin = Clock::now();
        const trailgrid::SearchAnswer answered = searcher.Find(query, options, &list);
        const Clock::time_point end = Clock::now();
        const trailgrid::SearchResult answer = answered.Result;
        const double length = answered.Length;
        // Answers other than Found and NoPath show as results other than 0 and 1.
        const std::int32_t found = answer == trailgrid::SearchResult::Found    ? 1
                                   : answer == trailgrid::SearchResult::NoPath ? 0
                                                                               : static_cast<std::int32_t>(answer);
        QueryResult result = Judge(workload, kind, rule, q, found, list, points);
        if (result.Result == Outcome::Solved && std::fabs(length - result.Octile) > 1e-9 * std::max(1.0, length)) {
            result.Result = Outcome::Invalid;
            result.Problem = "the search reported the length " + std::to_string(length) + " for a path of " +
                             std::to_string(result.Octile);
        }
        result.Microseconds = std::chrono::duration<double, std::micro>(end - begin).count();
        result.Records = searcher.LastRecords();
        results.push_back(std::move(result));
        tick();
    }
    return results;
}
