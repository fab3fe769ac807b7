// A program outside the tree, built as C++17 and as C++20 with -Wpedantic
// -Werror: creates an area, walls a cell and reads it back, walks a path
// with the header's own range-for, then searches with a Searcher and a batch,
// loads a map from its text, and asks for an any-angle path.
#include <trailgrid/any_angle.h>
#include <trailgrid/maps.h>
#include <trailgrid/searcher.h>
#include <trailgrid/trailgrid.h>

#include <cstdio>
#include <vector>

int main() {
    AreaHandle area = CreateArea(16);
    if (!area) return 1;
    AddWall(5, 5, area);
    bool ok = IsWall(5, 5, area) == 1 && IsWall(6, 5, area) == 0;
    trailgrid::Searcher searcher(area);
    PathList path;
    ok = ok && searcher.JumpPoints(1, 1, 14, 1, &path) == trailgrid::SearchResult::Found && path.size() == 2;
    const trailgrid::Query queries[] = {{1, 1, 14, 1}, {1, 1, 5, 5}};
    trailgrid::BatchResults results;
    ok = ok && trailgrid::SearchBatch(area, queries, 2, trailgrid::SearchKind::AStar, 2, results) == 2 &&
         results.Results[0] == trailgrid::SearchResult::Found && results.Results[1] == trailgrid::SearchResult::NoPath &&
         results.Offsets[1] == 14;
    trailgrid::AnyAngleSearcher anyAngle(area);
    std::vector<trailgrid::AnyAnglePoint> corners;
    const trailgrid::AnyAngleAnswer straight = anyAngle.Find({1, 1, 14, 3}, {}, &corners);
    ok = ok && straight.Result == trailgrid::SearchResult::Found && corners.size() == 2 &&
         trailgrid::LineOfSight(area, 1, 1, 14, 3);
    PathList legs;
    const trailgrid::SearchResult result =
        JPS_ONLY(2, 5, 9, 5, area, &legs) == 1 ? trailgrid::SearchResult::Found : trailgrid::SearchResult::NoPath;
    int points = 0;
    for (const PathPoint& p : legs) {
        ok = ok && IsWall(p.X, p.Y, area) == 0;
        ++points;
    }
    ok = ok && result == trailgrid::SearchResult::Found && points >= 2 && legs.front().X == 2 && legs.back().X == 9;
    DeleteArea(area);
    const trailgrid::MapResult map = trailgrid::AreaFromMapText("type octile\nheight 1\nwidth 3\nmap\n.@.\n");
    ok = ok && map.Status == trailgrid::MapStatus::Ok && AreaSide(map.Area) == 8 &&
         IsWall(map.Where.ToArea(PathPoint{1, 0}).X, map.Where.ToArea(PathPoint{1, 0}).Y, map.Area) == 1;
    DeleteArea(map.Area);
    std::puts(ok ? "consumer ok" : "consumer wrong");
    return ok ? 0 : 1;
}
