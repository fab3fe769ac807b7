#include <QTest>

#include "centring.h"

class CentringTest : public QObject {
    Q_OBJECT

private slots:
    void framePosition_data();
    void framePosition();
};

void CentringTest::framePosition_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("frame smaller than the screen") << QRect(0, 0, 1024, 768) << QSize(714, 533) << QPoint(155, 117);
    QTest::newRow("odd room rounds down on both axes") << QRect(0, 0, 1024, 768) << QSize(713, 531) << QPoint(155, 118);
    QTest::newRow("frame the size of the screen") << QRect(0, 0, 1024, 768) << QSize(1024, 768) << QPoint(0, 0);
    QTest::newRow("frame larger than the screen") << QRect(0, 0, 640, 480) << QSize(714, 533) << QPoint(0, 0);
    QTest::newRow("frame taller than the screen only") << QRect(0, 0, 800, 500) << QSize(714, 533) << QPoint(43, 0);
    QTest::newRow("second screen right of the first") << QRect(1920, 0, 1024, 768) << QSize(714, 533)
                                                      << QPoint(2075, 117);
    QTest::newRow("screen offset on both axes") << QRect(100, 50, 800, 600) << QSize(716, 516) << QPoint(142, 92);
}

void CentringTest::framePosition() {
    QFETCH(QRect, screen);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(CentredFramePosition(screen, frame), topLeft);
}

QTEST_GUILESS_MAIN(CentringTest)
#include "centring_test.moc"
