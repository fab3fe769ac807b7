// The read-back of the exports' searches: their records' parent chain.
#ifndef TRAILGRID_NODE_CHAIN_H
#define TRAILGRID_NODE_CHAIN_H

#include <optional>

#include "path/read_back.h"
#include "trailgrid/hash.h"
#include "trailgrid/trailgrid.h"

// One point per record from the start's to goal into the empty path. May
// throw std::bad_alloc, leaving the path partly filled.
inline void ReadBackNodes(PathList& path, const SearchNode* goal) {
    ReadBackChain(
        path, goal, [](const SearchNode* record) { return PathPoint{record->X, record->Y}; },
        [](const SearchNode* record) -> std::optional<const SearchNode*> {
            if (!record->Parent) return std::nullopt;
            return record->Parent;
        });
}

#endif
