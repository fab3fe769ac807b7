#include "query_run.h"

#include <chrono>
#include <cmath>

namespace {

QueryResult Judge(const Workload& workload, SearchKind kind, const Query& query, std::int32_t found,
                  const PathList& list, std::vector<PathPoint>& points) {
    const std::int32_t sx = query.StartX + workload.Offset, sy = query.StartY + workload.Offset;
    const std::int32_t gx = query.GoalX + workload.Offset, gy = query.GoalY + workload.Offset;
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
    const PathCheck check = CheckPath(workload.Cells, points, {sx, sy}, {gx, gy}, ShapeOf(kind));
    if (!check.Valid()) {
        result.Result = Outcome::Invalid;
        result.Problem = check.Problem;
        return result;
    }
    result.Result = Outcome::Solved;
    result.Cost = SearchCost(kind, check.StraightSteps, check.DiagonalSteps);
    result.Octile =
        static_cast<double>(check.StraightSteps) + std::sqrt(2.0) * static_cast<double>(check.DiagonalSteps);
    return result;
}

}  // namespace

std::vector<QueryResult> RunQueries(const Workload& workload, SearchKind kind, SearchFunction search,
                                    const std::function<void()>& tick) {
    using Clock = std::chrono::steady_clock;
    const AreaHandle area = workload.Area.Handle();
    const std::int32_t offset = workload.Offset;
    PathList list;
    std::vector<PathPoint> points;
    std::vector<QueryResult> results;
    results.reserve(workload.Queries.size());
    for (const Query& q : workload.Queries) {
        const std::int32_t sx = q.StartX + offset, sy = q.StartY + offset;
        const std::int32_t gx = q.GoalX + offset, gy = q.GoalY + offset;
        search(sx, sy, gx, gy, area, &list);
        const Clock::time_point begin = Clock::now();
        const std::int32_t found = search(sx, sy, gx, gy, area, &list);
        const Clock::time_point end = Clock::now();
        QueryResult result = Judge(workload, kind, q, found, list, points);
        result.Microseconds = std::chrono::duration<double, std::micro>(end - begin).count();
        results.push_back(std::move(result));
        tick();
    }
    return results;
}
