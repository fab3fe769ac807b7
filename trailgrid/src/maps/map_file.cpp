// The .map reader on a file: its whole text read, then read as AreaFromMapText.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "maps/map_area.h"

namespace trailgrid {
namespace {

MapResult Unreadable(const char* path, int error) {
    return Refusal(MapStatus::Unreadable, std::string(path) + ": cannot read the map: " + std::strerror(error));
}

}  // namespace

MapResult AreaFromMapFile(const char* path) {
    if (!path) return Refusal(MapStatus::NullCells, "the map's path is a null pointer");
    try {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(std::fopen(path, "rb"), &std::fclose);
        std::FILE* file = owned.get();
        if (!file) return Unreadable(path, errno);
        std::string text;
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        // NB: errno right after the failed read, before anything may change it.
        const int error = std::ferror(file) ? errno : 0;
        if (error != 0) return Unreadable(path, error);
        return AreaFromMapText(text, path);
    } catch (const std::bad_alloc&) {
        return NoMemoryToRead(path);
    }
}

}  // namespace trailgrid
