// The canvas: shows the off-screen picture, one pixel per cell, and turns
// mouse presses and moves into wall requests for the cell under the pointer.
#ifndef PATHDEMO_CANVAS_H
#define PATHDEMO_CANVAS_H

#include <QImage>
#include <QRect>
#include <QWidget>

#include "demo_state.h"

enum class WallMode { Paint, Erase };

class Canvas : public QWidget {
    Q_OBJECT

public:
    explicit Canvas(QWidget* parent = nullptr);

    // The off-screen picture; the canvas shows it after CopyImageToCanvas.
    QImage& picture() { return picture_; }

    // Shows the picture at once. changed: the part of the picture that
    // differs from what the canvas shows, in picture pixels.
    void CopyImageToCanvas(const QRect& changed = QRect(0, 0, DemoAreaSide, DemoAreaSide));

    // The cell under a canvas position. Positions outside the canvas give
    // cells outside the area.
    static Cell CellAt(QPointF position);

    // A pointer move to a canvas position [anywhere] with buttons held: what
    // a move over the canvas does, and what the window hands on for a drag
    // that began outside the canvas, which Qt delivers to the window.
    void PointerMoved(QPointF position, Qt::MouseButtons buttons);

signals:
    // A left press or a move with the left button held asks to paint; a
    // right press or a move with only the right button held asks to erase.
    // The cell may lie outside the area while a drag has left the canvas.
    void wallRequested(WallMode mode, Cell cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
    // NB: the first move that brings the pointer onto the canvas only reports
    // the entry and paints nothing. Qt sends no enter event to a canvas that
    // holds the mouse during a drag, so entry is told from the positions of
    // the moves; mouse tracking is on so that moves without buttons count.
    bool pointerInside_ = false;
};

#endif
