// The .map reader: the header, then every row checked before the area is
// made, then the rows written into it.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "area/area.h"
#include "area/bulk_edit.h"
#include "maps/map_area.h"

namespace trailgrid {
namespace {

// 0 free, 1 wall, -1 no cell.
int CellOf(char c) {
    switch (c) {
        case '.': case 'G': case 'S': return 0;
        case '@': case 'O': case 'T': case 'W': return 1;
        default: return -1;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Text for a message: quoted, cut after 40 characters, control characters
// and bytes past ASCII as \xNN, so that a message stays one printable line.
std::string Quote(std::string_view text) {
    constexpr std::size_t Shown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < Shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + (text.size() > Shown ? "...\"" : "\"");
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const std::size_t begin = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > begin) fields.push_back(line.substr(begin, i - begin));
    }
    return fields;
}

// Lines without their LF or CRLF, numbered from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    std::optional<std::string_view> Next() {
        if (at_ >= text_.size()) return std::nullopt;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++number_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    std::int64_t Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::int64_t number_ = 0;
};

class MapReader {
public:
    MapReader(std::string_view text, std::string_view name) : lines_(text), name_(name) {}

    MapResult Read() {
        if (!Keyword("type", "octile")) return std::move(refusal_);
        const auto height = Size("height", "rows");
        if (!height) return std::move(refusal_);
        const auto width = Size("width", "columns");
        if (!width) return std::move(refusal_);
        if (!Keyword("map", nullptr)) return std::move(refusal_);

        // NB: every row is checked before the area is made, so that a short
        // text with a large header allocates nothing.
        std::vector<std::string_view> rows;
        rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(*height, 1 << 16)));
        for (std::int64_t y = 0; y < *height; ++y) {
            const auto row = lines_.Next();
            if (!row)
                return Fail(MapStatus::TooFewRows, lines_.Number() + 1,
                            "the text ends after " + std::to_string(y) + " of " + std::to_string(*height) + " rows");
            if (static_cast<std::int64_t>(row->size()) != *width)
                return Fail(MapStatus::BadRowLength, lines_.Number(),
                            "row " + std::to_string(y) + " has " + std::to_string(row->size()) +
                                " cells, the width is " + std::to_string(*width));
            for (std::size_t x = 0; x < row->size(); ++x)
                if (CellOf((*row)[x]) < 0)
                    return Fail(MapStatus::BadCell, lines_.Number(),
                                "unknown cell " + Quote(row->substr(x, 1)) + " at row " + std::to_string(y) +
                                    ", column " + std::to_string(x));
            rows.push_back(*row);
        }
        while (const auto extra = lines_.Next())
            if (!Fields(*extra).empty())
                return Fail(MapStatus::TooManyRows, lines_.Number(),
                            "more rows than the height " + std::to_string(*height));
        return Build(*width, *height, rows);
    }

private:
    MapResult Build(std::int64_t width, std::int64_t height, const std::vector<std::string_view>& rows) {
        // NB: zero bytes on either side, so that every word of a row loads whole.
        constexpr std::int64_t Slack = 9;
        const std::int64_t rowBytes = (width + 7) / 8;
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(rowBytes + 2 * Slack));
        std::uint8_t* bits = buffer.data() + Slack;
        MapPlacement where;
        MapResult refusal;
        TrailgridArea* area = StartMapArea(width, height, where, refusal);
        if (!area) {
            refusal.Message = std::string(name_) + ": " + refusal.Message;
            return refusal;
        }
        for (std::int64_t y = 0; y < height; ++y) {
            const std::string_view row = rows[static_cast<std::size_t>(y)];
            std::fill(bits, bits + rowBytes, 0);
            for (std::int64_t x = 0; x < width; ++x)
                if (CellOf(row[static_cast<std::size_t>(x)]) == 1) bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
            CopyRowBits(*area, y + where.Offset, where.Offset, where.Offset + width, bits, Slack, rowBytes + Slack, 0);
        }
        return FinishMapArea(area, where);
    }

    // A header line of the keyword alone (value null) or the keyword and value.
    bool Keyword(const char* keyword, const char* value) {
        const std::string expected = value ? std::string(keyword) + " " + value : std::string(keyword);
        const auto line = lines_.Next();
        if (!line) {
            Fail(MapStatus::BadHeader, lines_.Number() + 1,
                 "expected \"" + expected + "\", found the end of the text");
            return false;
        }
        const auto fields = Fields(*line);
        const bool ok = value ? fields.size() == 2 && fields[0] == keyword && fields[1] == value
                              : fields.size() == 1 && fields[0] == keyword;
        if (!ok) Fail(MapStatus::BadHeader, lines_.Number(), "expected \"" + expected + "\", found " + Quote(*line));
        return ok;
    }

    // "keyword N" with N a whole number from 1 to LargestMapSide.
    std::optional<std::int64_t> Size(const char* keyword, const char* unit) {
        const std::string expected = std::string("expected \"") + keyword + " N\", found ";
        const auto line = lines_.Next();
        if (!line) {
            Fail(MapStatus::BadHeader, lines_.Number() + 1, expected + "the end of the text");
            return std::nullopt;
        }
        const auto fields = Fields(*line);
        bool digits = fields.size() == 2 && fields[0] == keyword && !fields[1].empty();
        std::int64_t value = 0;
        bool huge = false;
        for (std::size_t i = 0; digits && i < fields[1].size(); ++i) {
            const char c = fields[1][i];
            digits = c >= '0' && c <= '9';
            // NB: stops counting past the largest size, so that no number overflows.
            if (digits && !huge) value = value * 10 + (c - '0');
            huge = huge || value > LargestMapSide;
        }
        if (!digits) {
            Fail(MapStatus::BadHeader, lines_.Number(), expected + Quote(*line));
            return std::nullopt;
        }
        if (huge) {
            Fail(MapStatus::TooLarge, lines_.Number(),
                 "the " + std::string(keyword) + " " + std::string(fields[1]) + " is above " +
                     std::to_string(LargestMapSide) + ", the most an area holds inside its wall ring");
            return std::nullopt;
        }
        if (value == 0) {
            Fail(MapStatus::EmptyMap, lines_.Number(),
                 "the " + std::string(keyword) + " is 0; a map has 1 or more " + unit);
            return std::nullopt;
        }
        return value;
    }

    // Keeps the refusal for Read to return, and returns a copy of it.
    MapResult Fail(MapStatus status, std::int64_t line, const std::string& what) {
        refusal_ = Refusal(status, std::string(name_) + ":" + std::to_string(line) + ": " + what);
        return refusal_;
    }

    Lines lines_;
    std::string_view name_;
    MapResult refusal_;
};

}  // namespace

MapResult NoMemoryToRead(std::string_view name) noexcept {
    try {
        return Refusal(MapStatus::OutOfMemory, std::string(name) + ": no memory to read the map");
    } catch (const std::bad_alloc&) {
        return Refusal(MapStatus::OutOfMemory, "");
    }
}

MapResult AreaFromMapText(std::string_view text, std::string_view name) {
    try {
        return MapReader(text, name).Read();
    } catch (const std::bad_alloc&) {
        return NoMemoryToRead(name);
    }
}

}  // namespace trailgrid
