#include "terrainqueries/weighted_agent.h"

#include <algorithm>
#include <new>
#include <vector>

#include "agents/agent_area.h"
#include "area/agent_terrain.h"
#include "area/region_labels.h"
#include "queries/closest_cell.h"
#include "queries/distance_field.h"

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

namespace {

SearchAnswer Answered(SearchResult result, PathList* path) {
    if (path) path->Clear();
    SearchAnswer answer;
    answer.Result = result;
    return answer;
}

// One spread on the size's positions from start to cells [free positions,
// by y then x] within the budget less spent: the cheapest of them, the
// first on a tie, Found with its path; NoPath when none is reached;
// BudgetExceeded without a path.
SearchAnswer SpreadToCells(TrailgridArea* area, const AreaView& view, const SpreadCosts& costs, PathPoint start,
                           const std::vector<PathPoint>& cells, const SearchOptions& options, std::int64_t spent,
                           WeightedQueryScratch& scratch, PathList* path) {
    SpreadRequest request;
    request.Sources = &start;
    request.SourceCount = 1;
    request.Targets = cells.data();
    request.TargetCount = cells.size();
    // NB: every cell settled when several tie, so that the order decides.
    request.Stop = cells.size() == 1 ? SpreadStop::FirstTarget : SpreadStop::EveryTarget;
    request.MaxRecords = options.MaxRecords - spent;
    const SpreadOutcome outcome = Spread(view, costs, options.Rule, request, scratch.Spread);
    SearchAnswer answer = Answered(outcome.Result, path);
    answer.Records = outcome.Reached + spent;
    if (outcome.Result != SearchResult::Found) return answer;
    const std::int32_t side = area->Side;
    const std::int64_t best = CheapestReached(scratch.Spread, side, cells);
    if (best < 0) {
        answer.Result = SearchResult::NoPath;
        return answer;
    }
    answer.Length = LengthOf(scratch.Spread.Costs[static_cast<std::size_t>(best)]) / static_cast<double>(costs.Scale);
    WayBack(scratch.Spread, side, best, scratch.Cells);
    std::reverse(scratch.Cells.begin(), scratch.Cells.end());
    if (path) FillPath(scratch.Cells, options.EveryCell, *path);
    answer.Reached = scratch.Cells.back();
    return answer;
}

// Partial to the nearest positions, with the records of the search before.
SearchAnswer ToNearest(TrailgridArea* area, const AreaView& view, const SpreadCosts& costs, PathPoint start,
                       const std::vector<PathPoint>& cells, const SearchOptions& options, std::int64_t spent,
                       WeightedQueryScratch& scratch, PathList* path) {
    SearchAnswer answer = SpreadToCells(area, view, costs, start, cells, options, spent, scratch, path);
    if (answer.Result == SearchResult::Found) answer.Result = SearchResult::Partial;
    return answer;
}

// ClosestIfUnreachable, as the agent search without terrain checks and
// finds the nearest positions. May throw std::bad_alloc.
SearchAnswer Closest(TrailgridArea* area, const trailgrid::Query& q, const SearchOptions& options,
                     WeightedQueryScratch& scratch, PathList* path) {
    const std::int32_t size = options.AgentSize;
    const std::int32_t side = area->Side;
    if (!AgentInInnerArea(q.StartX, q.StartY, size, side) || !InArea(q.GoalX, q.GoalY, side))
        return Answered(SearchResult::RefusedEndpoints, path);
    AgentArea sized;
    if (SetUpAgentView(area, size, sized) != AgentSetup::Ready) return Answered(SearchResult::OutOfMemory, path);
    if (WallAt(sized.View, q.StartX, q.StartY)) return Answered(SearchResult::NoPath, path);
    if (side > LargestFieldSide) return Answered(SearchResult::OutOfMemory, path);
    AreaView view;
    SpreadCosts costs;
    if (!AgentTerrainView(area, size, view, costs)) return Answered(SearchResult::OutOfMemory, path);
    const PathPoint start{q.StartX, q.StartY};
    const std::vector<PathPoint> goal{PathPoint{q.GoalX, q.GoalY}};
    const bool goalFree = AgentInInnerArea(q.GoalX, q.GoalY, size, side) && !WallAt(view, q.GoalX, q.GoalY);
    const RegionLabels* labels = AgentLabels(area, sized);
    if (!labels) {
        SearchAnswer answer;
        if (goalFree) {
            answer = SpreadToCells(area, view, costs, start, goal, options, 0, scratch, path);
            if (answer.Result != SearchResult::NoPath) return answer;
        }
        const std::vector<PathPoint> cells = NearestCellsByFlood(view, q.StartX, q.StartY, q.GoalX, q.GoalY);
        return ToNearest(area, view, costs, start, cells, options, answer.Records, scratch, path);
    }
    const std::uint32_t region = RegionOfCell(*labels, q.StartX, q.StartY);
    if (goalFree && RegionOfCell(*labels, q.GoalX, q.GoalY) == region)
        return SpreadToCells(area, view, costs, start, goal, options, 0, scratch, path);
    const std::vector<PathPoint> cells = NearestCells(*labels, view, start, q.GoalX, q.GoalY, size);
    return ToNearest(area, view, costs, start, cells, options, 0, scratch, path);
}

}  // namespace

bool AgentTerrainView(TrailgridArea* area, std::int32_t size, AreaView& view, SpreadCosts& costs) {
    if (size == 1) {
        view = ViewOf(area);
        costs = SpreadCostsOf(TerrainViewOf(area));
        return true;
    }
    const FitMap* map = FitMapOf(area, size);
    const std::uint32_t* sums = map ? AgentTerrainOf(area, size) : nullptr;
    if (!sums) return false;
    view = ViewOf(*map, area->Side, area->BytesPerRow);
    costs = SpreadCosts{nullptr, sums, std::int64_t{size} * size};
    return true;
}

SearchAnswer SearchWeightedAgent(TrailgridArea* area, const trailgrid::Query& q, const SearchOptions& options,
                                 WeightedQueryScratch& scratch, PathList* path) {
    if (options.MaxRecords < 1) return Answered(SearchResult::RefusedOptions, path);
    try {
        if (options.ClosestIfUnreachable) return Closest(area, q, options, scratch, path);
        AgentArea sized;
        switch (SetUpAgentArea(area, options.AgentSize, q, sized)) {
        case AgentSetup::Refused: return Answered(SearchResult::RefusedEndpoints, path);
        case AgentSetup::OutOfMemory: return Answered(SearchResult::OutOfMemory, path);
        case AgentSetup::Ready: break;
        }
        if (WallAt(sized.View, q.StartX, q.StartY) || WallAt(sized.View, q.GoalX, q.GoalY) ||
            AgentsApart(area, sized, q))
            return Answered(SearchResult::NoPath, path);
        // NB: a spread numbers cells in 32 bits, as a field does.
        if (area->Side > LargestFieldSide) return Answered(SearchResult::OutOfMemory, path);
        AreaView view;
        SpreadCosts costs;
        if (!AgentTerrainView(area, options.AgentSize, view, costs)) return Answered(SearchResult::OutOfMemory, path);
        return SpreadToCells(area, view, costs, PathPoint{q.StartX, q.StartY}, {PathPoint{q.GoalX, q.GoalY}},
                             options, 0, scratch, path);
    } catch (const std::bad_alloc&) {
        return Answered(SearchResult::OutOfMemory, path);
    }
}
