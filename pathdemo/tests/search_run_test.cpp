#include <cstdlib>
#include <deque>
#include <vector>

#include <QTest>

#include "picture.h"
#include "search_run.h"
#include "test_support.h"

namespace {

struct PathCase {
    Cell start;
    Cell goal;
    std::vector<Cell> points;
    const char* why;
};

// Legs are straight or diagonal, so the reference walks them one step at a time.
const PathCase PathCases[] = {
    {{10, 10}, {40, 45}, {{10, 10}, {30, 10}, {40, 20}, {40, 45}},
     "jump points with straight and diagonal legs, crossing a wall"},
    {{100, 100}, {105, 90}, {{105, 100}, {105, 90}}, "first point away from the start: a line joins them"},
    {{50, 50}, {50, 50}, {{50, 50}}, "goal equal to the start: one red square"},
    {{20, 30}, {400, 300}, {}, "empty list: only the endpoint markers"},
    {{510, 510}, {505, 505}, {{510, 510}, {509, 509}, {508, 508}, {507, 507}, {506, 506}, {505, 505}},
     "every cell of a path at the far corner: markers clipped, red drawn over green"},
    {{1, 1}, {3, 4}, {{1, 1}, {2, 2}, {3, 3}, {3, 4}}, "markers of cell (1, 1) cover 1 .. 3"},
};

// A wall column at x = 35, which the first case's diagonal leg crosses.
AreaHandle AreaWithWallColumn() {
    const AreaHandle area = CreateArea(DemoAreaSide);
    for (int y = 1; y < DemoAreaSide - 1; ++y) AddWall(35, y, area);
    return area;
}

QImage WallPicture(AreaHandle area) {
    QImage picture(DemoAreaSide, DemoAreaSide, QImage::Format_RGB888);
    for (int y = 0; y < DemoAreaSide; ++y)
        for (int x = 0; x < DemoAreaSide; ++x)
            picture.setPixel(x, y, IsWall(x, y, area) ? WallColour : BackgroundColour);
    return picture;
}

void Paint(QImage& picture, int x, int y, QRgb colour) {
    if (x >= 0 && y >= 0 && x < DemoAreaSide && y < DemoAreaSide) picture.setPixel(x, y, colour);
}

void PaintSquare(QImage& picture, Cell at, QRgb colour) {
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) Paint(picture, at.X + dx, at.Y + dy, colour);
}

PathList MakePath(const std::vector<Cell>& points) {
    PathList path;
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        PathPoint& point = path.Insert();
        point.X = it->X;
        point.Y = it->Y;
    }
    return path;
}

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsPathPixel(QRgb colour) { return colour == PathColour || colour == EndpointColour; }

// Whether the green and red pixels join start to goal, eight-connected.
bool PathPixelsConnect(const QImage& picture, Cell start, Cell goal) {
    std::vector<char> seen(DemoAreaSide * DemoAreaSide, 0);
    std::deque<Cell> queue{start};
    seen[start.Y * DemoAreaSide + start.X] = 1;
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        if (c == goal) return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Cell n{c.X + dx, c.Y + dy};
                if (!InDemoArea(n) || seen[n.Y * DemoAreaSide + n.X]) continue;
                if (!IsPathPixel(PixelAt(picture, n.X, n.Y))) continue;
                seen[n.Y * DemoAreaSide + n.X] = 1;
                queue.push_back(n);
            }
    }
    return false;
}

}  // namespace

class SearchRunTest : public QObject {
    Q_OBJECT

private slots:
    void drawPath_data();
    void drawPath();
    void runSearchDrawsTheFoundPath_data();
    void runSearchDrawsTheFoundPath();
    void runSearchWithoutPath_data();
    void runSearchWithoutPath();
    void elapsedTimeText_data();
    void elapsedTimeText();
};

void SearchRunTest::drawPath_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(PathCases)); ++i) QTest::newRow(PathCases[i].why) << i;
}

void SearchRunTest::drawPath() {
    QFETCH(int, index);
    const PathCase& c = PathCases[index];
    const AreaHandle area = AreaWithWallColumn();
    QImage picture = WallPicture(area);
    const PathList path = MakePath(c.points);

    DrawPath(picture, path, c.start, c.goal);

    QImage expected = WallPicture(area);
    Cell previous = c.start;
    for (const Cell& q : c.points) {
        const int steps = std::max(std::abs(previous.X - q.X), std::abs(previous.Y - q.Y));
        for (int i = 0; i <= steps; ++i)
            Paint(expected, q.X + i * Sign(previous.X - q.X), q.Y + i * Sign(previous.Y - q.Y), PathColour);
        PaintSquare(expected, q, PathColour);
        previous = q;
    }
    PaintSquare(expected, c.start, EndpointColour);
    PaintSquare(expected, c.goal, EndpointColour);
    COMPARE_PICTURES(picture, expected);
    QCOMPARE(path.size(), c.points.size());
    DeleteArea(area);
}

void SearchRunTest::runSearchDrawsTheFoundPath_data() { AddSearchRows(); }

// A barrier forces a bend; a point left in the list from an earlier run
// must not be drawn.
void SearchRunTest::runSearchDrawsTheFoundPath() {
    QFETCH(int, search);
    MessageRecorder recorder;
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    for (int y = 1; y < 400; ++y) AddWall(150, y, state.area);
    state.StartCell = Cell{5, 5};
    state.GoalCell = Cell{300, 200};
    PathPoint& stale = state.path.Insert();
    stale.X = 450;
    stale.Y = 450;
    QImage picture = MakePicture();
    int copies = 0;

    const std::int64_t elapsed = RunSearch(search, state, picture, [&] { ++copies; });

    QVERIFY2(recorder.messages.isEmpty(), qPrintable(Describe(recorder.messages)));
    QVERIFY(elapsed >= 0);
    QCOMPARE(copies, 1);
    QVERIFY(!state.path.empty());
    QCOMPARE(state.path.back().X, 300);
    QCOMPARE(state.path.back().Y, 200);
    QCOMPARE(PixelAt(picture, 452, 452), BackgroundColour);
    for (const Cell corner : {Cell{5, 5}, Cell{7, 7}, Cell{300, 200}, Cell{302, 202}})
        QCOMPARE(PixelAt(picture, corner.X, corner.Y), EndpointColour);
    QVERIFY2(PathPixelsConnect(picture, state.StartCell, state.GoalCell), "the drawn path is broken");
    for (int y = 0; y < DemoAreaSide; ++y)
        for (int x = 0; x < DemoAreaSide; ++x) {
            const QRgb colour = PixelAt(picture, x, y);
            if (!IsPathPixel(colour) && colour != (IsWall(x, y, state.area) ? WallColour : BackgroundColour))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) disagrees with the area").arg(x).arg(y)));
        }
    DeleteArea(state.area);
}

void SearchRunTest::runSearchWithoutPath_data() {
    runSearchDrawsTheFoundPath_data();
}

// The goal sits in a closed ring of walls. The message comes before any
// drawing, so the canvas keeps its old picture while the box is open.
void SearchRunTest::runSearchWithoutPath() {
    QFETCH(int, search);
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    const Cell goal{250, 250};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) AddWall(goal.X + dx, goal.Y + dy, state.area);
    state.StartCell = Cell{20, 30};
    state.GoalCell = goal;
    QImage picture = MakePicture();
    picture.fill(PathColour);
    const QImage before = picture;
    int copies = 0;
    int copiesWhileShown = -1;
    QString whileShown;
    MessageRecorder recorder;
    recorder.onMessage = [&] {
        copiesWhileShown = copies;
        whileShown = FirstDifference(picture, before);
    };

    RunSearch(search, state, picture, [&] { ++copies; });

    QCOMPARE(recorder.messages, (QList<Message>{{"Info", "No path exists !"}}));
    QCOMPARE(copiesWhileShown, 0);
    QVERIFY2(whileShown.isEmpty(), qPrintable(whileShown));
    QCOMPARE(copies, 1);
    QVERIFY(state.path.empty());
    QImage expected = WallPicture(state.area);
    PaintSquare(expected, state.StartCell, EndpointColour);
    PaintSquare(expected, goal, EndpointColour);
    COMPARE_PICTURES(picture, expected);
    DeleteArea(state.area);
}

void SearchRunTest::elapsedTimeText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("within the same millisecond") << qint64(0) << "Last Pathfinding took 0 ms to complete";
    QTest::newRow("no separators") << qint64(1234567) << "Last Pathfinding took 1234567 ms to complete";
    QTest::newRow("beyond 32 bits") << qint64(5000000000) << "Last Pathfinding took 5000000000 ms to complete";
}

void SearchRunTest::elapsedTimeText() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(ElapsedTimeText(ms), text);
}

QTEST_GUILESS_MAIN(SearchRunTest)
#include "search_run_test.moc"
