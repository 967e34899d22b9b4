/*
 * Lists the user font slots and lets the selected one be built or removed. Each row stands for a
 * fixed slot, so removing a font empties the cells but keeps the row. The texts of a row come from
 * fontTexts, both when the list is filled and after a build, so the two look alike. A build goes
 * to the library first, and the row, the pages and the modified state follow only when the library
 * accepts it.
 */
#include "dialogs/CDlgFontExt.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgFontMake2.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"
#include "script/dialogs/CExListCtrl.h"

#include <QFile>

namespace {

// The full-width and information texts count on from 57, so they are 58 and 59.
enum : int { kTextName = 36, kTextFontId = 53, kTextHalfWidth = 57, kTextFullWidth, kTextInformation };
enum Column : int { kColumnId = 0, kColumnName, kColumnHalf, kColumnFull, kColumnFace };

QString cell(int width, int height) { return QStringLiteral("%1x%2").arg(width).arg(height); }

// Columns 1 to 4 of a user font of the kind.
QStringList fontTexts(const QString& name, uint16_t kind, int width, int height, const QString& face)
{
    // The full-width cell is square and uses the height alone: a font of both kinds at 12 by 24
    // shows "12x24" and "24x24". The side that a font lacks shows "--".
    switch (kind) {
    case kFontKindUserHalf: return {name, cell(width, height), QStringLiteral("--"), face};
    case kFontKindUserBoth: return {name, cell(width, height), cell(height, height), face};
    case kFontKindUserFull: return {name, QStringLiteral("--"), cell(height, height), face};
    default: return {name, QString(), QString(), face};
    }
}

} // namespace

CDlgFontExt::CDlgFontExt(QWidget* parent) : CFontPage(parent)
{
    setObjectName(QStringLiteral("FontConfig415"));
    OnInitDialog();
}

void CDlgFontExt::OnInitDialog()
{
    const CMultilingual& t = theApp.m_Multilingual;
    m_wndList->setColumnCount(0);
    m_wndList->InsertColumn(kColumnId, t.Dialog(kTextFontId), 70);
    m_wndList->InsertColumn(kColumnName, t.Dialog(kTextName), 250);
    m_wndList->InsertColumn(kColumnHalf, t.Dialog(kTextHalfWidth), 120);
    m_wndList->InsertColumn(kColumnFull, t.Dialog(kTextFullWidth), 120);
    m_wndList->InsertColumn(kColumnFace, t.Dialog(kTextInformation), 270);
    m_wndList->DeleteAllItems();
    // The item data is the slot id plus kSlotRowBase, not the bare id.
    for (const __Font_Library_Info& slot : theApp.m_fontLibrary.GetUserFontList())
        m_wndList->AppendRow(QStringList{QString::number(slot.id)} + SlotTexts(slot), slot.id + kSlotRowBase);
}

QString CDlgFontExt::FaceText(const QString& file)
{
    // "A,B" gives "B"; only the first comma splits, so "A,B,C" gives "B,C".
    const qsizetype comma = file.indexOf(QLatin1Char(','));
    return comma < 0 ? file : file.mid(comma + 1);
}

QStringList CDlgFontExt::SlotTexts(const __Font_Library_Info& slot)
{
    // An empty slot gives four empty texts, so the columns still line up and no size is shown for
    // it.
    if (slot.name.isEmpty())
        return {QString(), QString(), QString(), QString()};
    return fontTexts(slot.name, slot.type, slot.width, slot.height, FaceText(slot.file));
}

std::vector<CFontPage::MenuItem> CDlgFontExt::ContextMenu() const
{
    return {item(kCommandBuild), item(kCommandRemove)};
}

void CDlgFontExt::RunCommand(int command)
{
    if (command == kCommandBuild)
        OnBuild();
    else if (command == kCommandRemove)
        OnRemove();
}

void CDlgFontExt::OnBuild()
{
    const uint16_t id = selectedSlot();
    if (id == 0)
        return;
    const int row = selectedRow();
    // The old name is read before the row is rewritten, as renameInPages needs it at the end.
    const QString oldName = m_wndList->GetItemText(row, kColumnName);
    CDlgFontMake2 builder(this);
    builder.SetFontId(id);
    if (builder.DoModal() != IDOK)
        return;
    const uint16_t kind = builder.GetFontKind();
    // A font of both kinds sets both flags, and its two faces are joined with " , ". A face the
    // kind does not use is passed on as empty text, whatever the builder holds for it.
    const bool half = kind == kFontKindUserHalf || kind == kFontKindUserBoth;
    const bool full = kind == kFontKindUserFull || kind == kFontKindUserBoth;
    const QString halfFace = half ? builder.Face1() : QString();
    const QString fullFace = full ? builder.Face3() : QString();
    const QString face = half && full ? halfFace + QStringLiteral(" , ") + fullFace : half ? halfFace : fullFace;
    const QString name = builder.GetResultName();
    if (!theApp.m_fontLibrary.UpdateUserFontSlot(id, name, builder.m_nWidth,
                                                 static_cast<uint32_t>(builder.DbcsWidthOn()), builder.DbcsWidth(),
                                                 builder.m_nHeight, kind, halfFace, fullFace))
        return;
    const QStringList texts = fontTexts(name, kind, builder.m_nWidth, builder.m_nHeight, face);
    // The four texts fill columns 1 to 4; column 0 keeps the slot id, which does not change.
    for (int c = 0; c < texts.size(); ++c)
        m_wndList->SetItemText(row, kColumnName + c, texts[c]);
    postFontListChanged();
    renameInPages(oldName, name);
    setProjectModified();
}

void CDlgFontExt::OnRemove()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The name must be read and checked while the cell still holds it, since the loop below
    // empties it.
    if (refuseFontInUse(m_wndList->GetItemText(row, kColumnName)))
        return;
    const uint16_t id = selectedSlot();
    if (id == 0)
        return;
    for (int c = kColumnName; c <= kColumnFace; ++c)
        m_wndList->SetItemText(row, c, QString());
    CFontLibrary& fonts = theApp.m_fontLibrary;
    fonts.DeleteUserFont(id);
    postFontListChanged();
    setProjectModified();
    // The builder's settings and metrics files go with the font.
    const QString folder = fonts.GetProjectFontFolder();
    if (folder.isEmpty())
        return;
    // These file names are made from the slot id and not from the font name, so files left behind
    // would be found again under the next font of this slot.
    for (const QString& name : {CFontLibrary::SettingsFileName(id), CFontLibrary::ExtMetricsFileName(id)})
        if (const QString file = fw::FileIn(folder, name); QFile::exists(file))
            QFile::remove(file);
}
