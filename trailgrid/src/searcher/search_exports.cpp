// The three search exports: each selects its area, makes its components for
// the call and runs the Searcher's own checks and search.
#include <cstdint>

#include "area/area.h"
#include "searcher/search_call.h"

namespace {

std::int32_t ExportSearch(trailgrid::SearchKind kind, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                          std::int32_t goalY, TrailgridArea* area, PathList* path) {
    if (area) SelectArea(area);
    ClassicComponents components;
    return RunClassicSearch(kind, area, trailgrid::Query{startX, startY, goalX, goalY}, components, path,
                            LabelCheck::Skip) == trailgrid::SearchResult::Found;
}

}  // namespace

extern "C" TRAILGRID_API std::int32_t JPS_ONLY(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                               std::int32_t goalY, AreaHandle area, PathList* path) {
    return ExportSearch(trailgrid::SearchKind::JumpPoints, startX, startY, goalX, goalY, area, path);
}

extern "C" TRAILGRID_API std::int32_t JPS_pathfind(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                                   std::int32_t goalY, AreaHandle area, PathList* path) {
    return ExportSearch(trailgrid::SearchKind::JumpCells, startX, startY, goalX, goalY, area, path);
}

extern "C" TRAILGRID_API std::int32_t A_pathfind(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                                 std::int32_t goalY, AreaHandle area, PathList* path) {
    return ExportSearch(trailgrid::SearchKind::AStar, startX, startY, goalX, goalY, area, path);
}
