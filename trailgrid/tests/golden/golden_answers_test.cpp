// Every answer of the three searches on the golden query set must stay what
// golden_answers.txt recorded: return value, point count and points; and a
// Searcher and a batch must give the same answers.
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "golden_set.h"
#include "trailgrid/searcher.h"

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

// The answers of searches on area must be the recorded ones.
void ExpectRecorded(const std::string& area, const GoldenSearches& searches) {
    const std::vector<GoldenLine> recorded = RecordedLines(area);
    ASSERT_FALSE(recorded.empty()) << "golden_answers.txt has no line for " << area;
    std::string error;
    const std::vector<GoldenLine> now = ComputeGoldenLines(DataDir, area, error, searches);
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

trailgrid::SearchKind KindOf(GoldenKind kind) {
    return kind == GoldenKind::JumpPoints  ? trailgrid::SearchKind::JumpPoints
           : kind == GoldenKind::EveryCell ? trailgrid::SearchKind::JumpCells
                                           : trailgrid::SearchKind::AStar;
}

// One Searcher per area answers all its queries in turn.
GoldenSearch SearcherSearches(AreaHandle area, const std::vector<GoldenQuery>&) {
    auto searcher = std::make_shared<trailgrid::Searcher>(area);
    return [searcher](GoldenKind kind, std::size_t, const GoldenQuery& q, PathList& path) {
        const trailgrid::Query query{q.StartX, q.StartY, q.GoalX, q.GoalY};
        return searcher->Search(KindOf(kind), query, &path) == trailgrid::SearchResult::Found ? 1 : 0;
    };
}

// Batches on four threads answer each kind's queries up front; the search
// hands their answers back one by one.
GoldenSearch BatchSearches(AreaHandle area, const std::vector<GoldenQuery>& queries) {
    std::vector<trailgrid::Query> all, aStar;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const GoldenQuery& q = queries[i];
        all.push_back(trailgrid::Query{q.StartX, q.StartY, q.GoalX, q.GoalY});
        if (i % GoldenAStarEvery == 0) aStar.push_back(all.back());
    }
    auto results = std::make_shared<std::array<trailgrid::BatchResults, 3>>();
    trailgrid::SearchBatch(area, all.data(), all.size(), trailgrid::SearchKind::JumpPoints, 4, (*results)[0]);
    trailgrid::SearchBatch(area, all.data(), all.size(), trailgrid::SearchKind::JumpCells, 4, (*results)[1]);
    trailgrid::SearchBatch(area, aStar.data(), aStar.size(), trailgrid::SearchKind::AStar, 4, (*results)[2]);
    return [results](GoldenKind kind, std::size_t i, const GoldenQuery&, PathList& path) {
        const std::size_t k = static_cast<std::size_t>(kind);
        const trailgrid::BatchResults& batch = (*results)[k];
        const std::size_t n = kind == GoldenKind::AStar ? i / GoldenAStarEvery : i;
        // Each point goes in front of the one inserted before it.
        path.Clear();
        for (std::size_t p = batch.Offsets[n + 1]; p > batch.Offsets[n]; --p) path.Insert() = batch.Points[p - 1];
        return batch.Results[n] == trailgrid::SearchResult::Found ? 1 : 0;
    };
}

class GoldenAnswers : public testing::TestWithParam<std::string> {};

TEST_P(GoldenAnswers, SameAsRecorded) { ExpectRecorded(GetParam(), ExportSearches); }

TEST_P(GoldenAnswers, SearcherSameAsRecorded) { ExpectRecorded(GetParam(), SearcherSearches); }

TEST_P(GoldenAnswers, BatchSameAsRecorded) { ExpectRecorded(GetParam(), BatchSearches); }

INSTANTIATE_TEST_SUITE_P(Areas, GoldenAnswers, testing::ValuesIn(GoldenAreaNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
