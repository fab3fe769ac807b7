// The open list of the optimal search: a 4-ary min-heap of record numbers
// under keys of the search's cost type, the deeper of two equal keys first.
// A record whose key falls is pushed again; the stale entry is skipped when
// it comes out, so the heap never moves an entry in place.
#ifndef TRAILGRID_OPTIMAL_OPEN_LIST_H
#define TRAILGRID_OPTIMAL_OPEN_LIST_H

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Cost>
struct OpenEntry {
    Cost Key;
    std::uint32_t Record;
    std::uint32_t Depth;  // the record's cost so far, coarsely: of equal keys the deeper is nearer the goal
};

template <class Cost>
inline bool Before(const OpenEntry<Cost>& a, const OpenEntry<Cost>& b) {
    return a.Key < b.Key || (a.Key == b.Key && a.Depth > b.Depth);
}

template <class Cost>
using OptimalOpenList = std::vector<OpenEntry<Cost>>;

// May throw std::bad_alloc, leaving the list as it was.
template <class Cost>
[[gnu::always_inline]] inline void PushOpen(OptimalOpenList<Cost>& open, OpenEntry<Cost> entry) {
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

// Removes and returns the entry of least key [the list is not empty].
template <class Cost>
[[gnu::always_inline]] inline OpenEntry<Cost> PopOpen(OptimalOpenList<Cost>& open) {
    const OpenEntry<Cost> top = open.front();
    const OpenEntry<Cost> last = open.back();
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
