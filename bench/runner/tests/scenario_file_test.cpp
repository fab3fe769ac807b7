#include "scenario_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "checks/owned_map.h"

namespace {

// 4 x 2: free but for (3, 0) and the row below except (3, 1).
Grid FixtureMap() {
    std::string error;
    const auto map = OwnLoadedMap(trailgrid::AreaFromMapText("type octile\nheight 2\nwidth 4\nmap\n...@\n@@@.\n"), error);
    EXPECT_TRUE(map) << error;
    return map ? map->Cells() : Grid();
}

std::optional<std::vector<Query>> Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return ParseScenario(in, "s.scen", FixtureMap(), "some/dir/m.map", error);
}

TEST(ScenarioFile, ReadsQueriesSkippingBlankLines) {
    std::string error;
    const auto queries = Parse(
        "version 1.0\r\n"
        "3\tmaps/dao/m.map\t4\t2\t0\t0\t3\t1\t3.41421356\r\n"
        "\r\n"
        "0\tm.map\t4\t2\t2\t0\t1\t0\t1\n"
        "\n\n",
        error);
    ASSERT_TRUE(queries) << error;
    ASSERT_EQ(queries->size(), 2u);
    const Query& q = (*queries)[0];
    EXPECT_EQ(q.Bucket, 3);
    EXPECT_EQ(q.StartX, 0);
    EXPECT_EQ(q.StartY, 0);
    EXPECT_EQ(q.GoalX, 3);
    EXPECT_EQ(q.GoalY, 1);
    EXPECT_DOUBLE_EQ(*q.Optimal, 3.41421356);
    EXPECT_EQ((*queries)[1].GoalX, 1);
    EXPECT_DOUBLE_EQ(*(*queries)[1].Optimal, 1.0);
}

TEST(ScenarioFile, NamesFileLineAndFaultOfEveryMalformedScenario) {
    const std::string good = "0\tm.map\t4\t2\t0\t0\t3\t1\t3.4\n";
    struct Case {
        std::string text;
        std::string error;
        const char* why;
    };
    const Case cases[] = {
        {"", "s.scen:1: expected \"version 1\", found the end of the file", "empty file"},
        {"version 2\n" + good, "s.scen:1: expected \"version 1\", found \"version 2\"", "unknown version"},
        {good, "s.scen:1: expected \"version 1\", found \"0\\x09m.map\\x094\\x092\\x090\\x090\\x093\\x091\\x093.4\"",
         "no version line"},
        {"version 1\n\n", "s.scen:2: the scenario holds no queries", "no queries"},
        {"version 1\n0\tm.map\t4\t2\t0\t0\t3\t1\n", "s.scen:2: expected 9 tab-separated fields, found 8",
         "field missing"},
        {"version 1\n0 m.map 4 2 0 0 3 1 3.4\n", "s.scen:2: expected 9 tab-separated fields, found 1",
         "blanks for tabs"},
        {"version 1\n0\tmaps/other.map\t4\t2\t0\t0\t3\t1\t3.4\n",
         "s.scen:2: the query is for \"other.map\", not \"m.map\"", "another map's scenario"},
        {"version 1\n0\tm.map\t5\t2\t0\t0\t3\t1\t3.4\n", "s.scen:2: the query's map is 5 x 2, the map is 4 x 2",
         "size differs from the map"},
        {"version 1\nb\tm.map\t4\t2\t0\t0\t3\t1\t3.4\n", "s.scen:2: bucket must be a whole number, found \"b\"",
         "bad bucket"},
        {"version 1\n0\tm.map\t4\t2\t-1\t0\t3\t1\t3.4\n", "s.scen:2: start x must be a whole number, found \"-1\"",
         "negative coordinate"},
        {"version 1\n0\tm.map\t4\t2\t0\t0\t3\t2\t3.4\n", "s.scen:2: goal (3, 2) lies outside the map",
         "goal below the map"},
        {"version 1\n0\tm.map\t4\t2\t3\t0\t3\t1\t1\n", "s.scen:2: start (3, 0) is a wall", "start on a wall"},
        {"version 1\n" + good + "\n0\tm.map\t4\t2\t0\t0\t0\t1\t1\n", "s.scen:4: goal (0, 1) is a wall",
         "fault after a blank line"},
        {"version 1\n0\tm.map\t4\t2\t0\t0\t3\t1\tlong\n",
         "s.scen:2: optimal length must be a number of 0 or more, found \"long\"", "length not a number"},
        {"version 1\n0\tm.map\t4\t2\t0\t0\t3\t1\t-1\n",
         "s.scen:2: optimal length must be a number of 0 or more, found \"-1\"", "negative length"},
        {"version 1\n0\tm.map\t4\t2\t0\t0\t3\t1\tinf\n",
         "s.scen:2: optimal length must be a number of 0 or more, found \"inf\"", "infinite length"},
        {"version 1\n0\tm.map\t4\t2\t0\t0\t3\t1\t3.4\t\n", "s.scen:2: expected 9 tab-separated fields, found 10",
         "trailing tab"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
    }
}

TEST(ScenarioFile, MissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(LoadScenario("/nonexistent/m.map.scen", FixtureMap(), "m.map", error));
    EXPECT_EQ(error, "/nonexistent/m.map.scen: cannot open the scenario: No such file or directory");
}

}  // namespace
