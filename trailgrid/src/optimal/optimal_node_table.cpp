#include "optimal/optimal_node_table.h"

#include <algorithm>

void PrepareNodeTable(OptimalNodeTable& table, std::int32_t side) {
    if (table.Side != side) {
        const std::int32_t perRow = (side + PageMask) >> PageShift;
        table.Pages.clear();
        table.Side = 0;
        table.Pages.resize(static_cast<std::size_t>(perRow) * static_cast<std::size_t>(perRow));
        table.Side = side;
        table.PagesPerRow = perRow;
    }
    if (++table.Search != 0) return;
    for (std::unique_ptr<std::uint64_t[]>& page : table.Pages)
        if (page) std::fill_n(page.get(), std::size_t{1} << (2 * PageShift), std::uint64_t{0});
    table.Search = 1;
}
