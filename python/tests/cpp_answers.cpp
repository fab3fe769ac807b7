// The C++ answers the Python tests compare the module with: reads a grid of
// walls in numpy's (row, col) order and queries from standard input, places
// the grid as the module documents (cell (row, col) at (col + 1, row + 1),
// walls past the grid), and prints what the Searcher answers.
//
// Input: rows cols, then rows lines of '.' (free) and '@' (wall), then
// count, then count lines of: kind rule startRow startCol goalRow goalCol
// (kind and rule as the library's enums' numbers; kind 100 is LineOfSight
// between the two cells, 101 Smooth of OptimalCells' path under rule, 102
// the any-angle search with rule as its budget, 103 the same asking for the
// closest cell, 104 Find with rule as agent size x 10 + rule and every cell).
// Output, per query: status length points, then the points as row col
// pairs, all on one line (for 100: the answer, 0, no points; for 101: the
// smoothing's result, its Euclidean length and its points).
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "trailgrid/any_angle.h"
#include "trailgrid/searcher.h"

int main() {
    std::int64_t rows = 0, cols = 0;
    if (!(std::cin >> rows >> cols) || rows < 1 || cols < 1) return 2;
    std::int32_t side = 8;
    while (side < (rows > cols ? rows : cols) + 2) side *= 2;
    AreaHandle area = CreateArea(side);
    if (area == nullptr) return 3;
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (y > rows || x > cols) AddWall(x, y, area);
    for (std::int64_t r = 0; r < rows; ++r) {
        std::string line;
        if (!(std::cin >> line) || static_cast<std::int64_t>(line.size()) != cols) return 2;
        for (std::int64_t c = 0; c < cols; ++c)
            if (line[static_cast<std::size_t>(c)] == '@')
                AddWall(static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(r + 1), area);
    }
    std::int64_t count = 0;
    if (!(std::cin >> count)) return 2;
    trailgrid::Searcher searcher(area);
    PathList path;
    for (std::int64_t i = 0; i < count; ++i) {
        int kind = 0, rule = 0;
        std::int32_t sr = 0, sc = 0, gr = 0, gc = 0;
        if (!(std::cin >> kind >> rule >> sr >> sc >> gr >> gc)) return 2;
        if (kind < 102) searcher.SetRule(static_cast<trailgrid::CornerRule>(rule));
        if (kind == 100) {
            std::printf("%d 0 0\n", trailgrid::LineOfSight(area, sc + 1, sr + 1, gc + 1, gr + 1) ? 1 : 0);
            continue;
        }
        if (kind == 101) {
            PathList cells, smooth;
            searcher.Search(trailgrid::SearchKind::OptimalCells, trailgrid::Query{sc + 1, sr + 1, gc + 1, gr + 1},
                            &cells);
            const trailgrid::SmoothResult result = trailgrid::Smooth(area, cells, &smooth);
            std::printf("%d %.17g %zu", static_cast<int>(result), trailgrid::EuclideanLength(smooth), smooth.size());
            for (const PathPoint& p : smooth) std::printf(" %d %d", p.Y - 1, p.X - 1);
            std::printf("\n");
            continue;
        }
        if (kind == 104) {
            trailgrid::SearchOptions options;
            options.Rule = static_cast<trailgrid::CornerRule>(rule % 10);
            options.AgentSize = rule / 10;
            options.EveryCell = true;
            const trailgrid::SearchAnswer answer =
                searcher.Find(trailgrid::Query{sc + 1, sr + 1, gc + 1, gr + 1}, options, &path);
            std::printf("%d %.17g %zu", static_cast<int>(answer.Result), answer.Length, path.size());
            for (const PathPoint& p : path) std::printf(" %d %d", p.Y - 1, p.X - 1);
            std::printf("\n");
            continue;
        }
        if (kind == 102 || kind == 103) {
            trailgrid::AnyAngleSearcher any(area);
            trailgrid::AnyAngleOptions options;
            options.Budget = rule;
            options.ClosestIfUnreachable = kind == 103;
            std::vector<trailgrid::AnyAnglePoint> points;
            const trailgrid::AnyAngleAnswer answer =
                any.Find(trailgrid::Query{sc + 1, sr + 1, gc + 1, gr + 1}, options, &points);
            // status: the result, + 10 when closest, + 20 when the budget ran out
            std::printf("%d %.17g %zu", static_cast<int>(answer.Result) + (answer.Closest ? 10 : 0) +
                                            (answer.BudgetSpent ? 20 : 0),
                        answer.Length, points.size());
            for (const trailgrid::AnyAnglePoint& p : points) std::printf(" %.17g %.17g", p.Y - 1, p.X - 1);
            std::printf("\n");
            continue;
        }
        double length = 0;
        const trailgrid::SearchResult result = searcher.Search(static_cast<trailgrid::SearchKind>(kind),
                                                               trailgrid::Query{sc + 1, sr + 1, gc + 1, gr + 1},
                                                               &path, &length);
        std::printf("%d %.17g %zu", static_cast<int>(result), length, path.size());
        for (const PathPoint& p : path) std::printf(" %d %d", p.Y - 1, p.X - 1);
        std::printf("\n");
    }
    DeleteArea(area);
    return 0;
}
