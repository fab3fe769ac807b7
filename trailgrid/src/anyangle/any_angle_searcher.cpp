// AnyAngleSearcher and its batches: the checks at the boundary, the region
// labels' quick "no path", the edit watch, then the interval search.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "anyangle/any_angle_search.h"
#include "area/area.h"
#include "area/edit_watch.h"
#include "area/region_labels.h"
#include "searcher/usable_cores.h"
#include "trailgrid/any_angle.h"

namespace trailgrid {

struct AnyAngleState {
    AreaHandle Area;
    AnyAngleContext Context;
};

AnyAngleSearcher::AnyAngleSearcher(AreaHandle area) : state_(new (std::nothrow) AnyAngleState{area, {}}) {}

AnyAngleSearcher::~AnyAngleSearcher() { delete state_; }

AnyAngleSearcher::AnyAngleSearcher(AnyAngleSearcher&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

AnyAngleSearcher& AnyAngleSearcher::operator=(AnyAngleSearcher&& other) noexcept {
    std::swap(state_, other.state_);
    return *this;
}

AreaHandle AnyAngleSearcher::Area() const { return state_ ? state_->Area : nullptr; }

AnyAngleAnswer AnyAngleSearcher::Find(const Query& q, const AnyAngleOptions& options,
                                      std::vector<AnyAnglePoint>* path) {
    AnyAngleAnswer answer;
    if (path) path->clear();
    TrailgridArea* area = Area();
    if (!area || !InInnerArea(q.StartX, q.StartY, area->Side) || !InInnerArea(q.GoalX, q.GoalY, area->Side)) {
        answer.Result = SearchResult::RefusedEndpoints;
        return answer;
    }
    const AreaView view = ViewOf(area);
    if (WallAt(view, q.StartX, q.StartY) || WallAt(view, q.GoalX, q.GoalY)) return answer;
    if (q.StartX == q.GoalX && q.StartY == q.GoalY) {
        answer.Result = SearchResult::Found;
        if (path) {
            try {
                path->push_back({q.StartX + 0.5, q.StartY + 0.5});
            } catch (const std::bad_alloc&) {
                answer.Result = SearchResult::OutOfMemory;
            }
        }
        return answer;
    }
    // NB: any-angle paths join the same cells as grid paths under the
    // corner rule, whose regions the labels hold.
    if (InDifferentRegions(area, q.StartX, q.StartY, q.GoalX, q.GoalY)) return answer;
    const EditWatch watch(*area);
    try {
        const AnyAngleRun run =
            AnyAngleSearch(view, q.StartX, q.StartY, q.GoalX, q.GoalY, options.Budget, state_->Context, path);
        answer.Result = run.Result;
        answer.Length = run.Length;
        answer.Expanded = run.Expanded;
        answer.BudgetSpent = run.BudgetSpent;
    } catch (const std::bad_alloc&) {
        if (path) path->clear();
        answer = AnyAngleAnswer{};
        answer.Result = SearchResult::OutOfMemory;
    }
    if (watch.Edited()) {
        if (path) path->clear();
        answer = AnyAngleAnswer{};
        answer.Result = SearchResult::AreaEdited;
    }
    return answer;
}

std::size_t AnyAngleBatch(AreaHandle area, const Query* queries, std::size_t count, const AnyAngleOptions& options,
                          std::size_t threads, AnyAngleBatchResults& results) {
    results.Answers.clear();
    results.Offsets.clear();
    results.Points.clear();
    if (!area || (!queries && count > 0)) return 0;
    std::vector<std::vector<AnyAnglePoint>> paths;
    try {
        results.Answers.resize(count);
        results.Offsets.assign(count + 1, 0);
        paths.resize(count);
    } catch (const std::bad_alloc&) {
        results = AnyAngleBatchResults{};
        return 0;
    }
    if (count == 0) return 0;
    if (threads == 0) threads = UsableCores();
    threads = std::clamp<std::size_t>(threads, 1, count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        AnyAngleSearcher searcher(area);
        for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            AnyAngleAnswer answer;
            answer.Result = SearchResult::OutOfMemory;
            if (searcher.Area()) answer = searcher.Find(queries[i], options, &paths[i]);
            results.Answers[i] = answer;
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    work();
    for (std::thread& worker : workers) worker.join();
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += paths[i].size();
    try {
        results.Points.reserve(total);
    } catch (const std::bad_alloc&) {
        for (std::size_t i = 0; i < count; ++i) {
            paths[i].clear();
            results.Answers[i] = AnyAngleAnswer{SearchResult::OutOfMemory, 0, 0, false};
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        results.Points.insert(results.Points.end(), paths[i].begin(), paths[i].end());
        results.Offsets[i + 1] = results.Points.size();
    }
    return workers.size() + 1;
}

}  // namespace trailgrid
