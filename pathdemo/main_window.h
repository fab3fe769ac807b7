// The demo's window: the column of controls on the left, the canvas on the
// right, and the slots that the controls and the canvas are wired to.
#ifndef PATHDEMO_MAIN_WINDOW_H
#define PATHDEMO_MAIN_WINDOW_H

#include <QWidget>

#include "canvas.h"
#include "demo_state.h"
#include "random_source.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // Builds the window and its controls over state's area, draws the first
    // maze and picks the first endpoints. random serves the maze and the
    // endpoints alike.
    MainWindow(DemoState& state, RandomSource random, QWidget* parent = nullptr);

    // Moves the window, frame included, to the middle of its screen. Until
    // the window system has told the frame's size, the window is centred
    // again each time that size changes.
    void CentreOnScreen();

public slots:
    void GenerateMaze();
    void PickRandomEndpoints();
    void PaintWallAtPointer(WallMode mode, Cell cell);
    void StartPathfinding();
    void RandomPoints();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The outer size, frame included, as far as the window system knows it.
    QSize FrameSize() const;

    DemoState& state_;
    RandomSource random_;
    QPushButton* generateMaze_;
    QSpinBox* mazeStep_;
    QComboBox* searchChoice_;
    QPushButton* randomPoints_;
    QPushButton* startPathfinding_;
    QLabel* timeLabel_;
    QLabel* testLabel_;
    Canvas* canvas_;
    // The frame size of the last centring, and whether it was still the
    // bare client size because no frame was known yet.
    QSize centredFrame_;
    bool awaitingFrame_ = false;
};

#endif
