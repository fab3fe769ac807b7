#include "trailgrid/hash.h"

#include <cstdlib>
#include <cstring>

#include "trailgrid/fault_point.h"

// Cells are indexed directly: the area is cut into pages of 16 x 16 cells,
// each an array of record numbers, made when its first record arrives. A
// search mostly reaches cells near those it reached before, so its lookups
// fall into few pages and cache lines, where a scattering hash would miss
// the cache on nearly every one. Records live in fixed blocks that never
// move, so their addresses stay valid while the table grows.
//
// NB: a search makes and frees one table per call. A freed table is kept
// (one per thread) with its pages and blocks, and handed out again by
// Hash_New for the same side after a reset that costs O(records), so a
// search pays neither for allocating nor for clearing a large table.

namespace {

constexpr std::int32_t PageShift = 4;
constexpr std::int32_t PageSide = 1 << PageShift;
constexpr std::int32_t CellsPerPage = PageSide * PageSide;
constexpr std::uint32_t RecordShift = 10;
constexpr std::uint32_t RecordsPerBlock = 1u << RecordShift;
// Tables holding more pages than this are released instead of kept.
constexpr std::uint64_t LargestKeptPages = 1u << 14;

// Entry of a cell in its page: 0 for none, else the record's number + 1.
using Entry = std::uint32_t;

}  // namespace

struct TrailgridHash {
    std::int32_t Side;
    std::int64_t PagesPerRow;
    Entry** Pages;  // PagesPerRow x PagesPerRow, null until used
    std::uint64_t PageCount;
    // Directory index of every page made, so that releasing a table costs
    // O(pages made) even when the directory of a huge area is mostly empty.
    std::uint64_t* UsedPages;
    std::uint64_t UsedCapacity;
    SearchNode** Blocks;
    std::uint32_t BlockCount;     // blocks allocated
    std::uint32_t BlockCapacity;  // entries of Blocks
    std::uint32_t Count;          // records stored
};

namespace {

// NB: the kept table and whether its thread is ending are trivially
// destructible, so that destructors that run after the release below as the
// thread ends (a thread_local Searcher's) may still read them; a table freed
// then is released, not kept for a thread that has ended.
thread_local TrailgridHash* keptTable = nullptr;
thread_local bool threadEnding = false;

// Releases the kept table as its thread ends. Armed only when a table is
// kept: thread_locals made after that end before it and may still leave it
// a table; those made before end after it and find the thread ending.
struct KeptTableRelease {
    ~KeptTableRelease();
    void Arm() {}
};

thread_local KeptTableRelease keptTableRelease;

void Release(TrailgridHash* table) {
    for (std::uint64_t i = 0; i < table->PageCount; ++i) std::free(table->Pages[table->UsedPages[i]]);
    std::free(table->UsedPages);
    std::free(table->Pages);
    for (std::uint32_t i = 0; i < table->BlockCount; ++i) std::free(table->Blocks[i]);
    std::free(table->Blocks);
    std::free(table);
}

KeptTableRelease::~KeptTableRelease() {
    if (keptTable) Release(keptTable);
    keptTable = nullptr;
    threadEnding = true;
}

bool InSide(const TrailgridHash* table, std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(table->Side) &&
           static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(table->Side);
}

Entry*& PageOf(const TrailgridHash* table, std::int32_t x, std::int32_t y) {
    return table->Pages[(y >> PageShift) * table->PagesPerRow + (x >> PageShift)];
}

std::int32_t CellInPage(std::int32_t x, std::int32_t y) {
    return ((y & (PageSide - 1)) << PageShift) | (x & (PageSide - 1));
}

SearchNode* RecordNumbered(const TrailgridHash* table, std::uint32_t n) {
    return &table->Blocks[n >> RecordShift][n & (RecordsPerBlock - 1)];
}

// The slot for the next record, allocating a block when the last one is full.
SearchNode* NextRecord(TrailgridHash* table) {
    const std::uint32_t block = table->Count >> RecordShift;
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
    return RecordNumbered(table, table->Count);
}

// Makes the page of (x, y) and notes it; false when memory is short.
bool MakePage(TrailgridHash* table, std::int32_t x, std::int32_t y) {
    if (table->PageCount == table->UsedCapacity) {
        const std::uint64_t capacity = table->UsedCapacity ? table->UsedCapacity * 2 : 64;
        auto* used = static_cast<std::uint64_t*>(std::realloc(table->UsedPages, capacity * sizeof(std::uint64_t)));
        if (!used) return false;
        table->UsedPages = used;
        table->UsedCapacity = capacity;
    }
    auto* page = static_cast<Entry*>(std::calloc(CellsPerPage, sizeof(Entry)));
    if (!page) return false;
    const std::uint64_t index = static_cast<std::uint64_t>((y >> PageShift) * table->PagesPerRow + (x >> PageShift));
    table->Pages[index] = page;
    table->UsedPages[table->PageCount++] = index;
    return true;
}

// Empties a kept table in O(records): each record's X and Y lead to its
// entry, which is cleared; the pages stay for the next search. NB: a record
// whose X or Y no longer names its key (a caller changed it) does not find
// its entry, and then every page is cleared instead, so no entry outlives
// the search.
void Reset(TrailgridHash* table) {
    bool allFound = true;
    for (std::uint32_t n = 0; n < table->Count && allFound; ++n) {
        const SearchNode* record = RecordNumbered(table, n);
        Entry* page = InSide(table, record->X, record->Y) ? PageOf(table, record->X, record->Y) : nullptr;
        Entry* entry = page ? &page[CellInPage(record->X, record->Y)] : nullptr;
        if (entry && *entry == n + 1) *entry = 0;
        else allFound = false;
    }
    if (!allFound)
        for (std::uint64_t i = 0; i < table->PageCount; ++i)
            std::memset(table->Pages[table->UsedPages[i]], 0, CellsPerPage * sizeof(Entry));
    table->Count = 0;
}

}  // namespace

extern "C" TRAILGRID_HASH_API HashHandle Hash_New(std::int32_t, std::int32_t, std::int32_t side) {
    if (side < 1 || FaultPoint(FaultSite::HashNew)) return nullptr;
    if (TrailgridHash* table = keptTable) {
        keptTable = nullptr;
        if (table->Side == side) return table;
        Release(table);
    }
    auto* table = static_cast<TrailgridHash*>(std::calloc(1, sizeof(TrailgridHash)));
    if (!table) return nullptr;
    table->Side = side;
    table->PagesPerRow = (std::int64_t{side} + PageSide - 1) >> PageShift;
    table->Pages = static_cast<Entry**>(
        std::calloc(static_cast<std::size_t>(table->PagesPerRow * table->PagesPerRow), sizeof(Entry*)));
    if (!table->Pages) {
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
    if (!table || !InSide(table, x, y)) return nullptr;
    if (FaultPoint(FaultSite::HashAdd) || table->Count == UINT32_MAX) return nullptr;
    if (!PageOf(table, x, y) && !MakePage(table, x, y)) return nullptr;
    Entry* page = PageOf(table, x, y);
    SearchNode* record = NextRecord(table);
    if (!record) return nullptr;
    *record = SearchNode{F, G, X, Y, State, Direction, Parent, Spare};
    page[CellInPage(x, y)] = ++table->Count;
    return record;
}

extern "C" TRAILGRID_HASH_API SearchNode* Hash_Search(HashHandle table, std::int32_t x, std::int32_t y) {
    if (!table || !InSide(table, x, y)) return nullptr;
    const Entry* page = PageOf(table, x, y);
    if (!page) return nullptr;
    const Entry entry = page[CellInPage(x, y)];
    return entry ? RecordNumbered(table, entry - 1) : nullptr;
}

extern "C" TRAILGRID_HASH_API void Hash_Free(HashHandle table) {
    if (!table) return;
    if (keptTable || threadEnding || table->PageCount > LargestKeptPages) {
        Release(table);
        return;
    }
    Reset(table);
    keptTableRelease.Arm();
    keptTable = table;
}

extern "C" TRAILGRID_HASH_API void Hash_Clear(HashHandle table) {
    if (table) Reset(table);
}

extern "C" TRAILGRID_HASH_API std::int64_t Hash_Count(HashHandle table) {
    return table ? table->Count : 0;
}

extern "C" TRAILGRID_HASH_API std::int32_t SuperiorPower2(std::int32_t n) {
    if (n < 1) return 1;
    if (n > (1 << 30)) return 0;
    std::int32_t power = 1;
    while (power < n) power <<= 1;
    return power;
}
