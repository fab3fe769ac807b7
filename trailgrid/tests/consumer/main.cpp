// A program outside the tree: creates an area, walls a cell and reads it
// back, then searches it with a Searcher and a batch.
#include <trailgrid/searcher.h>
#include <trailgrid/trailgrid.h>

#include <cstdio>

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
    DeleteArea(area);
    std::puts(ok ? "consumer ok" : "consumer wrong");
    return ok ? 0 : 1;
}
