#include "golden_set.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <trailgrid/trailgrid.h>

#include "checks/owned_area.h"
#include "checks/owned_map.h"
#include "maze_generator.h"

namespace {

enum class Source { Map, Maze, RandomWalls };

// Map areas take their queries from <name>.queries in the data folder. The
// generated areas draw theirs from the seed: mazes between free cells, random
// walls anywhere in [-1 .. side], so that walls, the border ring and cells
// outside the area are endpoints too.
struct AreaRecipe {
    const char* Name;
    Source Kind;
    std::int32_t Side;       // generated areas
    std::int32_t Parameter;  // maze step or wall percentage
    std::uint64_t Seed;
    std::int32_t Queries;    // generated areas
};

constexpr AreaRecipe Areas[] = {
    {"maze512-1-0", Source::Map, 0, 0, 0, 0},
    {"maze512-4-0", Source::Map, 0, 0, 0, 0},
    {"maze512-16-0", Source::Map, 0, 0, 0, 0},
    {"random512-40-0", Source::Map, 0, 0, 0, 0},
    {"Aftershock", Source::Map, 0, 0, 0, 0},
    {"Berlin_1_256", Source::Map, 0, 0, 0, 0},
    {"arena", Source::Map, 0, 0, 0, 0},
    {"maze-step-2", Source::Maze, 512, 2, 2, 100},
    {"maze-step-10", Source::Maze, 512, 10, 10, 200},
    {"maze-step-32", Source::Maze, 512, 32, 32, 200},
    {"walls-64-25", Source::RandomWalls, 64, 25, 64, 600},
    {"walls-128-40", Source::RandomWalls, 128, 40, 128, 500},
    {"walls-256-15", Source::RandomWalls, 256, 15, 256, 300},
};

using Query = GoldenQuery;

// Uniform from 0 to n inclusive; the slight bias of the remainder does not
// matter here, only that every standard library gives the same numbers.
std::int32_t Draw(std::mt19937_64& engine, std::int32_t n) {
    return static_cast<std::int32_t>(engine() % (static_cast<std::uint64_t>(n) + 1));
}

std::optional<std::vector<Query>> LoadQueries(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::vector<Query> queries;
    Query q;
    while (in >> q.StartX >> q.StartY >> q.GoalX >> q.GoalY) queries.push_back(q);
    if (!in.eof()) {
        error = path + ": malformed query";
        return std::nullopt;
    }
    return queries;
}

void FillRandomWalls(const OwnedArea& area, std::int32_t percent, std::mt19937_64& engine) {
    for (std::int32_t y = 1; y < area.Side() - 1; ++y)
        for (std::int32_t x = 1; x < area.Side() - 1; ++x)
            if (Draw(engine, 99) < percent) AddWall(x, y, area.Handle());
}

std::vector<Query> FreeCellQueries(const OwnedArea& area, std::int32_t count, std::mt19937_64& engine) {
    std::vector<PathPoint> free;
    for (std::int32_t y = 1; y < area.Side() - 1; ++y)
        for (std::int32_t x = 1; x < area.Side() - 1; ++x)
            if (!IsWall(x, y, area.Handle())) free.push_back(PathPoint{x, y});
    std::vector<Query> queries;
    const auto last = static_cast<std::int32_t>(free.size()) - 1;
    for (std::int32_t i = 0; i < count && last >= 0; ++i) {
        const PathPoint s = free[static_cast<std::size_t>(Draw(engine, last))];
        const PathPoint g = free[static_cast<std::size_t>(Draw(engine, last))];
        queries.push_back(Query{s.X, s.Y, g.X, g.Y});
    }
    return queries;
}

std::vector<Query> AnyCellQueries(const OwnedArea& area, std::int32_t count, std::mt19937_64& engine) {
    std::vector<Query> queries;
    const std::int32_t n = area.Side() + 1;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t sx = Draw(engine, n) - 1, sy = Draw(engine, n) - 1;
        const std::int32_t gx = Draw(engine, n) - 1, gy = Draw(engine, n) - 1;
        queries.push_back(Query{sx, sy, gx, gy});
    }
    return queries;
}

// FNV-1a over the coordinates of every point in order.
GoldenAnswer Answer(std::int32_t result, const PathList& path) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (u >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    for (const PathPoint& p : path) {
        mix(p.X);
        mix(p.Y);
    }
    return GoldenAnswer{result, path.size(), hash};
}

const AreaRecipe* FindRecipe(const std::string& name) {
    for (const AreaRecipe& recipe : Areas)
        if (name == recipe.Name) return &recipe;
    return nullptr;
}

std::string FormatAnswer(const GoldenAnswer& a) {
    char text[64];
    std::snprintf(text, sizeof text, "%" PRId32 "/%" PRIu64 "/%016" PRIx64, a.Result, a.Points, a.Hash);
    return text;
}

std::optional<GoldenAnswer> ParseAnswer(const std::string& text, const std::string& label) {
    if (text.compare(0, label.size() + 1, label + "=") != 0) return std::nullopt;
    GoldenAnswer a{};
    char end = 0;
    if (std::sscanf(text.c_str() + label.size() + 1, "%" SCNd32 "/%" SCNu64 "/%" SCNx64 "%c", &a.Result, &a.Points,
                    &a.Hash, &end) != 3)
        return std::nullopt;
    return a;
}

}  // namespace

std::vector<std::string> GoldenAreaNames() {
    std::vector<std::string> names;
    for (const AreaRecipe& recipe : Areas) names.emplace_back(recipe.Name);
    return names;
}

GoldenSearch ExportSearches(AreaHandle area, const std::vector<GoldenQuery>&) {
    return [area](GoldenKind kind, std::size_t, const GoldenQuery& q, PathList& path) {
        const auto search = kind == GoldenKind::JumpPoints  ? &JPS_ONLY
                            : kind == GoldenKind::EveryCell ? &JPS_pathfind
                                                            : &A_pathfind;
        return search(q.StartX, q.StartY, q.GoalX, q.GoalY, area, &path);
    };
}

std::vector<GoldenLine> ComputeGoldenLines(const std::string& dataDir, const std::string& name, std::string& error,
                                           const GoldenSearches& searches) {
    const AreaRecipe* recipe = FindRecipe(name);
    if (!recipe) {
        error = "no golden area " + name;
        return {};
    }
    std::optional<OwnedMap> map;
    if (recipe->Kind == Source::Map) {
        map = LoadOwnedMap(dataDir + "/" + name + ".map", error);
        if (!map) return {};
    }
    const OwnedArea area = map ? std::move(map->Area) : OwnedArea(recipe->Side);
    if (!area.Handle()) {
        error = "no area of side " + std::to_string(area.Side());
        return {};
    }
    std::mt19937_64 engine(recipe->Seed);
    std::vector<Query> queries;
    switch (recipe->Kind) {
    case Source::Map: {
        auto loaded = LoadQueries(dataDir + "/" + name + ".queries", error);
        if (!loaded) return {};
        queries = std::move(*loaded);
        break;
    }
    case Source::Maze:
        GenerateMazeWalls(area.Handle(), recipe->Parameter,
                          [&engine](std::int32_t n) { return Draw(engine, n); });
        queries = FreeCellQueries(area, recipe->Queries, engine);
        break;
    case Source::RandomWalls:
        FillRandomWalls(area, recipe->Parameter, engine);
        queries = AnyCellQueries(area, recipe->Queries, engine);
        break;
    }

    const GoldenSearch search = searches(area.Handle(), queries);
    std::vector<GoldenLine> lines;
    PathList path;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        GoldenLine line{name, q.StartX, q.StartY, q.GoalX, q.GoalY, {}, {}, std::nullopt};
        line.JumpPoints = Answer(search(GoldenKind::JumpPoints, i, q, path), path);
        line.EveryCell = Answer(search(GoldenKind::EveryCell, i, q, path), path);
        if (i % GoldenAStarEvery == 0) line.AStar = Answer(search(GoldenKind::AStar, i, q, path), path);
        lines.push_back(line);
    }
    return lines;
}

std::string FormatGoldenLine(const GoldenLine& line) {
    std::ostringstream out;
    out << line.Area << ' ' << line.StartX << ' ' << line.StartY << ' ' << line.GoalX << ' ' << line.GoalY
        << " JPS_ONLY=" << FormatAnswer(line.JumpPoints) << " JPS_pathfind=" << FormatAnswer(line.EveryCell)
        << " A_pathfind=" << (line.AStar ? FormatAnswer(*line.AStar) : "-");
    return out.str();
}

std::optional<GoldenLine> ParseGoldenLine(const std::string& text) {
    std::istringstream in(text);
    GoldenLine line{};
    std::string jumpPoints, everyCell, aStar, rest;
    if (!(in >> line.Area >> line.StartX >> line.StartY >> line.GoalX >> line.GoalY >> jumpPoints >> everyCell >>
          aStar) ||
        (in >> rest))
        return std::nullopt;
    const auto j = ParseAnswer(jumpPoints, "JPS_ONLY");
    const auto e = ParseAnswer(everyCell, "JPS_pathfind");
    if (!j || !e) return std::nullopt;
    line.JumpPoints = *j;
    line.EveryCell = *e;
    if (aStar != "A_pathfind=-") {
        line.AStar = ParseAnswer(aStar, "A_pathfind");
        if (!line.AStar) return std::nullopt;
    }
    return line;
}
