// Where a window's frame goes to sit in the middle of a screen.
#ifndef PATHDEMO_CENTRING_H
#define PATHDEMO_CENTRING_H

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner that centres a frame of the given outer size on the
// screen: half the room left over on each axis, rounded down, and the
// screen's own corner when the frame is larger than the screen.
QPoint CentredFramePosition(const QRect& screen, const QSize& frame);

#endif
