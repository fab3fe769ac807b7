#include "picture.h"

#include <algorithm>
#include <cstdlib>

namespace {

void SetPixel(QImage& picture, std::int64_t x, std::int64_t y, QRgb colour) {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    uchar* pixel = picture.scanLine(static_cast<int>(y)) + 3 * x;
    pixel[0] = static_cast<uchar>(qRed(colour));
    pixel[1] = static_cast<uchar>(qGreen(colour));
    pixel[2] = static_cast<uchar>(qBlue(colour));
}

}  // namespace

QImage MakePicture() {
    QImage picture(DemoAreaSide, DemoAreaSide, QImage::Format_RGB888);
    picture.fill(BackgroundColour);
    return picture;
}

void RedrawWalls(QImage& picture, AreaHandle area) {
    picture.fill(BackgroundColour);
    for (std::int32_t y = 0; y < DemoAreaSide; ++y)
        for (std::int32_t x = 0; x < DemoAreaSide; ++x)
            if (IsWall(x, y, area)) SetPixel(picture, x, y, WallColour);
}

void FillBox(QImage& picture, Cell topLeft, std::int32_t side, QRgb colour) {
    const std::int64_t left = std::max<std::int64_t>(topLeft.X, 0);
    const std::int64_t top = std::max<std::int64_t>(topLeft.Y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{topLeft.X} + side, picture.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{topLeft.Y} + side, picture.height());
    for (std::int64_t y = top; y < bottom; ++y)
        for (std::int64_t x = left; x < right; ++x) SetPixel(picture, x, y, colour);
}

void DrawLine(QImage& picture, Cell from, Cell to, QRgb colour) {
    // Bresenham over 64-bit values, so that no coordinate pair overflows.
    std::int64_t x = from.X;
    std::int64_t y = from.Y;
    const std::int64_t dx = std::llabs(std::int64_t{to.X} - x);
    const std::int64_t dy = -std::llabs(std::int64_t{to.Y} - y);
    const std::int64_t stepX = x < to.X ? 1 : -1;
    const std::int64_t stepY = y < to.Y ? 1 : -1;
    std::int64_t error = dx + dy;
    for (;;) {
        SetPixel(picture, x, y, colour);
        if (x == to.X && y == to.Y) return;
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}
