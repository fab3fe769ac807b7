#include <cstdlib>
#include <random>

#include <QTest>

#include "picture.h"
#include "test_support.h"

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    void redrawWallsShowsEachCell();
    void fillBox_data();
    void fillBox();
    void drawLine_data();
    void drawLine();
    void drawLineIsClippedAtTheEdge();
};

void PictureTest::redrawWallsShowsEachCell() {
    const AreaHandle area = CreateArea(DemoAreaSide);
    std::mt19937 engine(11);
    std::uniform_int_distribution<int> coordinate(1, DemoAreaSide - 2);
    for (int i = 0; i < 20000; ++i) AddWall(coordinate(engine), coordinate(engine), area);

    QImage picture = MakePicture();
    picture.fill(PathColour);
    RedrawWalls(picture, area);

    QCOMPARE(picture.format(), QImage::Format_RGB888);
    for (int y = 0; y < DemoAreaSide; ++y)
        for (int x = 0; x < DemoAreaSide; ++x)
            if (PixelAt(picture, x, y) != (IsWall(x, y, area) ? WallColour : BackgroundColour))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) disagrees with the area").arg(x).arg(y)));
    DeleteArea(area);
}

void PictureTest::fillBox_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("side");
    QTest::newRow("marker at (1, 1) covers 1 .. 3") << 1 << 1 << 3;
    QTest::newRow("marker at 510 is clipped at the far edges") << 510 << 510 << 3;
    QTest::newRow("marker at 511 keeps one pixel") << 511 << 200 << 3;
    QTest::newRow("box beyond the top-left corner keeps its inner part") << -1 << -2 << 3;
    QTest::newRow("one-pixel box") << 0 << 511 << 1;
}

void PictureTest::fillBox() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, side);
    QImage picture = MakePicture();
    FillBox(picture, Cell{x, y}, side, EndpointColour);

    QImage expected = MakePicture();
    for (int py = 0; py < DemoAreaSide; ++py)
        for (int px = 0; px < DemoAreaSide; ++px)
            if (px >= x && px < x + side && py >= y && py < y + side)
                expected.setPixel(px, py, EndpointColour);
    COMPARE_PICTURES(picture, expected);
}

void PictureTest::drawLine_data() {
    QTest::addColumn<Cell>("from");
    QTest::addColumn<Cell>("to");
    QTest::newRow("single pixel") << Cell{40, 40} << Cell{40, 40};
    QTest::newRow("row, right to left") << Cell{90, 7} << Cell{3, 7};
    QTest::newRow("column, downwards") << Cell{12, 5} << Cell{12, 500};
    QTest::newRow("diagonal up-right") << Cell{10, 200} << Cell{60, 150};
    QTest::newRow("diagonal down-left") << Cell{300, 300} << Cell{290, 310};
    QTest::newRow("shallow slope") << Cell{5, 9} << Cell{77, 30};
    QTest::newRow("steep slope backwards") << Cell{400, 480} << Cell{390, 100};
    QTest::newRow("whole area, corner to corner") << Cell{0, 0} << Cell{511, 511};
}

// One pixel for each step along the longer axis, both ends included, each
// within half a pixel of the exact line.
void PictureTest::drawLine() {
    QFETCH(Cell, from);
    QFETCH(Cell, to);
    QImage picture = MakePicture();
    DrawLine(picture, from, to, PathColour);

    const int dx = to.X - from.X;
    const int dy = to.Y - from.Y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int steps = alongX ? std::abs(dx) : std::abs(dy);
    int drawn = 0;
    for (int y = 0; y < DemoAreaSide; ++y)
        for (int x = 0; x < DemoAreaSide; ++x)
            if (PixelAt(picture, x, y) == PathColour) ++drawn;
    QCOMPARE(drawn, steps + 1);
    QCOMPARE(PixelAt(picture, from.X, from.Y), PathColour);
    QCOMPARE(PixelAt(picture, to.X, to.Y), PathColour);

    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : double(i) / steps;
        const double exactX = from.X + t * dx;
        const double exactY = from.Y + t * dy;
        bool found = false;
        for (int j = -1; j <= 1 && !found; ++j) {
            const int x = alongX ? int(std::lround(exactX)) : int(std::floor(exactX)) + j;
            const int y = alongX ? int(std::floor(exactY)) + j : int(std::lround(exactY));
            const double off = alongX ? std::abs(y - exactY) : std::abs(x - exactX);
            found = x >= 0 && y >= 0 && x < DemoAreaSide && y < DemoAreaSide &&
                    PixelAt(picture, x, y) == PathColour && off <= 0.5 + 1e-9;
        }
        QVERIFY2(found, qPrintable(QStringLiteral("no pixel near step %1 of the line").arg(i)));
    }
}

void PictureTest::drawLineIsClippedAtTheEdge() {
    QImage picture = MakePicture();
    DrawLine(picture, Cell{-5, 3}, Cell{5, 3}, PathColour);
    QImage expected = MakePicture();
    for (int x = 0; x <= 5; ++x) expected.setPixel(x, 3, PathColour);
    COMPARE_PICTURES(picture, expected);
}

QTEST_GUILESS_MAIN(PictureTest)
#include "picture_test.moc"
