// Every answer of the three searches on the golden query set must stay what
// golden_answers.txt recorded: return value, point count and points.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "golden_set.h"

namespace {

const std::string DataDir = TRAILGRID_GOLDEN_DATA;

std::vector<GoldenLine> RecordedLines(const std::string& area) {
    std::ifstream in(DataDir + "/golden_answers.txt");
    std::vector<GoldenLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const auto line = ParseGoldenLine(text);
        if (!line) {
            ADD_FAILURE() << "golden_answers.txt:" << number << ": malformed line: " << text;
            continue;
        }
        if (line->Area == area) lines.push_back(*line);
    }
    return lines;
}

std::string Describe(const GoldenAnswer& a) {
    std::ostringstream out;
    out << "return " << a.Result << ", " << a.Points << " points, hash " << std::hex << a.Hash;
    return out.str();
}

void ExpectSame(const char* search, std::size_t query, const GoldenLine& line,
                const std::optional<GoldenAnswer>& want, const std::optional<GoldenAnswer>& got) {
    if (want == got) return;
    ADD_FAILURE() << line.Area << " query " << query << " (" << line.StartX << ", " << line.StartY << ") -> ("
                  << line.GoalX << ", " << line.GoalY << ") " << search << ": recorded "
                  << (want ? Describe(*want) : "none") << ", now " << (got ? Describe(*got) : "none");
}

class GoldenAnswers : public testing::TestWithParam<std::string> {};

TEST_P(GoldenAnswers, SameAsRecorded) {
    const std::string& area = GetParam();
    const std::vector<GoldenLine> recorded = RecordedLines(area);
    ASSERT_FALSE(recorded.empty()) << "golden_answers.txt has no line for " << area;
    std::string error;
    const std::vector<GoldenLine> now = ComputeGoldenLines(DataDir, area, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(now.size(), recorded.size()) << area << ": the query set changed";
    for (std::size_t i = 0; i < now.size(); ++i) {
        const GoldenLine& want = recorded[i];
        const GoldenLine& got = now[i];
        ASSERT_TRUE(want.StartX == got.StartX && want.StartY == got.StartY && want.GoalX == got.GoalX &&
                    want.GoalY == got.GoalY)
            << area << " query " << i << ": the query set changed";
        ExpectSame("JPS_ONLY", i, want, want.JumpPoints, got.JumpPoints);
        ExpectSame("JPS_pathfind", i, want, want.EveryCell, got.EveryCell);
        ExpectSame("A_pathfind", i, want, want.AStar, got.AStar);
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, GoldenAnswers, testing::ValuesIn(GoldenAreaNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
