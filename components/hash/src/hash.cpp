#include "trailgrid/hash.h"

#include <cstdlib>
#include <cstring>

#include "trailgrid/fault_point.h"

// Open addressing with linear probing over a power-of-two slot array, at
// most half full. Records live in fixed blocks that never move, so their
// addresses stay valid while the slot array grows.
//
// NB: a search makes and frees one table per call. Freed tables are kept
// (one per thread) and handed out again by Hash_New after a reset that costs
// O(records), not O(slots), so a search does not pay for allocating and
// zeroing a large table every time.

namespace {

struct Slot {
    std::int32_t X;
    std::int32_t Y;
    SearchNode* Record;  // null: empty
};

constexpr std::int32_t RecordsPerBlock = 1024;
constexpr std::uint32_t MinimumSlots = 1024;
// Larger tables are released instead of kept for the next search.
constexpr std::uint64_t LargestKeptSlots = std::uint64_t{1} << 20;

std::uint32_t HomeSlot(std::int32_t x, std::int32_t y, std::uint32_t shift) {
    const std::uint64_t key = static_cast<std::uint32_t>(x) | (std::uint64_t{static_cast<std::uint32_t>(y)} << 32);
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

}  // namespace

struct TrailgridHash {
    std::int32_t Side;
    std::uint32_t Mask;   // slot count - 1
    std::uint32_t Shift;  // 64 - log2(slot count)
    std::uint32_t Count;
    Slot* Slots;
    SearchNode** Blocks;
    std::uint32_t BlockCount;     // blocks allocated
    std::uint32_t BlockCapacity;  // entries of Blocks
};

namespace {

struct KeptTable {
    TrailgridHash* Table = nullptr;
    ~KeptTable();
};

thread_local KeptTable kept;

void Release(TrailgridHash* table) {
    for (std::uint32_t i = 0; i < table->BlockCount; ++i) std::free(table->Blocks[i]);
    std::free(table->Blocks);
    std::free(table->Slots);
    std::free(table);
}

KeptTable::~KeptTable() {
    if (Table) Release(Table);
}

bool AllocateSlots(TrailgridHash* table, std::uint32_t count) {
    auto* slots = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    if (!slots) return false;
    table->Slots = slots;
    table->Mask = count - 1;
    table->Shift = 64 - static_cast<std::uint32_t>(__builtin_ctz(count));
    return true;
}

void PlaceInSlots(TrailgridHash* table, SearchNode* record) {
    std::uint32_t i = HomeSlot(record->X, record->Y, table->Shift);
    while (table->Slots[i].Record) i = (i + 1) & table->Mask;
    table->Slots[i] = Slot{record->X, record->Y, record};
}

bool GrowSlots(TrailgridHash* table) {
    const std::uint64_t count = std::uint64_t{table->Mask} + 1;
    if (count >= (std::uint64_t{1} << 31)) return false;
    Slot* old = table->Slots;
    if (!AllocateSlots(table, static_cast<std::uint32_t>(count * 2))) return false;
    for (std::uint64_t i = 0; i < count; ++i)
        if (old[i].Record) PlaceInSlots(table, old[i].Record);
    std::free(old);
    return true;
}

// The slot for the next record, allocating a block when the last one is full.
SearchNode* NextRecord(TrailgridHash* table) {
    const std::uint32_t block = table->Count / RecordsPerBlock;
    if (block == table->BlockCount) {
        if (table->BlockCount == table->BlockCapacity) {
            const std::uint32_t capacity = table->BlockCapacity ? table->BlockCapacity * 2 : 16;
            auto* blocks = static_cast<SearchNode**>(std::realloc(table->Blocks, capacity * sizeof(SearchNode*)));
            if (!blocks) return nullptr;
            table->Blocks = blocks;
            table->BlockCapacity = capacity;
        }
        auto* records = static_cast<SearchNode*>(std::malloc(RecordsPerBlock * sizeof(SearchNode)));
        if (!records) return nullptr;
        table->Blocks[table->BlockCount++] = records;
    }
    return &table->Blocks[block][table->Count % RecordsPerBlock];
}

// Empties a kept table in O(records): only the slots that hold a record are
// cleared, each found from its home slot by its record address (a crowded
// table is cleared whole instead).
void Reset(TrailgridHash* table) {
    if (std::uint64_t{table->Count} * 8 > std::uint64_t{table->Mask} + 1) {
        std::memset(table->Slots, 0, (std::size_t{table->Mask} + 1) * sizeof(Slot));
        table->Count = 0;
        return;
    }
    for (std::uint32_t n = 0; n < table->Count; ++n) {
        const SearchNode* record = &table->Blocks[n / RecordsPerBlock][n % RecordsPerBlock];
        std::uint32_t i = HomeSlot(record->X, record->Y, table->Shift);
        while (table->Slots[i].Record != record) i = (i + 1) & table->Mask;
        table->Slots[i].Record = nullptr;
    }
    table->Count = 0;
}

}  // namespace

extern "C" TRAILGRID_HASH_API HashHandle Hash_New(std::int32_t sizing, std::int32_t, std::int32_t side) {
    if (side < 1 || FaultPoint(FaultSite::HashNew)) return nullptr;
    if (TrailgridHash* table = kept.Table) {
        kept.Table = nullptr;
        table->Side = side;
        return table;
    }
    auto* table = static_cast<TrailgridHash*>(std::calloc(1, sizeof(TrailgridHash)));
    if (!table) return nullptr;
    table->Side = side;
    std::uint32_t slots = MinimumSlots;
    while (slots < (1u << 20) && slots < static_cast<std::uint32_t>(sizing > 0 ? sizing : 0) * 32u) slots *= 2;
    if (!AllocateSlots(table, slots)) {
        std::free(table);
        return nullptr;
    }
    return table;
}

extern "C" TRAILGRID_HASH_API SearchNode* Hash_Add(HashHandle table, std::int32_t x, std::int32_t y,
                                                   std::int32_t F, std::int32_t G, std::int32_t X,
                                                   std::int32_t Y, std::int32_t State,
                                                   std::int32_t Direction, SearchNode* Parent,
                                                   std::int32_t Spare) {
    if (!table || x < 0 || y < 0 || x >= table->Side || y >= table->Side) return nullptr;
    if (FaultPoint(FaultSite::HashAdd)) return nullptr;
    if (std::uint64_t{table->Count + 1} * 2 > std::uint64_t{table->Mask} + 1 && !GrowSlots(table))
        return nullptr;
    SearchNode* record = NextRecord(table);
    if (!record) return nullptr;
    *record = SearchNode{F, G, X, Y, State, Direction, Parent, Spare};
    ++table->Count;
    std::uint32_t i = HomeSlot(x, y, table->Shift);
    while (table->Slots[i].Record) i = (i + 1) & table->Mask;
    table->Slots[i] = Slot{x, y, record};
    return record;
}

extern "C" TRAILGRID_HASH_API SearchNode* Hash_Search(HashHandle table, std::int32_t x, std::int32_t y) {
    if (!table) return nullptr;
    std::uint32_t i = HomeSlot(x, y, table->Shift);
    for (;;) {
        const Slot& slot = table->Slots[i];
        if (!slot.Record) return nullptr;
        if (slot.X == x && slot.Y == y) return slot.Record;
        i = (i + 1) & table->Mask;
    }
}

extern "C" TRAILGRID_HASH_API void Hash_Free(HashHandle table) {
    if (!table) return;
    if (kept.Table || std::uint64_t{table->Mask} + 1 > LargestKeptSlots) {
        Release(table);
        return;
    }
    Reset(table);
    kept.Table = table;
}

extern "C" TRAILGRID_HASH_API std::int32_t SuperiorPower2(std::int32_t n) {
    if (n < 1) return 1;
    if (n > (1 << 30)) return 0;
    std::int32_t power = 1;
    while (power < n) power <<= 1;
    return power;
}
