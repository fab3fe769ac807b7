#include "map_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::vector<std::string> MapFilesIn(const std::string& folder) {
    std::vector<std::string> maps;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
        std::error_code gone;
        if (entry.path().extension() == ".map" && entry.is_regular_file(gone)) maps.push_back(entry.path().string());
    }
    std::sort(maps.begin(), maps.end());
    return maps;
}
