#include "centring.h"

#include <algorithm>

QPoint CentredFramePosition(const QRect& screen, const QSize& frame) {
    const int left = (screen.width() - std::min(screen.width(), frame.width())) / 2;
    const int top = (screen.height() - std::min(screen.height(), frame.height())) / 2;
    return screen.topLeft() + QPoint(left, top);
}
