// Which record of the optimal search holds a cell: a table of record
// numbers in pages of 64 x 64 cells, made when a search first reaches them
// and kept for the next searches on an area of the same side.
#ifndef TRAILGRID_OPTIMAL_NODE_TABLE_H
#define TRAILGRID_OPTIMAL_NODE_TABLE_H

#include <cstdint>
#include <memory>
#include <vector>

struct OptimalNodeTable {
    std::int32_t Side = 0;
    std::int32_t PagesPerRow = 0;
    std::vector<std::unique_ptr<std::uint32_t[]>> Pages;
};

// NB: a slot is never cleared. It names a cell's record only while that
// number is below the search's record count and the record holds the cell,
// so a new search needs no reset and stale slots read as empty.
inline constexpr std::int32_t PageShift = 6;
inline constexpr std::int32_t PageMask = (1 << PageShift) - 1;

// Readies table for an area of side [8 or more]; keeps its pages when the
// side is unchanged. May throw std::bad_alloc.
void PrepareNodeTable(OptimalNodeTable& table, std::int32_t side);

// The slot of cell (x, y) [inside the area], making its page on first use.
// May throw std::bad_alloc.
[[gnu::always_inline]] inline std::uint32_t& NodeSlot(OptimalNodeTable& table, std::int32_t x, std::int32_t y) {
    std::unique_ptr<std::uint32_t[]>& page =
        table.Pages[static_cast<std::size_t>(y >> PageShift) * static_cast<std::size_t>(table.PagesPerRow) +
                    static_cast<std::size_t>(x >> PageShift)];
    if (!page) page = std::make_unique<std::uint32_t[]>(std::size_t{1} << (2 * PageShift));
    return page[static_cast<std::size_t>(((y & PageMask) << PageShift) | (x & PageMask))];
}

#endif
