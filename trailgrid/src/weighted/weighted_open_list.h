// The open list of the weighted searches: a 4-ary min-heap of record
// numbers under exact f costs. A record whose cost falls is pushed again;
// the stale entry is skipped when it comes out.
#ifndef TRAILGRID_WEIGHTED_OPEN_LIST_H
#define TRAILGRID_WEIGHTED_OPEN_LIST_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "weighted/weighted_cost.h"

struct WeightedEntry {
    double F;  // Cost as a length, to order most pairs without the exact test
    double G;  // of equal costs the deeper, nearer the goal, comes first
    WeightedCost Cost;
    std::uint32_t Record;
};

// NB: the lengths differ from the exact values by far less than 1e-12 of
// their size; only nearer ones need the exact test.
[[gnu::always_inline]] inline bool Before(const WeightedEntry& a, const WeightedEntry& b) {
    const double gap = a.F - b.F;
    const double margin = 1e-12 * (a.F + b.F) + 1e-12;
    if (gap < -margin) return true;
    if (gap > margin) return false;
    if (a.Cost != b.Cost) return Cheaper(a.Cost, b.Cost);
    return a.G > b.G;
}

using WeightedOpenList = std::vector<WeightedEntry>;

// May throw std::bad_alloc, leaving the list as it was.
[[gnu::always_inline]] inline void PushWeighted(WeightedOpenList& open, const WeightedEntry& entry) {
    open.push_back(entry);
    std::size_t at = open.size() - 1;
    while (at > 0) {
        const std::size_t parent = (at - 1) >> 2;
        if (!Before(entry, open[parent])) break;
        open[at] = open[parent];
        at = parent;
    }
    open[at] = entry;
}

// Removes and returns the first entry [the list is not empty].
[[gnu::always_inline]] inline WeightedEntry PopWeighted(WeightedOpenList& open) {
    const WeightedEntry top = open.front();
    const WeightedEntry last = open.back();
    open.pop_back();
    const std::size_t size = open.size();
    if (size == 0) return top;
    std::size_t at = 0;
    for (;;) {
        const std::size_t child = 4 * at + 1;
        if (child >= size) break;
        std::size_t best = child;
        const std::size_t end = child + 4 < size ? child + 4 : size;
        for (std::size_t c = child + 1; c < end; ++c)
            if (Before(open[c], open[best])) best = c;
        if (!Before(open[best], last)) break;
        open[at] = open[best];
        at = best;
    }
    open[at] = last;
    return top;
}

#endif
