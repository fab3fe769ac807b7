// libFuzzer target: runs the calls decoded from each input on the library and
// on a plain model of its areas and registry, and stops at the first result,
// message, path or bitmap byte that differs from the model.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "area.h"
#include "call_decoder.h"
#include "reference_area.h"
#include "support/path_check.h"
#include "support/path_point_text.h"
#include "support/reachable.h"
#include "trailgrid/trailgrid.h"

// NB: the huge sides must come back as failed allocations, which the library
// reports, not as the sanitizer's own report of an impossible request.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Bounds that keep one input fast.
constexpr std::size_t MaximumAreas = 8;
constexpr int MaximumCalls = 512;
constexpr int MaximumSearches = 64;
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

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "trailgrid_fuzz: %s\n", what.c_str());
    std::abort();
}

std::string Cell(std::int32_t x, std::int32_t y) { return std::to_string(x) + ", " + std::to_string(y); }

bool IsZero(const std::uint8_t* bytes, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

struct LiveArea {
    AreaHandle handle;
    ReferenceArea model;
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

    std::vector<LiveArea> areas_;
    // The registry as the library should hold it, and its current record.
    std::vector<AreaHandle> registry_;
    std::ptrdiff_t current_ = -1;
    std::vector<Message> messages_;
    PathList path_;  // kept across calls, so that each search must clear it
    PathList legs_;
    int calls_ = 0;
    int searches_ = 0;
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
                             (area ? ", side " + std::to_string(side) : ", null area") +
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
        if (list && found && (path_.front().X != start.X || path_.front().Y != start.Y ||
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
    }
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session session;
    CallDecoder decoder(data, size);
    Call call;
    while (decoder.Next(call)) session.Run(call);
    session.DeleteAll();
    return 0;
}
