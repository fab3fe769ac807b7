#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "message_box.h"
#include "test_support.h"

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void libraryMessagesReachTheHandler();
    void defaultBoxIsModalWithOneOkButton();
};

void MessageBoxTest::libraryMessagesReachTheHandler() {
    InstallMessageBoxes();
    MessageRecorder recorder;
    const AreaHandle area = CreateArea(16);

    QCOMPARE(DeleteWall(0, 3, area), 0);

    QCOMPARE(recorder.messages,
             (QList<Message>{{"Error", "You can not delete a wall on x=0,y=0 or x=15 y=15"}}));
    DeleteArea(area);
}

// Runs after a recorder is gone, so it also shows that the box comes back.
void MessageBoxTest::defaultBoxIsModalWithOneOkButton() {
    QString title;
    QString text;
    bool modal = false;
    int buttons = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        title = box->windowTitle();
        text = box->text();
        modal = box->isModal();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);

    ShowMessageBox(QStringLiteral("Info"), QStringLiteral("No path exists !"));

    QCOMPARE(title, QStringLiteral("Info"));
    QCOMPARE(text, QStringLiteral("No path exists !"));
    QVERIFY(modal);
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
