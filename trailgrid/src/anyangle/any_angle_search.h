// The exact any-angle search: an interval search in the manner of Anya
// (Harabor, Grastien, Oz and Aksakalli, JAIR 2016) under the model of
// trailgrid/any_angle.h. Its nodes are intervals of a horizontal grid line
// with a root, the last turning point of the paths that reach them; the
// roots are the start's centre and corners of walls.
#ifndef TRAILGRID_ANY_ANGLE_SEARCH_H
#define TRAILGRID_ANY_ANGLE_SEARCH_H

#include <cstdint>
#include <vector>

#include "anyangle/corner_table.h"
#include "area/area_view.h"
#include "trailgrid/any_angle.h"

struct AnyAngleInterval {
    double Left, Right;  // positions on line Line, Left <= Right
    std::int32_t Line;
    bool OpenLeft, OpenRight;  // the end itself is no free point
    std::int32_t Root;         // index of the root record
    std::int32_t Flat;         // 0: the root lies off the line; else the direction (+1, -1) the flat runs
    double G;                  // cost to the root
};

struct AnyAngleRoot {
    double X, Y;
    double G;
    std::int32_t Parent;  // -1 for the start
};

// Kept from query to query by one searcher.
struct AnyAngleContext {
    std::vector<AnyAngleInterval> Nodes;
    std::vector<AnyAngleRoot> Roots;
    struct Open {
        double F;
        // NB: 32 bits keep an entry at 16 bytes; a query would need 64 GB
        // of open list to wrap them.
        std::uint32_t Order;
        std::int32_t Node;  // -1 - root index for a goal entry
    };
    std::vector<Open> Heap;
    // The successors of the interval being expanded, with their estimates,
    // before they are queued.
    struct Successor {
        AnyAngleInterval Node;
        double F;
    };
    std::vector<Successor> Pending;
    CornerTable Corners;
    std::vector<trailgrid::AnyAnglePoint> Points;  // a path read back where the caller wants none
    std::int64_t Order = 0;
};

struct AnyAngleRun {
    trailgrid::SearchResult Result = trailgrid::SearchResult::NoPath;
    double Length = 0;
    std::int64_t Expanded = 0;
    bool BudgetSpent = false;
};

// The shortest path from the centre of cell start to the centre of cell
// goal [both inner cells] into path (its vertices), expanding at most
// budget intervals (0: no limit).
AnyAngleRun AnyAngleSearch(const AreaView& area, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                           std::int32_t goalY, std::int64_t budget, AnyAngleContext& context,
                           std::vector<trailgrid::AnyAnglePoint>* path);

#endif
