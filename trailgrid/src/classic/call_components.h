// The node table and open list that one exported search call makes for
// itself, released however the call ends.
#ifndef TRAILGRID_CALL_COMPONENTS_H
#define TRAILGRID_CALL_COMPONENTS_H

#include <cstdint>

#include "trailgrid/hash.h"
#include "trailgrid/heap.h"

struct CallComponents {
    HashHandle Table = nullptr;
    HeapHandle Heap = nullptr;

    CallComponents() = default;
    CallComponents(const CallComponents&) = delete;
    CallComponents& operator=(const CallComponents&) = delete;
    ~CallComponents() {
        if (Heap) Heap_Free(Heap);
        if (Table) Hash_Free(Table);
    }

    // The searches size their tables by the area's side.
    void MakeTable(std::int32_t side) { Table = Hash_New(side / 10, 15, side); }
    void MakeHeap() { Heap = Heap_New(); }
};

#endif
