// Random areas and queries from fixed seeds, for comparing searches.
#ifndef TRAILGRID_TESTS_RANDOM_AREA_H
#define TRAILGRID_TESTS_RANDOM_AREA_H

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/path_point_text.h"

// side x side cells, each inner one a wall with the given chance.
inline Grid RandomWalls(std::int32_t side, double wallChance, std::uint32_t seed) {
    Grid cells = BorderedGrid(side);
    std::mt19937 random(seed);
    std::bernoulli_distribution wall(wallChance);
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x)
            if (wall(random)) cells.Set(x, y, true);
    return cells;
}

class RandomArea : public OwnedArea {
public:
    RandomArea(std::int32_t side, double wallChance, std::uint32_t seed)
        : OwnedArea(RandomWalls(side, wallChance, seed)) {}
};

// count queries with endpoints mostly on inner cells, walls included; one
// in outside draws an endpoint from one cell beyond the area to one inside
// it, so that the border and the outside are asked too.
inline std::vector<trailgrid::Query> RandomQueries(std::int32_t side, std::size_t count, std::uint32_t seed,
                                                   std::int32_t outside = 0) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> inner(1, side - 2);
    std::uniform_int_distribution<std::int32_t> any(-1, side);
    std::uniform_int_distribution<std::int32_t> chance(0, outside > 0 ? outside - 1 : 0);
    const auto coordinate = [&] { return outside > 0 && chance(random) == 0 ? any(random) : inner(random); };
    std::vector<trailgrid::Query> queries;
    for (std::size_t i = 0; i < count; ++i)
        queries.push_back(trailgrid::Query{coordinate(), coordinate(), coordinate(), coordinate()});
    return queries;
}

inline std::string Describe(const trailgrid::Query& q) {
    std::ostringstream out;
    out << "from (" << q.StartX << ", " << q.StartY << ") to (" << q.GoalX << ", " << q.GoalY << ")";
    return out.str();
}

#endif
