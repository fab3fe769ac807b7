#include "terrainqueries/weighted_closest.h"

#include <algorithm>
#include <new>
#include <vector>

#include "area/region_labels.h"
#include "queries/closest_cell.h"
#include "queries/distance_field.h"
#include "terrainqueries/weighted_to_cell.h"

using trailgrid::SearchAnswer;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

namespace {

SearchAnswer Refused(SearchResult result, PathList* path) {
    if (path) path->Clear();
    SearchAnswer answer;
    answer.Result = result;
    return answer;
}

// Partial: the cheapest path to one of cells [the nearest ones, by y then
// x], the first of them on a tie, within the budget less spent.
SearchAnswer SearchToNearest(TrailgridArea* area, const trailgrid::Query& q, const std::vector<PathPoint>& cells,
                             const SearchOptions& options, std::int64_t spent, WeightedContext& context,
                             OptimalContext& optimal, WeightedQueryScratch& scratch, PathList* path) {
    SearchAnswer answer;
    if (cells.size() == 1) {
        answer = WeightedSearchTo(area, q.StartX, q.StartY, cells[0].X, cells[0].Y, options,
                                  options.MaxRecords - spent, context, optimal, path);
    } else if (area->Side > LargestFieldSide) {
        // NB: a spread numbers cells in 32 bits, as a field does.
        return Refused(SearchResult::OutOfMemory, path);
    } else {
        // NB: one spread from the start until every nearest cell is
        // settled; they lie in its region, so it reaches them all.
        const PathPoint start{q.StartX, q.StartY};
        SpreadRequest request;
        request.Sources = &start;
        request.SourceCount = 1;
        request.Targets = cells.data();
        request.TargetCount = cells.size();
        request.Stop = SpreadStop::EveryTarget;
        request.MaxRecords = options.MaxRecords - spent;
        const SpreadOutcome outcome = Spread(ViewOf(area), SpreadCostsOf(TerrainViewOf(area)), options.Rule, request, scratch.Spread);
        answer.Records = outcome.Reached;
        if (outcome.Result != SearchResult::Found) {
            answer.Result = outcome.Result;
            if (path) path->Clear();
        } else {
            const std::int32_t side = area->Side;
            const std::int64_t best = CheapestReached(scratch.Spread, side, cells);
            if (best < 0) {
                answer.Result = SearchResult::NoPath;
                if (path) path->Clear();
            } else {
                answer.Result = SearchResult::Found;
                answer.Length = LengthOf(scratch.Spread.Costs[static_cast<std::size_t>(best)]);
                WayBack(scratch.Spread, side, best, scratch.Cells);
                std::reverse(scratch.Cells.begin(), scratch.Cells.end());
                if (path) FillPath(scratch.Cells, options.EveryCell, *path);
                answer.Reached = scratch.Cells.back();
            }
        }
    }
    answer.Records += spent;
    if (answer.Result == SearchResult::Found) answer.Result = SearchResult::Partial;
    return answer;
}

}  // namespace

SearchAnswer SearchWeightedClosest(TrailgridArea* area, const trailgrid::Query& q, const SearchOptions& options,
                                   WeightedContext& context, OptimalContext& optimal, WeightedQueryScratch& scratch,
                                   PathList* path) {
    if (!area) return Refused(SearchResult::RefusedEndpoints, path);
    if (options.MaxRecords < 1 || options.AgentSize != 1) return Refused(SearchResult::RefusedOptions, path);
    const std::int32_t side = area->Side;
    if (!InInnerArea(q.StartX, q.StartY, side) || !InArea(q.GoalX, q.GoalY, side))
        return Refused(SearchResult::RefusedEndpoints, path);
    const AreaView view = ViewOf(area);
    if (WallAt(view, q.StartX, q.StartY)) return Refused(SearchResult::NoPath, path);
    try {
        const bool goalFree = InInnerArea(q.GoalX, q.GoalY, side) && !WallAt(view, q.GoalX, q.GoalY);
        const RegionLabels* labels = FreshLabels(area);
        if (!labels) {
            SearchAnswer answer;
            if (goalFree) {
                answer = WeightedSearchTo(area, q.StartX, q.StartY, q.GoalX, q.GoalY, options, options.MaxRecords,
                                          context, optimal, path);
                if (answer.Result != SearchResult::NoPath) return answer;
            }
            const std::vector<PathPoint> cells = NearestCellsByFlood(view, q.StartX, q.StartY, q.GoalX, q.GoalY);
            return SearchToNearest(area, q, cells, options, answer.Records, context, optimal, scratch, path);
        }
        const std::uint32_t region = RegionOfCell(*labels, q.StartX, q.StartY);
        if (goalFree && RegionOfCell(*labels, q.GoalX, q.GoalY) == region)
            return WeightedSearchTo(area, q.StartX, q.StartY, q.GoalX, q.GoalY, options, options.MaxRecords, context,
                                    optimal, path);
        const std::vector<PathPoint> cells = NearestCellsByRings(*labels, view, region, q.GoalX, q.GoalY);
        return SearchToNearest(area, q, cells, options, 0, context, optimal, scratch, path);
    } catch (const std::bad_alloc&) {
        return Refused(SearchResult::OutOfMemory, path);
    }
}
