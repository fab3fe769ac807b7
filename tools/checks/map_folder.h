// The .map files of a folder, for the tests and benchmarks that run on every
// map they find.
#ifndef TRAILGRID_TESTS_SUPPORT_MAP_FOLDER_H
#define TRAILGRID_TESTS_SUPPORT_MAP_FOLDER_H

#include <string>
#include <vector>

// The paths of the .map files in folder (not in its subfolders), sorted;
// none when it cannot be read.
std::vector<std::string> MapFilesIn(const std::string& folder);

#endif
