#include "trailgrid/heap.h"

#include <cstdlib>

#include "trailgrid/fault_point.h"

// The header and its slots are two allocations, so that the slots are a
// plain array that growth reallocates while the handle stays put. Each slot
// keeps its record's key beside the pointer, so that sifting compares slots
// without reading the records, which lie scattered in memory. A record's
// slot index is kept in its Spare field, which lets Heap_Heapify start from
// the record directly.
struct HeapSlot {
    std::uint64_t Key;
    SearchNode* Record;
};

struct TrailgridHeap {
    HeapSlot* Slots;
    std::int32_t Size;
    std::int32_t Capacity;
};

namespace {

constexpr std::int32_t InitialCapacity = 256;

std::size_t BytesFor(std::int64_t capacity) { return static_cast<std::size_t>(capacity) * sizeof(HeapSlot); }

// NB: smaller keys come first: F ascending, and among equal F the record
// with the larger G, the one closer to the goal, so that ties are broken
// towards finishing the search. Both are signed; flipping the sign bit
// orders them as unsigned.
std::uint64_t KeyOf(const SearchNode* record) {
    const std::uint32_t f = static_cast<std::uint32_t>(record->F) ^ 0x80000000u;
    const std::uint32_t g = static_cast<std::uint32_t>(record->G) ^ 0x80000000u;
    return (std::uint64_t{f} << 32) | ~g;
}

void Place(TrailgridHeap* heap, std::int32_t slot, HeapSlot entry) {
    heap->Slots[slot] = entry;
    entry.Record->Spare = slot;
}

// Returns the slot where the entry came to rest.
std::int32_t SiftUp(TrailgridHeap* heap, std::int32_t slot) {
    const HeapSlot entry = heap->Slots[slot];
    while (slot > 0) {
        const std::int32_t parent = (slot - 1) / 2;
        if (entry.Key >= heap->Slots[parent].Key) break;
        Place(heap, slot, heap->Slots[parent]);
        slot = parent;
    }
    Place(heap, slot, entry);
    return slot;
}

void SiftDown(TrailgridHeap* heap, std::int32_t slot) {
    const HeapSlot entry = heap->Slots[slot];
    const std::int32_t size = heap->Size;
    for (;;) {
        std::int32_t child = 2 * slot + 1;
        if (child >= size) break;
        // Which child is smaller is a coin toss; adding the comparison
        // spares the mispredicted branch.
        if (child + 1 < size) child += heap->Slots[child + 1].Key < heap->Slots[child].Key;
        if (heap->Slots[child].Key >= entry.Key) break;
        Place(heap, slot, heap->Slots[child]);
        slot = child;
    }
    Place(heap, slot, entry);
}

}  // namespace

extern "C" TRAILGRID_HEAP_API HeapHandle Heap_New() {
    if (FaultPoint(FaultSite::HeapNew)) return nullptr;
    auto* heap = static_cast<TrailgridHeap*>(std::malloc(sizeof(TrailgridHeap)));
    auto* slots = static_cast<HeapSlot*>(std::malloc(BytesFor(InitialCapacity)));
    if (!heap || !slots) {
        std::free(heap);
        std::free(slots);
        return nullptr;
    }
    *heap = TrailgridHeap{slots, 0, InitialCapacity};
    return heap;
}

extern "C" TRAILGRID_HEAP_API HeapHandle Heap_AddElement(HeapHandle heap, SearchNode* record) {
    if (!heap || !record || FaultPoint(FaultSite::HeapAddElement)) return nullptr;
    if (heap->Size == heap->Capacity) {
        if (heap->Capacity > INT32_MAX / 2) return nullptr;
        const std::int32_t capacity = heap->Capacity * 2;
        auto* grown = static_cast<HeapSlot*>(std::realloc(heap->Slots, BytesFor(capacity)));
        if (!grown) return nullptr;
        heap->Slots = grown;
        heap->Capacity = capacity;
    }
    heap->Slots[heap->Size] = HeapSlot{KeyOf(record), record};
    SiftUp(heap, heap->Size++);
    return heap;
}

extern "C" TRAILGRID_HEAP_API std::int32_t Heap_Size(HeapHandle heap) {
    return heap ? heap->Size : 0;
}

extern "C" TRAILGRID_HEAP_API SearchNode* Heap_GetMin(HeapHandle heap) {
    if (!heap || heap->Size == 0) return nullptr;
    SearchNode* min = heap->Slots[0].Record;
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
    if (slot < 0 || slot >= heap->Size || heap->Slots[slot].Record != record) return;
    heap->Slots[slot].Key = KeyOf(record);
    // A key that did not rise (its G changed with F unchanged) may have to sink.
    if (SiftUp(heap, slot) == slot) SiftDown(heap, slot);
}

extern "C" TRAILGRID_HEAP_API HeapHandle Heap_Clear(HeapHandle heap) {
    if (heap) heap->Size = 0;
    return heap;
}

extern "C" TRAILGRID_HEAP_API void Heap_Free(HeapHandle heap) {
    if (!heap) return;
    std::free(heap->Slots);
    std::free(heap);
}
