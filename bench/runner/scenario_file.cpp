#include "scenario_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

#include "checks/path_point_text.h"
#include "checks/text_lines.h"

namespace {

constexpr std::int64_t MaxBucket = 1'000'000'000;

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', begin);
        fields.push_back(line.substr(begin, tab == std::string_view::npos ? std::string_view::npos : tab - begin));
        if (tab == std::string_view::npos) return fields;
        begin = tab + 1;
    }
}

std::optional<double> ParseLength(std::string_view text) {
    double value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

class ScenarioParser {
public:
    ScenarioParser(std::istream& in, const std::string& name, const Grid& map, const std::string& mapName,
                   std::string& error)
        : lines_(in), name_(name), map_(map), mapName_(BaseName(mapName)), error_(error) {}

    std::optional<std::vector<Query>> Parse() {
        const auto version = lines_.Next();
        const auto fields = version ? SplitBlanks(*version) : std::vector<std::string_view>{};
        if (fields.size() != 2 || fields[0] != "version" || (fields[1] != "1" && fields[1] != "1.0")) {
            return Fail(version ? lines_.Number() : 1,
                        "expected \"version 1\", found " + (version ? Quote(*version) : "the end of the file"));
        }
        std::vector<Query> queries;
        while (const auto line = lines_.Next()) {
            if (SplitBlanks(*line).empty()) continue;
            auto query = ParseQuery(*line);
            if (!query) return std::nullopt;
            queries.push_back(*query);
        }
        if (queries.empty()) return Fail(lines_.Number(), "the scenario holds no queries");
        return queries;
    }

private:
    std::optional<Query> ParseQuery(std::string_view line) {
        const auto f = SplitTabs(line);
        if (f.size() != 9) {
            return Fail(lines_.Number(), "expected 9 tab-separated fields, found " + std::to_string(f.size()));
        }
        if (BaseName(f[1]) != mapName_) {
            return Fail(lines_.Number(), "the query is for " + Quote(BaseName(f[1])) + ", not " + Quote(mapName_));
        }
        std::int64_t number[7];
        static const char* const names[7] = {"bucket", "map width", "map height", "start x",
                                             "start y", "goal x", "goal y"};
        const std::size_t fieldOf[7] = {0, 2, 3, 4, 5, 6, 7};
        for (int i = 0; i < 7; ++i) {
            const auto value = ParseCount(f[fieldOf[i]], i == 0 ? MaxBucket : MaxMapCoordinate);
            if (!value) {
                return Fail(lines_.Number(), std::string(names[i]) + " must be a whole number, found " +
                                                 Quote(f[fieldOf[i]]));
            }
            number[i] = *value;
        }
        if (number[1] != map_.Width || number[2] != map_.Height) {
            return Fail(lines_.Number(), "the query's map is " + std::to_string(number[1]) + " x " +
                                             std::to_string(number[2]) + ", the map is " +
                                             std::to_string(map_.Width) + " x " + std::to_string(map_.Height));
        }
        if (!Endpoint("start", number[3], number[4]) || !Endpoint("goal", number[5], number[6])) return std::nullopt;
        const auto optimal = ParseLength(f[8]);
        if (!optimal) {
            return Fail(lines_.Number(), "optimal length must be a number of 0 or more, found " + Quote(f[8]));
        }
        Query query;
        query.Bucket = static_cast<std::int32_t>(number[0]);
        query.StartX = static_cast<std::int32_t>(number[3]);
        query.StartY = static_cast<std::int32_t>(number[4]);
        query.GoalX = static_cast<std::int32_t>(number[5]);
        query.GoalY = static_cast<std::int32_t>(number[6]);
        query.Optimal = *optimal;
        return query;
    }

    bool Endpoint(const char* what, std::int64_t x, std::int64_t y) {
        if (!map_.Inside(x, y)) {
            Fail(lines_.Number(), std::string(what) + " " + PointText(x, y) + " lies outside the map");
            return false;
        }
        if (map_.Wall(x, y)) {
            Fail(lines_.Number(), std::string(what) + " " + PointText(x, y) + " is a wall");
            return false;
        }
        return true;
    }

    std::nullopt_t Fail(std::int64_t line, const std::string& what) {
        error_ = name_ + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    }

    static constexpr std::int64_t MaxMapCoordinate = 1'000'000'000;

    LineReader lines_;
    const std::string& name_;
    const Grid& map_;
    std::string_view mapName_;
    std::string& error_;
};

}  // namespace

std::optional<std::vector<Query>> ParseScenario(std::istream& in, const std::string& name, const Grid& map,
                                                const std::string& mapName, std::string& error) {
    return ScenarioParser(in, name, map, mapName, error).Parse();
}

std::optional<std::vector<Query>> LoadScenario(const std::string& path, const Grid& map,
                                               const std::string& mapName, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the scenario: " + std::strerror(errno);
        return std::nullopt;
    }
    return ParseScenario(in, path, map, mapName, error);
}
