#include "options.h"

#include <gtest/gtest.h>

#include <string>

#include "maze_generator.h"

namespace {

TEST(Options, ReadsEveryOptionInBothSpellings) {
    std::string error;
    const auto options = ParseOptions({"--search=astar,jps", "--json", "o.json", "--csv=o.csv", "--seed", "7",
                                       "--sample", "50", "--scen", "a.scen", "maps/a.map"},
                                      error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->MapPath, "maps/a.map");
    EXPECT_EQ(options->ScenarioPath, "a.scen");
    EXPECT_EQ(options->Searches, (std::vector<SearchKind>{SearchKind::AStar, SearchKind::Jps}));
    EXPECT_EQ(options->JsonPath, "o.json");
    EXPECT_EQ(options->CsvPath, "o.csv");
    EXPECT_EQ(options->Seed, 7u);
    EXPECT_EQ(options->Sample, 50);
    EXPECT_FALSE(options->Threads) << "no batches unless asked";

    const auto maze = ParseOptions({"--maze", "32", "--random", "20"}, error);
    ASSERT_TRUE(maze) << error;
    EXPECT_EQ(maze->MazeStep, 32);
    EXPECT_EQ(maze->RandomQueries, 20);
    EXPECT_EQ(maze->Searches.size(), 5u) << "all searches by default";
    EXPECT_EQ(maze->Rule, trailgrid::CornerRule::Corner) << "the exports' rule by default";

    const auto strict = ParseOptions({"--maze", "32", "--search", "optimal,optimal-full", "--rule=strict"}, error);
    ASSERT_TRUE(strict) << error;
    EXPECT_EQ(strict->Searches, (std::vector<SearchKind>{SearchKind::Optimal, SearchKind::OptimalFull}));
    EXPECT_EQ(strict->Rule, trailgrid::CornerRule::Strict);

    EXPECT_FALSE(strict->Tables) << "scans by default";
    const auto tables = ParseOptions({"--maze", "32", "--tables"}, error);
    ASSERT_TRUE(tables) << error;
    EXPECT_TRUE(tables->Tables);

    const auto threads = ParseOptions({"--maze", "8", "--threads=0"}, error);
    ASSERT_TRUE(threads) << error;
    EXPECT_EQ(threads->Threads, 0) << "0: every core";

    const auto nearest = ParseOptions({"--maze", "8", "--query", "nearest", "--goals=500", "--budget", "9000"}, error);
    ASSERT_TRUE(nearest) << error;
    EXPECT_EQ(nearest->Query, QueryMode::Nearest);
    EXPECT_EQ(nearest->Goals, 500);
    EXPECT_EQ(nearest->Budget, 9000);
    const auto plain = ParseOptions({"--maze", "8"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->Query) << "the searches unless a query is asked";
    EXPECT_EQ(threads->AgentSize, 1) << "one cell by default";

    const auto agent = ParseOptions({"--maze", "8", "--agent-size", "5"}, error);
    ASSERT_TRUE(agent) << error;
    EXPECT_EQ(agent->AgentSize, 5);

    // Every query mode weighs terrain, wider agents included.
    for (const char* mode : {"closest", "nearest", "budget", "field"}) {
        const auto weighted = ParseOptions({"a.map", "--query", mode, "--terrain", "3", "--agent-size", "2",
                                            "--budget", "50"},
                                           error);
        if (std::string(mode) == "field") {
            EXPECT_FALSE(weighted) << "a field takes no budget";
            continue;
        }
        ASSERT_TRUE(weighted) << mode << ": " << error;
        EXPECT_EQ(weighted->TerrainSeed, 3u) << mode;
        EXPECT_EQ(weighted->AgentSize, 2) << mode;
    }
}

TEST(Options, RefusesBadCommandLinesWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
        const char* why;
    };
    const Case cases[] = {
        {{}, "give one of MAP, --maze STEP and --random-walls PERCENT", "nothing to run"},
        {{"a.map", "--maze", "8"}, "give one of MAP, --maze STEP and --random-walls PERCENT", "two workloads"},
        {{"a.map", "b.map"}, "more than one map: \"a.map\" and \"b.map\"", "two maps"},
        {{"--maze", "1"}, "--maze takes a whole number from 2 to 32, not \"1\"", "step below the demo's range"},
        {{"--random-walls", "101"}, "--random-walls takes a whole number from 0 to 100, not \"101\"",
         "more than all walls"},
        {{"a.map", "--random", "0"}, "--random takes a whole number from 1 to 100000000, not \"0\"",
         "no queries"},
        {{"a.map", "--search", "jps,dijkstra"},
         "--search takes distinct names among jps, jps-full, astar, optimal, optimal-full, weighted, weighted-astar, smoothed, any-angle, not \"jps,dijkstra\"",
         "unknown search"},
        {{"a.map", "--search", "jps,jps"},
         "--search takes distinct names among jps, jps-full, astar, optimal, optimal-full, weighted, weighted-astar, smoothed, any-angle, not \"jps,jps\"",
         "repeated search"},
        {{"a.map", "--rule", "loose"}, "--rule takes corner or strict, not \"loose\"", "unknown rule"},
        {{"a.map", "--json"}, "--json needs a value", "value missing"},
        {{"a.map", "--threads", "-1"}, "--threads takes a whole number from 0 to 4096, not \"-1\"",
         "negative threads"},
        {{"a.map", "--fast"}, "unknown option \"--fast\"", "unknown option"},
        {{"a.map", "--tables=yes"}, "--tables takes no value", "a value for a flag"},
        {{"a.map", "--query", "paths"}, "--query takes closest, nearest, field or budget, not \"paths\"",
         "unknown query"},
        {{"a.map", "--query", "nearest", "--goals", "0"},
         "--goals takes a whole number from 1 to 100000, not \"0\"", "no goals"},
        {{"a.map", "--query", "budget"}, "--query budget needs --budget N", "a budget query without a budget"},
        {{"a.map", "--query", "field", "--budget", "5"}, "--budget does not go with --query field",
         "a budget for fields"},
        {{"a.map", "--query", "closest", "--threads", "2"}, "--query goes without --threads and --csv",
         "batches of queries"},
        {{"a.map", "--agent-size", "0"}, "--agent-size takes a whole number from 1 to 32, not \"0\"", "no agent"},
        {{"a.map", "--agent-size", "33"}, "--agent-size takes a whole number from 1 to 32, not \"33\"",
         "an agent wider than the widest fit map"},
        {{"a.map", "--scen", "a.scen", "--random", "5"}, "--scen goes with a MAP and without --random",
         "two query sources"},
        {{"--maze", "8", "--sample", "5"}, "--sample goes with a MAP and without --random", "nothing to sample"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
    }
}

// The usage text is written out by hand; it must name the limits the
// options and the maze generator use.
TEST(Options, UsageNamesTheDemosSideAndMazeSteps) {
    const std::string usage = UsageText;
    std::string side = std::to_string(DemoAreaSide);
    side += " x ";
    side += std::to_string(DemoAreaSide);
    std::string maze = "--maze STEP             the demo's ";
    maze += side;
    maze += " maze of step STEP [";
    maze += std::to_string(MinimumMazeStep);
    maze += "..";
    maze += std::to_string(MaximumMazeStep);
    maze += "]";
    std::string walls = "--random-walls PERCENT  a ";
    walls += side;
    walls += " area";
    EXPECT_NE(usage.find(maze), std::string::npos) << maze;
    EXPECT_NE(usage.find(walls), std::string::npos) << walls;
}

}  // namespace
