// The engine of the queries that weigh terrain beyond one path between two
// cells: a Dijkstra from one or many sources over every legal step, each
// cell's least cost kept exactly as the weighted searches keep it
// (weighted/weighted_cost.h), with the direction back along a cheapest way.
// Fields read it whole; the nearest of many cells and the closest
// reachable cell stop it at the targets they wait for.
#ifndef TRAILGRID_WEIGHTED_SPREAD_H
#define TRAILGRID_WEIGHTED_SPREAD_H

#include <cstddef>
#include <cstdint>
#include <vector>


#include "area/area.h"
#include "area/area_view.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"
#include "weighted/weighted_cost.h"
#include "weighted/weighted_search.h"

// The costs of area as the weighted searches read them (nulls when every
// cell costs 1), with its identity and edit counts.
TerrainView TerrainViewOf(const TrailgridArea* area);

// NB: cells wait in buckets by the whole part of twice their cost as a
// double. A step adds at least 2 to that (two cells of cost 1 or more), and
// a double errs by far less than 1, so a cell's successors always land in
// later buckets and a bucket's cells are final when it is taken (Dial's
// buckets, narrower than the least step). A step adds at most 510 sqrt 2,
// below 1024: a ring of 1024 buckets holds every cell waiting.
constexpr std::size_t SpreadBuckets = 1024;

// When a spread stops short of every cell it can reach.
enum class SpreadStop {
    Never,         // every cell within the limit
    FirstTarget,   // the cheapest target settled (of equal ones any)
    EveryTarget,   // every target settled, or none left to settle
};

struct SpreadRequest {
    const PathPoint* Sources = nullptr;  // free inner cells [count 1 or more]
    std::size_t SourceCount = 0;
    const PathPoint* Targets = nullptr;  // inner cells
    std::size_t TargetCount = 0;
    SpreadStop Stop = SpreadStop::Never;
    // Cells whose cost (as a length) exceeds this are not expanded; those
    // within it have their least cost and a cheapest way within it.
    double MaxCost = 1e300;
    std::int64_t MaxRecords = trailgrid::SearchOptions::NoRecordLimit;
};

struct SpreadOutcome {
    trailgrid::SearchResult Result = trailgrid::SearchResult::NoPath;  // Found, NoPath or BudgetExceeded
    std::int64_t Reached = 0;   // cells given a cost
    std::int64_t Settled = 0;   // cells expanded
    std::int64_t Target = -1;   // FirstTarget: the cheapest target's cell number, else -1
};

// Where a spread stands between the slices of a sliced one.
struct SpreadProgress {
    SpreadRequest Request;     // its cell arrays dropped once read
    SpreadOutcome Outcome;
    std::int64_t TargetsLeft = 0;
    std::size_t Waiting = 0;   // entries in the buckets
    std::uint64_t LastBucket = UINT64_MAX;
    std::uint64_t Bucket = 0;  // the bucket being taken
    std::size_t Index = 0;     // and the entry of it next
    bool Entered = false;      // its entries already taken off Waiting
};

// What a spread keeps from call to call: a Searcher owns one, and it grows
// with the largest area it served. Per cell 16 bytes of cost, a flow byte
// and a mark byte, and 4 bytes per entry waiting; the cells reached are
// reset, not the whole area.
struct SpreadScratch {
    std::vector<WeightedCost> Costs;
    std::vector<std::uint8_t> Flow;   // trailgrid::FlowNone, FlowSource or the direction back
    std::vector<std::uint8_t> Marks;  // Settled, Target
    std::vector<std::uint32_t> Touched;
    std::vector<std::vector<std::uint32_t>> Buckets;
    SpreadProgress Progress;
};

// What a spread weighs a cell by: its own cost (Cells; null: every cell
// costs 1) or, for agents of size k, the sum over the k x k cells it covers
// (Windows, agent_terrain.h), a step then costing Scale = k^2 times its
// mean. Either way the sums of a path are Scale times its cost's.
struct SpreadCosts {
    const std::uint8_t* Cells = nullptr;
    const std::uint32_t* Windows = nullptr;
    std::int64_t Scale = 1;
};

inline SpreadCosts SpreadCostsOf(const TerrainView& terrain) { return SpreadCosts{terrain.Costs, nullptr, 1}; }

// Spreads over area [side LargestFieldSide or less] with costs under rule.
// BudgetExceeded when it would expand a cell while holding more than
// MaxRecords reached cells. MaxCost bounds the cost, the sums over Scale.
// May throw std::bad_alloc.
SpreadOutcome Spread(const AreaView& area, const SpreadCosts& costs, trailgrid::CornerRule rule,
                     const SpreadRequest& request, SpreadScratch& scratch);

// A spread in slices: BeginSpread sets it up (the request's cells read
// there, one reached cell per source), ContinueSpread goes on until it has
// made records more [1 or more] reached cells (checked before each
// expansion) or it ends: Searching while it goes on, else Spread's
// outcome. The area, costs and rule must be those of every slice. May
// throw std::bad_alloc.
void BeginSpread(const AreaView& area, const SpreadRequest& request, SpreadScratch& scratch);
SpreadOutcome ContinueSpread(const AreaView& area, const SpreadCosts& costs, trailgrid::CornerRule rule,
                             std::int64_t records, SpreadScratch& scratch);

// Whether the last spread gave cell a cost, and which.
bool ReachedBySpread(const SpreadScratch& scratch, std::int64_t cell);

// The index (y * side + x) of the cheapest of cells the last spread
// reached, the first of them on a tie; -1 when it reached none.
std::int64_t CheapestReached(const SpreadScratch& scratch, std::int32_t side, const std::vector<PathPoint>& cells);

// The way from cell [reached by the last spread] back to its source, every
// cell, cell first, into cells [cleared first]. May throw std::bad_alloc.
void WayBack(const SpreadScratch& scratch, std::int32_t side, std::int64_t cell, std::vector<PathPoint>& cells);

// Fills path [cleared first] with cells, or with their first, their turning
// points and their last. May throw std::bad_alloc.
void FillPath(const std::vector<PathPoint>& cells, bool everyCell, PathList& path);

#endif
