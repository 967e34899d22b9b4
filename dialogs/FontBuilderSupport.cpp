/*
 * Picks a font face in a combo box and reports what was asked for and what stands in for it.
 * ChooseFace and KeepFace both look names up through findFace and return a FaceChoice, which
 * FallbackNote turns into a sentence; an empty fallback means that there is nothing to tell.
 */
#include "dialogs/FontBuilderSupport.h"

#include "app/core/CCorvaneApp.h"
#include "fw/gfx/GlyphFace.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// Ignores case; -1 when the face is not listed.
int findFace(const QComboBox* faces, const QString& face)
{
    for (int i = 0; i < faces->count(); ++i)
        if (faces->itemText(i).compare(face, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

const QString& FontBuilderText::text(int n) { return theApp.m_Multilingual.Dialog(n); }

void FillByteList(QListWidget* list, std::initializer_list<std::pair<int, int>> ranges, int select)
{
    list->clear();
    for (const auto& [from, to] : ranges) {
        for (int code = from; code <= to; ++code) {
            auto* item = new QListWidgetItem(QString::asprintf("%02X", code), list);
            item->setData(Qt::UserRole, code);
            if (code == select)
                list->setCurrentItem(item);
        }
    }
    if (list->currentItem())
        list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtCenter);
}

// An empty wish list leaves requested empty and goes straight to the first entry.
FaceChoice ChooseFace(QComboBox* faces, const QStringList& wanted)
{
    FaceChoice choice;
    choice.requested = wanted.value(0);
    for (const QString& face : wanted) {
        const int i = findFace(faces, face);
        if (i >= 0) {
            faces->setCurrentIndex(i);
            choice.requested = face;
            return choice;
        }
    }
    // Runs only when no wanted face is listed, so a later wish that is installed beats a
    // substitute for the first.
    for (const QString& face : wanted) {
        const int i = findFace(faces, fw::gfx::DrawnFamily(face));
        if (i >= 0) {
            faces->setCurrentIndex(i);
            choice.requested = face;
            choice.fallback = faces->itemText(i);
            return choice;
        }
    }
    if (faces->count() > 0) {
        faces->setCurrentIndex(0);
        choice.fallback = faces->itemText(0);
    }
    return choice;
}

FaceChoice KeepFace(QComboBox* faces, const QString& face)
{
    FaceChoice choice;
    choice.requested = face;
    int i = findFace(faces, face);
    if (i < 0) {
        // Inserted at the top, so its index is 0.
        faces->insertItem(0, face);
        i = 0;
        choice.fallback = fw::gfx::DrawnFamily(face);
    }
    faces->setCurrentIndex(i);
    return choice;
}

QString FallbackNote(const FaceChoice& choice)
{
    if (choice.fallback.isEmpty())
        return {};
    // The dialog texts of the language in force tell which language it is.
    const bool chinese = theApp.m_Multilingual.Dialog(8) != QLatin1String("Cancel");
    // Both names go in with one arg call, so a "%2" inside a face name is not replaced.
    return chinese ? QStringLiteral("未安装“%1”，以“%2”代替。").arg(choice.requested, choice.fallback)
                   : QStringLiteral("“%1” is not installed: “%2” is used in its place.").arg(choice.requested,
                                                                                             choice.fallback);
}

QString PlainTitle(const QString& text)
{
    QString t = text;
    // Doubled, "&" is shown as itself: "Scale & Shift" becomes "Scale && Shift".
    return t.replace(u'&', QStringLiteral("&&"));
}
