// Which record of the optimal search holds a cell: a table of slots in
// pages of 64 x 64 cells, made when a search first reaches them and kept
// for the next searches on an area of the same side.
#ifndef TRAILGRID_OPTIMAL_NODE_TABLE_H
#define TRAILGRID_OPTIMAL_NODE_TABLE_H

#include <cstdint>
#include <memory>
#include <vector>

// NB: a slot holds the number of the search that wrote it (high 32 bits)
// and a record number. It is never cleared: a slot of an earlier search
// reads as empty, so a new search needs no reset and a new cell's test
// reads the slot alone, not the record it might name.
struct OptimalNodeTable {
    std::int32_t Side = 0;
    std::int32_t PagesPerRow = 0;
    std::uint32_t Search = 0;  // this search's number; 0 is no search's
    std::vector<std::unique_ptr<std::uint64_t[]>> Pages;
};

inline constexpr std::int32_t PageShift = 6;
inline constexpr std::int32_t PageMask = (1 << PageShift) - 1;

// Begins a search on an area of side [8 or more]: keeps the pages when the
// side is unchanged, and clears them only when the search numbers wrap.
// May throw std::bad_alloc.
void PrepareNodeTable(OptimalNodeTable& table, std::int32_t side);

// The slot of cell (x, y) [inside the area], making its page on first use.
// May throw std::bad_alloc.
[[gnu::always_inline]] inline std::uint64_t& NodeSlot(OptimalNodeTable& table, std::int32_t x, std::int32_t y) {
    std::unique_ptr<std::uint64_t[]>& page =
        table.Pages[static_cast<std::size_t>(y >> PageShift) * static_cast<std::size_t>(table.PagesPerRow) +
                    static_cast<std::size_t>(x >> PageShift)];
    if (!page) page = std::make_unique<std::uint64_t[]>(std::size_t{1} << (2 * PageShift));
    return page[static_cast<std::size_t>(((y & PageMask) << PageShift) | (x & PageMask))];
}

// Whether slot names a record of this search, and the slot that names record.
inline bool NamesRecord(const OptimalNodeTable& table, std::uint64_t slot) { return slot >> 32 == table.Search; }
inline std::uint64_t SlotFor(const OptimalNodeTable& table, std::uint32_t record) {
    return std::uint64_t{table.Search} << 32 | record;
}

#endif
