// The node table and open list of the exports' two searches. An export call
// makes a set for itself and releases it however the call ends; a Searcher
// keeps one from query to query.
#ifndef TRAILGRID_CLASSIC_COMPONENTS_H
#define TRAILGRID_CLASSIC_COMPONENTS_H

#include <cstdint>

#include "trailgrid/hash.h"
#include "trailgrid/heap.h"

struct ClassicComponents {
    HashHandle Table = nullptr;
    HeapHandle Heap = nullptr;

    ClassicComponents() = default;
    ClassicComponents(const ClassicComponents&) = delete;
    ClassicComponents& operator=(const ClassicComponents&) = delete;
    ~ClassicComponents() {
        if (Heap) Heap_Free(Heap);
        if (Table) Hash_Free(Table);
    }

    // Made when missing. NB: the one sizing of a search's node table: by
    // the area's side.
    void MakeTable(std::int32_t side) {
        if (!Table) Table = Hash_New(side / 10, 15, side);
    }
    void MakeHeap() {
        if (!Heap) Heap = Heap_New();
    }

    // Empties what is held, so that a search starts from no records.
    void Clear() {
        if (Table) Hash_Clear(Table);
        if (Heap) Heap = Heap_Clear(Heap);
    }
};

#endif
