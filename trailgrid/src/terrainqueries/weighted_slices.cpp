#include "terrainqueries/weighted_slices.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "agents/agent_area.h"
#include "area/edit_watch.h"
#include "queries/distance_field.h"
#include "terrainqueries/weighted_agent.h"

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

namespace {

std::uint64_t EditsOf(const TrailgridArea& area) {
    return area.Edits.load(std::memory_order_acquire) + area.CostEdits.load(std::memory_order_acquire);
}

}  // namespace

SearchResult BeginWeightedSlices(TrailgridArea* area, const trailgrid::Query& q, const SearchOptions& options,
                                 WeightedSlices& sliced) {
    sliced.Active = false;
    if (!area) return SearchResult::RefusedEndpoints;
    const std::int32_t size = options.AgentSize;
    if (options.MaxRecords < 1 || options.ClosestIfUnreachable || size < 1 || size > LargestAgentSize)
        return SearchResult::RefusedOptions;
    AgentArea sized;
    switch (SetUpAgentArea(area, size, q, sized)) {
    case AgentSetup::Ready: break;
    case AgentSetup::Refused: return SearchResult::RefusedEndpoints;
    case AgentSetup::OutOfMemory: return SearchResult::OutOfMemory;
    }
    if (WallAt(sized.View, q.StartX, q.StartY) || WallAt(sized.View, q.GoalX, q.GoalY) || AgentsApart(area, sized, q))
        return SearchResult::NoPath;
    // NB: a spread numbers cells in 32 bits, as a field does.
    if (area->Side > LargestFieldSide) return SearchResult::OutOfMemory;
    AreaView view;
    SpreadCosts costs;
    if (!AgentTerrainView(area, size, view, costs)) return SearchResult::OutOfMemory;
    const PathPoint start{q.StartX, q.StartY};
    const PathPoint goal{q.GoalX, q.GoalY};
    SpreadRequest request;
    request.Sources = &start;
    request.SourceCount = 1;
    request.Targets = &goal;
    request.TargetCount = 1;
    request.Stop = SpreadStop::FirstTarget;
    request.MaxRecords = options.MaxRecords;
    try {
        BeginSpread(view, request, sliced.Spread);
    } catch (const std::bad_alloc&) {
        return SearchResult::OutOfMemory;
    }
    sliced.Rule = options.Rule;
    sliced.AgentSize = size;
    sliced.Goal = goal;
    sliced.EveryCell = options.EveryCell;
    sliced.Edits = EditsOf(*area);
    sliced.Active = true;
    return SearchResult::Searching;
}

SearchAnswer ContinueWeightedSlices(TrailgridArea* area, std::int64_t records, WeightedSlices& sliced,
                                    PathList* path) {
    SearchAnswer answer;
    if (path) path->Clear();
    if (!area || !sliced.Active) {
        answer.Result = SearchResult::NoSearch;
        return answer;
    }
    const std::int64_t held = sliced.Spread.Progress.Outcome.Reached;
    if (records < 1) {
        answer.Result = SearchResult::RefusedOptions;
        answer.Records = held;
        return answer;
    }
    // NB: edits between slices are the caller's right, but the costs held
    // no longer describe the area: the search ends.
    if (EditsOf(*area) != sliced.Edits) {
        sliced.Active = false;
        answer.Result = SearchResult::AreaEdited;
        return answer;
    }
    const EditWatch watch(*area);
    try {
        // NB: asked again each slice; with no edit since Begin they are the
        // same maps and sums.
        AreaView view;
        SpreadCosts costs;
        if (!AgentTerrainView(area, sliced.AgentSize, view, costs)) {
            sliced.Active = false;
            answer.Result = SearchResult::OutOfMemory;
            return answer;
        }
        const SpreadOutcome outcome = ContinueSpread(view, costs, sliced.Rule, records, sliced.Spread);
        answer.Records = outcome.Reached;
        if (outcome.Result == SearchResult::Searching) {
            answer.Result = SearchResult::Searching;
        } else {
            sliced.Active = false;
            if (outcome.Result == SearchResult::BudgetExceeded) {
                answer.Result = SearchResult::BudgetExceeded;
            } else if (outcome.Target < 0) {
                answer.Result = SearchResult::NoPath;
            } else {
                answer.Result = SearchResult::Found;
                answer.Length = LengthOf(sliced.Spread.Costs[static_cast<std::size_t>(outcome.Target)]) /
                                static_cast<double>(costs.Scale);
                WayBack(sliced.Spread, area->Side, outcome.Target, sliced.Cells);
                std::reverse(sliced.Cells.begin(), sliced.Cells.end());
                if (path) FillPath(sliced.Cells, sliced.EveryCell, *path);
                answer.Reached = sliced.Goal;
            }
        }
    } catch (const std::bad_alloc&) {
        sliced.Active = false;
        if (path) path->Clear();
        answer.Result = SearchResult::OutOfMemory;
        return answer;
    }
    if (watch.Edited()) {
        sliced.Active = false;
        if (path) path->Clear();
        answer.Result = SearchResult::AreaEdited;
        answer.Length = 0;
        answer.Reached = PathPoint{-1, -1};
    }
    return answer;
}
