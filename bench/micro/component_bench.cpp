// What the open list and the node table cost on a search-like workload:
// 10^5 records added and looked up in a 512-side table, and 10^5 heap
// cycles of push, lowered key and pop. Reported as time per operation (per_op).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "trailgrid/hash.h"
#include "trailgrid/heap.h"

namespace {

constexpr int Operations = 100000;
constexpr std::int32_t Side = 512;

std::vector<std::pair<std::int32_t, std::int32_t>> DistinctCells() {
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (std::int32_t y = 0; y < Side; ++y)
        for (std::int32_t x = 0; x < Side; ++x) cells.emplace_back(x, y);
    std::shuffle(cells.begin(), cells.end(), std::mt19937(1));
    cells.resize(Operations);
    return cells;
}

void NanosecondsPerOperation(benchmark::State& state, std::int64_t operationsPerIteration) {
    state.counters["per_op"] = benchmark::Counter(
        static_cast<double>(operationsPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A new table per iteration, as every search makes one: Hash_New, 10^5 adds,
// 10^5 successful and 10^5 failing lookups, Hash_Free.
void HashAddAndSearch(benchmark::State& state) {
    const auto cells = DistinctCells();
    for (auto _ : state) {
        HashHandle table = Hash_New(Side / 10, 15, Side);
        for (const auto& [x, y] : cells) benchmark::DoNotOptimize(Hash_Add(table, x, y, x, y, x, y, 1, 0, nullptr, 0));
        for (const auto& [x, y] : cells) benchmark::DoNotOptimize(Hash_Search(table, x, y));
        for (const auto& [x, y] : cells) benchmark::DoNotOptimize(Hash_Search(table, y ^ 1, x ^ 1));
        Hash_Free(table);
    }
    NanosecondsPerOperation(state, 3 * Operations);
}
BENCHMARK(HashAddAndSearch)->Unit(benchmark::kMillisecond);

// Cells clustered the way a search visits them: a growing square around the start.
void HashClusteredAdds(benchmark::State& state) {
    for (auto _ : state) {
        HashHandle table = Hash_New(Side / 10, 15, Side);
        int added = 0;
        for (std::int32_t y = 100; y < Side && added < Operations; ++y)
            for (std::int32_t x = 100; x < 416 && added < Operations; ++x, ++added) {
                benchmark::DoNotOptimize(Hash_Add(table, x, y, 0, 0, x, y, 1, 0, nullptr, 0));
                benchmark::DoNotOptimize(Hash_Search(table, x - 1, y));
            }
        Hash_Free(table);
    }
    NanosecondsPerOperation(state, 2 * Operations);
}
BENCHMARK(HashClusteredAdds)->Unit(benchmark::kMillisecond);

// 10^5 cycles of the open-list loop: pop the minimum, lower the key of a
// held record, push a new record with a larger key.
void HeapCycles(benchmark::State& state) {
    std::vector<SearchNode> records(2 * Operations + 1024);
    std::mt19937 random(2);
    for (auto _ : state) {
        HeapHandle heap = Heap_New();
        std::size_t next = 0;
        std::int32_t base = 0;
        for (int i = 0; i < 1024; ++i) {
            records[next] = SearchNode{static_cast<std::int32_t>(random() % 1000), 0, 0, 0, 1, 0, nullptr, 0};
            heap = Heap_AddElement(heap, &records[next++]);
        }
        for (int i = 0; i < Operations; ++i) {
            SearchNode* min = Heap_GetMin(heap);
            base = min->F;
            // Only a record still held may be lowered; State 2 marks the popped ones.
            min->State = 2;
            SearchNode& lowered = records[next - 1 - random() % 512];
            if (lowered.State == 1 && lowered.F > base + 1) {
                lowered.F -= 1;
                Heap_Heapify(heap, &lowered);
            }
            records[next] = SearchNode{base + static_cast<std::int32_t>(random() % 1000), 0, 0, 0, 1, 0, nullptr, 0};
            heap = Heap_AddElement(heap, &records[next++]);
        }
        Heap_Free(heap);
    }
    NanosecondsPerOperation(state, 3 * Operations);
}
BENCHMARK(HeapCycles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
