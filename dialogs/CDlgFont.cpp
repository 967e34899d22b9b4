/*
 * Fills a table with the system and module fonts and runs Select, Build/Edit and Remove on its
 * module rows. Select and Build/Edit each obtain a font name and then meet in takeFont, which
 * assigns it in the library, renames it in the pages and looks at the companion slot. The commands
 * read the id, size and old name back from the cells, so the rows must stay in step with the
 * library. Partner slots take no command here; their rows are refreshed along with the slot they
 * follow.
 */
#include "dialogs/CDlgFont.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "dialogs/CDlgFontChoice.h"
#include "dialogs/CDlgFontMaker.h"
#include "fw/ui/DialogHook.h"
#include "script/dialogs/CExListCtrl.h"

namespace {

// Names without a value count on from the one before, so the type, face and half-width texts are
// 54, 55 and 56; moving one changes the text it fetches.
enum : int { kTextWidth = 13, kTextHeight = 14, kTextFontId = 53, kTextFontType, kTextFontFace, kTextHalfFontId };
enum : int { kTextFontExists = 170 };
enum Column : int { kColumnId = 0, kColumnType, kColumnWidth, kColumnHeight, kColumnName, kColumnBase };

// The context menu is empty for these ids, and Select, Build/Edit and Remove return early on them.
bool isPartnerOfAnother(uint16_t id) { return id == 1 || id == 22 || id == 29 || id == 30; }

// Slot 45, for example, can be selected or removed but not built; OnBuild tests this again because
// it can be called without the menu.
bool isNumberSlot(uint16_t id) { return id == 2 || id == 16 || (id >= 39 && id <= 50); }

CFontLibrary& library() { return theApp.m_fontLibrary; }

} // namespace

CDlgFont::CDlgFont(QWidget* parent) : CFontPage(parent)
{
    setObjectName(QStringLiteral("FontConfig340"));
    OnInitDialog();
}

void CDlgFont::OnInitDialog()
{
    const CMultilingual& t = theApp.m_Multilingual;
    // Dropping the old columns first lets this run again without doubling them.
    m_wndList->setColumnCount(0);
    m_wndList->InsertColumn(kColumnId, t.Dialog(kTextFontId), 70);
    m_wndList->InsertColumn(kColumnType, t.Dialog(kTextFontType), 150);
    m_wndList->InsertColumn(kColumnWidth, t.Dialog(kTextWidth), 50);
    m_wndList->InsertColumn(kColumnHeight, t.Dialog(kTextHeight), 50);
    m_wndList->InsertColumn(kColumnName, t.Dialog(kTextFontFace), 400);
    m_wndList->InsertColumn(kColumnBase, t.Dialog(kTextHalfFontId), 110);
    m_wndList->DeleteAllItems();
    const CProjectManager& p = theApp.m_projectManager;
    if (theApp.m_devModels.GetModelSysFont(p.m_config.m_strDeviceModel, p.m_nRotation) != 0)
        for (const __Font_Library_Info& font : library().GetSystemFontList())
            appendRow(font, kSystemRow);
    for (const __Font_Library_Info& font : library().GetModuleFontList())
        appendRow(font, kModuleRow);
}

void CDlgFont::appendRow(const __Font_Library_Info& font, int data)
{
    // The columns follow the order of the Column enum. The data tag is what later tells a system
    // row from a module row, as both show a plain number as id.
    m_wndList->AppendRow({QString::number(font.id), font.typeText, QString::number(font.width),
                          QString::number(font.height), font.name,
                          font.baseId == kNoFontId ? QStringLiteral("--") : QString::number(font.baseId)},
                         data);
}

uint16_t CDlgFont::CompanionSlot(uint16_t id)
{
    // The half-width slot is the slot's base; the 48x48 partners take
    // their fonts from their 24x24 slots and ask for nothing.
    if (isPartnerOfAnother(id))
        return kNoFontId;
    // An unknown id gives the same answer as a slot without a base, so callers need to test for
    // kNoFontId only.
    const __Font_Library_Info* slot = library().FindModuleFontById(id);
    return slot ? slot->baseId : kNoFontId;
}

int CDlgFont::RowOfSlot(uint16_t id) const
{
    // Matching the tag as well as the number keeps a system row with the same id from being taken
    // for the slot.
    for (int row = 0; row < m_wndList->rowCount(); ++row)
        if (m_wndList->GetItemData(row) == kModuleRow && m_wndList->GetItemText(row, kColumnId) == QString::number(id))
            return row;
    return -1;
}

std::vector<CFontPage::MenuItem> CDlgFont::ContextMenu() const
{
    const int row = selectedRow();
    if (row < 0 || m_wndList->GetItemData(row) != kModuleRow)
        return {};
    bool number = false;
    const uint id = m_wndList->GetItemText(row, kColumnId).toUInt(&number);
    if (!number || isPartnerOfAnother(static_cast<uint16_t>(id)))
        return {};
    if (isNumberSlot(static_cast<uint16_t>(id)))
        return {item(kCommandSelect), separator(), item(kCommandRemove)};
    return {item(kCommandSelect), separator(), item(kCommandBuild), separator(), item(kCommandRemove)};
}

void CDlgFont::RunCommand(int command)
{
    switch (command) {
    case kCommandSelect: OnSelect(); break;
    case kCommandBuild: OnBuild(); break;
    case kCommandRemove: OnRemove(); break;
    default: break;
    }
}

bool CDlgFont::readSelectedRow(SlotRow* row) const
{
    const int r = selectedRow();
    if (r < 0 || m_wndList->GetItemData(r) != kModuleRow)
        return false;
    bool number = false;
    const uint id = m_wndList->GetItemText(r, kColumnId).toUInt(&number);
    // The bound is tested before the cast to 16 bits, where 65536 would wrap to slot 0; kNoFontId
    // itself means "no slot" and is refused too.
    if (!number || id >= kNoFontId)
        return false;
    row->id = static_cast<uint16_t>(id);
    row->width = m_wndList->GetItemText(r, kColumnWidth).toInt();
    row->height = m_wndList->GetItemText(r, kColumnHeight).toInt();
    row->name = m_wndList->GetItemText(r, kColumnName);
    return true;
}

QString CDlgFont::chooseFont(uint16_t kind, int width, int height)
{
    CDlgFontChoice choice(this);
    choice.SetFontKind(kind);
    choice.SetFontSize(width, height);
    // A cancelled dialog and an Ok without a selection both give an empty name, which callers
    // treat as "do nothing".
    return fw::DoModal(choice) == IDOK ? choice.GetFontName() : QString();
}

void CDlgFont::OnSelect()
{
    SlotRow row;
    if (!readSelectedRow(&row) || isPartnerOfAnother(row.id))
        return;
    const QString name = chooseFont(CFontLibrary::GetModuleFontKind(row.id), row.width, row.height);
    if (name.isEmpty())
        return;
    // Picking the name the slot already has also ends here if the library counts it as a module
    // font name.
    if (library().IsModuleFontName(name)) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextFontExists));
        return;
    }
    takeFont(row, name);
}

void CDlgFont::OnBuild()
{
    SlotRow row;
    if (!readSelectedRow(&row) || isPartnerOfAnother(row.id) || isNumberSlot(row.id))
        return;
    CDlgFontMaker builder(this);
    // Size and mode come from the slot, so the user builds for this slot's cell and kind.
    builder.SetSlot(row.width, row.height, CDlgFontMaker::ModeOfKind(CFontLibrary::GetModuleFontKind(row.id)));
    if (builder.DoModal() != IDOK)
        return;
    const QString name = builder.GetResultName();
    if (name.isEmpty() || library().IsModuleFontName(name))
        return;
    takeFont(row, name);
}

void CDlgFont::takeFont(const SlotRow& row, const QString& name)
{
    // A refused assignment leaves before the pages, the companion and the project's modified state
    // are touched.
    if (!assign(row.id, name))
        return;
    postFontListChanged();
    // The name in row is a copy read before assign overwrote the cell, so it still holds the old
    // name that the pages use.
    renameInPages(row.name, name);
    CheckCompanionFont(row.id);
    setProjectModified();
}

bool CDlgFont::assign(uint16_t id, const QString& name)
{
    if (!library().AssignModuleFont(id, name))
        return false;
    const int row = RowOfSlot(id);
    if (row >= 0)
        m_wndList->SetItemText(row, kColumnName, name);
    // No clearing here: the partner's row only takes over the name that the library now holds for
    // the partner slot.
    refreshPartnerRow(id, false);
    return true;
}

void CDlgFont::refreshPartnerRow(uint16_t id, bool clearing)
{
    const uint16_t partnerId = CFontLibrary::PartnerSlot(id);
    __Font_Library_Info* partner = partnerId == kNoFontId ? nullptr : library().FindModuleFontById(partnerId);
    if (!partner)
        return;
    // The pointer leads into the library, so this empties the partner slot itself and not just its
    // row.
    if (clearing) {
        partner->file.clear();
        partner->name.clear();
    }
    const int row = RowOfSlot(partnerId);
    if (row >= 0)
        m_wndList->SetItemText(row, kColumnName, partner->name);
}

void CDlgFont::CheckCompanionFont(uint16_t id)
{
    const uint16_t companion = CompanionSlot(id);
    const int row = companion == kNoFontId ? -1 : RowOfSlot(companion);
    // Row -1 covers both no companion and a companion not listed, and must be tested before the
    // cell is read. A companion that already has a font is left as it is.
    if (row < 0 || !m_wndList->GetItemText(row, kColumnName).isEmpty())
        return;
    if (fw::MessageBox(this, OutputTextOf(OutputText::SelectAsciiFont), OutputTextOf(OutputText::SelectAsciiFontCaption),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString name = chooseFont(CFontLibrary::GetModuleFontKind(companion),
                                    m_wndList->GetItemText(row, kColumnWidth).toInt(),
                                    m_wndList->GetItemText(row, kColumnHeight).toInt());
    if (name.isEmpty())
        return;
    if (library().IsModuleFontName(name)) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextFontExists));
        return;
    }
    // This goes through assign and not takeFont: the companion had no name that pages could have
    // used, and no further companion question follows.
    if (assign(companion, name))
        setProjectModified();
    postFontListChanged();
}

void CDlgFont::OnRemove()
{
    const int r = selectedRow();
    if (r < 0 || m_wndList->GetItemData(r) != kModuleRow)
        return;
    const QString name = m_wndList->GetItemText(r, kColumnName);
    bool number = false;
    const uint id = m_wndList->GetItemText(r, kColumnId).toUInt(&number);
    if (name.isEmpty() || !number || isPartnerOfAnother(static_cast<uint16_t>(id)))
        return;
    // This check comes before any change, so a refusal leaves slot and row as they were.
    if (refuseFontInUse(name))
        return;
    const __Font_Library_Info* slot = library().FindModuleFontById(static_cast<uint16_t>(id));
    if (!slot)
        return;
    library().ClearModuleFont(slot->id);
    refreshPartnerRow(slot->id, true);
    // The cell is read back from the slot after the clearing, so it shows what the library holds.
    m_wndList->SetItemText(r, kColumnName, slot->name);
    postFontListChanged();
    setProjectModified();
}
