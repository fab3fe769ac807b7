// Line reading shared by the map and scenario parsers: numbered lines with
// a CR before the LF dropped, and short quotations of bad input for errors.
#ifndef TRAILGRID_TESTS_SUPPORT_TEXT_LINES_H
#define TRAILGRID_TESTS_SUPPORT_TEXT_LINES_H

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // The next line without its end of line, or none at the end of the input.
    std::optional<std::string> Next();
    // Number of the line that Next returned last, counting from 1.
    std::int64_t Number() const { return number_; }

private:
    std::istream& in_;
    std::int64_t number_ = 0;
};

// Text for an error message: quoted, cut after 40 characters, with control
// characters shown as \xNN.
std::string Quote(std::string_view text);

// Fields separated by runs of blanks (spaces, tabs).
std::vector<std::string_view> SplitBlanks(std::string_view line);

// A whole decimal number without sign [0 .. max]; none for anything else.
std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t max);

// The basename of a path: what follows its last '/'.
std::string_view BaseName(std::string_view path);

#endif
