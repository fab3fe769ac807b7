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

struct Workload {
    // Reads the cells of area back from the library and labels its regions.
    Workload(std::string name, std::string source, std::int32_t mapWidth, std::int32_t mapHeight,
             std::int32_t offset, OwnedArea area, std::vector<Query> queries)
        : Name(std::move(name)), Source(std::move(source)), MapWidth(mapWidth), MapHeight(mapHeight),
          Offset(offset), Area(std::move(area)), Cells(Area.Read()), Regions(Cells),
          Queries(std::move(queries)) {}

    std::string Name;    // the map's file name, or what generated the area
    std::string Source;  // where the queries come from
    std::int32_t MapWidth;
    std::int32_t MapHeight;
    std::int32_t Offset;  // area cell (Offset, Offset) is map cell (0, 0)
    OwnedArea Area;
    Grid Cells;
    Connectivity Regions;
    std::vector<Query> Queries;  // in map coordinates
    // Terrain costs of the area's cells, row-major in area coordinates, as
    // laid into the area; empty while every cell costs 1.
    std::vector<std::uint8_t> Costs;
};

#endif
