#include "generated_areas.h"

#include "maze_generator.h"
#include "seeded_random.h"

namespace {

std::optional<OwnedArea> DemoArea(std::string& error) {
    OwnedArea area(DemoAreaSide);
    if (!area.Handle()) {
        error = "the library could not create an area of side " + std::to_string(DemoAreaSide);
        return std::nullopt;
    }
    return area;
}

}  // namespace

std::optional<OwnedArea> MazeArea(std::int32_t step, std::uint64_t seed, std::string& error) {
    auto area = DemoArea(error);
    if (!area) return std::nullopt;
    SeededRandom random(seed);
    GenerateMazeWalls(area->Handle(), step,
                      [&random](std::int32_t n) { return static_cast<std::int32_t>(random.Uniform(n)); });
    return area;
}

std::optional<OwnedArea> RandomWallArea(std::int32_t percent, std::uint64_t seed, std::string& error) {
    auto area = DemoArea(error);
    if (!area) return std::nullopt;
    SeededRandom random(seed);
    for (std::int32_t y = 1; y < DemoAreaSide - 1; ++y) {
        for (std::int32_t x = 1; x < DemoAreaSide - 1; ++x) {
            if (random.Uniform(99) < percent) AddWall(x, y, area->Handle());
        }
    }
    return area;
}
