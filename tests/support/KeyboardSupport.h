#pragma once
// Keyboard input sent to a widget as the window system delivers it.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace testsupport {

// The keys of `text` typed into `box`.
inline void typeKeys(QWidget* box, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
}

// The text pasted over the whole of the edit with Ctrl+V, as a user pastes
// it; the clipboard is left empty.
inline void pasteInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(edit, &paste);
    QGuiApplication::clipboard()->clear();
}

// The text entered over the whole of the edit: pasted with Ctrl+V, or
// typed key by key into `keys` (the edit itself, or the spin box that
// holds it).
inline void enterText(QLineEdit* edit, const QString& text, bool paste, QWidget* keys = nullptr)
{
    if (paste) {
        pasteInto(edit, text);
    } else {
        edit->selectAll();
        typeKeys(keys ? keys : edit, text);
    }
}

} // namespace testsupport
