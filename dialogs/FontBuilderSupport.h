#pragma once
// What the two font builder dialogs share: the face chosen from the face
// list (asked of fontconfig) and the note that names the fall-back face
// drawn when the face asked for is not installed.
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QComboBox;
class QListWidget;

// The UI texts both font builders show.
namespace FontBuilderText {
enum : int {
    kTextPreview = 4,
    kTextCancel = 8,
    kTextCaption = 29,
    kTextCountry = 32,
    kTextCodePage = 33,
    kTextFont = 35,
    kTextItalic = 38,
    kTextBold = 39,
    kTextScaleShift = 40,
    kTextXScale = 41,
    kTextYScale = 42,
    kTextXShift = 43,
    kTextYShift = 44,
    kTextCentered = 45,
    kTextBottomed = 46,
    kTextReverse = 47,
    kTextDefault = 48,
    kTextGenerate = 49,
    kTextSucceeded = 171,
    kTextFailed = 172,
};
const QString& text(int n);
} // namespace FontBuilderText

// Fills a list with the two-digit hexadecimal byte codes of `ranges` (each
// first to last), each item holding its code, selects `select` when it is
// among them and scrolls it to the middle.
void FillByteList(QListWidget* list, std::initializer_list<std::pair<int, int>> ranges, int select);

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
