// The off-screen picture of the area, one pixel per cell, and the drawing
// steps on it. Every picture is drawn here first, then copied to the canvas.
#ifndef PATHDEMO_PICTURE_H
#define PATHDEMO_PICTURE_H

#include <cstdint>

#include <QImage>

#include "demo_state.h"

constexpr QRgb BackgroundColour = qRgb(0, 0, 0);
constexpr QRgb WallColour = qRgb(0, 0, 255);
constexpr QRgb PathColour = qRgb(0, 255, 0);
constexpr QRgb EndpointColour = qRgb(255, 0, 0);

// DemoAreaSide x DemoAreaSide pixels of 24-bit colour, all background.
QImage MakePicture();

// Fills the picture with the background, then colours each wall cell.
void RedrawWalls(QImage& picture, AreaHandle area);

// A filled square whose top-left pixel is at topLeft, clipped to the picture.
void FillBox(QImage& picture, Cell topLeft, std::int32_t side, QRgb colour);

// A line one pixel wide from `from` to `to`, both end pixels included,
// clipped to the picture.
void DrawLine(QImage& picture, Cell from, Cell to, QRgb colour);

#endif
