// One search run: the chosen search between the endpoints, timed, and the
// picture of its result. Needs no window: the copy onto the canvas is passed in.
#ifndef PATHDEMO_SEARCH_RUN_H
#define PATHDEMO_SEARCH_RUN_H

#include <cstdint>
#include <functional>

#include <QImage>
#include <QString>

#include "demo_state.h"

// The searches in the order of the search choice.
enum SearchIndex : int { JumpPointsOnly = 0, JumpPointsAllCells = 1, AStar = 2, SearchCount = 3 };

// Draws the path over the picture: for each point q from first to last, a
// line from q back to the point before it (start for the first point), then
// a marker at q; the start and goal markers come last and cover the path.
void DrawPath(QImage& picture, const PathList& path, Cell start, Cell goal);

// Runs search [0 .. SearchCount - 1] from state.StartCell to state.GoalCell,
// the clock read around the call alone. Shows "No path exists !" when none
// is found, then redraws walls, path and endpoints into the picture and calls
// copyImageToCanvas. Returns the whole milliseconds of the search call.
std::int64_t RunSearch(int searchIndex, DemoState& state, QImage& picture,
                       const std::function<void()>& copyImageToCanvas);

// The time label's text for a search of ms milliseconds.
QString ElapsedTimeText(std::int64_t ms);

#endif
