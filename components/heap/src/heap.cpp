#include "trailgrid/heap.h"

#include <cstddef>
#include <cstdlib>

#include "trailgrid/fault_point.h"

// One allocation: the header followed by the slots, so growth is a single
// realloc and the handle moves with it. A record's slot index is kept in its
// Spare field, which lets Heap_Heapify start from the record directly.
struct TrailgridHeap {
    std::int32_t Size;
    std::int32_t Capacity;
    SearchNode* Slots[1];
};

namespace {

constexpr std::int32_t InitialCapacity = 256;

std::size_t BytesFor(std::int64_t capacity) {
    return offsetof(TrailgridHeap, Slots) + static_cast<std::size_t>(capacity) * sizeof(SearchNode*);
}

// NB: among equal F the record with the larger G comes first. It is the one
// closer to the goal, so ties are broken towards finishing the search.
bool Before(const SearchNode* a, const SearchNode* b) {
    return a->F < b->F || (a->F == b->F && a->G > b->G);
}

void Place(TrailgridHeap* heap, std::int32_t slot, SearchNode* record) {
    heap->Slots[slot] = record;
    record->Spare = slot;
}

void SiftUp(TrailgridHeap* heap, std::int32_t slot) {
    SearchNode* record = heap->Slots[slot];
    while (slot > 0) {
        const std::int32_t parent = (slot - 1) / 2;
        if (!Before(record, heap->Slots[parent])) break;
        Place(heap, slot, heap->Slots[parent]);
        slot = parent;
    }
    Place(heap, slot, record);
}

void SiftDown(TrailgridHeap* heap, std::int32_t slot) {
    SearchNode* record = heap->Slots[slot];
    const std::int32_t size = heap->Size;
    for (;;) {
        std::int32_t child = 2 * slot + 1;
        if (child >= size) break;
        if (child + 1 < size && Before(heap->Slots[child + 1], heap->Slots[child])) ++child;
        if (!Before(heap->Slots[child], record)) break;
        Place(heap, slot, heap->Slots[child]);
        slot = child;
    }
    Place(heap, slot, record);
}

}  // namespace

extern "C" TRAILGRID_HEAP_API HeapHandle Heap_New() {
    if (FaultPoint(FaultSite::HeapNew)) return nullptr;
    auto* heap = static_cast<TrailgridHeap*>(std::malloc(BytesFor(InitialCapacity)));
    if (!heap) return nullptr;
    heap->Size = 0;
    heap->Capacity = InitialCapacity;
    return heap;
}

extern "C" TRAILGRID_HEAP_API HeapHandle Heap_AddElement(HeapHandle heap, SearchNode* record) {
    if (!heap || !record || FaultPoint(FaultSite::HeapAddElement)) return nullptr;
    if (heap->Size == heap->Capacity) {
        if (heap->Capacity > INT32_MAX / 2) return nullptr;
        const std::int32_t capacity = heap->Capacity * 2;
        auto* grown = static_cast<TrailgridHeap*>(std::realloc(heap, BytesFor(capacity)));
        if (!grown) return nullptr;
        heap = grown;
        heap->Capacity = capacity;
    }
    heap->Slots[heap->Size] = record;
    SiftUp(heap, heap->Size++);
    return heap;
}

extern "C" TRAILGRID_HEAP_API std::int32_t Heap_Size(HeapHandle heap) {
    return heap ? heap->Size : 0;
}

extern "C" TRAILGRID_HEAP_API SearchNode* Heap_GetMin(HeapHandle heap) {
    if (!heap || heap->Size == 0) return nullptr;
    SearchNode* min = heap->Slots[0];
    const std::int32_t last = --heap->Size;
    if (last > 0) {
        heap->Slots[0] = heap->Slots[last];
        SiftDown(heap, 0);
    }
    return min;
}

extern "C" TRAILGRID_HEAP_API void Heap_Heapify(HeapHandle heap, SearchNode* record) {
    if (!heap || !record) return;
    const std::int32_t slot = record->Spare;
    if (slot < 0 || slot >= heap->Size || heap->Slots[slot] != record) return;
    SiftUp(heap, slot);
}

extern "C" TRAILGRID_HEAP_API HeapHandle Heap_Clear(HeapHandle heap) {
    if (heap) heap->Size = 0;
    return heap;
}

extern "C" TRAILGRID_HEAP_API void Heap_Free(HeapHandle heap) {
    std::free(heap);
}
