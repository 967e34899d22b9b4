#pragma once
// Keyboard input sent to a widget as the window system delivers it.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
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

// The text an input method commits into the widget at once (a Chinese input
// method commits a word, a phrase or a whole address so).
inline void commitText(QWidget* box, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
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

// How a text reaches a field: typed key by key; pasted with Ctrl+V;
// committed at once by an input method; or committed by it character by
// character, as one in full-width mode commits digits and full stops.
enum class Entry { Typed, Pasted, Committed, CommittedKeyByKey };

// The text entered into the field, given the focus with its text selected
// as Tab leaves it. Keys typed or committed one by one go to the widget
// that has the focus then, as the window system sends them: a field that
// moves the focus on by itself (an address field) hands the rest on.
inline void enterAs(QLineEdit* field, const QString& text, Entry how)
{
    field->setFocus();
    field->selectAll();
    switch (how) {
    case Entry::Pasted: pasteInto(field, text); return;
    case Entry::Committed: commitText(field, text); return;
    case Entry::Typed:
    case Entry::CommittedKeyByKey:
        for (const QChar c : text) {
            QWidget* focus = field->window()->focusWidget();
            if (!focus)
                focus = field;
            if (how == Entry::Typed)
                typeKeys(focus, QString(c));
            else
                commitText(focus, QString(c));
        }
        return;
    }
}

} // namespace testsupport
