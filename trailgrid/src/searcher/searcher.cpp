#include "trailgrid/searcher.h"

#include <new>
#include <optional>

#include "classic/a_star.h"
#include "area/area.h"
#include "area/edit_watch.h"
#include "classic/jump_search.h"
#include "area/message.h"
#include "optimal/optimal_search.h"
#include "area/region_labels.h"
#include "trailgrid/hash.h"
#include "trailgrid/heap.h"

namespace trailgrid {

namespace {

// What a Searcher keeps between searches. NB: the table and the open list
// are made at the first search that needs them, as the exports make theirs,
// so that a Searcher that cannot have them reports it the way the exports
// do, on every search until it can.
struct SearcherState {
    TrailgridArea* Area;
    CornerRule Rule;
    HashHandle Table = nullptr;
    HeapHandle Heap = nullptr;
    OptimalContext Optimal;
    std::int64_t OptimalRecords = -1;  // the last search's records when it was optimal, else -1

    SearcherState(TrailgridArea* area, CornerRule rule) : Area(area), Rule(rule) {}
    SearcherState(const SearcherState&) = delete;
    SearcherState& operator=(const SearcherState&) = delete;
    ~SearcherState() {
        if (Heap) Heap_Free(Heap);
        if (Table) Hash_Free(Table);
    }
};

SearchResult ResultOf(SearchOutcome outcome) {
    switch (outcome) {
    case SearchOutcome::Found: return SearchResult::Found;
    case SearchOutcome::NoPath: return SearchResult::NoPath;
    case SearchOutcome::OutOfMemory: return SearchResult::OutOfMemory;
    case SearchOutcome::CostOverflow: return SearchResult::CostOverflow;
    }
    return SearchResult::OutOfMemory;
}

// Every search starts from empty components, so that LastRecords counts
// its own records only, a refused search's none.
void Begin(SearcherState& state) {
    state.OptimalRecords = -1;
    if (state.Table) Hash_Clear(state.Table);
    if (state.Heap) state.Heap = Heap_Clear(state.Heap);
}

void MakeTable(SearcherState& state) {
    if (!state.Table) {
        const std::int32_t side = state.Area->Side;
        state.Table = Hash_New(side / 10, 15, side);
    }
}

void MakeHeap(SearcherState& state) {
    if (!state.Heap) state.Heap = Heap_New();
}

SearchResult Refuse(PathList* path) {
    if (path) path->Clear();
    return SearchResult::RefusedEndpoints;
}

// Free endpoints that the region labels put apart: no search could join
// them, so none runs. NB: asked once the search has its components, so
// that everything up to the search itself happens as it always did.
bool Apart(const SearcherState& state, const Query& q) {
    return InDifferentRegions(state.Area, q.StartX, q.StartY, q.GoalX, q.GoalY);
}

// As JPS_ONLY and JPS_pathfind.
SearchResult JumpSearch(SearcherState* state, const Query& q, PathList* path, bool everyCell) {
    if (!state || !state->Area) return Refuse(path);
    Begin(*state);
    const std::int32_t side = state->Area->Side;
    if (!InInnerArea(q.StartX, q.StartY, side) || !InInnerArea(q.GoalX, q.GoalY, side)) return Refuse(path);
    MakeTable(*state);
    if (path) path->Clear();
    if (!state->Table) return SearchResult::OutOfMemory;
    MakeHeap(*state);
    if (!state->Heap) return SearchResult::OutOfMemory;
    if (Apart(*state, q)) return SearchResult::NoPath;
    return ResultOf(FindJumpPath(ViewOf(state->Area), q.StartX, q.StartY, q.GoalX, q.GoalY, state->Table,
                                 state->Heap, path, everyCell));
}

// As A_pathfind, which also leaves the list as it was when its components
// cannot be had.
SearchResult AStarSearch(SearcherState* state, const Query& q, PathList* path) {
    if (!state || !state->Area) return Refuse(path);
    Begin(*state);
    const std::int32_t side = state->Area->Side;
    if (!InInnerArea(q.StartX, q.StartY, side) || !InArea(q.GoalX, q.GoalY, side)) return Refuse(path);
    MakeTable(*state);
    MakeHeap(*state);
    if (!state->Heap) ShowMessage("Error", "Can't get a new heap");
    if (!state->Table) ShowMessage("Error", "Can't get a new hash Table");
    if (!state->Heap || !state->Table) return SearchResult::OutOfMemory;
    if (path) path->Clear();
    if (Apart(*state, q)) return SearchResult::NoPath;
    return ResultOf(FindAStarPath(ViewOf(state->Area), q.StartX, q.StartY, q.GoalX, q.GoalY, state->Table,
                                  state->Heap, path));
}

// The optimal searches under state->Rule, on the Searcher's own records.
SearchResult OptimalSearch(SearcherState* state, const Query& q, PathList* path, double* length, bool everyCell) {
    if (length) *length = 0;
    if (!state || !state->Area) return Refuse(path);
    Begin(*state);
    const std::int32_t side = state->Area->Side;
    if (!InInnerArea(q.StartX, q.StartY, side) || !InInnerArea(q.GoalX, q.GoalY, side)) return Refuse(path);
    if (Apart(*state, q)) {
        if (path) path->Clear();
        return SearchResult::NoPath;
    }
    return ResultOf(FindOptimalPath(ViewOf(state->Area), state->Rule, q.StartX, q.StartY, q.GoalX, q.GoalY,
                                    state->Optimal, path, everyCell, length, &state->OptimalRecords));
}

// Whether the two cells are joined: by the region labels, or when they
// cannot be had by a jump point search without a path. A wall start may
// still lead out of its wall, hence the wall tests.
bool Joined(SearcherState* state, const Query& q) {
    if (state && state->Area) {
        if (const std::optional<bool> joined = ::Connected(state->Area, q.StartX, q.StartY, q.GoalX, q.GoalY)) {
            Begin(*state);
            return *joined;
        }
        const std::int32_t side = state->Area->Side;
        const AreaView view = ViewOf(state->Area);
        if (InInnerArea(q.StartX, q.StartY, side) && InInnerArea(q.GoalX, q.GoalY, side) &&
            (WallAt(view, q.StartX, q.StartY) || WallAt(view, q.GoalX, q.GoalY))) {
            Begin(*state);
            return false;
        }
    }
    return JumpSearch(state, q, nullptr, false) == SearchResult::Found;
}

SearchResult Run(SearcherState* state, SearchKind kind, const Query& query, PathList* path, double* length) {
    switch (kind) {
    case SearchKind::JumpPoints: return JumpSearch(state, query, path, false);
    case SearchKind::JumpCells: return JumpSearch(state, query, path, true);
    case SearchKind::AStar: return AStarSearch(state, query, path);
    case SearchKind::Optimal: return OptimalSearch(state, query, path, length, false);
    case SearchKind::OptimalCells: return OptimalSearch(state, query, path, length, true);
    }
    return Refuse(path);
}

}  // namespace

struct Searcher::State : SearcherState {
    using SearcherState::SearcherState;
};

Searcher::Searcher(AreaHandle area, CornerRule rule) : state_(new (std::nothrow) State(area, rule)) {}

Searcher::~Searcher() { delete state_; }

Searcher::Searcher(Searcher&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }

Searcher& Searcher::operator=(Searcher&& other) noexcept {
    if (this != &other) {
        delete state_;
        state_ = other.state_;
        other.state_ = nullptr;
    }
    return *this;
}

AreaHandle Searcher::Area() const { return state_ ? state_->Area : nullptr; }

CornerRule Searcher::Rule() const { return state_ ? state_->Rule : CornerRule::Corner; }

void Searcher::SetRule(CornerRule rule) {
    if (state_) state_->Rule = rule;
}

SearchResult Searcher::JumpPoints(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                                  PathList* path) {
    return Search(SearchKind::JumpPoints, Query{startX, startY, goalX, goalY}, path);
}

SearchResult Searcher::JumpCells(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                                 PathList* path) {
    return Search(SearchKind::JumpCells, Query{startX, startY, goalX, goalY}, path);
}

SearchResult Searcher::AStar(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                             PathList* path) {
    return Search(SearchKind::AStar, Query{startX, startY, goalX, goalY}, path);
}

SearchResult Searcher::Optimal(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                               PathList* path, double* length) {
    return Search(SearchKind::Optimal, Query{startX, startY, goalX, goalY}, path, length);
}

SearchResult Searcher::OptimalCells(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                    std::int32_t goalY, PathList* path, double* length) {
    return Search(SearchKind::OptimalCells, Query{startX, startY, goalX, goalY}, path, length);
}

// Every search goes through here, so that an edit of the area while it ran,
// outside the contract, drops its answer.
SearchResult Searcher::Search(SearchKind kind, const Query& query, PathList* path, double* length) {
    if (!state_ || !state_->Area) return Run(state_, kind, query, path, length);
    const EditWatch watch(*state_->Area);
    const SearchResult result = Run(state_, kind, query, path, length);
    if (!watch.Edited()) return result;
    if (path) path->Clear();
    if (length) *length = 0;
    return SearchResult::AreaEdited;
}

bool Searcher::Connected(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return Joined(state_, Query{x0, y0, x1, y1});
}

std::int64_t Searcher::LastRecords() const {
    if (!state_) return 0;
    return state_->OptimalRecords >= 0 ? state_->OptimalRecords : Hash_Count(state_->Table);
}

}  // namespace trailgrid
