// The searches that a Searcher shares with the exports, side by side.
#ifndef TRAILGRID_TESTS_EXPORT_KINDS_H
#define TRAILGRID_TESTS_EXPORT_KINDS_H

#include <cstdint>

#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

using ExportedSearch = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle,
                                        PathList*);
using SearcherMethod = trailgrid::SearchResult (trailgrid::Searcher::*)(std::int32_t, std::int32_t, std::int32_t,
                                                                        std::int32_t, PathList*);

struct ExportKind {
    trailgrid::SearchKind kind;
    ExportedSearch search;
    SearcherMethod method;
    const char* name;
};

inline const ExportKind exportKinds[] = {
    {trailgrid::SearchKind::JumpPoints, &JPS_ONLY, &trailgrid::Searcher::JumpPoints, "JumpPoints"},
    {trailgrid::SearchKind::JumpCells, &JPS_pathfind, &trailgrid::Searcher::JumpCells, "JumpCells"},
    {trailgrid::SearchKind::AStar, &A_pathfind, &trailgrid::Searcher::AStar, "AStar"},
};

#endif
