// What one run of the runner measures: an area, the runner's own copy of
// its cells and regions, and the queries.
#ifndef TRAILGRID_BENCH_WORKLOAD_H
#define TRAILGRID_BENCH_WORKLOAD_H

#include <cstdint>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "connectivity.h"
#include "query.h"
#include "trailgrid/maps.h"

struct Workload {
    // Reads the cells of area back from the library and labels its regions.
    Workload(std::string name, std::string source, const trailgrid::MapPlacement& where, OwnedArea area,
             std::vector<Query> queries)
        : Name(std::move(name)), Source(std::move(source)), MapWidth(where.Width), MapHeight(where.Height),
          Where(where), Area(std::move(area)), Cells(Area.Read()), Regions(Cells), Queries(std::move(queries)) {}

    // Query q's endpoints in area coordinates.
    trailgrid::Query InArea(const Query& q) const {
        return Where.ToArea(trailgrid::Query{q.StartX, q.StartY, q.GoalX, q.GoalY});
    }

    std::string Name;    // the map's file name, or what generated the area
    std::string Source;  // where the queries come from
    std::int32_t MapWidth;
    std::int32_t MapHeight;
    trailgrid::MapPlacement Where;  // of the map in the area
    OwnedArea Area;
    Grid Cells;
    Connectivity Regions;
    std::vector<Query> Queries;  // in map coordinates
};

#endif
