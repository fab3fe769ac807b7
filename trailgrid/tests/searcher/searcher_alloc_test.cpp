#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/counting_malloc.h"
#include "support/export_kinds.h"
#include "support/random_area.h"
#include "trailgrid/searcher.h"
#include "trailgrid/terrain.h"

namespace {

using trailgrid::Searcher;
using trailgrid::SearchResult;

// How many allocations the queries make, run once each.
long AllocationsOf(Searcher& searcher, const ExportKind& kind, const std::vector<trailgrid::Query>& queries,
                   PathList& path) {
    const long before = allocations.load();
    countAllocations = true;
    for (const trailgrid::Query& q : queries) searcher.Search(kind.kind, q, &path);
    countAllocations = false;
    return allocations.load() - before;
}

// Once a Searcher and its list have met a set of queries, the same queries
// again, in any order, allocate nothing; a query that reaches further
// afterwards may.
TEST(SearcherAllocations, NoneAfterWarmUp) {
    if (!Counting()) GTEST_SKIP() << "malloc is not this program's own here (a sanitizer or valgrind)";
    RandomArea area(256, 0.3, 31);
    std::vector<trailgrid::Query> queries = RandomQueries(256, 60, 32, 20);
    const std::vector<trailgrid::Query> reversed(queries.rbegin(), queries.rend());
    for (const ExportKind& k : exportKinds) {
        Searcher searcher(area.Handle());
        PathList path;
        std::size_t found = 0;
        for (const trailgrid::Query& q : queries) found += searcher.Search(k.kind, q, &path) == SearchResult::Found;
        ASSERT_GT(found, 10u) << k.name;
        EXPECT_EQ(AllocationsOf(searcher, k, queries, path), 0) << k.name;
        EXPECT_EQ(AllocationsOf(searcher, k, reversed, path), 0) << k.name << ", reversed";
    }
}

// The probe itself: a search with fresh components does allocate, so a
// count of zero above is not an interposer that sees nothing.
TEST(SearcherAllocations, AFirstSearchIsCounted) {
    if (!Counting()) GTEST_SKIP() << "malloc is not this program's own here (a sanitizer or valgrind)";
    RandomArea area(64, 0.0, 0);
    for (const ExportKind& k : exportKinds) {
        Searcher searcher(area.Handle());
        PathList path;
        EXPECT_GT(AllocationsOf(searcher, k, {{1, 1, 62, 62}}, path), 0) << k.name;
    }
}

}  // namespace

namespace {

// The weighted searches too: warmed up on terrain, the same queries again
// allocate nothing, and the first search's allocations are counted.
TEST(SearcherAllocations, WeightedNoneAfterWarmUp) {
    if (!Counting()) GTEST_SKIP() << "malloc is not this program's own here (a sanitizer or valgrind)";
    // NB: the weighted searches' first allocations go through operator new only.
    if (!CountingNew()) GTEST_SKIP() << "operator new is not this program's own here (valgrind)";
    const Grid cells = RandomWalls(256, 0.2, 33);
    const OwnedArea area(cells);
    ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 20, 30, 100, 80, 6), trailgrid::TerrainResult::Ok);
    ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 120, 10, 60, 200, 3), trailgrid::TerrainResult::Ok);
    const std::vector<trailgrid::Query> queries = RandomQueries(256, 40, 34);
    for (const trailgrid::TerrainSearch search : {trailgrid::TerrainSearch::JumpPoints, trailgrid::TerrainSearch::AStar}) {
        Searcher searcher(area.Handle());
        trailgrid::SearchOptions options;
        options.Terrain = search;
        PathList path;
        const auto count = [&] {
            const long before = allocations.load();
            countAllocations = true;
            std::size_t found = 0;
            for (const trailgrid::Query& q : queries)
                found += searcher.Find(q, options, &path).Result == SearchResult::Found;
            countAllocations = false;
            EXPECT_GT(found, 10u);
            return allocations.load() - before;
        };
        EXPECT_GT(count(), 0) << "the first searches make the records, tables and lists";
        EXPECT_EQ(count(), 0) << (search == trailgrid::TerrainSearch::AStar ? "weighted A*" : "weighted jumps");
    }
}

}  // namespace
