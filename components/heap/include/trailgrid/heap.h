// Open list: a binary min-heap of SearchNode pointers keyed by F. It never
// owns, copies or frees a record.
#ifndef TRAILGRID_HEAP_H
#define TRAILGRID_HEAP_H

#include <cstdint>

#include "trailgrid/search_node.h"

#if defined(TRAILGRID_HEAP_BUILDING)
#define TRAILGRID_HEAP_API __attribute__((visibility("default")))
#else
#define TRAILGRID_HEAP_API
#endif

typedef struct TrailgridHeap* HeapHandle;

extern "C" {

// A new, empty heap, or 0 when it cannot be allocated.
TRAILGRID_HEAP_API HeapHandle Heap_New();

// Adds record [not already held]. Returns the handle to use from now on (the
// heap may move when it grows), or 0 when it cannot grow; the old handle then
// stays valid and unchanged.
TRAILGRID_HEAP_API HeapHandle Heap_AddElement(HeapHandle heap, SearchNode* record);

// Number of records held.
TRAILGRID_HEAP_API std::int32_t Heap_Size(HeapHandle heap);

// Takes out and returns a record of smallest F [Heap_Size must be non-zero].
TRAILGRID_HEAP_API SearchNode* Heap_GetMin(HeapHandle heap);

// Restores the order after the F of a held record was lowered in place.
// O(log n): the record's slot is kept in its Spare field.
TRAILGRID_HEAP_API void Heap_Heapify(HeapHandle heap, SearchNode* record);

// Empties the heap; returns its handle.
TRAILGRID_HEAP_API HeapHandle Heap_Clear(HeapHandle heap);

// Releases the heap's own storage; the records it held stay valid.
TRAILGRID_HEAP_API void Heap_Free(HeapHandle heap);

}  // extern "C"

#endif
