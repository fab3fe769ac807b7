#include "checks/map_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Only the .map files of the folder itself, sorted by path.
TEST(MapFolder, ListsTheMapsOfAFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / ("trailgrid-maps-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "inner.map");
    for (const char* name : {"b.map", "a.map", "a.map.scen", "c.txt", "inner.map/d.map"})
        std::ofstream(dir / name) << "type octile\n";
    EXPECT_EQ(MapFilesIn(dir.string()),
              (std::vector<std::string>{(dir / "a.map").string(), (dir / "b.map").string()}));
    fs::remove_all(dir);
    EXPECT_TRUE(MapFilesIn(dir.string()).empty());
}

}  // namespace
