#include "canvas.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "picture.h"

namespace {

int CanvasPixels(std::int32_t cells) {
    return static_cast<int>(std::lround(cells * CellScale));
}

// NB: bounded before the conversion, which is undefined for values that an
// int32 cannot hold; any such cell is far outside the area anyway.
std::int32_t CellIndex(double pixel) {
    return static_cast<std::int32_t>(std::clamp(std::trunc(pixel / CellScale), -1e9, 1e9));
}

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent), picture_(MakePicture()) {
    setFixedSize(CanvasPixels(DemoAreaSide), CanvasPixels(DemoAreaSide));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void Canvas::CopyImageToCanvas(const QRect& changed) {
    const QRect onCanvas(CanvasPixels(changed.x()), CanvasPixels(changed.y()),
                         CanvasPixels(changed.width()), CanvasPixels(changed.height()));
    repaint(onCanvas);
}

Cell Canvas::CellAt(QPointF position) {
    // The pixel under the pointer first, so that a position just left of or
    // above the canvas stays outside it.
    const double pixelX = std::floor(position.x());
    const double pixelY = std::floor(position.y());
    return Cell{CellIndex(pixelX), CellIndex(pixelY)};
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), picture_);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit wallRequested(WallMode::Paint, CellAt(event->position()));
    else if (event->button() == Qt::RightButton)
        emit wallRequested(WallMode::Erase, CellAt(event->position()));
}

void Canvas::PointerMoved(QPointF position, Qt::MouseButtons buttons) {
    const Cell cell = CellAt(position);
    const bool entering = InDemoArea(cell) && !pointerInside_;
    pointerInside_ = InDemoArea(cell);
    if (entering) return;
    if (buttons & Qt::LeftButton)
        emit wallRequested(WallMode::Paint, cell);
    else if (buttons & Qt::RightButton)
        emit wallRequested(WallMode::Erase, cell);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    PointerMoved(event->position(), event->buttons());
}

void Canvas::leaveEvent(QEvent*) {
    pointerInside_ = false;
}
