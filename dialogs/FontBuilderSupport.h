#pragma once
// What the two font builder dialogs share: the face chosen from the face
// list (asked of fontconfig) and the note that names the fall-back face
// drawn when the face asked for is not installed.
#include <QString>
#include <QStringList>

class QComboBox;

struct FaceChoice {
    QString requested; // the face asked for
    QString fallback;  // the installed face used in its place; empty: none needed
};

// Selects the first of `wanted` that the list holds. When none is there,
// selects the face fontconfig draws the first of them with (as the font
// maker will), else the list's first entry, and names it as the fall-back.
FaceChoice ChooseFace(QComboBox* faces, const QStringList& wanted);

// Selects `face` in the list, adding it at the top when it is not
// installed (a face kept in a settings file); the fall-back then is the
// face fontconfig draws it with.
FaceChoice KeepFace(QComboBox* faces, const QString& face);

// "“宋体” is not installed: “Noto Serif CJK SC” is used in its place." in
// the language in force; empty when no fall-back was needed.
QString FallbackNote(const FaceChoice& choice);

// A text from the UI text table as a group box or check box title, where
// "&" would mark an access key ("Scale & Shift").
QString PlainTitle(const QString& text);
