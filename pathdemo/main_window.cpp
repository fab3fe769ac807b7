#include "main_window.h"

#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

#include "centring.h"
#include "endpoints.h"
#include "maze_generator.h"
#include "picture.h"
#include "search_run.h"

namespace {

constexpr int CanvasLeft = 200;
constexpr int ClientWidth = CanvasLeft + DemoAreaSide;
constexpr int ClientHeight = DemoAreaSide;
constexpr int ControlLeft = 10;
constexpr int FirstRow = 10;
constexpr int RowSpacing = 40;
constexpr int ButtonWidth = 100;
constexpr int RowHeight = 25;
constexpr int LabelWidth = 110;
constexpr int LabelHeight = 100;
constexpr int InitialMazeStep = 10;
// The height given to the drop-down: Qt keeps the closed field at row height
// and lets the opened list take up to this much.
constexpr int SearchListHeight = 512;

QLabel* MakeLabel(const QString& text, int y, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(ControlLeft, y, LabelWidth, LabelHeight);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

MainWindow::MainWindow(DemoState& state, RandomSource random, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint),
      state_(state),
      random_(std::move(random)) {
    setWindowTitle(QStringLiteral("Pathfindings"));
    setFixedSize(ClientWidth, ClientHeight);

    int y = FirstRow;
    generateMaze_ = new QPushButton(QStringLiteral("Generate Maze"), this);
    generateMaze_->setGeometry(ControlLeft, y, ButtonWidth, RowHeight);
    mazeStep_ = new QSpinBox(this);
    mazeStep_->setGeometry(120, y, 40, RowHeight);
    mazeStep_->setRange(MinimumMazeStep, MaximumMazeStep);
    mazeStep_->setValue(InitialMazeStep);
    mazeStep_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    y += RowSpacing;
    searchChoice_ = new QComboBox(this);
    searchChoice_->setGeometry(ControlLeft, y, 170, RowHeight);
    searchChoice_->addItem(QStringLiteral("Jump Point Star ( j.p. path only )"));
    searchChoice_->addItem(QStringLiteral("Jump Point Star ( All Cells path )"));
    searchChoice_->addItem(QStringLiteral("A Star"));
    searchChoice_->setCurrentIndex(JumpPointsOnly);
    searchChoice_->view()->setMaximumHeight(SearchListHeight);

    y += RowSpacing;
    randomPoints_ = new QPushButton(QStringLiteral("Random Points"), this);
    randomPoints_->setGeometry(ControlLeft, y, ButtonWidth, RowHeight);
    y += RowSpacing;
    startPathfinding_ = new QPushButton(QStringLiteral("Start Pathfinding"), this);
    startPathfinding_->setGeometry(ControlLeft, y, ButtonWidth, RowHeight);
    y += RowSpacing;
    timeLabel_ = MakeLabel(QString(), y, this);
    y += RowSpacing;
    // NB: this label overlaps the time label's lower part; both are drawn
    // without a background, so the two texts stay readable.
    testLabel_ = MakeLabel(QStringLiteral("test"), y, this);

    canvas_ = new Canvas(this);
    canvas_->move(CanvasLeft, 0);

    generateMaze_->setObjectName(QStringLiteral("generateMaze"));
    mazeStep_->setObjectName(QStringLiteral("mazeStep"));
    searchChoice_->setObjectName(QStringLiteral("searchChoice"));
    randomPoints_->setObjectName(QStringLiteral("randomPoints"));
    startPathfinding_->setObjectName(QStringLiteral("startPathfinding"));
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    testLabel_->setObjectName(QStringLiteral("testLabel"));
    canvas_->setObjectName(QStringLiteral("canvas"));

    connect(generateMaze_, &QPushButton::clicked, this, &MainWindow::GenerateMaze);
    connect(randomPoints_, &QPushButton::clicked, this, &MainWindow::RandomPoints);
    connect(startPathfinding_, &QPushButton::clicked, this, &MainWindow::StartPathfinding);
    connect(canvas_, &Canvas::wallRequested, this, &MainWindow::PaintWallAtPointer);

    GenerateMaze();
    PickRandomEndpoints();
}

void MainWindow::CentreOnScreen() {
    centredFrame_ = FrameSize();
    awaitingFrame_ = centredFrame_ == size();
    move(CentredFramePosition(screen()->geometry(), centredFrame_));
}

QSize MainWindow::FrameSize() const {
    const QWindow* window = windowHandle();
    return window ? size().grownBy(window->frameMargins()) : size();
}

// NB: an X11 window manager frames the window only after it is mapped, so
// a centring before show() knows only the client size; the frame's size
// arrives with the move that framing causes.
void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (awaitingFrame_ && FrameSize() != centredFrame_) CentreOnScreen();
}

void MainWindow::GenerateMaze() {
    GenerateMazeWalls(state_.area, mazeStep_->value(), random_);
    RedrawWalls(canvas_->picture(), state_.area);
    canvas_->CopyImageToCanvas();
}

void MainWindow::PickRandomEndpoints() {
    ::PickRandomEndpoints(state_, random_);
}

void MainWindow::PaintWallAtPointer(WallMode mode, Cell cell) {
    // A drag that has left the canvas gives cells beyond the area, which the
    // wall calls must never see.
    if (!InDemoArea(cell)) return;
    if (mode == WallMode::Paint)
        AddWall(cell.X, cell.Y, state_.area);
    else
        DeleteWall(cell.X, cell.Y, state_.area);
    FillBox(canvas_->picture(), cell, 1, mode == WallMode::Paint ? WallColour : BackgroundColour);
    canvas_->CopyImageToCanvas(QRect(cell.X, cell.Y, 1, 1));
}

// NB: a drag that begins on the panel stays with the window (or comes here
// from a label, which takes no mouse events), so the canvas would never see
// it. Its moves are handed on, so that it paints once on the canvas.
void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    canvas_->PointerMoved(canvas_->mapFrom(this, event->position()), event->buttons());
}

void MainWindow::StartPathfinding() {
    state_.lastElapsedMs = RunSearch(searchChoice_->currentIndex(), state_, canvas_->picture(),
                                     [this] { canvas_->CopyImageToCanvas(); });
    timeLabel_->setText(ElapsedTimeText(state_.lastElapsedMs));
}

void MainWindow::RandomPoints() {
    PickRandomEndpoints();
    StartPathfinding();
}
