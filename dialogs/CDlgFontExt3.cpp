/*
 * Lists the slots for TrueType fonts and lets a file be imported into the selected one or its font
 * be removed. The row changes only after the library has taken the file, and pages that used the
 * old name are then moved to the new one. As on the other font pages, a row stays when its font is
 * removed.
 */
#include "dialogs/CDlgFontExt3.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "script/dialogs/CExListCtrl.h"

namespace {

enum : int { kTextName = 36, kTextFontId = 53 };
enum Column : int { kColumnId = 0, kColumnName };

} // namespace

CDlgFontExt3::CDlgFontExt3(QWidget* parent) : CFontPage(parent)
{
    setObjectName(QStringLiteral("FontConfig528"));
    OnInitDialog();
}

void CDlgFontExt3::OnInitDialog()
{
    const CMultilingual& t = theApp.m_Multilingual;
    m_wndList->setColumnCount(0);
    m_wndList->InsertColumn(kColumnId, t.Dialog(kTextFontId), 70);
    m_wndList->InsertColumn(kColumnName, t.Dialog(kTextName), 600);
    m_wndList->DeleteAllItems();
    // The item data carries the slot id with kSlotRowBase added.
    for (const __Font_Library_Info& slot : theApp.m_fontLibrary.GetExtFontList())
        m_wndList->AppendRow({QString::number(slot.id), slot.name}, slot.id + kSlotRowBase);
}

std::vector<CFontPage::MenuItem> CDlgFontExt3::ContextMenu() const
{
    // Slot 0 means that no slot is selected, and then no menu is offered.
    if (selectedSlot() == 0)
        return {};
    return {item(kCommandSelect), item(kCommandRemove)};
}

void CDlgFontExt3::RunCommand(int command)
{
    if (command == kCommandSelect)
        OnSelect();
    else if (command == kCommandRemove)
        OnRemove();
}

void CDlgFontExt3::OnSelect()
{
    const uint16_t id = selectedSlot();
    if (id == 0)
        return;
    const int row = selectedRow();
    // Kept from before the import, because the cell is overwritten ahead of the renaming.
    const QString oldName = m_wndList->GetItemText(row, kColumnName);
    const QString source = fw::GetOpenFileName(this, QString(), QStringLiteral("ttf file|*.ttf|all file|*.*||"));
    if (source.isEmpty())
        return;
    // A file of that name already in the project, or none to take: nothing.
    QString error;
    const QString name = theApp.m_fontLibrary.ImportTrueTypeFont(id, source, &error);
    if (name.isEmpty()) {
        // An empty name with an error text is a failure to report; without a text the command just
        // ends.
        if (!error.isEmpty())
            fw::MessageBox(this, error, QString(), MB_ICONERROR);
        return;
    }
    m_wndList->SetItemText(row, kColumnName, name);
    setProjectModified();
    postFontListChanged();
    renameInPages(oldName, name);
}

void CDlgFontExt3::OnRemove()
{
    const int row = selectedRow();
    // The row test comes first, so the name is read from an existing row only, and a font in use
    // stops the removal before anything changes.
    if (row < 0 || refuseFontInUse(m_wndList->GetItemText(row, kColumnName)))
        return;
    const uint16_t id = selectedSlot();
    if (id == 0)
        return;
    m_wndList->SetItemText(row, kColumnName, QString());
    theApp.m_fontLibrary.DeleteExtFont(id);
    postFontListChanged();
    setProjectModified();
}
