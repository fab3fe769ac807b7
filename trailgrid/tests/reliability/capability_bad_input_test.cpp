// Every misuse of the calls beyond the five searches, one row each, as the
// table of bad inputs in docs/reliability.md gives them: options out of
// range or not taken by a call, buffers too small, endpoints, goal and
// source lists that cannot be searched, slices out of turn, smoothing and
// line of sight of what is no path. Each row's answer is exact, and none
// raises a message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "checks/owned_area.h"
#include "checks/path_point_text.h"
#include "support/message_recorder.h"
#include "trailgrid/any_angle.h"
#include "trailgrid/searcher.h"

namespace {

using trailgrid::FieldBounds;
using trailgrid::SearchOptions;
using trailgrid::SearchResult;

// A 16 x 16 area: a wall at (5, 5), a walled-in cell at (12, 12), free elsewhere.
std::vector<std::string> Rows() {
    std::vector<std::string> rows(16, "#..............#");
    rows.front() = rows.back() = std::string(16, '#');
    rows[5][5] = '#';
    for (std::size_t y = 11; y <= 13; ++y)
        for (std::size_t x = 11; x <= 13; ++x)
            if (x != 12 || y != 12) rows[y][x] = '#';
    return rows;
}

SearchOptions With(void (*set)(SearchOptions&)) {
    SearchOptions options;
    set(options);
    return options;
}

struct Row {
    const char* why;
    std::function<std::int32_t(AreaHandle, trailgrid::Searcher&)> run;
    std::int32_t expected;
};

std::int32_t Code(SearchResult r) { return static_cast<std::int32_t>(r); }

std::int32_t FindResult(trailgrid::Searcher& s, trailgrid::Query q, const SearchOptions& o) {
    PathList path;
    path.Insert() = PathPoint{7, 7};
    const trailgrid::SearchAnswer a = s.Find(q, o, &path);
    // A refusal or no path leaves nothing behind.
    if (a.Result != SearchResult::Found && a.Result != SearchResult::Partial && !path.empty()) return -100;
    return Code(a.Result);
}

std::int32_t FieldResult(trailgrid::Searcher& s, std::vector<PathPoint> sources, const SearchOptions& o,
                         FieldBounds bounds, bool distances, bool flow, std::size_t capacity) {
    std::vector<double> d(256, -1);
    std::vector<std::uint8_t> f(256, 77);
    return Code(s.Field(sources.empty() ? nullptr : sources.data(), sources.size(), o, bounds,
                        distances ? d.data() : nullptr, flow ? f.data() : nullptr, capacity)
                    .Result);
}

TEST(CapabilityBadInput, EveryRowOfTheTable) {
    const OwnedArea area(Rows());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const trailgrid::Query across{1, 1, 14, 14};
    const Row rows[] = {
        // Find and its options.
        {"Find: AgentSize 0", [&](AreaHandle, auto& s) { return FindResult(s, across, With([](auto& o) { o.AgentSize = 0; })); },
         Code(SearchResult::RefusedEndpoints)},
        {"Find: AgentSize 33", [&](AreaHandle, auto& s) { return FindResult(s, across, With([](auto& o) { o.AgentSize = 33; })); },
         Code(SearchResult::RefusedEndpoints)},
        {"Find: an agent of size 3 that would cover the ring",
         [&](AreaHandle, auto& s) { return FindResult(s, {1, 1, 13, 1}, With([](auto& o) { o.AgentSize = 3; })); },
         Code(SearchResult::RefusedEndpoints)},
        {"Find: an agent of size 2 whose cells hold a wall",
         [&](AreaHandle, auto& s) { return FindResult(s, {4, 4, 1, 1}, With([](auto& o) { o.AgentSize = 2; })); },
         Code(SearchResult::NoPath)},
        {"Find: MaxRecords 0", [&](AreaHandle, auto& s) { return FindResult(s, across, With([](auto& o) { o.MaxRecords = 0; })); },
         Code(SearchResult::RefusedOptions)},
        {"Find: MaxRecords below 0",
         [&](AreaHandle, auto& s) { return FindResult(s, across, With([](auto& o) { o.MaxRecords = INT64_MIN; })); },
         Code(SearchResult::RefusedOptions)},
        {"Find: closest cells for an agent of size 0", [&](AreaHandle, auto& s) {
             return FindResult(s, across, With([](auto& o) { o.AgentSize = 0; o.ClosestIfUnreachable = true; }));
         }, Code(SearchResult::RefusedEndpoints)},
        {"Find: closest cells from a start whose agent of size 3 would cover the ring", [&](AreaHandle, auto& s) {
             return FindResult(s, {13, 1, 1, 1}, With([](auto& o) { o.AgentSize = 3; o.ClosestIfUnreachable = true; }));
         }, Code(SearchResult::RefusedEndpoints)},
        {"Find: a budget for an agent of size 3 that would cover the ring", [&](AreaHandle, auto& s) {
             return FindResult(s, {1, 1, 13, 1}, With([](auto& o) { o.AgentSize = 3; o.MaxRecords = 10; }));
         }, Code(SearchResult::RefusedEndpoints)},
        {"Find: terrain with a budget of 0 for an agent wider than one cell", [&](AreaHandle, auto& s) {
             return FindResult(s, across, With([](auto& o) {
                 o.Terrain = trailgrid::TerrainSearch::AStar;
                 o.AgentSize = 2;
                 o.MaxRecords = 0;
             }));
         }, Code(SearchResult::RefusedOptions)},
        {"Find: terrain with an agent of size 33", [&](AreaHandle, auto& s) {
             return FindResult(s, across, With([](auto& o) { o.Terrain = trailgrid::TerrainSearch::AStar; o.AgentSize = 33; }));
         }, Code(SearchResult::RefusedOptions)},
        {"Find: terrain with closest cells, a goal outside the area", [&](AreaHandle, auto& s) {
             return FindResult(s, {1, 1, -1, 3}, With([](auto& o) {
                 o.Terrain = trailgrid::TerrainSearch::JumpPoints;
                 o.ClosestIfUnreachable = true;
             }));
         }, Code(SearchResult::RefusedEndpoints)},
        {"Find: terrain with closest cells for an agent wider than one cell, a goal outside the area",
         [&](AreaHandle, auto& s) {
             return FindResult(s, {1, 1, -1, 3}, With([](auto& o) {
                 o.Terrain = trailgrid::TerrainSearch::JumpPoints;
                 o.ClosestIfUnreachable = true;
                 o.AgentSize = 2;
             }));
         }, Code(SearchResult::RefusedEndpoints)},
        {"Find: terrain with a budget of 0", [&](AreaHandle, auto& s) {
             return FindResult(s, across, With([](auto& o) { o.Terrain = trailgrid::TerrainSearch::JumpPoints; o.MaxRecords = 0; }));
         }, Code(SearchResult::RefusedOptions)},
        {"Find: terrain, a goal on the ring", [&](AreaHandle, auto& s) {
             return FindResult(s, {1, 1, 15, 3}, With([](auto& o) { o.Terrain = trailgrid::TerrainSearch::AStar; }));
         }, Code(SearchResult::RefusedEndpoints)},
        {"Find: closest cells, a goal outside the area",
         [&](AreaHandle, auto& s) { return FindResult(s, {1, 1, 16, 3}, With([](auto& o) { o.ClosestIfUnreachable = true; })); },
         Code(SearchResult::RefusedEndpoints)},
        {"Find: closest cells, a goal on the ring",
         [&](AreaHandle, auto& s) { return FindResult(s, {1, 1, 15, 3}, With([](auto& o) { o.ClosestIfUnreachable = true; })); },
         Code(SearchResult::Partial)},
        {"Find: closest cells, a wall start",
         [&](AreaHandle, auto& s) { return FindResult(s, {5, 5, 1, 1}, With([](auto& o) { o.ClosestIfUnreachable = true; })); },
         Code(SearchResult::NoPath)},
        {"Find: jump tables for an agent wider than one cell: searched by scans",
         [&](AreaHandle, auto& s) { return FindResult(s, {1, 1, 9, 2}, With([](auto& o) { o.AgentSize = 2; o.UseJumpTables = true; })); },
         Code(SearchResult::Found)},
        // Slices.
        {"Continue with no search begun", [](AreaHandle, auto& s) { return Code(s.Continue(10, nullptr).Result); },
         Code(SearchResult::NoSearch)},
        {"Begin with closest cells", [&](AreaHandle, auto& s) {
             return Code(s.Begin(across, With([](auto& o) { o.ClosestIfUnreachable = true; })));
         }, Code(SearchResult::RefusedOptions)},
        {"Begin with terrain and closest cells", [&](AreaHandle, auto& s) {
             return Code(s.Begin(across, With([](auto& o) {
                 o.Terrain = trailgrid::TerrainSearch::AStar;
                 o.ClosestIfUnreachable = true;
             })));
         }, Code(SearchResult::RefusedOptions)},
        {"Begin with terrain for an agent of size 33", [&](AreaHandle, auto& s) {
             return Code(s.Begin(across, With([](auto& o) {
                 o.Terrain = trailgrid::TerrainSearch::AStar;
                 o.AgentSize = 33;
             })));
         }, Code(SearchResult::RefusedOptions)},
        {"Begin for an agent of size 33",
         [&](AreaHandle, auto& s) { return Code(s.Begin(across, With([](auto& o) { o.AgentSize = 33; }))); },
         Code(SearchResult::RefusedEndpoints)},
        {"Begin for an agent of size 2 whose goal's cells hold a wall",
         [&](AreaHandle, auto& s) { return Code(s.Begin({1, 1, 4, 4}, With([](auto& o) { o.AgentSize = 2; }))); },
         Code(SearchResult::NoPath)},
        {"Begin with an endpoint on the ring", [](AreaHandle, auto& s) { return Code(s.Begin({0, 1, 3, 3}, {})); },
         Code(SearchResult::RefusedEndpoints)},
        {"Begin to a walled-in goal: answered without a search, nothing to continue", [](AreaHandle, auto& s) {
             const SearchResult begun = s.Begin({1, 1, 12, 12}, {});
             return begun == SearchResult::NoPath ? Code(s.Continue(10, nullptr).Result) : -1;
         }, Code(SearchResult::NoSearch)},
        {"Continue with a slice of 0 records: refused, the search goes on", [&](AreaHandle, auto& s) {
             if (s.Begin(across, {}) != SearchResult::Searching) return -1;
             if (s.Continue(0, nullptr).Result != SearchResult::RefusedOptions) return -2;
             PathList path;
             trailgrid::SearchAnswer a;
             while ((a = s.Continue(5, &path)).Result == SearchResult::Searching) {
             }
             return Code(a.Result);
         }, Code(SearchResult::Found)},
        {"Continue after the search ended", [&](AreaHandle, auto& s) {
             if (s.Begin(across, {}) != SearchResult::Searching) return -1;
             while (s.Continue(1000, nullptr).Result == SearchResult::Searching) {
             }
             return Code(s.Continue(1000, nullptr).Result);
         }, Code(SearchResult::NoSearch)},
        {"Continue after a wall edit between slices", [&](AreaHandle a, auto& s) {
             if (s.Begin(across, {}) != SearchResult::Searching) return -1;
             AddWall(8, 8, a);
             const SearchResult r = s.Continue(10, nullptr).Result;
             DeleteWall(8, 8, a);
             return Code(r);
         }, Code(SearchResult::AreaEdited)},
        // Nearest of many.
        {"FindNearest with no goals", [](AreaHandle, auto& s) {
             return Code(s.FindNearest({1, 1}, nullptr, 0, {}, nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"FindNearest with a count but null goals", [](AreaHandle, auto& s) {
             return Code(s.FindNearest({1, 1}, nullptr, 3, {}, nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"FindNearest with one goal on the ring", [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{3, 3}, {15, 4}};
             return Code(s.FindNearest({1, 1}, goals, 2, {}, nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"FindFromNearest with a start outside the area", [](AreaHandle, auto& s) {
             const PathPoint starts[] = {{3, 3}, {-1, 4}};
             return Code(s.FindFromNearest(starts, 2, {1, 1}, {}, nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"FindNearest with closest cells", [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{3, 3}};
             return Code(s.FindNearest({1, 1}, goals, 1, With([](auto& o) { o.ClosestIfUnreachable = true; }), nullptr).Result);
         }, Code(SearchResult::RefusedOptions)},
        {"FindNearest with terrain for an agent of size 33", [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{3, 3}};
             return Code(s.FindNearest({1, 1}, goals, 1, With([](auto& o) {
                              o.Terrain = trailgrid::TerrainSearch::AStar;
                              o.AgentSize = 33;
                          }), nullptr).Result);
         }, Code(SearchResult::RefusedOptions)},
        {"FindNearest with terrain for an agent wider than one cell, a goal its agent would cover the ring from",
         [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{3, 3}, {14, 3}};
             return Code(s.FindNearest({1, 1}, goals, 2, With([](auto& o) {
                              o.Terrain = trailgrid::TerrainSearch::AStar;
                              o.AgentSize = 2;
                          }), nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"FindNearest with terrain and a goal on the ring", [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{3, 3}, {0, 3}};
             return Code(s.FindNearest({1, 1}, goals, 2, With([](auto& o) { o.Terrain = trailgrid::TerrainSearch::AStar; }), nullptr)
                             .Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"FindNearest whose goals are all walls or cut off", [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{5, 5}, {12, 12}};
             return Code(s.FindNearest({1, 1}, goals, 2, {}, nullptr).Result);
         }, Code(SearchResult::NoPath)},
        {"FindNearest with a goal given twice: its first index", [](AreaHandle, auto& s) {
             const PathPoint goals[] = {{12, 12}, {2, 1}, {9, 9}, {2, 1}};
             const trailgrid::SearchAnswer a = s.FindNearest({1, 1}, goals, 4, {}, nullptr);
             return a.Result == SearchResult::Found ? static_cast<std::int32_t>(a.Index) : -1;
         }, 1},
        // Fields.
        {"Field into no buffer", [](AreaHandle, auto& s) { return FieldResult(s, {{3, 3}}, {}, {}, false, false, 256); },
         Code(SearchResult::RefusedOptions)},
        {"Field into a buffer one cell short", [](AreaHandle, auto& s) { return FieldResult(s, {{3, 3}}, {}, {}, true, true, 255); },
         Code(SearchResult::BufferTooSmall)},
        {"Field of a rectangle reaching past the area", [](AreaHandle, auto& s) {
             FieldBounds b;
             b.X = 10;
             b.Width = 7;
             b.Height = 2;
             return FieldResult(s, {{3, 3}}, {}, b, true, false, 256);
         }, Code(SearchResult::RefusedOptions)},
        {"Field of a rectangle of negative width", [](AreaHandle, auto& s) {
             FieldBounds b;
             b.Width = -2;
             b.Height = 2;
             return FieldResult(s, {{3, 3}}, {}, b, true, false, 256);
         }, Code(SearchResult::RefusedOptions)},
        {"Field within a negative distance", [](AreaHandle, auto& s) {
             FieldBounds b;
             b.MaxDistance = -1;
             return FieldResult(s, {{3, 3}}, {}, b, true, false, 256);
         }, Code(SearchResult::RefusedOptions)},
        {"Field within a distance of NaN", [&](AreaHandle, auto& s) {
             FieldBounds b;
             b.MaxDistance = nan;
             return FieldResult(s, {{3, 3}}, {}, b, false, true, 256);
         }, Code(SearchResult::RefusedOptions)},
        {"Field with options other than the rule", [](AreaHandle, auto& s) {
             return FieldResult(s, {{3, 3}}, With([](auto& o) { o.EveryCell = true; }), {}, true, false, 256);
         }, Code(SearchResult::RefusedOptions)},
        {"Field with terrain for an agent of size 33", [](AreaHandle, auto& s) {
             return FieldResult(s, {{3, 3}}, With([](auto& o) {
                                    o.Terrain = trailgrid::TerrainSearch::AStar;
                                    o.AgentSize = 33;
                                }), {}, true, false, 256);
         }, Code(SearchResult::RefusedOptions)},
        {"Field with terrain for an agent of size 3 that would cover the ring", [](AreaHandle, auto& s) {
             return FieldResult(s, {{13, 3}}, With([](auto& o) {
                                    o.Terrain = trailgrid::TerrainSearch::AStar;
                                    o.AgentSize = 3;
                                }), {}, true, false, 256);
         }, Code(SearchResult::RefusedEndpoints)},
        {"Field with terrain into a buffer one cell short", [](AreaHandle, auto& s) {
             return FieldResult(s, {{3, 3}}, With([](auto& o) { o.Terrain = trailgrid::TerrainSearch::AStar; }), {}, true, true, 255);
         }, Code(SearchResult::BufferTooSmall)},
        {"Field with no sources", [](AreaHandle, auto& s) { return FieldResult(s, {}, {}, {}, true, false, 256); },
         Code(SearchResult::RefusedEndpoints)},
        {"Field with a source on the ring", [](AreaHandle, auto& s) { return FieldResult(s, {{3, 3}, {0, 3}}, {}, {}, true, false, 256); },
         Code(SearchResult::RefusedEndpoints)},
        {"Field whose sources are all walls: every cell unreached", [](AreaHandle, auto& s) {
             std::vector<double> d(256, -1);
             std::vector<std::uint8_t> f(256, 77);
             const PathPoint wall{5, 5};
             const SearchResult r = s.Field(&wall, 1, {}, {}, d.data(), f.data(), 256).Result;
             for (std::size_t i = 0; i < 256; ++i)
                 if (d[i] != std::numeric_limits<double>::infinity() || f[i] != trailgrid::FlowNone) return -1;
             return Code(r);
         }, Code(SearchResult::NoPath)},
        // Batches.
        {"FindBatch with a null area", [&](AreaHandle, auto&) {
             trailgrid::BatchResults results{{SearchResult::Found}, {1}, {0, 1}, {{1, 1}}};
             const std::size_t used = trailgrid::FindBatch(nullptr, &across, 1, {}, 1, results);
             return static_cast<std::int32_t>(used + results.Results.size() + results.Points.size());
         }, 0},
        {"FindBatch with a count but no queries", [](AreaHandle a, auto&) {
             trailgrid::BatchResults results;
             return static_cast<std::int32_t>(trailgrid::FindBatch(a, nullptr, 4, {}, 1, results) + results.Results.size());
         }, 0},
        {"FindBatch with options out of range: each query refused", [&](AreaHandle a, auto&) {
             trailgrid::BatchResults results;
             const trailgrid::Query queries[] = {across, {2, 2, 3, 3}};
             trailgrid::FindBatch(a, queries, 2, With([](auto& o) { o.MaxRecords = 0; }), 2, results);
             return results.Results.size() == 2 && results.Results[0] == results.Results[1] ? Code(results.Results[0]) : -1;
         }, Code(SearchResult::RefusedOptions)},
        {"AnyAngleBatch with a count but no queries", [](AreaHandle a, auto&) {
             trailgrid::AnyAngleBatchResults results;
             return static_cast<std::int32_t>(trailgrid::AnyAngleBatch(a, nullptr, 2, {}, 1, results) + results.Answers.size());
         }, 0},
        // Line of sight, smoothing, any-angle searches.
        {"LineOfSight with a null area", [](AreaHandle, auto&) { return trailgrid::LineOfSight(nullptr, 2, 2, 3, 3) ? 1 : 0; }, 0},
        {"LineOfSight from a cell outside the area", [](AreaHandle a, auto&) { return trailgrid::LineOfSight(a, -1, 2, 3, 3) ? 1 : 0; }, 0},
        {"LineOfSight from a wall", [](AreaHandle a, auto&) { return trailgrid::LineOfSight(a, 5, 5, 5, 5) ? 1 : 0; }, 0},
        {"CornerLineOfSight along the area's outer edge",
         [](AreaHandle a, auto&) { return trailgrid::CornerLineOfSight(a, 0, 0, 16, 0) ? 1 : 0; }, 0},
        {"CornerLineOfSight from a corner past the area",
         [](AreaHandle a, auto&) { return trailgrid::CornerLineOfSight(a, 17, 3, 3, 3) ? 1 : 0; }, 0},
        {"Smooth into no list", [](AreaHandle a, auto&) {
             PathList path;
             path.Insert() = PathPoint{2, 2};
             return static_cast<std::int32_t>(trailgrid::Smooth(a, path, nullptr));
         }, static_cast<std::int32_t>(trailgrid::SmoothResult::Refused)},
        {"Smooth into the path itself", [](AreaHandle a, auto&) {
             PathList path;
             path.Insert() = PathPoint{2, 2};
             const trailgrid::SmoothResult r = trailgrid::Smooth(a, path, &path);
             return path.size() == 1 ? static_cast<std::int32_t>(r) : -1;
         }, static_cast<std::int32_t>(trailgrid::SmoothResult::Refused)},
        {"Smooth of an empty path", [](AreaHandle a, auto&) {
             PathList path, smooth;
             return static_cast<std::int32_t>(trailgrid::Smooth(a, path, &smooth));
         }, static_cast<std::int32_t>(trailgrid::SmoothResult::Refused)},
        {"Smooth of a path with a point outside the area", [](AreaHandle a, auto&) {
             PathList path, smooth;
             path.Insert() = PathPoint{2, 2};
             path.Insert() = PathPoint{2, 16};
             return static_cast<std::int32_t>(trailgrid::Smooth(a, path, &smooth));
         }, static_cast<std::int32_t>(trailgrid::SmoothResult::Refused)},
        {"Smooth on a null area", [](AreaHandle, auto&) {
             PathList path, smooth;
             path.Insert() = PathPoint{2, 2};
             return static_cast<std::int32_t>(trailgrid::Smooth(nullptr, path, &smooth));
         }, static_cast<std::int32_t>(trailgrid::SmoothResult::Refused)},
        {"Smooth of a path through a wall", [](AreaHandle a, auto&) {
             PathList path, smooth;
             smooth.Insert() = PathPoint{9, 9};
             path.Insert() = PathPoint{4, 5};
             path.Insert() = PathPoint{5, 5};
             path.Insert() = PathPoint{6, 5};
             const trailgrid::SmoothResult r = trailgrid::Smooth(a, path, &smooth);
             return smooth.empty() ? static_cast<std::int32_t>(r) : -1;
         }, static_cast<std::int32_t>(trailgrid::SmoothResult::NotFree)},
        {"AnyAngleSearcher::Find with a negative budget", [&](AreaHandle a, auto&) {
             trailgrid::AnyAngleSearcher s(a);
             trailgrid::AnyAngleOptions o;
             o.Budget = -1;
             return Code(s.Find(across, o, nullptr).Result);
         }, Code(SearchResult::RefusedOptions)},
        {"AnyAngleSearcher::Find on a null area", [&](AreaHandle, auto&) {
             trailgrid::AnyAngleSearcher s(nullptr);
             return Code(s.Find(across, {}, nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"AnyAngleSearcher::Find with a goal on the ring", [](AreaHandle a, auto&) {
             trailgrid::AnyAngleSearcher s(a);
             return Code(s.Find({1, 1, 15, 2}, {}, nullptr).Result);
         }, Code(SearchResult::RefusedEndpoints)},
        {"AnyAngleSearcher::Find from a wall, closest cells asked", [](AreaHandle a, auto&) {
             trailgrid::AnyAngleSearcher s(a);
             trailgrid::AnyAngleOptions o;
             o.ClosestIfUnreachable = true;
             std::vector<trailgrid::AnyAnglePoint> path{{1, 1}};
             const SearchResult r = s.Find({5, 5, 2, 2}, o, &path).Result;
             return path.empty() ? Code(r) : -1;
         }, Code(SearchResult::NoPath)},
    };
    for (const Row& row : rows) {
        const MessageRecorder recorder;
        trailgrid::Searcher searcher(area.Handle());
        EXPECT_EQ(row.run(area.Handle(), searcher), row.expected) << row.why;
        EXPECT_TRUE(recorder.messages.empty()) << row.why << ": a message";
    }
}

}  // namespace
