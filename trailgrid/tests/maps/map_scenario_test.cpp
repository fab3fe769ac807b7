// Every query of the copied benchmark scenarios, loaded through the
// library's .map reader and asked in the map's own coordinates, has the
// published optimal length under the strict corner rule.
#include "trailgrid/maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checks/owned_area.h"

namespace {

struct Scenario {
    PathPoint Start;
    PathPoint Goal;
    double Optimum;
    double Printed;  // a unit of the optimum's last printed digit
    std::int32_t Width, Height;
    std::string Line;
};

// The queries of a .map.scen: a "version 1" line, then bucket, map, width,
// height, start x and y, goal x and y and the optimal length, tab apart.
std::vector<Scenario> LoadScenarios(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("version 1", 0), 0u) << path;
    std::vector<Scenario> scenarios;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string bucket, map, optimum;
        Scenario s{};
        fields >> bucket >> map >> s.Width >> s.Height >> s.Start.X >> s.Start.Y >> s.Goal.X >> s.Goal.Y >> optimum;
        EXPECT_TRUE(fields && !optimum.empty()) << path << ": " << line;
        s.Optimum = std::strtod(optimum.c_str(), nullptr);
        const std::size_t point = optimum.find('.');
        const std::size_t decimals = point == std::string::npos ? 0 : optimum.size() - point - 1;
        s.Printed = std::pow(10.0, -static_cast<double>(decimals));
        s.Line = line;
        scenarios.push_back(s);
    }
    return scenarios;
}

TEST(MapScenarios, StrictOptimalLengthsAreThePublishedOnes) {
    for (const char* name : {"arena", "Berlin_1_256", "den520d"}) {
        const std::string file = std::string(TRAILGRID_TEST_MAPS) + "/" + name + ".map";
        const trailgrid::MapResult map = trailgrid::AreaFromMapFile(file.c_str());
        ASSERT_EQ(map.Status, trailgrid::MapStatus::Ok) << map.Message;
        const OwnedArea area(map.Area, map.Where.Side);
        const std::vector<Scenario> scenarios = LoadScenarios(file + ".scen");
        ASSERT_GT(scenarios.size(), 100u) << name;
        trailgrid::Searcher searcher(area.Handle(), trailgrid::CornerRule::Strict);
        PathList path;
        for (const Scenario& s : scenarios) {
            ASSERT_EQ(s.Width, map.Where.Width) << name << ": " << s.Line;
            ASSERT_EQ(s.Height, map.Where.Height) << name << ": " << s.Line;
            const PathPoint start = map.Where.ToArea(s.Start), goal = map.Where.ToArea(s.Goal);
            double length = -1;
            ASSERT_EQ(searcher.Optimal(start.X, start.Y, goal.X, goal.Y, &path, &length),
                      trailgrid::SearchResult::Found)
                << name << ": " << s.Line;
            // NB: the files print some optima to six significant digits, cut
            // rather than rounded: up to a unit of the last digit off, which
            // may be more than 1e-6 of the length.
            const double tolerance = std::max(1e-6 * s.Optimum, s.Printed + 1e-12);
            EXPECT_LE(std::abs(length - s.Optimum), tolerance) << name << ": " << s.Line << ": found " << length;
            const PathPoint first = map.Where.ToMap(path.front()), last = map.Where.ToMap(path.back());
            EXPECT_TRUE(first.X == s.Start.X && first.Y == s.Start.Y && last.X == s.Goal.X && last.Y == s.Goal.Y)
                << name << ": " << s.Line << ": the path runs from map cell (" << first.X << ", " << first.Y
                << ") to (" << last.X << ", " << last.Y << ")";
            if (HasFailure()) return;
        }
    }
}

}  // namespace
