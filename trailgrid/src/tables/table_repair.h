// The repair of a jump table after a wall edit, by the build's row code
// (tables/row_code.h) over the parts of rows that the edit changes, instead
// of cell by cell.
#ifndef TRAILGRID_TABLE_REPAIR_H
#define TRAILGRID_TABLE_REPAIR_H

#include <cstdint>

#include "area/area_view.h"
#include "tables/jump_tables.h"

// The cells x0 .. x1 - 1, y0 .. y1 - 1 whose walls an edit may have changed
// [inside the border ring, not empty].
struct EditedRect {
    std::int32_t X0, Y0, X1, Y1;
};

// Makes table, right for the walls of area before the edit of rect, right
// for its walls now: first the row entries (east, west) of the rows through
// and beside rect, each over its free run between two walls; then, in one
// sweep each way, the column and diagonal entries of each row over the
// columns whose inputs changed, row after row while any entry changes.
// work counts the cells worked out; false when it passes limit (the table
// is then partly repaired, to be rebuilt). May throw std::bad_alloc.
bool RepairTableRows(TableEntry* table, RepairLines& lines, const AreaView& area, bool strict, EditedRect rect,
                     std::int64_t limit, std::int64_t& work);

#endif
