// libFuzzer target: runs the calls decoded from each input on the library and
// on a plain model of its areas and registry, and stops at the first result,
// message, path or bitmap byte that differs from the model. Searchers are
// held to the exports' answers on the same area, the optimal searches to a
// plain Dijkstra, Connected to a flood fill, and a batch to the same queries
// run one by one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "area/area.h"
#include "call_decoder.h"
#include "capability_calls.h"
#include "checks/path_check.h"
#include "checks/path_point_text.h"
#include "reference_area.h"
#include "support/octile_costs.h"
#include "support/reachable.h"
#include "trailgrid/maps.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

// NB: the huge sides must come back as failed allocations, which the library
// reports, not as the sanitizer's own report of an impossible request.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Bounds that keep one input fast.
constexpr std::size_t MaximumAreas = 8;
constexpr int MaximumCalls = 512;
constexpr int MaximumSearches = 64;
constexpr std::size_t MaximumSearchers = 6;
constexpr int MaximumSearcherSearches = 64;
constexpr int MaximumBatches = 16;
// The calls of the options record, line of sight, smoothing and any-angle
// searches run references of their own on each: fewer of them.
constexpr int MaximumCapabilityCalls = 48;
constexpr std::int32_t LargestWorkingSide = 128;
// Coordinates given with a null handle are read as if on an area of this side.
constexpr std::int32_t NullHandleSide = 16;

const char* const PowerTitle = "Error";
const char* const PowerText =
    "The new area's size has to be a power of 2 !! ( ie 16,32,64,128,256,512,1024 etc... )";
const char* const MemoryTitle = "error";
const char* const MemoryText = "can't allocate memory to CreateArea";

using Message = std::pair<std::string, std::string>;
using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);
using trailgrid::CornerRule;
using trailgrid::SearchKind;
using trailgrid::SearchResult;

constexpr const char* KindNames[] = {"JumpPoints", "JumpCells", "AStar", "Optimal", "OptimalCells"};

// How far the inputs of this process reached into the Searcher calls, for
// the report at exit.
struct Reach {
    std::uint64_t bulkEdits = 0;
    std::uint64_t bulkEdited = 0;  // changed some cell of the area
    std::uint64_t maps = 0;
    std::uint64_t mapsMade = 0;
    std::uint64_t searches[5] = {};
    std::uint64_t found[5] = {};
    std::uint64_t connected = 0;
    std::uint64_t joined = 0;
    std::uint64_t batches = 0;
    std::uint64_t batchQueries = 0;
    std::uint64_t twoThreadBatches = 0;
};
Reach reach;

void ReportReach() {
    std::fprintf(stderr, "trailgrid_fuzz reach: Searcher searches (found)");
    for (int k = 0; k < 5; ++k)
        std::fprintf(stderr, " %s %llu (%llu)", KindNames[k], static_cast<unsigned long long>(reach.searches[k]),
                     static_cast<unsigned long long>(reach.found[k]));
    std::fprintf(stderr, "; bulk edits %llu (%llu inside the area); maps %llu (%llu made)",
                 static_cast<unsigned long long>(reach.bulkEdits), static_cast<unsigned long long>(reach.bulkEdited),
                 static_cast<unsigned long long>(reach.maps), static_cast<unsigned long long>(reach.mapsMade));
    std::fprintf(stderr, "; Connected %llu (joined %llu); batches %llu (%llu on several threads, %llu queries)\n",
                 static_cast<unsigned long long>(reach.connected), static_cast<unsigned long long>(reach.joined),
                 static_cast<unsigned long long>(reach.batches),
                 static_cast<unsigned long long>(reach.twoThreadBatches),
                 static_cast<unsigned long long>(reach.batchQueries));
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "trailgrid_fuzz: %s\n", what.c_str());
    std::abort();
}

std::string Cell(std::int32_t x, std::int32_t y) { return std::to_string(x) + ", " + std::to_string(y); }

std::string Describe(const trailgrid::Query& q) {
    return Cell(q.StartX, q.StartY) + " to " + Cell(q.GoalX, q.GoalY);
}

// How a call's text names the area it ran on.
std::string AreaText(bool live, std::int32_t side) {
    return live ? ", side " + std::to_string(side) : ", null area";
}

CornerRule RuleOf(const Call& call) { return call.strict ? CornerRule::Strict : CornerRule::Corner; }

// Whether path holds exactly the count points from points on.
bool SamePoints(const PathList& path, const PathPoint* points, std::size_t count) {
    if (path.size() != count) return false;
    std::size_t i = 0;
    for (const PathPoint& p : path) {
        if (p.X != points[i].X || p.Y != points[i].Y) return false;
        ++i;
    }
    return true;
}

bool IsZero(const std::uint8_t* bytes, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

struct LiveArea {
    AreaHandle handle;
    ReferenceArea model;
};

struct LiveSearcher {
    trailgrid::Searcher searcher;
    AreaHandle area;  // null for one made on the null handle
    // Its area was deleted: it may only be destroyed or assigned to.
    bool areaGone;
};

class Session {
public:
    Session() { SetMessageHandler(&Record, this); }
    ~Session() { SetMessageHandler(nullptr, nullptr); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run(const Call& call);
    // Deletes every area left, checking each result against the registry.
    void DeleteAll();

private:
    static void Record(const char* title, const char* text, void* context) {
        static_cast<Session*>(context)->messages_.emplace_back(title, text);
    }

    LiveArea* Pick(std::uint8_t choice) {
        const std::size_t index = choice % (areas_.size() + 1);
        return index == areas_.size() ? nullptr : &areas_[index];
    }

    void Select(AreaHandle handle);
    // The messages recorded since the last look, which it forgets.
    std::vector<Message> TakeMessages() { return std::exchange(messages_, {}); }
    // describe() names the call; it only runs when the messages differ.
    template <typename Describe>
    void ExpectMessages(const std::vector<Message>& expected, Describe describe);
    void CheckStorage(const LiveArea& area, const std::string& call) const;

    void Create(std::int32_t side);
    void Delete(std::uint8_t choice);
    void AddWallAt(LiveArea* area, std::int32_t x, std::int32_t y);
    void DeleteWallAt(LiveArea* area, std::int32_t x, std::int32_t y);
    void Scatter(LiveArea& area, std::uint8_t seed, std::uint8_t density);
    void Line(LiveArea* area, const Call& call);
    void RunSearch(const Call& call);

    LiveArea* AreaOf(const LiveSearcher& searcher);
    void MakeSearcher(const Call& call);
    void SearcherSearch(const Call& call);
    // The searches that have an export: the export's answer on the same area.
    void CheckOptimal(LiveSearcher& searcher, const LiveArea& area, SearchKind kind, const trailgrid::Query& q,
                      SearchResult result, const PathList* path, const double* length, const std::string& text);
    void CompareWithExport(const LiveArea& area, SearchKind kind, const trailgrid::Query& q, SearchResult result,
                           const PathList* path, std::vector<Message> messages, const std::string& text);
    void Connected(const Call& call);
    void Batch(const Call& call);
    void BulkEdit(const Call& call);
    void LoadMap(const Call& call);
    // The calls of capability_calls.h, on a Searcher of the session's (or,
    // with none, one of its own) or on an area.
    void Capability(const Call& call);
    // A new live area the library made from a map, registered as CreateArea's.
    void Adopt(AreaHandle handle, ReferenceArea model, const std::string& call);

    std::vector<LiveArea> areas_;
    std::vector<LiveSearcher> searchers_;
    // The registry as the library should hold it, and its current record.
    std::vector<AreaHandle> registry_;
    std::ptrdiff_t current_ = -1;
    std::vector<Message> messages_;
    PathList path_;  // kept across calls, so that each search must clear it
    PathList legs_;
    PathList exportPath_;
    int calls_ = 0;
    int searches_ = 0;
    int searcherSearches_ = 0;
    int batches_ = 0;
    int capabilityCalls_ = 0;
};

void Session::Select(AreaHandle handle) {
    for (std::size_t i = 0; i < registry_.size(); ++i)
        if (registry_[i] == handle) current_ = static_cast<std::ptrdiff_t>(i);
}

template <typename Describe>
void Session::ExpectMessages(const std::vector<Message>& expected, Describe describe) {
    if (messages_ != expected) {
        std::string what = std::string(describe()) + ": messages differ; got";
        for (const Message& m : messages_) what += " [" + m.first + ": " + m.second + "]";
        what += ", expected";
        for (const Message& m : expected) what += " [" + m.first + ": " + m.second + "]";
        Fail(what);
    }
    messages_.clear();
}

void Session::CheckStorage(const LiveArea& area, const std::string& call) const {
    const TrailgridArea& record = *area.handle;
    const std::int32_t side = area.model.Side();
    if (record.Side != side || record.BytesPerRow != side >> 3) Fail(call + ": the area record changed");
    const std::int64_t bytes = std::int64_t{record.BytesPerRow} * side;
    const std::int64_t padding = BitmapPadding(record.BytesPerRow);
    const std::vector<std::uint8_t>& rows = area.model.Bitmap(false);
    const std::vector<std::uint8_t>& columns = area.model.Bitmap(true);
    if (std::memcmp(record.RowBitmap, rows.data(), rows.size()) != 0)
        Fail(call + ": the row bitmap differs from the model");
    if (std::memcmp(record.ColumnBitmap, columns.data(), columns.size()) != 0)
        Fail(call + ": the column bitmap is not the transpose of the model");
    for (const std::uint8_t* bitmap : {record.RowBitmap, record.ColumnBitmap})
        if (!IsZero(bitmap - padding, padding) || !IsZero(bitmap + bytes, padding))
            Fail(call + ": a byte beside a bitmap was written");
}

void Session::Create(std::int32_t side) {
    const bool usable = side >= 8 && side % 8 == 0 && side <= LargestWorkingSide;
    if (usable && areas_.size() == MaximumAreas) return;
    const std::string call = "CreateArea(" + std::to_string(side) + ")";
    AreaHandle handle = CreateArea(side);
    std::vector<Message> expected;
    if (side < 1 || (side & (side - 1)) != 0) expected.emplace_back(PowerTitle, PowerText);
    if (!usable) expected.emplace_back(MemoryTitle, MemoryText);
    ExpectMessages(expected, [&] { return call; });
    if (!usable) {
        if (handle) Fail(call + ": gave an area");
        return;
    }
    if (!handle) Fail(call + ": refused");
    const std::size_t at = current_ < 0 ? 0 : static_cast<std::size_t>(current_) + 1;
    registry_.insert(registry_.begin() + static_cast<std::ptrdiff_t>(at), handle);
    current_ = static_cast<std::ptrdiff_t>(at);
    areas_.push_back(LiveArea{handle, ReferenceArea(side)});
    CheckStorage(areas_.back(), call);
}

void Session::Delete(std::uint8_t choice) {
    if (areas_.empty()) return;
    const std::size_t index = choice % areas_.size();
    AreaHandle handle = areas_[index].handle;
    std::size_t at = 0;
    while (registry_[at] != handle) ++at;
    AreaHandle expected = at > 0 ? registry_[at - 1] : registry_.size() > 1 ? registry_[1] : nullptr;
    if (DeleteArea(handle) != expected) Fail("DeleteArea: the area made current is not the one the order gives");
    ExpectMessages({}, [] { return "DeleteArea"; });
    registry_.erase(registry_.begin() + static_cast<std::ptrdiff_t>(at));
    current_ = registry_.empty() ? -1 : at > 0 ? static_cast<std::ptrdiff_t>(at) - 1 : 0;
    areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(index));
    for (LiveSearcher& s : searchers_)
        if (s.area == handle) s.areaGone = true;
}

void Session::AddWallAt(LiveArea* area, std::int32_t x, std::int32_t y) {
    AddWall(x, y, area ? area->handle : nullptr);
    if (!area) return;
    Select(area->handle);
    if (area->model.Inside(x, y)) area->model.Set(x, y, true);
}

void Session::DeleteWallAt(LiveArea* area, std::int32_t x, std::int32_t y) {
    const std::int32_t result = DeleteWall(x, y, area ? area->handle : nullptr);
    const auto call = [&] { return "DeleteWall(" + Cell(x, y) + ")"; };
    if (!area || !area->model.Inside(x, y)) {
        if (result != 0) Fail(call() + ": cleared a cell outside the area");
        if (area) Select(area->handle);
        return;
    }
    Select(area->handle);
    if (area->model.Inner(x, y)) {
        if (result == 0) Fail(call() + ": refused an inner cell");
        area->model.Set(x, y, false);
        return;
    }
    if (result != 0) Fail(call() + ": cleared a border cell");
    const std::string last = std::to_string(area->model.Side() - 1);
    ExpectMessages({{"Error", "You can not delete a wall on x=0,y=0 or x=" + last + " y=" + last}}, call);
}

void Session::Scatter(LiveArea& area, std::uint8_t seed, std::uint8_t density) {
    std::uint32_t state = 0x9E3779B9u ^ (std::uint32_t{seed} * 0x01000193u);
    const std::int32_t side = area.model.Side();
    for (std::int32_t y = 1; y < side - 1; ++y)
        for (std::int32_t x = 1; x < side - 1; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            if ((state & 0xFF) < density) AddWallAt(&area, x, y);
            else DeleteWallAt(&area, x, y);
        }
}

void Session::Line(LiveArea* area, const Call& call) {
    static constexpr std::int32_t Steps[8][2] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1},
                                                 {1, 1},  {1, -1}, {-1, 1}, {-1, -1}};
    const std::int32_t side = area ? area->model.Side() : NullHandleSide;
    const std::int32_t* step = Steps[call.direction % 8];
    std::int64_t x = call.x.On(side);
    std::int64_t y = call.y.On(side);
    for (int i = 0; i < call.length; ++i, x += step[0], y += step[1]) {
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
        if (call.direction >= 8) DeleteWallAt(area, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        else AddWallAt(area, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
}

void Session::RunSearch(const Call& call) {
    if (++searches_ > MaximumSearches) return;
    LiveArea* area = Pick(call.area);
    const std::int32_t side = area ? area->model.Side() : NullHandleSide;
    const PathPoint start{call.x.On(side), call.y.On(side)};
    const PathPoint goal{call.goalX.On(side), call.goalY.On(side)};
    const bool jpsOnly = call.kind == CallKind::JpsOnly;
    const bool jpsPathfind = call.kind == CallKind::JpsPathfind;
    const char* name = jpsOnly ? "JPS_ONLY" : jpsPathfind ? "JPS_pathfind" : "A_pathfind";
    const Search search = jpsOnly ? JPS_ONLY : jpsPathfind ? JPS_pathfind : A_pathfind;
    const std::string text = std::string(name) + "(" + Cell(start.X, start.Y) + " to " + Cell(goal.X, goal.Y) +
                             AreaText(area != nullptr, side) +
                             (call.withList ? ")" : ", null list)");

    // A point left from before, which the search must clear away.
    path_.Insert() = PathPoint{-7, -7};
    PathList* list = call.withList ? &path_ : nullptr;
    const std::int32_t found = search(start.X, start.Y, goal.X, goal.Y, area ? area->handle : nullptr, list);
    ExpectMessages({}, [&] { return text; });
    if (found != 0 && found != 1) Fail(text + ": returned " + std::to_string(found));
    if (list && found == 0 && !path_.empty()) Fail(text + ": found nothing but left points in the list");
    if (!area) {
        if (found) Fail(text + ": found a path");
        return;
    }
    Select(area->handle);
    CheckStorage(*area, text);

    const ReferenceArea& model = area->model;
    if (!model.Inner(start.X, start.Y) || !model.Inner(goal.X, goal.Y)) {
        if (found) Fail(text + ": accepted an endpoint outside the inner cells");
        return;
    }
    if (start.X == goal.X && start.Y == goal.Y) {
        if (!found) Fail(text + ": no path from a cell to itself");
        if (list && (path_.size() != 1 || path_.front().X != start.X || path_.front().Y != start.Y))
            Fail(text + ": the path from a cell to itself is not that one cell");
        return;
    }
    if (model.Wall(goal.X, goal.Y)) {
        // A* never enters a wall; a straight scan of the jump point search may stop on it.
        if (call.kind == CallKind::AStar && found) Fail(text + ": entered a goal on a wall");
        if (list && found && (path_.empty() || path_.front().X != start.X || path_.front().Y != start.Y ||
                              path_.back().X != goal.X || path_.back().Y != goal.Y))
            Fail(text + ": the path does not run from the start to the goal");
        return;
    }
    // A start on a wall is left like any other cell, so reachability decides.
    const bool reachable = Reachable(model.Cells(), start, goal);
    if ((found != 0) != reachable)
        Fail(text + (reachable ? ": found no path to a reachable goal" : ": found a path to an unreachable goal"));
    if (!list || !found) return;
    const PathShape shape = jpsOnly ? PathShape::Legs : PathShape::Steps;
    if (const PathCheck check = CheckPath(model.Cells(), PointsOf(path_), start, goal, shape); !check.Valid())
        Fail(text + ": " + check.Problem);
    if (!jpsPathfind) return;
    if (!JPS_ONLY(start.X, start.Y, goal.X, goal.Y, area->handle, &legs_))
        Fail(text + ": JPS_ONLY found no path on the same query");
    const std::vector<PathPoint> legs = PointsOf(legs_);
    if (const PathCheck check = CheckPath(model.Cells(), legs, start, goal, PathShape::Legs); !check.Valid())
        Fail(text + ": JPS_ONLY on the same query: " + check.Problem);
    if (PointsOf(path_) != CellsAlong(legs)) Fail(text + ": not every cell of the JPS_ONLY path of the same query");
}

LiveArea* Session::AreaOf(const LiveSearcher& searcher) {
    for (LiveArea& area : areas_)
        if (area.handle == searcher.area) return &area;
    return nullptr;
}

void Session::MakeSearcher(const Call& call) {
    LiveArea* area = Pick(call.area);
    AreaHandle handle = area ? area->handle : nullptr;
    const CornerRule rule = RuleOf(call);
    trailgrid::Searcher made(handle, rule);
    ExpectMessages({}, [] { return "Searcher()"; });
    if (made.Area() != handle || made.Rule() != rule) Fail("Searcher(): does not hold its area and rule");
    if (area) CheckStorage(*area, "Searcher()");
    // Assignment is one of the two things a Searcher whose area is gone allows.
    for (LiveSearcher& s : searchers_)
        if (s.areaGone) {
            s = LiveSearcher{std::move(made), handle, false};
            return;
        }
    if (searchers_.size() < MaximumSearchers) searchers_.push_back(LiveSearcher{std::move(made), handle, false});
}

void Session::SearcherSearch(const Call& call) {
    if (searchers_.empty() || ++searcherSearches_ > MaximumSearcherSearches) return;
    LiveSearcher& searcher = searchers_[call.searcher % searchers_.size()];
    if (searcher.areaGone) return;
    LiveArea* area = AreaOf(searcher);
    const std::int32_t side = area ? area->model.Side() : NullHandleSide;
    const trailgrid::Query q{call.x.On(side), call.y.On(side), call.goalX.On(side), call.goalY.On(side)};
    const auto kind = static_cast<SearchKind>(call.searchKind);
    const CornerRule rule = RuleOf(call);
    searcher.searcher.SetRule(rule);
    if (searcher.searcher.Rule() != rule) Fail("Searcher::SetRule: the rule did not change");
    const std::string text = std::string("Searcher::") + (call.byKind ? "Search " : "") + KindNames[call.searchKind] +
                             "(" + Describe(q) + AreaText(area != nullptr, side) +
                             (call.strict ? ", strict" : ", corner") + (call.withList ? ")" : ", null list)");

    path_.Insert() = PathPoint{-7, -7};
    PathList* list = call.withList ? &path_ : nullptr;
    double length = -3;
    double* lengthOut = call.withLength ? &length : nullptr;
    trailgrid::Searcher& s = searcher.searcher;
    SearchResult result;
    if (call.byKind) {
        result = s.Search(kind, q, list, lengthOut);
    } else {
        switch (kind) {
        case SearchKind::JumpPoints: result = s.JumpPoints(q.StartX, q.StartY, q.GoalX, q.GoalY, list); break;
        case SearchKind::JumpCells: result = s.JumpCells(q.StartX, q.StartY, q.GoalX, q.GoalY, list); break;
        case SearchKind::AStar: result = s.AStar(q.StartX, q.StartY, q.GoalX, q.GoalY, list); break;
        case SearchKind::Optimal: result = s.Optimal(q.StartX, q.StartY, q.GoalX, q.GoalY, list, lengthOut); break;
        default: result = s.OptimalCells(q.StartX, q.StartY, q.GoalX, q.GoalY, list, lengthOut); break;
        }
    }
    std::vector<Message> messages = TakeMessages();
    ++reach.searches[call.searchKind];
    reach.found[call.searchKind] += result == SearchResult::Found;
    if (static_cast<std::int32_t>(result) < 0 || static_cast<std::int32_t>(result) > 4)
        Fail(text + ": returned " + std::to_string(static_cast<std::int32_t>(result)));
    if (list && result != SearchResult::Found && !path_.empty()) Fail(text + ": found nothing but left points in the list");
    if (s.LastRecords() < 0) Fail(text + ": a negative record count");
    if (!area) {
        if (!messages.empty() || result != SearchResult::RefusedEndpoints)
            Fail(text + ": not refused without a message");
        return;
    }
    CheckStorage(*area, text);
    if (kind == SearchKind::Optimal || kind == SearchKind::OptimalCells) {
        if (!messages.empty()) Fail(text + ": a message");
        CheckOptimal(searcher, *area, kind, q, result, list, lengthOut, text);
    } else {
        CompareWithExport(*area, kind, q, result, list, std::move(messages), text);
    }
}

void Session::CompareWithExport(const LiveArea& area, SearchKind kind, const trailgrid::Query& q,
                                SearchResult result, const PathList* path, std::vector<Message> messages,
                                const std::string& text) {
    const Search search = kind == SearchKind::JumpPoints ? JPS_ONLY
                          : kind == SearchKind::JumpCells ? JPS_pathfind
                                                          : A_pathfind;
    exportPath_.Insert() = PathPoint{-7, -7};
    const std::int32_t found =
        search(q.StartX, q.StartY, q.GoalX, q.GoalY, area.handle, path ? &exportPath_ : nullptr);
    Select(area.handle);
    ExpectMessages(messages, [&] { return text + " against its export"; });
    if ((result == SearchResult::Found) != (found == 1))
        Fail(text + ": " + (found ? "no path where the export found one" : "a path where the export found none"));
    const ReferenceArea& model = area.model;
    const bool goalAccepted = kind == SearchKind::AStar ? model.Inside(q.GoalX, q.GoalY)
                                                        : model.Inner(q.GoalX, q.GoalY);
    const bool accepted = model.Inner(q.StartX, q.StartY) && goalAccepted;
    if (!accepted && result != SearchResult::RefusedEndpoints) Fail(text + ": endpoints the export refuses, not refused");
    if (accepted && found == 0 && result != SearchResult::NoPath)
        Fail(text + ": returned " + std::to_string(static_cast<std::int32_t>(result)) + " where the export found no path");
    if (path && found && !SamePoints(*path, PointsOf(exportPath_).data(), exportPath_.size()))
        Fail(text + ": not the export's path");
}

// The optimal searches against Dijkstra under the Searcher's rule: found
// exactly when a path exists, every step legal, the same numbers of straight
// and diagonal steps as the cheapest path (two costs a + b sqrt 2 are equal
// only with equal a and b), and OptimalCells the cells of Optimal's path.
void Session::CheckOptimal(LiveSearcher& searcher, const LiveArea& area, SearchKind kind, const trailgrid::Query& q,
                           SearchResult result, const PathList* path, const double* length, const std::string& text) {
    const ReferenceArea& model = area.model;
    const PathPoint start{q.StartX, q.StartY};
    const PathPoint goal{q.GoalX, q.GoalY};
    if (!model.Inner(start.X, start.Y) || !model.Inner(goal.X, goal.Y)) {
        if (result != SearchResult::RefusedEndpoints) Fail(text + ": an endpoint outside the inner cells, not refused");
        return;
    }
    // The optimal searches leave neither a wall nor enter one.
    if (model.Wall(start.X, start.Y) || model.Wall(goal.X, goal.Y)) {
        if (result != SearchResult::NoPath) Fail(text + ": a wall endpoint, yet no plain no path");
        return;
    }
    const bool strict = searcher.searcher.Rule() == CornerRule::Strict;
    const ::CornerRule rule = strict ? ::CornerRule::BothFree : ::CornerRule::OneSideFree;
    const OctileCosts costs = CheapestOctileCosts(model.Cells(), start, rule);
    const std::size_t at = model.Cells().Index(goal.X, goal.Y);
    if (!costs.Reached[at]) {
        if (result != SearchResult::NoPath) Fail(text + ": the goal cannot be reached, yet no plain no path");
        return;
    }
    if (result != SearchResult::Found) Fail(text + ": no path to a reachable goal");
    const OctileCost least = costs.Cost[at];
    const double leastLength = OctileLength(least);
    if (length && std::abs(*length - leastLength) > 1e-9 * std::max(1.0, leastLength))
        Fail(text + ": length " + std::to_string(*length) + ", the least cost is " + std::to_string(leastLength));
    if (!path) return;
    const bool legs = kind == SearchKind::Optimal;
    const PathCheck check =
        CheckPath(model.Cells(), PointsOf(*path), start, goal, legs ? PathShape::Legs : PathShape::Steps, rule);
    if (!check.Valid()) Fail(text + ": " + check.Problem);
    if (check.StraightSteps != least.Straight || check.DiagonalSteps != least.Diagonal)
        Fail(text + ": " + std::to_string(check.StraightSteps) + " straight and " +
             std::to_string(check.DiagonalSteps) + " diagonal steps, the cheapest path has " +
             std::to_string(least.Straight) + " and " + std::to_string(least.Diagonal));
    if (legs) return;
    if (searcher.searcher.Optimal(start.X, start.Y, goal.X, goal.Y, &legs_) != SearchResult::Found)
        Fail(text + ": Optimal found no path on the same query");
    if (PointsOf(*path) != CellsAlong(PointsOf(legs_))) Fail(text + ": not every cell of Optimal's path");
}

void Session::Connected(const Call& call) {
    if (searchers_.empty()) return;
    LiveSearcher& searcher = searchers_[call.searcher % searchers_.size()];
    if (searcher.areaGone) return;
    LiveArea* area = AreaOf(searcher);
    const std::int32_t side = area ? area->model.Side() : NullHandleSide;
    const PathPoint a{call.x.On(side), call.y.On(side)};
    const PathPoint b{call.goalX.On(side), call.goalY.On(side)};
    const std::string text = "Searcher::Connected(" + Cell(a.X, a.Y) + ", " + Cell(b.X, b.Y) + ")";
    const bool joined = searcher.searcher.Connected(a.X, a.Y, b.X, b.Y);
    ExpectMessages({}, [&] { return text; });
    ++reach.connected;
    reach.joined += joined;
    if (!area) {
        if (joined) Fail(text + ": joined on the null area");
        return;
    }
    CheckStorage(*area, text);
    // Under either rule a legal diagonal step has a free cell beside it, so
    // reachability between free cells decides.
    const ReferenceArea& model = area->model;
    if (joined != (!model.Wall(a.X, a.Y) && !model.Wall(b.X, b.Y) && Reachable(model.Cells(), a, b)))
        Fail(text + (joined ? ": joined, the flood fill says no" : ": not joined, the flood fill says yes"));
}

void Session::Batch(const Call& call) {
    if (++batches_ > MaximumBatches) return;
    LiveArea* area = Pick(call.area);
    const std::int32_t side = area ? area->model.Side() : NullHandleSide;
    std::vector<trailgrid::Query> queries;
    for (int i = 0; i < call.queryCount; ++i) {
        const Coordinate* c = call.queries[i];
        queries.push_back({c[0].On(side), c[1].On(side), c[2].On(side), c[3].On(side)});
    }
    const auto kind = static_cast<SearchKind>(call.searchKind);
    const CornerRule rule = RuleOf(call);
    std::string text = std::string("SearchBatch(") + KindNames[call.searchKind] + ", " +
                       std::to_string(queries.size()) + " queries, " + std::to_string(call.threads) + " threads" +
                       AreaText(area != nullptr, side) +
                       (call.strict ? ", strict)" : ", corner)");
    for (const trailgrid::Query& q : queries) text += " [" + Describe(q) + "]";

    // What a batch must replace.
    trailgrid::BatchResults results{{SearchResult::Found}, {2.5}, {3, 9}, {{-7, -7}}};
    const std::size_t used = trailgrid::SearchBatch(area ? area->handle : nullptr,
                                                    queries.empty() ? nullptr : queries.data(), queries.size(),
                                                    kind, call.threads, results, rule);
    std::vector<Message> messages = TakeMessages();
    ++reach.batches;
    reach.batchQueries += queries.size();
    reach.twoThreadBatches += used > 1;
    if (!area) {
        if (used != 0 || !results.Results.empty() || !results.Lengths.empty() || !results.Offsets.empty() ||
            !results.Points.empty())
            Fail(text + ": ran, or left results, on the null area");
        if (!messages.empty()) Fail(text + ": a message on the null area");
        return;
    }
    CheckStorage(*area, text);
    const std::size_t count = queries.size();
    if (count > 0 && (used < 1 || used > count || (call.threads > 0 && used > call.threads)))
        Fail(text + ": used " + std::to_string(used) + " threads");
    if (results.Results.size() != count || results.Lengths.size() != count || results.Offsets.size() != count + 1 ||
        results.Offsets.front() != 0 || results.Offsets.back() != results.Points.size())
        Fail(text + ": the results are not laid out one per query");
    for (std::size_t i = 0; i < count; ++i)
        if (results.Offsets[i] > results.Offsets[i + 1]) Fail(text + ": the offsets go down");

    trailgrid::Searcher alone(area->handle, rule);
    for (std::size_t i = 0; i < count; ++i) {
        double length = 0;
        const SearchResult result = alone.Search(kind, queries[i], &path_, &length);
        const std::string query = text + ", query " + std::to_string(i);
        if (result != results.Results[i])
            Fail(query + ": " + std::to_string(static_cast<std::int32_t>(results.Results[i])) + ", alone " +
                 std::to_string(static_cast<std::int32_t>(result)));
        const bool optimal = kind == SearchKind::Optimal || kind == SearchKind::OptimalCells;
        const double expectedLength = optimal && result == SearchResult::Found ? length : 0;
        if (results.Lengths[i] != expectedLength) Fail(query + ": another length than alone");
        const std::size_t points = results.Offsets[i + 1] - results.Offsets[i];
        if (result == SearchResult::Found ? !SamePoints(path_, results.Points.data() + results.Offsets[i], points)
                                          : points != 0)
            Fail(query + ": another path than alone");
    }
    std::vector<Message> aloneMessages = TakeMessages();
    std::sort(messages.begin(), messages.end());
    std::sort(aloneMessages.begin(), aloneMessages.end());
    if (messages != aloneMessages) Fail(text + ": other messages than the queries raise alone");
    CheckStorage(*area, text);
}

// The cells of a map or a bitmap from a seed: a wall where the next byte of
// a xorshift falls below density.
class CellSource {
public:
    explicit CellSource(std::uint8_t seed) : state_(0x9E3779B9u ^ (std::uint32_t{seed} * 0x01000193u)) {}
    std::uint8_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<std::uint8_t>(state_ >> 8);
    }

private:
    std::uint32_t state_;
};

const char* EditName(std::uint8_t edit) { return edit == 0 ? "AddWalls" : edit == 1 ? "DeleteWalls" : "PlaceWalls"; }

void Session::BulkEdit(const Call& call) {
    LiveArea* area = Pick(call.area);
    const std::int32_t side = area ? area->model.Side() : NullHandleSide;
    const std::int32_t x = call.x.On(side);
    const std::int32_t y = call.y.On(side);
    const std::int64_t width = call.width;
    const std::int64_t height = call.height;
    const std::string text = std::string(EditName(call.edit)) + "(" + Cell(x, y) + ", " + std::to_string(width) +
                             " x " + std::to_string(height) + AreaText(area != nullptr, side) + ")";
    ++reach.bulkEdits;
    // The bitmap of PlaceWalls: exactly the bytes the header says it reads,
    // the bits past the width random too, which must not be read as cells.
    const std::int64_t rowBytes = width > 0 ? (width + 7) / 8 : 0;
    const std::int64_t bytesPerRow = rowBytes + call.rowPadding;
    std::vector<std::uint8_t> bits;
    const bool place = call.edit == 2;
    constexpr std::int64_t LargestBitmap = std::int64_t{1} << 20;
    std::int64_t extent = 0;
    const bool tooLarge = place && height > 0 &&
                          (__builtin_mul_overflow(height - 1, bytesPerRow, &extent) ||
                           __builtin_add_overflow(extent, rowBytes, &extent));
    const bool refused = place && (!area || call.noBits || bytesPerRow < rowBytes || tooLarge);
    if (place && !refused) {
        if (height > 0 && width > 0) {
            if (extent > LargestBitmap) return;
            bits.resize(static_cast<std::size_t>(extent));
        }
        CellSource source(call.seed);
        for (std::uint8_t& b : bits) b = source.Next() < call.density ? source.Next() : 0;
    }
    AreaHandle handle = area ? area->handle : nullptr;
    trailgrid::EditResult result;
    if (call.edit == 0) result = trailgrid::AddWalls(handle, x, y, width, height);
    else if (call.edit == 1) result = trailgrid::DeleteWalls(handle, x, y, width, height);
    else {
        // A refused call is given one byte, never read.
        if (bits.empty()) bits.resize(1);
        result = trailgrid::PlaceWalls(handle, x, y, call.noBits ? nullptr : bits.data(), width, height, bytesPerRow);
    }
    ExpectMessages({}, [&] { return text; });

    using trailgrid::EditResult;
    EditResult expected;
    if (!area) expected = EditResult::NullArea;
    else if (place && call.noBits) expected = EditResult::NullBits;
    else if (place && bytesPerRow < rowBytes) expected = EditResult::ShortRows;
    else if (tooLarge) expected = EditResult::TooLarge;
    else {
        const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
        const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + std::max<std::int64_t>(width, 0), side);
        const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + std::max<std::int64_t>(height, 0), side);
        if (x0 >= x1 || y0 >= y1) {
            expected = EditResult::Outside;
        } else {
            const bool whole = x0 == x && y0 == y && x1 == std::int64_t{x} + width && y1 == std::int64_t{y} + height;
            expected = whole ? EditResult::Edited : EditResult::Clipped;
            ++reach.bulkEdited;
            for (std::int64_t cy = y0; cy < y1; ++cy)
                for (std::int64_t cx = x0; cx < x1; ++cx) {
                    const auto ax = static_cast<std::int32_t>(cx), ay = static_cast<std::int32_t>(cy);
                    if (!area->model.Inner(ax, ay)) continue;
                    bool wall = call.edit == 0;
                    if (place) {
                        const std::int64_t bx = cx - x, by = cy - y;
                        wall = (bits[static_cast<std::size_t>(by * bytesPerRow + bx / 8)] >> (7 - bx % 8)) & 1;
                    }
                    area->model.Set(ax, ay, wall);
                }
        }
    }
    // Refusals change nothing and select nothing; every other answer selects.
    if (area && expected != EditResult::NullBits && expected != EditResult::ShortRows &&
        expected != EditResult::TooLarge)
        Select(area->handle);
    if (result != expected)
        Fail(text + ": answered " + std::to_string(static_cast<std::int32_t>(result)) + ", expected " +
             std::to_string(static_cast<std::int32_t>(expected)));
    if (area) CheckStorage(*area, text);
}

void Session::Adopt(AreaHandle handle, ReferenceArea model, const std::string& call) {
    const std::size_t at = current_ < 0 ? 0 : static_cast<std::size_t>(current_) + 1;
    registry_.insert(registry_.begin() + static_cast<std::ptrdiff_t>(at), handle);
    current_ = static_cast<std::ptrdiff_t>(at);
    areas_.push_back(LiveArea{handle, std::move(model)});
    CheckStorage(areas_.back(), call);
}

void Session::LoadMap(const Call& call) {
    if (areas_.size() == MaximumAreas) return;
    ++reach.maps;
    std::int64_t width = call.width;
    std::int64_t height = call.height;
    const std::uint8_t flaw = call.flaw % 16;
    // Flaws 0 to 7 leave the map whole; the others break it one way each.
    if (flaw == 8) width = 0;
    if (flaw == 9) height = 0;
    Grid cells(static_cast<std::int32_t>(std::max<std::int64_t>(width, 0)),
               static_cast<std::int32_t>(std::max<std::int64_t>(height, 0)), false);
    // What a refused call is given for its cells: never read.
    const std::uint8_t unread[1] = {0};
    CellSource source(call.seed);
    for (std::int32_t my = 0; my < cells.Height; ++my)
        for (std::int32_t mx = 0; mx < cells.Width; ++mx) cells.Set(mx, my, source.Next() < call.density);

    using trailgrid::MapStatus;
    MapStatus expected = width < 1 || height < 1 ? MapStatus::EmptyMap : MapStatus::Ok;
    trailgrid::MapResult result;
    std::string name;
    if (call.format == 0) {
        const std::int64_t stride = width + call.rowPadding - (flaw == 10 ? 3 : 0);
        name = "AreaFromBytes(" + std::to_string(width) + " x " + std::to_string(height) + ", stride " +
               std::to_string(stride) + ")";
        std::vector<std::uint8_t> bytes;
        if (width > 0 && height > 0 && stride >= width)
            bytes.assign(static_cast<std::size_t>((height - 1) * stride + width), 0);
        for (std::int32_t my = 0; my < cells.Height && !bytes.empty(); ++my)
            for (std::int64_t mx = 0; mx < stride && (my + 1 < cells.Height || mx < width); ++mx) {
                std::uint8_t& b = bytes[static_cast<std::size_t>(my * stride + mx)];
                b = mx < width ? (cells.Wall(static_cast<std::int32_t>(mx), my) ? 1 + source.Next() % 255 : 0)
                               : source.Next();
            }
        if (expected == MapStatus::Ok && flaw == 11) expected = MapStatus::NullCells;
        else if (expected == MapStatus::Ok && stride < width) expected = MapStatus::ShortRows;
        result = trailgrid::AreaFromBytes(flaw == 11 ? nullptr : bytes.empty() ? unread : bytes.data(), width,
                                          height, stride);
    } else if (call.format == 1) {
        const std::int64_t rowBytes = width > 0 ? (width + 7) / 8 : 0;
        const std::int64_t bytesPerRow = rowBytes + call.rowPadding - (flaw == 10 ? 3 : 0);
        name = "AreaFromBits(" + std::to_string(width) + " x " + std::to_string(height) + ", " +
               std::to_string(bytesPerRow) + " bytes per row)";
        std::vector<std::uint8_t> bits;
        if (width > 0 && height > 0 && bytesPerRow >= rowBytes)
            bits.resize(static_cast<std::size_t>((height - 1) * bytesPerRow + rowBytes));
        // Every bit random first: those past the width must not count.
        for (std::uint8_t& b : bits) b = source.Next();
        for (std::int32_t my = 0; my < cells.Height && !bits.empty(); ++my)
            for (std::int32_t mx = 0; mx < cells.Width; ++mx) {
                std::uint8_t& b = bits[static_cast<std::size_t>(my * bytesPerRow + mx / 8)];
                const auto bit = static_cast<std::uint8_t>(0x80u >> (mx % 8));
                b = static_cast<std::uint8_t>(cells.Wall(mx, my) ? b | bit : b & ~bit);
            }
        if (expected == MapStatus::Ok && flaw == 11) expected = MapStatus::NullCells;
        else if (expected == MapStatus::Ok && bytesPerRow < rowBytes) expected = MapStatus::ShortRows;
        result = trailgrid::AreaFromBits(flaw == 11 ? nullptr : bits.empty() ? unread : bits.data(), width, height,
                                         bytesPerRow);
    } else {
        const char* const end = call.rowPadding == 1 ? "\r\n" : "\n";
        std::string text = std::string(flaw == 12 ? "type octal" : "type octile") + end + "height " +
                           std::to_string(height) + end + "width " + std::to_string(width) + end + "map" + end;
        for (std::int32_t my = 0; my < cells.Height; ++my) {
            if (flaw == 13 && my == cells.Height - 1) break;
            for (std::int32_t mx = 0; mx < cells.Width; ++mx) {
                const char* kinds = cells.Wall(mx, my) ? "@OTW" : ".GS";
                text += kinds[source.Next() % (cells.Wall(mx, my) ? 4 : 3)];
            }
            // A row one cell short, or one too long where a short one would be blank.
            if (flaw == 14 && my == 0) {
                if (cells.Width >= 2) text.pop_back();
                else text += '.';
            }
            if (flaw == 15 && my == cells.Height / 2) text.back() = "x#?!"[source.Next() % 4];
            text += end;
        }
        if (flaw == 7) text += std::string(static_cast<std::size_t>(cells.Width), '.') + end;
        if (call.rowPadding == 2 && flaw != 13) text += end;
        name = "AreaFromMapText(" + std::to_string(width) + " x " + std::to_string(height) + ", flaw " +
               std::to_string(flaw) + ")";
        if (expected == MapStatus::Ok) {
            if (flaw == 12) expected = MapStatus::BadHeader;
            else if (flaw == 13) expected = MapStatus::TooFewRows;
            else if (flaw == 14) expected = MapStatus::BadRowLength;
            else if (flaw == 15) expected = MapStatus::BadCell;
            else if (flaw == 7) expected = MapStatus::TooManyRows;
        } else if (flaw == 8 || flaw == 9) {
            expected = MapStatus::EmptyMap;
        }
        result = trailgrid::AreaFromMapText(text, "m.map");
    }
    std::vector<Message> messages = TakeMessages();
    if (result.Status != expected)
        Fail(name + ": status " + std::to_string(static_cast<std::int32_t>(result.Status)) + ", expected " +
             std::to_string(static_cast<std::int32_t>(expected)) + " (" + result.Message + ")");
    if (!messages.empty()) Fail(name + ": raised a message");
    if (expected != MapStatus::Ok) {
        if (result.Area || result.Message.empty()) Fail(name + ": a refusal with an area or without a message");
        return;
    }
    std::int32_t side = 8;
    while (side < std::max(width, height) + 2) side *= 2;
    const trailgrid::MapPlacement& where = result.Where;
    if (!result.Area || where.Side != side || where.Offset != 1 || where.Width != width || where.Height != height)
        Fail(name + ": the area or its placement is not the one the map's size gives");
    ReferenceArea model(side);
    for (std::int32_t ay = 1; ay < side - 1; ++ay)
        for (std::int32_t ax = 1; ax < side - 1; ++ax) {
            const PathPoint m = where.ToMap(PathPoint{ax, ay});
            model.Set(ax, ay, !where.InMap(m) || cells.Wall(m.X, m.Y));
        }
    ++reach.mapsMade;
    Adopt(result.Area, std::move(model), name);
}

void Session::Run(const Call& call) {
    if (++calls_ > MaximumCalls) return;
    switch (call.kind) {
    case CallKind::CreateArea: Create(call.side); break;
    case CallKind::DeleteArea: Delete(call.area); break;
    case CallKind::AddWall:
    case CallKind::DeleteWall:
    case CallKind::IsWall: {
        LiveArea* area = Pick(call.area);
        const std::int32_t side = area ? area->model.Side() : NullHandleSide;
        const std::int32_t x = call.x.On(side);
        const std::int32_t y = call.y.On(side);
        if (call.kind == CallKind::AddWall) {
            AddWallAt(area, x, y);
            ExpectMessages({}, [&] { return "AddWall(" + Cell(x, y) + ")"; });
        } else if (call.kind == CallKind::DeleteWall) {
            DeleteWallAt(area, x, y);
            ExpectMessages({}, [&] { return "DeleteWall(" + Cell(x, y) + ")"; });
        } else {
            const std::int32_t wall = IsWall(x, y, area ? area->handle : nullptr);
            if (area) Select(area->handle);
            if (wall != ((!area || area->model.Wall(x, y)) ? 1 : 0))
                Fail("IsWall(" + Cell(x, y) + "): returned " + std::to_string(wall));
            ExpectMessages({}, [&] { return "IsWall(" + Cell(x, y) + ")"; });
        }
        if (area) CheckStorage(*area, "a wall call at " + Cell(x, y));
        break;
    }
    case CallKind::Scatter:
        if (LiveArea* area = Pick(call.area)) {
            Scatter(*area, call.seed, call.density);
            ExpectMessages({}, [] { return "Scatter"; });
            CheckStorage(*area, "Scatter");
        }
        break;
    case CallKind::Line: {
        LiveArea* area = Pick(call.area);
        Line(area, call);
        ExpectMessages({}, [] { return "Line"; });
        if (area) CheckStorage(*area, "Line");
        break;
    }
    case CallKind::JpsOnly:
    case CallKind::JpsPathfind:
    case CallKind::AStar: RunSearch(call); break;
    case CallKind::MakeSearcher: MakeSearcher(call); break;
    case CallKind::DropSearcher:
        if (!searchers_.empty())
            searchers_.erase(searchers_.begin() + static_cast<std::ptrdiff_t>(call.searcher % searchers_.size()));
        break;
    case CallKind::SearcherSearch: SearcherSearch(call); break;
    case CallKind::Connected: Connected(call); break;
    case CallKind::Batch: Batch(call); break;
    case CallKind::BulkEdit: BulkEdit(call); break;
    case CallKind::LoadMap: LoadMap(call); break;
    case CallKind::CostEdit:
    case CallKind::Find:
    case CallKind::Sliced:
    case CallKind::Nearest:
    case CallKind::Field:
    case CallKind::Sight:
    case CallKind::Smooth:
    case CallKind::AnyAngle:
    case CallKind::FindBatch:
    case CallKind::AnyAngleBatch: Capability(call); break;
    }
}

void Session::Capability(const Call& call) {
    if (++capabilityCalls_ > MaximumCapabilityCalls) return;
    const bool onSearcher = call.kind == CallKind::Find || call.kind == CallKind::Sliced ||
                            call.kind == CallKind::Nearest || call.kind == CallKind::Field ||
                            call.kind == CallKind::Smooth;
    LiveArea* area = nullptr;
    trailgrid::Searcher* searcher = nullptr;
    std::optional<trailgrid::Searcher> own;
    if (onSearcher) {
        LiveSearcher* live = searchers_.empty() ? nullptr : &searchers_[call.searcher % searchers_.size()];
        if (live && !live->areaGone) {
            area = AreaOf(*live);
            searcher = &live->searcher;
        } else {
            area = Pick(call.searcher);
            searcher = &own.emplace(area ? area->handle : nullptr);
        }
    } else {
        area = Pick(call.area);
    }
    const Target target{area ? area->handle : nullptr, area ? &area->model : nullptr};
    Outcome outcome;
    switch (call.kind) {
    case CallKind::CostEdit: outcome = RunCostEdit(target, call); break;
    case CallKind::Find: outcome = RunFind(*searcher, target, call, path_); break;
    case CallKind::Sliced: outcome = RunSliced(*searcher, target, call, path_); break;
    case CallKind::Nearest: outcome = RunNearest(*searcher, target, call, path_); break;
    case CallKind::Field: outcome = RunField(*searcher, target, call); break;
    case CallKind::Sight: outcome = RunSight(target, call); break;
    case CallKind::Smooth: outcome = RunSmooth(*searcher, target, call, path_); break;
    case CallKind::AnyAngle: outcome = RunAnyAngle(target, call); break;
    case CallKind::FindBatch: outcome = RunFindBatch(target, call); break;
    default: outcome = RunAnyAngleBatch(target, call); break;
    }
    if (!outcome.fault.empty()) Fail(outcome.fault);
    if (area && outcome.selected) Select(area->handle);
    ExpectMessages({}, [&] { return "a call of kind " + std::to_string(static_cast<int>(call.kind)); });
    if (area) CheckStorage(*area, "a call of kind " + std::to_string(static_cast<int>(call.kind)));
}

void Session::DeleteAll() {
    while (!areas_.empty()) Delete(static_cast<std::uint8_t>(areas_.size() / 2));
    // Refused areas must have left no record behind either.
    AreaHandle probe = CreateArea(8);
    if (!probe) Fail("CreateArea(8) refused after every area was deleted");
    if (DeleteArea(probe) != nullptr) Fail("the registry still holds an area after every area was deleted");
    ExpectMessages({}, [] { return "the final CreateArea(8) and DeleteArea"; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(ReportReach);
    std::atexit(ReportCapabilityReach);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session session;
    CallDecoder decoder(data, size);
    Call call;
    while (decoder.Next(call)) session.Run(call);
    session.DeleteAll();
    return 0;
}
