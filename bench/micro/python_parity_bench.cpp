// The C++ side of the Python module's overhead figures (python/bench/speed.py):
// the same map, placed as the module places an array, and the same queries,
// searched one at a time with Searcher::Find and as one single-threaded
// SearchBatch.
//
//   python_parity_bench [benchmark flags] MAP QUERIES
//
// MAP is a .map file; QUERIES has one "startRow startCol goalRow goalCol"
// per line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "trailgrid/searcher.h"

namespace {

AreaHandle area = nullptr;
std::vector<trailgrid::Query> queries;

// A .map file's walls at (col + 1, row + 1), the cells past it walls: the
// module's placement.
bool LoadMap(const char* path) {
    std::ifstream in(path);
    std::string word;
    std::int64_t rows = 0, cols = 0;
    while (in >> word && word != "map") {
        if (word == "height") in >> rows;
        if (word == "width") in >> cols;
    }
    if (rows < 1 || cols < 1) return false;
    std::int32_t side = 8;
    while (side < (rows > cols ? rows : cols) + 2) side *= 2;
    area = CreateArea(side);
    if (area == nullptr) return false;
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (y > rows || x > cols) AddWall(x, y, area);
    for (std::int64_t r = 0; r < rows; ++r) {
        std::string line;
        if (!(in >> line) || static_cast<std::int64_t>(line.size()) < cols) return false;
        for (std::int64_t c = 0; c < cols; ++c) {
            const char cell = line[static_cast<std::size_t>(c)];
            if (cell != '.' && cell != 'G' && cell != 'S')
                AddWall(static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(r + 1), area);
        }
    }
    return true;
}

bool LoadQueries(const char* path) {
    std::ifstream in(path);
    std::int32_t sr, sc, gr, gc;
    while (in >> sr >> sc >> gr >> gc) queries.push_back(trailgrid::Query{sc + 1, sr + 1, gc + 1, gr + 1});
    return !queries.empty();
}

void OneQueryAtATime(benchmark::State& state) {
    trailgrid::Searcher searcher(area);
    PathList path;
    std::size_t i = 0;
    for (auto _ : state) {
        const trailgrid::SearchAnswer answer = searcher.Find(queries[i], trailgrid::SearchOptions{}, &path);
        benchmark::DoNotOptimize(answer);
        if (++i == queries.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OneQueryAtATime);

void BatchOnOneThread(benchmark::State& state) {
    trailgrid::BatchResults results;
    for (auto _ : state) {
        trailgrid::SearchBatch(area, queries.data(), queries.size(), trailgrid::SearchKind::Optimal, 1, results);
        benchmark::DoNotOptimize(results.Points.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(queries.size()));
}
BENCHMARK(BatchOnOneThread);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 3 || !LoadMap(argv[1]) || !LoadQueries(argv[2])) {
        std::fprintf(stderr, "usage: python_parity_bench [benchmark flags] MAP QUERIES\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DeleteArea(area);
    return 0;
}
