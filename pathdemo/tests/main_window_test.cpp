#include <memory>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include "canvas.h"
#include "centring.h"
#include "main_window.h"
#include "search_run.h"
#include "test_support.h"

namespace {

// The demo as start-up leaves it, on its own area, with a fixed seed.
class Demo {
public:
    explicit Demo(std::uint32_t seed = 17) {
        state.area = CreateArea(DemoAreaSide);
        window = std::make_unique<MainWindow>(state, MakeRandomSource(seed));
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
    }
    ~Demo() {
        window.reset();
        DeleteArea(state.area);
    }
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    Canvas* canvas() const { return find<Canvas>("canvas"); }
    QLabel* timeLabel() const { return find<QLabel>("timeLabel"); }

    // What the canvas shows on screen.
    QImage shown() const { return canvas()->grab().toImage().convertToFormat(QImage::Format_RGB888); }

    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    // Real window-system events, so that Qt routes them as it does for a
    // user: entry into the canvas, the grab while a button is held.
    QPoint inWindow(QPoint onCanvas) const { return onCanvas + canvas()->pos(); }
    void move(QPoint onCanvas) { QTest::mouseMove(window->windowHandle(), inWindow(onCanvas)); }
    void press(Qt::MouseButton button, QPoint onCanvas) {
        QTest::mousePress(window->windowHandle(), button, {}, inWindow(onCanvas));
    }
    void release(Qt::MouseButton button, QPoint onCanvas) {
        QTest::mouseRelease(window->windowHandle(), button, {}, inWindow(onCanvas));
    }

    // Redraws the picture after the test changed walls behind its back.
    void showWalls() {
        RedrawWalls(canvas()->picture(), state.area);
        canvas()->CopyImageToCanvas();
    }

    std::vector<char> walls() const {
        std::vector<char> cells(DemoAreaSide * DemoAreaSide);
        for (int y = 0; y < DemoAreaSide; ++y)
            for (int x = 0; x < DemoAreaSide; ++x) cells[y * DemoAreaSide + x] = char(IsWall(x, y, state.area));
        return cells;
    }

    DemoState state;
    std::unique_ptr<MainWindow> window;
    bool exposed = false;
};

QImage WallPicture(AreaHandle area) {
    QImage picture(DemoAreaSide, DemoAreaSide, QImage::Format_RGB888);
    for (int y = 0; y < DemoAreaSide; ++y)
        for (int x = 0; x < DemoAreaSide; ++x)
            picture.setPixel(x, y, IsWall(x, y, area) ? WallColour : BackgroundColour);
    return picture;
}

void PaintSquare(QImage& picture, Cell at, QRgb colour) {
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            if (InDemoArea(Cell{at.X + dx, at.Y + dy})) picture.setPixel(at.X + dx, at.Y + dy, colour);
}

std::vector<PathPoint> Points(const PathList& path) { return {path.begin(), path.end()}; }

bool SamePoints(const std::vector<PathPoint>& a, const std::vector<PathPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PathPoint& p, const PathPoint& q) { return p.X == q.X && p.Y == q.Y; });
}

// What the search of that index gives between the demo's endpoints.
std::vector<PathPoint> ReferencePath(int search, const DemoState& state) {
    using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);
    const Search searches[] = {JPS_ONLY, JPS_pathfind, A_pathfind};
    PathList path;
    searches[search](state.StartCell.X, state.StartCell.Y, state.GoalCell.X, state.GoalCell.Y, state.area, &path);
    return Points(path);
}

const QRegularExpression TimeText(QStringLiteral("^Last Pathfinding took \\d+ ms to complete$"));

// A drawn path: endpoints red, every path point green or red, everything
// else as the walls say.
QString PathPictureFault(const QImage& shown, const DemoState& state) {
    for (const Cell& end : {state.StartCell, state.GoalCell})
        if (PixelAt(shown, end.X, end.Y) != EndpointColour) return QStringLiteral("an endpoint is not red");
    std::vector<char> onPath(DemoAreaSide * DemoAreaSide, 0);
    for (const PathPoint& p : state.path) {
        const QRgb colour = PixelAt(shown, p.X, p.Y);
        if (colour != PathColour && colour != EndpointColour)
            return QStringLiteral("path point (%1, %2) is not drawn").arg(p.X).arg(p.Y);
    }
    for (int y = 0; y < DemoAreaSide; ++y)
        for (int x = 0; x < DemoAreaSide; ++x) {
            const QRgb colour = PixelAt(shown, x, y);
            if (colour != PathColour && colour != EndpointColour &&
                colour != (IsWall(x, y, state.area) ? WallColour : BackgroundColour))
                return QStringLiteral("pixel (%1, %2) disagrees with the area").arg(x).arg(y);
        }
    return QString();
}

struct Step {
    enum Kind { Move, Press, Release } kind;
    Qt::MouseButton button;
    QPoint at;
};

struct PaintCase {
    std::vector<QPoint> wallsBefore;
    std::vector<Step> steps;
    std::vector<QPoint> wallsAfter;
    const char* why;
};

// All cells lie in the block x, y 300 .. 340, which each case first clears.
// Every case starts with a plain move, as a pointer does that comes from
// outside: onto the canvas, or onto the panel left of it (negative x). A
// move carries the buttons held at that moment.
const PaintCase PaintCases[] = {
    {{},
     {{Step::Move, Qt::NoButton, {300, 300}},
      {Step::Press, Qt::LeftButton, {310, 311}},
      {Step::Release, Qt::LeftButton, {310, 311}}},
     {{310, 311}},
     "a left click paints exactly its cell"},
    {{},
     {{Step::Move, Qt::NoButton, {300, 300}},
      {Step::Press, Qt::LeftButton, {302, 302}},
      {Step::Move, Qt::NoButton, {303, 302}},
      {Step::Move, Qt::NoButton, {304, 303}},
      {Step::Release, Qt::LeftButton, {304, 303}}},
     {{302, 302}, {303, 302}, {304, 303}},
     "a left drag paints every cell it moves over"},
    {{{302, 302}, {303, 302}, {304, 302}, {320, 320}},
     {{Step::Move, Qt::NoButton, {300, 300}},
      {Step::Press, Qt::RightButton, {302, 302}},
      {Step::Move, Qt::NoButton, {303, 302}},
      {Step::Release, Qt::RightButton, {303, 302}}},
     {{304, 302}, {320, 320}},
     "a right drag erases every cell it moves over"},
    {{{307, 306}},
     {{Step::Move, Qt::NoButton, {300, 300}},
      {Step::Press, Qt::RightButton, {305, 305}},
      {Step::Press, Qt::LeftButton, {305, 305}},
      {Step::Move, Qt::NoButton, {306, 306}},
      {Step::Move, Qt::NoButton, {307, 306}},
      {Step::Release, Qt::LeftButton, {307, 306}},
      {Step::Release, Qt::RightButton, {307, 306}}},
     {{305, 305}, {306, 306}, {307, 306}},
     "with both buttons held the left one wins and paints"},
    {{{310, 310}},
     {{Step::Move, Qt::NoButton, {300, 300}},
      {Step::Press, Qt::MiddleButton, {310, 310}},
      {Step::Move, Qt::NoButton, {311, 310}},
      {Step::Move, Qt::NoButton, {312, 311}},
      {Step::Release, Qt::MiddleButton, {312, 311}}},
     {{310, 310}},
     "the middle button alone does nothing"},
    {{},
     {{Step::Move, Qt::NoButton, {300, 300}},
      {Step::Press, Qt::LeftButton, {302, 330}},
      {Step::Move, Qt::NoButton, {-20, 330}},
      {Step::Move, Qt::NoButton, {304, 330}},
      {Step::Move, Qt::NoButton, {305, 330}},
      {Step::Release, Qt::LeftButton, {305, 330}}},
     {{302, 330}, {305, 330}},
     "after a drag leaves and comes back, its first move inside paints nothing"},
    {{},
     {{Step::Move, Qt::NoButton, {-100, 330}},
      {Step::Press, Qt::LeftButton, {-100, 330}},
      {Step::Move, Qt::NoButton, {-20, 330}},
      {Step::Move, Qt::NoButton, {302, 330}},
      {Step::Move, Qt::NoButton, {303, 330}},
      {Step::Move, Qt::NoButton, {304, 331}},
      {Step::Release, Qt::LeftButton, {304, 331}}},
     {{303, 330}, {304, 331}},
     "a left drag from the bare panel paints from its second move on the canvas"},
    {{{310, 330}, {311, 330}, {312, 330}},
     {{Step::Move, Qt::NoButton, {-150, 250}},
      {Step::Press, Qt::RightButton, {-150, 250}},
      {Step::Move, Qt::NoButton, {310, 330}},
      {Step::Move, Qt::NoButton, {311, 330}},
      {Step::Move, Qt::NoButton, {312, 330}},
      {Step::Release, Qt::RightButton, {312, 330}}},
     {{310, 330}},
     "a right drag from over a label erases from its second move on the canvas"},
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowFrame();
    void frameCentredOnceTheFrameIsKnown();
    void controls_data();
    void controls();
    void firstPictureShowsOnlyWalls();
    void startPathfindingAfterStartUpRunsJumpPointsOnly();
    void randomPointsPicksAndRuns_data();
    void randomPointsPicksAndRuns();
    void generateMazeReplacesThePicture();
    void painting_data();
    void painting();
    void dragOutsideTheCanvasChangesNothing_data();
    void dragOutsideTheCanvasChangesNothing();
    void erasingABorderCellIsRefused_data();
    void erasingABorderCellIsRefused();
    void rightDragAlongTheBorderIsRefusedOnEachEvent();
    void failedSearch_data();
    void failedSearch();
};

void MainWindowTest::initTestCase() {
    InstallMessageBoxes();
}

void MainWindowTest::windowFrame() {
    Demo demo;
    QVERIFY(demo.exposed);
    const Qt::WindowFlags flags = demo.window->windowFlags();
    QCOMPARE(demo.window->windowTitle(), QStringLiteral("Pathfindings"));
    QCOMPARE(demo.window->size(), QSize(712, 512));
    QCOMPARE(demo.window->minimumSize(), QSize(712, 512));
    QCOMPARE(demo.window->maximumSize(), QSize(712, 512));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

// Centred before show(), as start-up does, when no frame is known yet: the
// platform adds one on showing, and it is the frame that must end centred.
// A move after that, as a user's drag, is left alone.
void MainWindowTest::frameCentredOnceTheFrameIsKnown() {
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    {
        MainWindow window(state, MakeRandomSource(17));
        window.CentreOnScreen();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        QVERIFY2(frame.size() != window.size(), "the platform gave the window no frame: nothing to test");
        QCOMPARE(frame.topLeft(), CentredFramePosition(window.screen()->geometry(), frame.size()));

        const QPoint dragged = frame.topLeft() + QPoint(30, 20);
        window.move(dragged);
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().topLeft(), dragged);
    }
    DeleteArea(state.area);
}

void MainWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("button 6") << "generateMaze" << QRect(10, 10, 100, 25) << "Generate Maze";
    QTest::newRow("spin box 7") << "mazeStep" << QRect(120, 10, 40, 25) << "10";
    QTest::newRow("drop-down 1") << "searchChoice" << QRect(10, 50, 170, 25)
                                 << "Jump Point Star ( j.p. path only )";
    QTest::newRow("button 4") << "randomPoints" << QRect(10, 90, 100, 25) << "Random Points";
    QTest::newRow("button 2") << "startPathfinding" << QRect(10, 130, 100, 25) << "Start Pathfinding";
    QTest::newRow("label 3") << "timeLabel" << QRect(10, 170, 110, 100) << "";
    QTest::newRow("label 5") << "testLabel" << QRect(10, 210, 110, 100) << "test";
    QTest::newRow("canvas 0") << "canvas" << QRect(200, 0, 512, 512) << "";
}

void MainWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Demo demo;
    auto* control = demo.window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->alignment() & Qt::AlignHCenter);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        QCOMPARE(spin->text(), text);
        QCOMPARE(spin->minimum(), 2);
        QCOMPARE(spin->maximum(), 32);
        QVERIFY(spin->alignment() & Qt::AlignRight);
    }
    if (auto* choice = qobject_cast<QComboBox*>(control)) {
        QVERIFY(!choice->isEditable());
        QCOMPARE(choice->currentText(), text);
        QCOMPARE(choice->currentIndex(), 0);
        QCOMPARE(choice->count(), 3);
        QCOMPARE(choice->itemText(1), QStringLiteral("Jump Point Star ( All Cells path )"));
        QCOMPARE(choice->itemText(2), QStringLiteral("A Star"));
    }
}

void MainWindowTest::firstPictureShowsOnlyWalls() {
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    COMPARE_PICTURES(demo.shown(), WallPicture(demo.state.area));
    QVERIFY(IsWall(10, 10, demo.state.area));
    QVERIFY(IsWall(DemoAreaSide - 10, 100, demo.state.area));
    QCOMPARE(demo.timeLabel()->text(), QString());
    QCOMPARE(demo.find<QLabel>("testLabel")->text(), QStringLiteral("test"));
    for (const Cell& end : {demo.state.StartCell, demo.state.GoalCell})
        QVERIFY(InDemoArea(end) && !IsWall(end.X, end.Y, demo.state.area));
    QVERIFY(recorder.messages.isEmpty());
}

void MainWindowTest::startPathfindingAfterStartUpRunsJumpPointsOnly() {
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    const std::vector<PathPoint> expected = ReferencePath(JumpPointsOnly, demo.state);

    demo.click("startPathfinding");

    QVERIFY2(recorder.messages.isEmpty(), qPrintable(Describe(recorder.messages)));
    QVERIFY(!expected.empty());
    QVERIFY(SamePoints(Points(demo.state.path), expected));
    QVERIFY(!SamePoints(Points(demo.state.path), ReferencePath(AStar, demo.state)));
    const QString fault = PathPictureFault(demo.shown(), demo.state);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(TimeText.match(demo.timeLabel()->text()).hasMatch(), qPrintable(demo.timeLabel()->text()));
    QCOMPARE(demo.timeLabel()->text(), ElapsedTimeText(demo.state.lastElapsedMs));
}

void MainWindowTest::randomPointsPicksAndRuns_data() { AddSearchRows(); }

void MainWindowTest::randomPointsPicksAndRuns() {
    QFETCH(int, search);
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    demo.find<QComboBox>("searchChoice")->setCurrentIndex(search);

    for (int round = 0; round < 3; ++round) {
        const Cell oldStart = demo.state.StartCell;
        const Cell oldGoal = demo.state.GoalCell;
        demo.timeLabel()->clear();

        demo.click("randomPoints");

        QVERIFY(demo.state.StartCell != oldStart || demo.state.GoalCell != oldGoal);
        for (const Cell& end : {demo.state.StartCell, demo.state.GoalCell})
            QVERIFY(end.X >= 1 && end.X <= 510 && end.Y >= 1 && end.Y <= 510 &&
                    !IsWall(end.X, end.Y, demo.state.area));
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(Describe(recorder.messages)));
        QVERIFY(!demo.state.path.empty());
        QVERIFY(SamePoints(Points(demo.state.path), ReferencePath(search, demo.state)));
        const QString fault = PathPictureFault(demo.shown(), demo.state);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(TimeText.match(demo.timeLabel()->text()).hasMatch(), qPrintable(demo.timeLabel()->text()));
    }
}

// A wall painted in the top-left corridor is gone once the step-32 maze is
// drawn; endpoints and the time label stay.
void MainWindowTest::generateMazeReplacesThePicture() {
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    demo.click("startPathfinding");
    const QString timeText = demo.timeLabel()->text();
    const Cell start = demo.state.StartCell;
    const Cell goal = demo.state.GoalCell;
    demo.move({100, 100});
    demo.press(Qt::LeftButton, {5, 6});
    demo.release(Qt::LeftButton, {5, 6});
    QVERIFY(IsWall(5, 6, demo.state.area));
    demo.find<QSpinBox>("mazeStep")->setValue(32);

    demo.click("generateMaze");

    QVERIFY(!IsWall(5, 6, demo.state.area));
    QVERIFY(IsWall(32, 32, demo.state.area));
    for (int i = 0; i < DemoAreaSide; ++i) QVERIFY(IsWall(480, i, demo.state.area) && IsWall(i, 480, demo.state.area));
    for (int y = 1; y < 480; ++y) QVERIFY(!IsWall(479, y, demo.state.area));
    COMPARE_PICTURES(demo.shown(), WallPicture(demo.state.area));
    QCOMPARE(demo.timeLabel()->text(), timeText);
    QCOMPARE(demo.state.StartCell, start);
    QCOMPARE(demo.state.GoalCell, goal);
}

void MainWindowTest::painting_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(PaintCases)); ++i) QTest::newRow(PaintCases[i].why) << i;
}

void MainWindowTest::painting() {
    QFETCH(int, index);
    const PaintCase& c = PaintCases[index];
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    for (int y = 300; y <= 340; ++y)
        for (int x = 300; x <= 340; ++x) DeleteWall(x, y, demo.state.area);
    for (const QPoint& wall : c.wallsBefore) AddWall(wall.x(), wall.y(), demo.state.area);
    demo.showWalls();
    const std::vector<char> before = demo.walls();
    const QImage shownBefore = demo.shown();

    for (const Step& step : c.steps) {
        if (step.kind == Step::Move) demo.move(step.at);
        if (step.kind == Step::Press) demo.press(step.button, step.at);
        if (step.kind == Step::Release) demo.release(step.button, step.at);
    }

    std::vector<char> expected = before;
    QImage expectedShown = shownBefore;
    for (int y = 300; y <= 340; ++y)
        for (int x = 300; x <= 340; ++x) expected[y * DemoAreaSide + x] = 0;
    for (const QPoint& wall : c.wallsAfter) expected[wall.y() * DemoAreaSide + wall.x()] = 1;
    const std::vector<char> after = demo.walls();
    for (int cell = 0; cell < DemoAreaSide * DemoAreaSide; ++cell) {
        const int x = cell % DemoAreaSide;
        const int y = cell / DemoAreaSide;
        QVERIFY2(after[cell] == expected[cell],
                 qPrintable(QStringLiteral("cell (%1, %2) is %3").arg(x).arg(y).arg(after[cell] ? "a wall" : "free")));
        if (after[cell] != before[cell]) expectedShown.setPixel(x, y, after[cell] ? WallColour : BackgroundColour);
    }
    COMPARE_PICTURES(demo.shown(), expectedShown);
    QVERIFY(recorder.messages.isEmpty());
}

void MainWindowTest::dragOutsideTheCanvasChangesNothing_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("painting") << Qt::LeftButton;
    QTest::newRow("erasing") << Qt::RightButton;
}

// Positions beyond each edge of the canvas, over the controls and beyond the
// window; only the cell of the press changes.
void MainWindowTest::dragOutsideTheCanvasChangesNothing() {
    QFETCH(Qt::MouseButton, button);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QImage|QPainter")));
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    AddWall(320, 320, demo.state.area);
    DeleteWall(321, 320, demo.state.area);
    demo.showWalls();
    const std::vector<char> before = demo.walls();
    const QImage shownBefore = demo.shown();
    const QPoint pressed = button == Qt::LeftButton ? QPoint(321, 320) : QPoint(320, 320);

    demo.move({300, 300});
    demo.press(button, pressed);
    for (const QPoint outside : {QPoint(-1, 320), QPoint(-150, 0), QPoint(320, -1), QPoint(511, -40),
                                 QPoint(512, 320), QPoint(320, 512), QPoint(700, 700), QPoint(-199, 511)})
        demo.move(outside);
    demo.release(button, QPoint(-199, 511));

    std::vector<char> expected = before;
    expected[pressed.y() * DemoAreaSide + pressed.x()] = button == Qt::LeftButton;
    QVERIFY(demo.walls() == expected);
    QImage expectedShown = shownBefore;
    expectedShown.setPixel(pressed, button == Qt::LeftButton ? WallColour : BackgroundColour);
    COMPARE_PICTURES(demo.shown(), expectedShown);
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(Describe(recorder.messages)));
}

void MainWindowTest::erasingABorderCellIsRefused_data() {
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("left column") << QPoint(0, 5);
    QTest::newRow("right column") << QPoint(511, 5);
    QTest::newRow("top row") << QPoint(5, 0);
    QTest::newRow("bottom row") << QPoint(5, 511);
    QTest::newRow("bottom-right corner") << QPoint(511, 511);
}

// The library refuses and says so; the canvas still shows the cell black
// until the next full redraw.
void MainWindowTest::erasingABorderCellIsRefused() {
    QFETCH(QPoint, cell);
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    const QImage shownBefore = demo.shown();

    demo.move({300, 300});
    demo.press(Qt::RightButton, cell);
    demo.release(Qt::RightButton, cell);

    QCOMPARE(recorder.messages,
             (QList<Message>{{"Error", "You can not delete a wall on x=0,y=0 or x=511 y=511"}}));
    QVERIFY(IsWall(cell.x(), cell.y(), demo.state.area));
    QImage expectedShown = shownBefore;
    expectedShown.setPixel(cell, BackgroundColour);
    COMPARE_PICTURES(demo.shown(), expectedShown);
}

void MainWindowTest::rightDragAlongTheBorderIsRefusedOnEachEvent() {
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);

    demo.move({300, 300});
    demo.press(Qt::RightButton, {0, 100});
    demo.move({0, 101});
    demo.move({0, 102});
    demo.release(Qt::RightButton, {0, 102});

    QCOMPARE(recorder.messages.size(), 3);
    for (int y = 100; y <= 102; ++y) {
        QVERIFY(IsWall(0, y, demo.state.area));
        QCOMPARE(PixelAt(demo.shown(), 0, y), BackgroundColour);
    }
}

void MainWindowTest::failedSearch_data() {
    randomPointsPicksAndRuns_data();
}

// The goal sits in a closed ring of walls: the box comes while the canvas
// still shows the old picture, then only walls and the two red markers.
void MainWindowTest::failedSearch() {
    QFETCH(int, search);
    MessageRecorder recorder;
    Demo demo;
    QVERIFY(demo.exposed);
    const Cell goal{255, 255};
    DeleteWall(goal.X, goal.Y, demo.state.area);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) AddWall(goal.X + dx, goal.Y + dy, demo.state.area);
    demo.state.GoalCell = goal;
    demo.find<QComboBox>("searchChoice")->setCurrentIndex(search);
    const QImage shownBefore = demo.shown();
    QString whileShown = QStringLiteral("no message");
    recorder.onMessage = [&] { whileShown = FirstDifference(demo.shown(), shownBefore); };

    demo.click("startPathfinding");

    QCOMPARE(recorder.messages, (QList<Message>{{"Info", "No path exists !"}}));
    QVERIFY2(whileShown.isEmpty(), qPrintable(whileShown));
    QImage expected = WallPicture(demo.state.area);
    PaintSquare(expected, demo.state.StartCell, EndpointColour);
    PaintSquare(expected, goal, EndpointColour);
    COMPARE_PICTURES(demo.shown(), expected);
    QVERIFY2(TimeText.match(demo.timeLabel()->text()).hasMatch(), qPrintable(demo.timeLabel()->text()));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
