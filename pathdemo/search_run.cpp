#include "search_run.h"

#include <array>
#include <chrono>

#include "message_box.h"
#include "picture.h"

namespace {

using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle,
                                PathList*);

constexpr std::array<Search, SearchCount> Searches{JPS_ONLY, JPS_pathfind, A_pathfind};

std::int64_t NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

}  // namespace

void DrawPath(QImage& picture, const PathList& path, Cell start, Cell goal) {
    Cell previous = start;
    for (const PathPoint& point : path) {
        const Cell cell{point.X, point.Y};
        DrawLine(picture, cell, previous, PathColour);
        FillBox(picture, cell, MarkerSize, PathColour);
        previous = cell;
    }
    FillBox(picture, start, MarkerSize, EndpointColour);
    FillBox(picture, goal, MarkerSize, EndpointColour);
}

std::int64_t RunSearch(int searchIndex, DemoState& state, QImage& picture,
                       const std::function<void()>& copyImageToCanvas) {
    const Search search = Searches[static_cast<std::size_t>(searchIndex)];
    const Cell start = state.StartCell;
    const Cell goal = state.GoalCell;
    const std::int64_t before = NowMs();
    const std::int32_t found = search(start.X, start.Y, goal.X, goal.Y, state.area, &state.path);
    const std::int64_t after = NowMs();
    if (!found) ShowMessageBox(QStringLiteral("Info"), QStringLiteral("No path exists !"));
    RedrawWalls(picture, state.area);
    DrawPath(picture, state.path, start, goal);
    copyImageToCanvas();
    return after - before;
}

QString ElapsedTimeText(std::int64_t ms) {
    return QStringLiteral("Last Pathfinding took %1 ms to complete").arg(ms);
}
