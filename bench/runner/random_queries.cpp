#include "random_queries.h"

#include "seeded_random.h"

std::vector<Query> RandomQueries(const Grid& cells, std::int64_t count, std::uint64_t seed) {
    struct Cell {
        std::int32_t X, Y;
    };
    std::vector<Cell> free;
    for (std::int32_t y = 0; y < cells.Height; ++y)
        for (std::int32_t x = 0; x < cells.Width; ++x)
            if (!cells.Wall(x, y)) free.push_back({x, y});
    std::vector<Query> queries;
    if (free.empty()) return queries;
    SeededRandom random(seed);
    const auto last = static_cast<std::int64_t>(free.size()) - 1;
    queries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const Cell start = free[static_cast<std::size_t>(random.Uniform(last))];
        const Cell goal = free[static_cast<std::size_t>(random.Uniform(last))];
        Query query;
        query.StartX = start.X;
        query.StartY = start.Y;
        query.GoalX = goal.X;
        query.GoalY = goal.Y;
        queries.push_back(query);
    }
    return queries;
}
