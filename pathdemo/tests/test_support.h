// Shared by the demo's tests: a recorder in place of the modal boxes,
// picture comparisons that name the first pixel that differs, and the rows
// of the three searches.
#ifndef PATHDEMO_TESTS_TEST_SUPPORT_H
#define PATHDEMO_TESTS_TEST_SUPPORT_H

#include <functional>

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>

#include "message_box.h"
#include "picture.h"
#include "search_run.h"

Q_DECLARE_METATYPE(Cell)

struct Message {
    QString title;
    QString text;
    friend bool operator==(const Message&, const Message&) = default;
};

// Records every message instead of showing it; onMessage, when set, runs
// while the message would be on screen.
class MessageRecorder {
public:
    MessageRecorder() {
        SetMessageBoxHandler([this](const QString& title, const QString& text) {
            messages.append(Message{title, text});
            if (onMessage) onMessage();
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QList<Message> messages;
    std::function<void()> onMessage;
};

inline QString Describe(const QList<Message>& messages) {
    QStringList parts;
    for (const Message& m : messages) parts << QStringLiteral("(\"%1\", \"%2\")").arg(m.title, m.text);
    return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
}

// The colour of a pixel, opaque, comparable with the demo's colours.
inline QRgb PixelAt(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Empty when the two pictures hold the same colours, else the first pixel
// that differs.
inline QString FirstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (PixelAt(actual, x, y) != PixelAt(expected, x, y))
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x).arg(y)
                    .arg(PixelAt(actual, x, y) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                    .arg(PixelAt(expected, x, y) & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    return QString();
}

// The column "search" of a data-driven test: one row per search of the
// demo's choice box, named after its export.
inline void AddSearchRows() {
    QTest::addColumn<int>("search");
    QTest::newRow("JPS_ONLY") << int(JumpPointsOnly);
    QTest::newRow("JPS_pathfind") << int(JumpPointsAllCells);
    QTest::newRow("A_pathfind") << int(AStar);
}

#define COMPARE_PICTURES(actual, expected)                                     \
    do {                                                                       \
        const QString difference = FirstDifference((actual), (expected));     \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                \
    } while (false)

#endif
