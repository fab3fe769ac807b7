// Node table: the SearchNode records of one search, keyed by cell (x, y).
// It owns the records; their addresses stay fixed until Hash_Free.
#ifndef TRAILGRID_HASH_H
#define TRAILGRID_HASH_H

#include <cstdint>

#include "trailgrid/search_node.h"

#if defined(TRAILGRID_HASH_BUILDING)
#define TRAILGRID_HASH_API __attribute__((visibility("default")))
#else
#define TRAILGRID_HASH_API
#endif

typedef struct TrailgridHash* HashHandle;

extern "C" {

// A new, empty table for an area of side x side cells; every key with
// 0 <= x, y < side is accepted. sizing (the searches pass side / 10) and the
// second argument are hints only. Returns 0 when it cannot be allocated.
TRAILGRID_HASH_API HashHandle Hash_New(std::int32_t sizing, std::int32_t hint, std::int32_t side);

// Stores a record with exactly these field values under key (x, y) [not yet
// present] and returns its address, or 0 when it cannot be stored.
TRAILGRID_HASH_API SearchNode* Hash_Add(HashHandle table, std::int32_t x, std::int32_t y,
                                        std::int32_t F, std::int32_t G, std::int32_t X,
                                        std::int32_t Y, std::int32_t State, std::int32_t Direction,
                                        SearchNode* Parent, std::int32_t Spare);

// The record stored under (x, y), or 0.
TRAILGRID_HASH_API SearchNode* Hash_Search(HashHandle table, std::int32_t x, std::int32_t y);

// Releases the table and every record in it.
TRAILGRID_HASH_API void Hash_Free(HashHandle table);

// Empties the table in O(records), keeping its storage for the records to
// come; the addresses of the records it held become invalid.
TRAILGRID_HASH_API void Hash_Clear(HashHandle table);

// Number of records stored; 0 for a null table.
TRAILGRID_HASH_API std::int64_t Hash_Count(HashHandle table);

// The smallest power of two not below n: 1 for n below 1, and 0 when n is
// above 2^30, since no 32-bit power of two is then large enough.
TRAILGRID_HASH_API std::int32_t SuperiorPower2(std::int32_t n);

}  // extern "C"

#endif
