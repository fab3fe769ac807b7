#include "checks/map_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::optional<Grid> Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return ParseMap(in, "m.map", error);
}

const std::string Header = "type octile\nheight 2\nwidth 4\nmap\n";

TEST(MapFile, ReadsEveryCellCharacterWithCrlfAndTrailingBlankLines) {
    std::string error;
    const auto map = Parse("type octile\r\nheight 2\r\nwidth 4\r\nmap\r\n.GS@\r\nOTW.\r\n\r\n\n", error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->Width, 4);
    ASSERT_EQ(map->Height, 2);
    const char* const expected[2] = {"...#", "###."};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(map->Wall(x, y), expected[y][x] == '#') << "cell " << x << ", " << y;
}

TEST(MapFile, NamesFileLineAndFaultOfEveryMalformedMap) {
    struct Case {
        std::string text;
        std::string error;
        const char* why;
    };
    const Case cases[] = {
        {"", "m.map:1: expected \"type octile\", found the end of the file", "empty file"},
        {"type grid\nheight 2\nwidth 4\nmap\n", "m.map:1: expected \"type octile\", found \"type grid\"",
         "other map type"},
        {"type octile\nwidth 4\nheight 2\nmap\n", "m.map:2: expected \"height N\", found \"width 4\"",
         "header lines swapped"},
        {"type octile\nheight 2\n", "m.map:3: expected \"width N\", found the end of the file", "header cut short"},
        {"type octile\nheight 2\nwidth\nmap\n", "m.map:3: expected \"width N\", found \"width\"", "size missing"},
        {"type octile\nheight 0\nwidth 4\nmap\n",
         "m.map:2: height must be a whole number from 1 to 16382, found \"0\"", "zero height"},
        {"type octile\nheight 2\nwidth -4\nmap\n",
         "m.map:3: width must be a whole number from 1 to 16382, found \"-4\"", "negative width"},
        {"type octile\nheight 16383\nwidth 4\nmap\n",
         "m.map:2: height must be a whole number from 1 to 16382, found \"16383\"", "too large for an area"},
        {"type octile\nheight 2x\nwidth 4\nmap\n",
         "m.map:2: height must be a whole number from 1 to 16382, found \"2x\"", "junk after the number"},
        {"type octile\nheight 2\nwidth 4\nmaps\n....\n....\n", "m.map:4: expected \"map\", found \"maps\"",
         "misspelt map line"},
        {Header + "....\n...\n", "m.map:6: row 1 has 3 cells, the width is 4", "short row"},
        {Header + ".....\n....\n", "m.map:5: row 0 has 5 cells, the width is 4", "long row"},
        {Header + ".x..\n....\n", "m.map:5: unknown cell \"x\" in column 1", "unknown character"},
        {Header + "....\n.. .\n", "m.map:6: unknown cell \" \" in column 2", "blank inside a row"},
        {Header + "..\r.\n....\n", "m.map:5: unknown cell \"\\x0D\" in column 2", "CR inside a row"},
        {Header + "....\n", "m.map:6: the file ends after 1 of 2 rows", "missing row"},
        {Header + "....\n....\n\n....\n", "m.map:8: more rows than the height 2", "extra row after a blank"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
    }
}

TEST(MapFile, MissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(LoadMap("/nonexistent/m.map", error));
    EXPECT_EQ(error, "/nonexistent/m.map: cannot open the map: No such file or directory");
}

// Only the .map files of the folder itself, sorted by path.
TEST(MapFile, ListsTheMapsOfAFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / ("trailgrid-maps-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "inner.map");
    for (const char* name : {"b.map", "a.map", "a.map.scen", "c.txt", "inner.map/d.map"})
        std::ofstream(dir / name) << Header;
    EXPECT_EQ(MapFilesIn(dir.string()),
              (std::vector<std::string>{(dir / "a.map").string(), (dir / "b.map").string()}));
    fs::remove_all(dir);
    EXPECT_TRUE(MapFilesIn(dir.string()).empty());
}

TEST(MapFile, PaddedSideIsTheSmallestPowerOfTwoHoldingMapAndRing) {
    struct Case {
        std::int32_t width, height, side;
        const char* why;
    };
    const Case cases[] = {
        {1, 1, 8, "the library's smallest area"},
        {6, 6, 8, "ring fills the smallest area exactly"},
        {7, 1, 16, "one column too many for 8"},
        {49, 49, 64, "arena"},
        {62, 3, 64, "exactly 64 with the ring"},
        {63, 3, 128, "one cell over 64"},
        {256, 257, 512, "den520d, the taller side counts"},
        {512, 512, 1024, "a 512 map needs room for its ring"},
    };
    for (const Case& c : cases) EXPECT_EQ(PaddedSide(c.width, c.height), c.side) << c.why;
}

}  // namespace
