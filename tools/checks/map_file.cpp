#include "map_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "checks/text_lines.h"

namespace {

std::optional<bool> CellIsWall(char c) {
    switch (c) {
        case '.': case 'G': case 'S': return false;
        case '@': case 'O': case 'T': case 'W': return true;
        default: return std::nullopt;
    }
}

class MapParser {
public:
    MapParser(std::istream& in, const std::string& name, std::string& error)
        : lines_(in), name_(name), error_(error) {}

    std::optional<Grid> Parse() {
        if (!Keyword("type", "octile")) return std::nullopt;
        const auto height = Size("height");
        if (!height) return std::nullopt;
        const auto width = Size("width");
        if (!width) return std::nullopt;
        if (!Keyword("map", nullptr)) return std::nullopt;

        Grid grid(static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height), false);
        for (std::int32_t y = 0; y < grid.Height; ++y) {
            const auto row = lines_.Next();
            if (!row) {
                return Fail(lines_.Number() + 1, "the file ends after " + std::to_string(y) + " of " +
                                                     std::to_string(grid.Height) + " rows");
            }
            if (static_cast<std::int64_t>(row->size()) != grid.Width) {
                return Fail(lines_.Number(), "row " + std::to_string(y) + " has " + std::to_string(row->size()) +
                                                 " cells, the width is " + std::to_string(grid.Width));
            }
            for (std::int32_t x = 0; x < grid.Width; ++x) {
                const auto wall = CellIsWall((*row)[x]);
                if (!wall) {
                    return Fail(lines_.Number(), "unknown cell " + Quote(row->substr(x, 1)) + " in column " +
                                                     std::to_string(x));
                }
                grid.Set(x, y, *wall);
            }
        }
        while (const auto extra = lines_.Next()) {
            if (!SplitBlanks(*extra).empty()) {
                return Fail(lines_.Number(), "more rows than the height " + std::to_string(grid.Height));
            }
        }
        return grid;
    }

private:
    // A header line of the keyword alone (value null) or the keyword and value.
    bool Keyword(const char* keyword, const char* value) {
        const std::string expected = value ? std::string(keyword) + " " + value : std::string(keyword);
        const auto line = lines_.Next();
        if (!line) {
            Fail(lines_.Number() + 1, "expected \"" + expected + "\", found the end of the file");
            return false;
        }
        const auto fields = SplitBlanks(*line);
        const bool ok = value ? fields.size() == 2 && fields[0] == keyword && fields[1] == value
                              : fields.size() == 1 && fields[0] == keyword;
        if (!ok) Fail(lines_.Number(), "expected \"" + expected + "\", found " + Quote(*line));
        return ok;
    }

    std::optional<std::int64_t> Size(const char* keyword) {
        const std::string expected = std::string("expected \"") + keyword + " N\"";
        const auto line = lines_.Next();
        if (!line) return Fail(lines_.Number() + 1, expected + ", found the end of the file");
        const auto fields = SplitBlanks(*line);
        if (fields.size() != 2 || fields[0] != keyword) {
            return Fail(lines_.Number(), expected + ", found " + Quote(*line));
        }
        const auto size = ParseCount(fields[1], MaxMapSide);
        if (!size || *size < 1) {
            return Fail(lines_.Number(), std::string(keyword) + " must be a whole number from 1 to " +
                                             std::to_string(MaxMapSide) + ", found " + Quote(fields[1]));
        }
        return size;
    }

    std::nullopt_t Fail(std::int64_t line, const std::string& what) {
        error_ = name_ + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    }

    LineReader lines_;
    const std::string& name_;
    std::string& error_;
};

}  // namespace

std::optional<Grid> ParseMap(std::istream& in, const std::string& name, std::string& error) {
    return MapParser(in, name, error).Parse();
}

std::optional<Grid> LoadMap(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the map: " + std::strerror(errno);
        return std::nullopt;
    }
    return ParseMap(in, path, error);
}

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

std::int32_t PaddedSide(std::int32_t width, std::int32_t height) {
    const std::int32_t needed = std::max(width, height) + 2 * MapOffset;
    std::int32_t side = 8;
    while (side < needed) side *= 2;
    return side;
}

Grid PaddedGrid(const Grid& map) {
    const std::int32_t side = PaddedSide(map.Width, map.Height);
    Grid cells(side, side, true);
    for (std::int32_t y = 0; y < map.Height; ++y)
        for (std::int32_t x = 0; x < map.Width; ++x) cells.Set(x + MapOffset, y + MapOffset, map.Wall(x, y));
    return cells;
}
