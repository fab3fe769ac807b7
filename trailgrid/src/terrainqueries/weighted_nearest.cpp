#include "terrainqueries/weighted_nearest.h"

#include <algorithm>
#include <new>
#include <vector>

#include "agents/agent_area.h"
#include "area/region_labels.h"
#include "terrainqueries/weighted_agent.h"
#include "queries/distance_field.h"
#include "terrainqueries/weighted_to_cell.h"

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

struct Candidates {
    std::vector<PathPoint> Cells;
    std::vector<std::size_t> Indices;
};

// Checks the endpoints and options of either direction; true with the
// answer when they settle it, else the candidates (free positions of the
// agent's size, and in one's region when the labels know) with the view and
// costs to spread over. May throw std::bad_alloc.
bool Settled(TrailgridArea* area, PathPoint one, const PathPoint* many, std::size_t count,
             const SearchOptions& options, PathList* path, SearchAnswer& answer, Candidates& candidates,
             AreaView& view, SpreadCosts& costs) {
    if (!area) {
        answer = Answered(SearchResult::RefusedEndpoints, path);
        return true;
    }
    const std::int32_t size = options.AgentSize;
    // NB: a size outside the maps' range is refused as Find with terrain
    // refuses it.
    if (options.MaxRecords < 1 || options.ClosestIfUnreachable || size < 1 || size > LargestAgentSize) {
        answer = Answered(SearchResult::RefusedOptions, path);
        return true;
    }
    const std::int32_t side = area->Side;
    bool inside = count > 0 && many && AgentInInnerArea(one.X, one.Y, size, side);
    for (std::size_t i = 0; inside && i < count; ++i) inside = AgentInInnerArea(many[i].X, many[i].Y, size, side);
    if (!inside) {
        answer = Answered(SearchResult::RefusedEndpoints, path);
        return true;
    }
    AgentArea sized;
    if (SetUpAgentView(area, size, sized) != AgentSetup::Ready) {
        answer = Answered(SearchResult::OutOfMemory, path);
        return true;
    }
    if (WallAt(sized.View, one.X, one.Y)) {
        answer = Answered(SearchResult::NoPath, path);
        return true;
    }
    const RegionLabels* labels = AgentLabels(area, sized);
    for (std::size_t i = 0; i < count; ++i) {
        if (WallAt(sized.View, many[i].X, many[i].Y) ||
            (labels && InDifferentRegionsOf(*labels, sized.View, one.X, one.Y, many[i].X, many[i].Y)))
            continue;
        candidates.Cells.push_back(many[i]);
        candidates.Indices.push_back(i);
    }
    if (candidates.Cells.empty()) {
        answer = Answered(SearchResult::NoPath, path);
        return true;
    }
    // NB: a spread numbers cells in 32 bits, as a field does; one goal of
    // size one is Find's search, which has no such bound.
    if ((candidates.Cells.size() > 1 || size > 1) && side > LargestFieldSide) {
        answer = Answered(SearchResult::OutOfMemory, path);
        return true;
    }
    if (!AgentTerrainView(area, size, view, costs)) {
        answer = Answered(SearchResult::OutOfMemory, path);
        return true;
    }
    return false;
}

// The first candidate at cell (x, y): a cell given twice answers its
// first index.
std::int64_t IndexAt(const Candidates& candidates, PathPoint p) {
    for (std::size_t i = 0; i < candidates.Cells.size(); ++i)
        if (candidates.Cells[i].X == p.X && candidates.Cells[i].Y == p.Y)
            return static_cast<std::int64_t>(candidates.Indices[i]);
    return -1;
}

// Answers a spread that settled cell [a way back to a source is kept],
// the way turned to run from its source.
SearchAnswer AnswerOfWay(std::int32_t side, std::int64_t cell, const SpreadOutcome& outcome, const SpreadCosts& costs,
                         bool everyCell, WeightedQueryScratch& scratch, PathList* path) {
    SearchAnswer answer;
    answer.Result = SearchResult::Found;
    answer.Records = outcome.Reached;
    answer.Length = LengthOf(scratch.Spread.Costs[static_cast<std::size_t>(cell)]) / static_cast<double>(costs.Scale);
    WayBack(scratch.Spread, side, cell, scratch.Cells);
    std::reverse(scratch.Cells.begin(), scratch.Cells.end());
    if (path) FillPath(scratch.Cells, everyCell, *path);
    answer.Reached = scratch.Cells.back();
    return answer;
}

SearchAnswer Stopped(const SpreadOutcome& outcome, PathList* path) {
    SearchAnswer answer = Answered(outcome.Result == SearchResult::BudgetExceeded ? SearchResult::BudgetExceeded
                                                                                   : SearchResult::NoPath,
                                   path);
    answer.Records = outcome.Reached;
    return answer;
}

}  // namespace

SearchAnswer SearchWeightedNearestGoal(TrailgridArea* area, PathPoint start, const PathPoint* goals,
                                       std::size_t count, const SearchOptions& options, WeightedContext& context,
                                       OptimalContext& optimal, WeightedQueryScratch& scratch, PathList* path) {
    try {
        SearchAnswer answer;
        Candidates candidates;
        AreaView view;
        SpreadCosts costs;
        if (Settled(area, start, goals, count, options, path, answer, candidates, view, costs)) return answer;
        if (candidates.Cells.size() == 1 && options.AgentSize == 1) {
            const PathPoint goal = candidates.Cells[0];
            answer = WeightedSearchTo(area, start.X, start.Y, goal.X, goal.Y, options, options.MaxRecords, context,
                                      optimal, path);
            if (answer.Result == SearchResult::Found) answer.Index = static_cast<std::int64_t>(candidates.Indices[0]);
            return answer;
        }
        SpreadRequest request;
        request.Sources = &start;
        request.SourceCount = 1;
        request.Targets = candidates.Cells.data();
        request.TargetCount = candidates.Cells.size();
        request.Stop = SpreadStop::FirstTarget;
        request.MaxRecords = options.MaxRecords;
        const SpreadOutcome outcome = Spread(view, costs, options.Rule, request, scratch.Spread);
        if (outcome.Result != SearchResult::Found || outcome.Target < 0) return Stopped(outcome, path);
        answer = AnswerOfWay(area->Side, outcome.Target, outcome, costs, options.EveryCell, scratch, path);
        answer.Index = IndexAt(candidates, answer.Reached);
        return answer;
    } catch (const std::bad_alloc&) {
        return Answered(SearchResult::OutOfMemory, path);
    }
}

SearchAnswer SearchWeightedFromNearestStart(TrailgridArea* area, const PathPoint* starts, std::size_t count,
                                            PathPoint goal, const SearchOptions& options, WeightedContext& context,
                                            OptimalContext& optimal, WeightedQueryScratch& scratch, PathList* path) {
    try {
        SearchAnswer answer;
        Candidates candidates;
        AreaView view;
        SpreadCosts costs;
        if (Settled(area, goal, starts, count, options, path, answer, candidates, view, costs)) return answer;
        if (candidates.Cells.size() == 1 && options.AgentSize == 1) {
            const PathPoint start = candidates.Cells[0];
            answer = WeightedSearchTo(area, start.X, start.Y, goal.X, goal.Y, options, options.MaxRecords, context,
                                      optimal, path);
            if (answer.Result == SearchResult::Found) answer.Index = static_cast<std::int64_t>(candidates.Indices[0]);
            return answer;
        }
        SpreadRequest request;
        request.Sources = candidates.Cells.data();
        request.SourceCount = candidates.Cells.size();
        request.Targets = &goal;
        request.TargetCount = 1;
        request.Stop = SpreadStop::FirstTarget;
        request.MaxRecords = options.MaxRecords;
        const SpreadOutcome outcome = Spread(view, costs, options.Rule, request, scratch.Spread);
        if (outcome.Result != SearchResult::Found || outcome.Target < 0) return Stopped(outcome, path);
        // NB: the way is read from the goal back to its source; turned
        // around it runs from that start.
        answer = AnswerOfWay(area->Side, outcome.Target, outcome, costs, options.EveryCell, scratch, path);
        answer.Index = IndexAt(candidates, scratch.Cells.front());
        answer.Reached = goal;
        return answer;
    } catch (const std::bad_alloc&) {
        return Answered(SearchResult::OutOfMemory, path);
    }
}
