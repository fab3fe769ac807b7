#include "trailgrid/searcher.h"

#include <new>
#include <optional>

#include "area/area.h"
#include "area/edit_watch.h"
#include "area/fit_maps.h"
#include "area/region_labels.h"
#include "queries/field_call.h"
#include "queries/nearest_search.h"
#include "queries/options_search.h"
#include "queries/sliced_search.h"
#include "searcher/search_call.h"
#include "tables/jump_tables.h"
#include "terrainqueries/weighted_agent.h"
#include "terrainqueries/weighted_closest.h"
#include "terrainqueries/weighted_field.h"
#include "terrainqueries/weighted_nearest.h"
#include "terrainqueries/weighted_slices.h"
#include "trailgrid/hash.h"

namespace trailgrid {

namespace {

// What a Searcher keeps between searches. NB: the table and the open list
// are made at the first search that needs them, as the exports make theirs,
// so that a Searcher that cannot have them reports it the way the exports
// do, on every search until it can.
struct SearcherState {
    TrailgridArea* Area;
    CornerRule Rule;
    ClassicComponents Classic;
    OptimalContext Optimal;
    WeightedContext Weighted;
    WeightedQueryScratch WeightedQueries;
    FieldScratch Field;
    SlicedSearch Sliced;
    WeightedSlices WeightedSliced;
    std::int64_t OptimalRecords = -1;  // the last search's records when it was optimal, else -1

    SearcherState(TrailgridArea* area, CornerRule rule) : Area(area), Rule(rule) {}
};

SearchResult RunSearch(SearcherState* state, SearchKind kind, CornerRule rule, const Query& query, PathList* path,
                       double* length, std::int32_t agentSize = 1, bool tables = false) {
    if (length) *length = 0;
    if (!state) {
        if (path) path->Clear();
        return SearchResult::RefusedEndpoints;
    }
    if (kind == SearchKind::WeightedPoints || kind == SearchKind::WeightedCells ||
        kind == SearchKind::WeightedAStarPoints || kind == SearchKind::WeightedAStarCells) {
        state->Classic.Clear();
        SearchOptions options;
        options.Rule = rule;
        options.EveryCell = kind == SearchKind::WeightedCells || kind == SearchKind::WeightedAStarCells;
        options.Terrain = kind == SearchKind::WeightedPoints || kind == SearchKind::WeightedCells
                              ? TerrainSearch::JumpPoints
                              : TerrainSearch::AStar;
        return RunWeightedSearch(state->Area, query, options, state->Weighted, state->Optimal, path, length,
                                 state->OptimalRecords);
    }
    if (kind == SearchKind::Optimal || kind == SearchKind::OptimalCells) {
        state->Classic.Clear();
        return RunOptimalSearch(kind, state->Area, query, rule, state->Optimal, path, length,
                                state->OptimalRecords, agentSize, tables);
    }
    state->OptimalRecords = -1;
    return RunClassicSearch(kind, state->Area, query, state->Classic, path, LabelCheck::Ask);
}

// Whether the two cells are joined: by the region labels, or when they
// cannot be had by a jump point search without a path. A wall start may
// still lead out of its wall, hence the wall tests.
bool Joined(SearcherState* state, const Query& q) {
    if (state && state->Area) {
        if (const std::optional<bool> joined = ::Connected(state->Area, q.StartX, q.StartY, q.GoalX, q.GoalY)) {
            state->OptimalRecords = -1;
            state->Classic.Clear();
            return *joined;
        }
        const std::int32_t side = state->Area->Side;
        const AreaView view = ViewOf(state->Area);
        if (InInnerArea(q.StartX, q.StartY, side) && InInnerArea(q.GoalX, q.GoalY, side) &&
            (WallAt(view, q.StartX, q.StartY) || WallAt(view, q.GoalX, q.GoalY))) {
            state->OptimalRecords = -1;
            state->Classic.Clear();
            return false;
        }
    }
    return RunSearch(state, SearchKind::JumpPoints, CornerRule::Corner, q, nullptr, nullptr) == SearchResult::Found;
}

// An answer of the optimal family from run, dropped when the area was
// edited meanwhile; refused without an area.
template <class Run>
SearchAnswer WatchedAnswer(SearcherState* state, PathList* path, Run run) {
    if (!state || !state->Area) {
        if (path) path->Clear();
        SearchAnswer refused;
        refused.Result = SearchResult::RefusedEndpoints;
        return refused;
    }
    state->Classic.Clear();
    const EditWatch watch(*state->Area);
    SearchAnswer answer = run(*state);
    state->OptimalRecords = answer.Records;
    if (!watch.Edited()) return answer;
    if (path) path->Clear();
    answer.Result = SearchResult::AreaEdited;
    answer.Length = 0;
    answer.Reached = PathPoint{-1, -1};
    answer.Index = -1;
    return answer;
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
    return Watched(kind, Rule(), query, path, length);
}

SearchAnswer Searcher::Find(const Query& query, const SearchOptions& options, PathList* path) {
    SearchAnswer answer;
    if (options.Terrain != TerrainSearch::Ignored && options.AgentSize >= 2 && options.AgentSize <= LargestAgentSize)
        return WatchedAnswer(state_, path, [&](SearcherState& state) {
            return SearchWeightedAgent(state.Area, query, options, state.WeightedQueries, path);
        });
    if (options.Terrain != TerrainSearch::Ignored && options.ClosestIfUnreachable)
        return WatchedAnswer(state_, path, [&](SearcherState& state) {
            return SearchWeightedClosest(state.Area, query, options, state.Weighted, state.Optimal,
                                         state.WeightedQueries, path);
        });
    if (options.Terrain != TerrainSearch::Ignored) {
        answer.Result = Weighted(query, options, path, &answer.Length);
        answer.Records = LastRecords();
        if (answer.Result == SearchResult::Found) answer.Reached = PathPoint{query.GoalX, query.GoalY};
        return answer;
    }
    if (options.ClosestIfUnreachable || options.MaxRecords != SearchOptions::NoRecordLimit)
        return FindAsOptions(query, options, path);
    const SearchKind kind = options.EveryCell ? SearchKind::OptimalCells : SearchKind::Optimal;
    answer.Result = Watched(kind, options.Rule, query, path, &answer.Length, options.AgentSize, options.UseJumpTables);
    answer.Records = LastRecords();
    if (answer.Result == SearchResult::Found) answer.Reached = PathPoint{query.GoalX, query.GoalY};
    return answer;
}

bool Searcher::PrepareJumpTables(CornerRule rule) {
    return state_ && state_->Area && FreshJumpTable(state_->Area, rule) != nullptr;
}

SearchAnswer Searcher::FindAsOptions(const Query& query, const SearchOptions& options, PathList* path) {
    return WatchedAnswer(state_, path, [&](SearcherState& state) {
        return SearchAsOptions(state.Area, query, options, state.Optimal, path);
    });
}

SearchAnswer Searcher::FindNearest(PathPoint start, const PathPoint* goals, std::size_t count,
                                   const SearchOptions& options, PathList* path) {
    if (options.Terrain != TerrainSearch::Ignored)
        return WatchedAnswer(state_, path, [&](SearcherState& state) {
            return SearchWeightedNearestGoal(state.Area, start, goals, count, options, state.Weighted, state.Optimal,
                                             state.WeightedQueries, path);
        });
    return WatchedAnswer(state_, path, [&](SearcherState& state) {
        return SearchNearestGoal(state.Area, start, goals, count, options, state.Optimal, path);
    });
}

SearchAnswer Searcher::Field(const PathPoint* sources, std::size_t count, const SearchOptions& options,
                             const FieldBounds& bounds, double* distances, std::uint8_t* flow, std::size_t capacity) {
    if (options.Terrain != TerrainSearch::Ignored)
        return WatchedAnswer(state_, nullptr, [&](SearcherState& state) {
            return MakeWeightedField(state.Area, sources, count, options, bounds, distances, flow, capacity,
                                     state.WeightedQueries.Spread);
        });
    return WatchedAnswer(state_, nullptr, [&](SearcherState& state) {
        return MakeField(state.Area, sources, count, options, bounds, distances, flow, capacity, state.Field);
    });
}

SearchResult Searcher::Begin(const Query& query, const SearchOptions& options) {
    if (!state_) return SearchResult::RefusedEndpoints;
    // NB: a new Begin drops the search before it, of either kind.
    state_->Sliced.Active = false;
    state_->WeightedSliced.Active = false;
    if (options.Terrain != TerrainSearch::Ignored)
        return BeginWeightedSlices(state_->Area, query, options, state_->WeightedSliced);
    return BeginSliced(state_->Area, query, options, state_->Sliced);
}

SearchAnswer Searcher::Continue(std::int64_t records, PathList* path) {
    if (!state_) {
        if (path) path->Clear();
        SearchAnswer none;
        none.Result = SearchResult::NoSearch;
        return none;
    }
    if (state_->WeightedSliced.Active)
        return ContinueWeightedSlices(state_->Area, records, state_->WeightedSliced, path);
    return ContinueSliced(state_->Area, records, state_->Sliced, path);
}

SearchAnswer Searcher::FindFromNearest(const PathPoint* starts, std::size_t count, PathPoint goal,
                                       const SearchOptions& options, PathList* path) {
    if (options.Terrain != TerrainSearch::Ignored)
        return WatchedAnswer(state_, path, [&](SearcherState& state) {
            return SearchWeightedFromNearestStart(state.Area, starts, count, goal, options, state.Weighted,
                                                  state.Optimal, state.WeightedQueries, path);
        });
    return WatchedAnswer(state_, path, [&](SearcherState& state) {
        return SearchFromNearestStart(state.Area, starts, count, goal, options, state.Optimal, path);
    });
}

SearchResult Searcher::Watched(SearchKind kind, CornerRule rule, const Query& query, PathList* path,
                               double* length, std::int32_t agentSize, bool tables) {
    if (!state_ || !state_->Area) return RunSearch(state_, kind, rule, query, path, length, agentSize, tables);
    const EditWatch watch(*state_->Area);
    const SearchResult result = RunSearch(state_, kind, rule, query, path, length, agentSize, tables);
    if (!watch.Edited()) return result;
    if (path) path->Clear();
    if (length) *length = 0;
    return SearchResult::AreaEdited;
}

SearchResult Searcher::Weighted(const Query& query, const SearchOptions& options, PathList* path, double* length) {
    *length = 0;
    if (!state_ || !state_->Area) {
        if (path) path->Clear();
        if (state_) state_->OptimalRecords = 0;
        return SearchResult::RefusedEndpoints;
    }
    // NB: sizes outside [1 .. 32] are refused, never answered as if they
    // were not asked for; wider agents are Find's (SearchWeightedAgent).
    if (options.AgentSize != 1 || options.ClosestIfUnreachable || options.MaxRecords < 1) {
        if (path) path->Clear();
        state_->OptimalRecords = 0;
        return SearchResult::RefusedOptions;
    }
    state_->Classic.Clear();
    const EditWatch watch(*state_->Area);
    const SearchResult result =
        RunWeightedSearch(state_->Area, query, options, state_->Weighted, state_->Optimal, path, length,
                          state_->OptimalRecords);
    if (!watch.Edited()) return result;
    if (path) path->Clear();
    *length = 0;
    return SearchResult::AreaEdited;
}

bool Searcher::Connected(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return Joined(state_, Query{x0, y0, x1, y1});
}

std::int64_t Searcher::LastRecords() const {
    if (!state_) return 0;
    return state_->OptimalRecords >= 0 ? state_->OptimalRecords : Hash_Count(state_->Classic.Table);
}

}  // namespace trailgrid
