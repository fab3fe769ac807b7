#include "optimal_node_table.h"

void PrepareNodeTable(OptimalNodeTable& table, std::int32_t side) {
    if (table.Side == side) return;
    const std::int32_t perRow = (side + PageMask) >> PageShift;
    table.Pages.clear();
    table.Side = 0;
    table.Pages.resize(static_cast<std::size_t>(perRow) * static_cast<std::size_t>(perRow));
    table.Side = side;
    table.PagesPerRow = perRow;
}
