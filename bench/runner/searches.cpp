#include "searches.h"

std::string_view SearchName(SearchKind kind) {
    switch (kind) {
        case SearchKind::Jps: return "jps";
        case SearchKind::JpsFull: return "jps-full";
        case SearchKind::AStar: return "astar";
    }
    return "";
}

std::optional<SearchKind> SearchByName(std::string_view name) {
    for (const SearchKind kind : AllSearches)
        if (SearchName(kind) == name) return kind;
    return std::nullopt;
}

SearchFunction LibrarySearch(SearchKind kind) {
    switch (kind) {
        case SearchKind::Jps: return JPS_ONLY;
        case SearchKind::JpsFull: return JPS_pathfind;
        case SearchKind::AStar: return A_pathfind;
    }
    return nullptr;
}

PathShape ShapeOf(SearchKind kind) { return kind == SearchKind::Jps ? PathShape::Legs : PathShape::Steps; }

std::int64_t SearchCost(SearchKind kind, std::int64_t straightSteps, std::int64_t diagonalSteps) {
    return 10 * straightSteps + (kind == SearchKind::AStar ? 14 : 20) * diagonalSteps;
}
