// The demo's messages: a modal box with a title, a text and one OK button.
// The library's messages take the same way once InstallMessageBoxes has run.
#ifndef PATHDEMO_MESSAGE_BOX_H
#define PATHDEMO_MESSAGE_BOX_H

#include <functional>

#include <QString>

using MessageBoxHandler = std::function<void(const QString& title, const QString& text)>;

// Shows the message and returns when it is closed.
void ShowMessageBox(const QString& title, const QString& text);

// Replaces the modal box, so that tests can record messages; an empty
// handler brings the box back.
void SetMessageBoxHandler(MessageBoxHandler handler);

// Routes every message of the library to ShowMessageBox.
void InstallMessageBoxes();

#endif
