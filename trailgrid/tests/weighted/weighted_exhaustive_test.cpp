// The weighted jump search on every small grid of a class: each cell a
// wall or one of two costs, every start and goal, both corner rules,
// against the plain weighted Dijkstra. Pruning rules fail on
// particular arrangements of a few cells, which random areas meet only by
// luck; here every arrangement of the class comes up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "support/weighted_costs.h"
#include "trailgrid/searcher.h"
#include "trailgrid/terrain.h"

namespace {

using trailgrid::Query;
using trailgrid::SearchAnswer;
using trailgrid::Searcher;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;
using trailgrid::TerrainSearch;

// A pattern of width x height cells, each a wall or one of two costs, at
// (1, 1) of an area of side 8 whose other inner cells are walls.
struct GridClass {
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t Low;
    std::int32_t High;
    bool Walls;            // whether a cell may be a wall
    std::uint64_t Sample;  // grids to check of the class, 0 for all of them
    const char* why;
};

constexpr std::int32_t Side = 8;
// The cost kept under the walls around the pattern: never one of the
// pattern's, so that one cost over the whole pattern still takes the
// weighted searches rather than the optimal one.
constexpr std::int32_t HiddenCost = 7;

std::string PictureOf(const Terrain& terrain, const GridClass& c) {
    std::string picture;
    for (std::int32_t y = 1; y <= c.Height; ++y) {
        picture += '\n';
        for (std::int32_t x = 1; x <= c.Width; ++x)
            picture += terrain.Cells.Wall(x, y) ? '#' : static_cast<char>('0' + terrain.Costs[terrain.Cells.Index(x, y)]);
    }
    return picture;
}

// Checks every start and goal of the pattern numbered `code` (in base 3
// with walls, base 2 without, a digit per cell). Returns the failures'
// descriptions, at most a few.
void CheckPattern(AreaHandle area, Searcher& searcher, Terrain& terrain, const GridClass& c, std::uint64_t code,
                  std::vector<std::string>& failures) {
    const std::uint64_t base = c.Walls ? 3 : 2;
    std::uint64_t rest = code;
    for (std::int32_t y = 1; y <= c.Height; ++y)
        for (std::int32_t x = 1; x <= c.Width; ++x) {
            const std::uint64_t digit = rest % base;
            rest /= base;
            const bool wall = digit == 2;
            const std::int32_t cost = digit == 1 ? c.High : c.Low;
            const std::size_t at = terrain.Cells.Index(x, y);
            if (terrain.Cells.Walls[at] != (wall ? 1 : 0)) {
                if (wall) AddWall(x, y, area);
                else DeleteWall(x, y, area);
                terrain.Cells.Walls[at] = wall ? 1 : 0;
            }
            // A wall keeps the low cost beneath it.
            if (terrain.Costs[at] != cost) {
                ASSERT_EQ(trailgrid::SetCellCost(area, x, y, cost), trailgrid::TerrainResult::Ok);
                terrain.Costs[at] = static_cast<std::uint8_t>(cost);
            }
        }
    for (const trailgrid::CornerRule rule : {trailgrid::CornerRule::Corner, trailgrid::CornerRule::Strict}) {
        const ::CornerRule stepRule =
            rule == trailgrid::CornerRule::Strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
        for (std::int32_t sy = 1; sy <= c.Height; ++sy)
            for (std::int32_t sx = 1; sx <= c.Width; ++sx) {
                if (terrain.Cells.Wall(sx, sy)) continue;
                const WeightedCosts least = CheapestWeightedCosts(terrain, {sx, sy}, stepRule);
                for (std::int32_t gy = 1; gy <= c.Height; ++gy)
                    for (std::int32_t gx = 1; gx <= c.Width; ++gx) {
                        if (terrain.Cells.Wall(gx, gy) || (gx == sx && gy == sy)) continue;
                        const std::size_t goal = terrain.Cells.Index(gx, gy);
                        {
                            SearchOptions options;
                            options.Rule = rule;
                            options.Terrain = TerrainSearch::JumpPoints;
                            const SearchAnswer answer = searcher.Find(Query{sx, sy, gx, gy}, options, nullptr);
                            const bool reached = least.Reached[goal] != 0;
                            const bool right =
                                reached ? answer.Result == SearchResult::Found &&
                                              answer.Length == WeightedLength(least.Sums[goal])
                                        : answer.Result == SearchResult::NoPath;
                            if (right || failures.size() >= 4) continue;
                            failures.push_back(
                                std::string(c.why) + ", grid " + std::to_string(code) +
                                (rule == trailgrid::CornerRule::Strict ? ", strict" : ", corner") +
                                " from (" + std::to_string(sx) + ", " + std::to_string(sy) + ") to (" +
                                std::to_string(gx) + ", " + std::to_string(gy) + "): length " +
                                std::to_string(answer.Length) + ", least " +
                                (reached ? std::to_string(WeightedLength(least.Sums[goal])) : "none") +
                                PictureOf(terrain, c));
                        }
                    }
            }
    }
}

// NB: the sanitizers' builds run every test some ten times slower; there
// each class is sampled, from a fixed seed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

TEST(WeightedExhaustive, EverySmallGridOfAClass) {
    // NB: a wall keeps the low cost and the ring the hidden one; every
    // grid differs from the one before in a few cells, so one area and
    // one kept Searcher (its move cache renewed by each edit) serve all.
    // Sample 0 checks every grid of the class.
    const GridClass classes[] = {
        {3, 3, 1, 2, true, Sanitized ? 3000 : 0, "every 3 x 3 of walls and costs 1, 2"},
        {3, 3, 1, 3, true, Sanitized ? 3000 : 0, "every 3 x 3 of walls and costs 1, 3"},
        {4, 3, 1, 2, false, Sanitized ? 600 : 0, "every 4 x 3 of costs 1, 2"},
        {4, 4, 1, 2, true, Sanitized ? 500 : 3000, "4 x 4 of walls and costs 1, 2, sampled"},
        {5, 4, 1, 3, true, Sanitized ? 300 : 2000, "5 x 4 of walls and costs 1, 3, sampled"},
    };
    // TRAILGRID_EVERY_GRID=1 checks larger classes whole (about a minute in
    // a Release build).
    const GridClass deeper[] = {
        {3, 3, 1, 2, true, 0, "every 3 x 3 of walls and costs 1, 2"},
        {4, 3, 1, 3, true, 0, "every 4 x 3 of walls and costs 1, 3"},
        {4, 4, 1, 2, false, 0, "every 4 x 4 of costs 1, 2"},
        {5, 4, 1, 2, true, 30000, "5 x 4 of walls and costs 1, 2, sampled"},
        {5, 5, 1, 3, true, 30000, "5 x 5 of walls and costs 1, 3, sampled"},
    };
    const bool deep = std::getenv("TRAILGRID_EVERY_GRID") != nullptr;
    std::mt19937_64 random(2323);
    for (const GridClass& c : deep ? deeper : classes) {
        Grid cells(Side, Side, true);
        Terrain terrain{cells, std::vector<std::uint8_t>(static_cast<std::size_t>(Side) * Side,
                                                         static_cast<std::uint8_t>(HiddenCost))};
        const OwnedArea area(cells);
        ASSERT_EQ(trailgrid::SetRectangleCost(area.Handle(), 0, 0, Side, Side, HiddenCost), trailgrid::TerrainResult::Ok);
        Searcher searcher(area.Handle());
        std::uint64_t count = 1;
        for (std::int32_t i = 0; i < c.Width * c.Height; ++i) count *= c.Walls ? 3 : 2;
        std::vector<std::string> failures;
        const std::uint64_t grids = c.Sample == 0 ? count : c.Sample;
        for (std::uint64_t i = 0; i < grids && failures.empty(); ++i) {
            const std::uint64_t code = c.Sample == 0 ? i : random() % count;
            CheckPattern(area.Handle(), searcher, terrain, c, code, failures);
        }
        for (const std::string& failure : failures) ADD_FAILURE() << failure;
    }
}

}  // namespace
