#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <trailgrid/trailgrid.h>

namespace {

void ShowModalBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

MessageBoxHandler& InstalledHandler() {
    static MessageBoxHandler handler = ShowModalBox;
    return handler;
}

void FromLibrary(const char* title, const char* text, void*) {
    ShowMessageBox(QString::fromUtf8(title), QString::fromUtf8(text));
}

}  // namespace

void ShowMessageBox(const QString& title, const QString& text) {
    InstalledHandler()(title, text);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    InstalledHandler() = handler ? std::move(handler) : MessageBoxHandler(ShowModalBox);
}

void InstallMessageBoxes() {
    SetMessageHandler(FromLibrary, nullptr);
}
