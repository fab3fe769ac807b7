#include "searches.h"

std::string_view SearchName(SearchKind kind) {
    switch (kind) {
        case SearchKind::Jps: return "jps";
        case SearchKind::JpsFull: return "jps-full";
        case SearchKind::AStar: return "astar";
        case SearchKind::Optimal: return "optimal";
        case SearchKind::OptimalFull: return "optimal-full";
        case SearchKind::Smoothed: return "smoothed";
        case SearchKind::AnyAngle: return "any-angle";
    }
    return "";
}

std::optional<SearchKind> SearchByName(std::string_view name) {
    for (const SearchKind kind : NamedSearches)
        if (SearchName(kind) == name) return kind;
    return std::nullopt;
}

std::string_view RuleName(trailgrid::CornerRule rule) {
    return rule == trailgrid::CornerRule::Strict ? "strict" : "corner";
}

std::optional<trailgrid::CornerRule> RuleByName(std::string_view name) {
    for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict})
        if (RuleName(rule) == name) return rule;
    return std::nullopt;
}

bool IsOptimal(SearchKind kind) { return kind == SearchKind::Optimal || kind == SearchKind::OptimalFull; }

bool IsAnyAngle(SearchKind kind) { return kind == SearchKind::Smoothed || kind == SearchKind::AnyAngle; }

SearchFunction LibrarySearch(SearchKind kind) {
    switch (kind) {
        case SearchKind::Jps: return JPS_ONLY;
        case SearchKind::JpsFull: return JPS_pathfind;
        case SearchKind::AStar: return A_pathfind;
        case SearchKind::Optimal:
        case SearchKind::OptimalFull:
        case SearchKind::Smoothed:
        case SearchKind::AnyAngle: return nullptr;
    }
    return nullptr;
}

trailgrid::SearchKind SearcherKind(SearchKind kind) {
    switch (kind) {
        case SearchKind::Jps: return trailgrid::SearchKind::JumpPoints;
        case SearchKind::JpsFull: return trailgrid::SearchKind::JumpCells;
        case SearchKind::AStar: return trailgrid::SearchKind::AStar;
        case SearchKind::Optimal: return trailgrid::SearchKind::Optimal;
        case SearchKind::OptimalFull: return trailgrid::SearchKind::OptimalCells;
        case SearchKind::Smoothed:
        case SearchKind::AnyAngle: return trailgrid::SearchKind::Optimal;
    }
    return trailgrid::SearchKind::JumpPoints;
}

PathShape ShapeOf(SearchKind kind) {
    return kind == SearchKind::Jps || kind == SearchKind::Optimal ? PathShape::Legs : PathShape::Steps;
}

CornerRule StepRuleOf(SearchKind kind, trailgrid::CornerRule rule) {
    return (IsOptimal(kind) || IsAnyAngle(kind)) && rule == trailgrid::CornerRule::Strict ? CornerRule::BothFree : CornerRule::OneSideFree;
}

std::optional<std::int64_t> SearchCost(SearchKind kind, std::int64_t straightSteps, std::int64_t diagonalSteps) {
    if (IsOptimal(kind) || IsAnyAngle(kind)) return std::nullopt;
    return 10 * straightSteps + (kind == SearchKind::AStar ? 14 : 20) * diagonalSteps;
}
