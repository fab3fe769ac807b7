#include "workload_builder.h"

#include "checks/owned_map.h"
#include "checks/text_lines.h"
#include "generated_areas.h"
#include "query_sample.h"
#include "random_queries.h"
#include "scenario_file.h"

namespace {

std::string RandomSource(std::int64_t count, std::uint64_t seed) {
    return std::to_string(count) + " random pairs of free cells, seed " + std::to_string(seed);
}

std::optional<Workload> MapWorkload(const Options& options, std::string& error) {
    auto loaded = LoadOwnedMap(options.MapPath, error);
    if (!loaded) return std::nullopt;
    const Grid cells = loaded->Cells();
    std::vector<Query> queries;
    std::string source;
    if (options.RandomQueries) {
        queries = RandomQueries(cells, *options.RandomQueries, options.Seed);
        if (queries.empty()) {
            error = options.MapPath + ": the map has no free cell for random queries";
            return std::nullopt;
        }
        source = RandomSource(*options.RandomQueries, options.Seed);
    } else {
        const std::string path = options.ScenarioPath.empty() ? options.MapPath + ".scen" : options.ScenarioPath;
        auto scenario = LoadScenario(path, cells, options.MapPath, error);
        if (!scenario) return std::nullopt;
        source = std::string(BaseName(path));
        if (options.Sample && *options.Sample < static_cast<std::int64_t>(scenario->size())) {
            source = std::to_string(*options.Sample) + " of the " + std::to_string(scenario->size()) +
                     " queries of " + source;
            queries = SampleQueries(*scenario, *options.Sample);
        } else {
            queries = std::move(*scenario);
        }
    }
    return Workload(std::string(BaseName(options.MapPath)), source, loaded->Where, std::move(loaded->Area),
                    std::move(queries));
}

std::optional<Workload> GeneratedWorkload(const Options& options, std::string& error) {
    auto area = options.MazeStep ? MazeArea(*options.MazeStep, options.Seed, error)
                                 : RandomWallArea(*options.RandomWallPercent, options.Seed, error);
    if (!area) return std::nullopt;
    const std::string name = options.MazeStep
                                 ? "maze step " + std::to_string(*options.MazeStep)
                                 : "random walls " + std::to_string(*options.RandomWallPercent) + "%";
    const std::int64_t count = options.RandomQueries.value_or(DefaultRandomQueries);
    const trailgrid::MapPlacement whole{DemoAreaSide, DemoAreaSide, DemoAreaSide, 0};
    Workload workload(name + ", seed " + std::to_string(options.Seed), RandomSource(count, options.Seed), whole,
                      std::move(*area), {});
    workload.Queries = RandomQueries(workload.Cells, count, options.Seed);
    if (workload.Queries.empty()) {
        error = workload.Name + ": the area has no free cell for random queries";
        return std::nullopt;
    }
    return workload;
}

}  // namespace

std::optional<Workload> BuildWorkload(const Options& options, std::string& error) {
    return options.MapPath.empty() ? GeneratedWorkload(options, error) : MapWorkload(options, error);
}
