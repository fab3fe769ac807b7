#include "queries/sliced_search.h"

#include <atomic>
#include <new>

#include "area/edit_watch.h"
#include "area/region_labels.h"

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

SearchResult BeginSliced(TrailgridArea* area, const trailgrid::Query& q, const SearchOptions& options,
                         SlicedSearch& sliced) {
    sliced.Active = false;
    if (!area) return SearchResult::RefusedEndpoints;
    if (options.MaxRecords < 1 || options.ClosestIfUnreachable || options.AgentSize != 1)
        return SearchResult::RefusedOptions;
    const std::int32_t side = area->Side;
    if (!InInnerArea(q.StartX, q.StartY, side) || !InInnerArea(q.GoalX, q.GoalY, side))
        return SearchResult::RefusedEndpoints;
    const AreaView view = ViewOf(area);
    if (WallAt(view, q.StartX, q.StartY) || WallAt(view, q.GoalX, q.GoalY) ||
        InDifferentRegions(area, q.StartX, q.StartY, q.GoalX, q.GoalY))
        return SearchResult::NoPath;
    sliced.Slices = OptimalSlices{options.Rule, PathPoint{q.StartX, q.StartY}, PathPoint{q.GoalX, q.GoalY},
                                  options.EveryCell, options.MaxRecords};
    sliced.Edits = area->Edits.load(std::memory_order_acquire);
    SearchResult begun;
    try {
        begun = BeginOptimalSlices(view, sliced.Slices, sliced.Context);
    } catch (const std::bad_alloc&) {
        return SearchResult::OutOfMemory;
    }
    sliced.Records = 1;
    sliced.Active = begun == SearchResult::Searching;
    return begun;
}

SearchAnswer ContinueSliced(TrailgridArea* area, std::int64_t records, SlicedSearch& sliced, PathList* path) {
    SearchAnswer answer;
    if (path) path->Clear();
    if (!area || !sliced.Active) {
        answer.Result = SearchResult::NoSearch;
        return answer;
    }
    if (records < 1) {
        answer.Result = SearchResult::RefusedOptions;
        answer.Records = sliced.Records;
        return answer;
    }
    // NB: edits between slices are the caller's right, but the records no
    // longer describe the area: the search ends.
    if (area->Edits.load(std::memory_order_acquire) != sliced.Edits) {
        sliced.Active = false;
        answer.Result = SearchResult::AreaEdited;
        return answer;
    }
    const EditWatch watch(*area);
    const std::optional<SearchResult> ended = ContinueOptimalSlices(
        ViewOf(area), sliced.Slices, sliced.Context, records, path, &answer.Length, &answer.Reached, &sliced.Records);
    answer.Records = sliced.Records;
    answer.Result = ended ? *ended : SearchResult::Searching;
    if (ended) sliced.Active = false;
    if (watch.Edited()) {
        sliced.Active = false;
        if (path) path->Clear();
        answer.Result = SearchResult::AreaEdited;
        answer.Length = 0;
        answer.Reached = PathPoint{-1, -1};
    }
    return answer;
}
