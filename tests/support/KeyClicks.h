#pragma once
// Keys clicked (pressed and released) as the window system sends them, each
// to the widget that has the focus when it comes: a field that moves the
// focus on by itself hands the rest of the keys on. Needs Qt6::Test.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// The key code a keyboard gives the character with (none for a character
// of an input method's own, which comes as text alone).
inline Qt::Key keyOfCharacter(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return static_cast<Qt::Key>(Qt::Key_0 + (c.unicode() - u'0'));
    if (c >= u'a' && c <= u'z')
        return static_cast<Qt::Key>(Qt::Key_A + (c.unicode() - u'a'));
    switch (c.unicode()) {
    case u'.': return Qt::Key_Period;
    case u',': return Qt::Key_Comma;
    case u' ': return Qt::Key_Space;
    case u':': return Qt::Key_Colon;
    default: return Qt::Key_unknown;
    }
}

// The text clicked key by key, beginning in `first` (given the focus).
inline void clickKeys(QWidget* first, const QString& text)
{
    first->setFocus();
    for (const QChar c : text) {
        QWidget* focus = first->window()->focusWidget();
        QTest::sendKeyEvent(QTest::Click, focus ? focus : first, keyOfCharacter(c), QString(c), Qt::NoModifier);
    }
}

} // namespace testsupport
