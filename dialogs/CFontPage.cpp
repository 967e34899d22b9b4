/*
 * Supplies the common behaviour of the font pages around one list control. A right click asks the
 * derived page for its ContextMenu, lets the user or the installed hook pick an entry, and hands
 * the command to the page's RunCommand. The remaining helpers turn the selected row into a slot
 * number and pass font usage, renames and change notices on to the application object.
 */
#include "dialogs/CFontPage.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "script/dialogs/CExListCtrl.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {

enum : int { kTextSelect = 21, kTextBuild = 22, kTextRemove = 23 };
enum : int { kTextFontInUse = 211 };

// One hook serves all pages; as a function-local static it is created at the first call, whatever
// the order of static initialisation.
CFontPage::MenuHook& menuHook()
{
    static CFontPage::MenuHook hook;
    return hook;
}

} // namespace

CFontPage::CFontPage(QWidget* parent) : QWidget(parent), m_wndList(new CExListCtrl(this))
{
    m_wndList->setObjectName(QStringLiteral("FontList1035"));
    m_wndList->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the signal's point is relative to the viewport, so the viewport must do
    // the mapping to the screen.
    connect(m_wndList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OnContextMenu(m_wndList->viewport()->mapToGlobal(at)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_wndList);
}

// An empty hook brings the real menu back.
void CFontPage::SetMenuHook(MenuHook hook) { menuHook() = std::move(hook); }

void CFontPage::OnContextMenu(const QPoint& globalPoint)
{
    const std::vector<MenuItem> items = ContextMenu();
    if (items.empty())
        return;
    // kSeparator doubles as "nothing picked", so a dismissed menu runs no command.
    int picked = kSeparator;
    if (menuHook()) {
        picked = menuHook()(items, globalPoint);
    } else {
        QMenu menu(this);
        // The command number travels in the action's data, which spares a lookup by text
        // afterwards.
        for (const MenuItem& i : items)
            if (i.command == kSeparator)
                menu.addSeparator();
            else
                menu.addAction(i.text)->setData(i.command);
        if (QAction* chosen = menu.exec(globalPoint))
            picked = chosen->data().toInt();
    }
    if (picked != kSeparator)
        RunCommand(picked);
}

CFontPage::MenuItem CFontPage::item(int command)
{
    // A command other than select or build gets the remove text.
    const int text = command == kCommandSelect ? kTextSelect : command == kCommandBuild ? kTextBuild : kTextRemove;
    return {command, theApp.m_Multilingual.Context(text)};
}

int CFontPage::selectedRow() const { return m_wndList->GetFirstSelectedRow(); }

uint16_t CFontPage::selectedSlot() const
{
    const int row = selectedRow();
    const qint64 data = row < 0 ? 0 : m_wndList->GetItemData(row);
    // Item data 200 is slot 5. Data of 195 or less gives 0, and the upper bound keeps the result
    // at 65534 or below, so the cast cannot wrap.
    return data > kSlotRowBase && data < kSlotRowBase + 0xFFFF ? static_cast<uint16_t>(data - kSlotRowBase) : 0;
}

bool CFontPage::refuseFontInUse(const QString& name)
{
    QString page, error;
    switch (theApp.m_projectManager.FontUsedInPages(name, &page, &error)) {
    case CProjectManager::FontUse::Unused: return false;
    case CProjectManager::FontUse::Used:
        fw::MessageBox(this, name + QStringLiteral("\r\n") + theApp.m_Multilingual.Dialog(kTextFontInUse));
        return true;
    case CProjectManager::FontUse::Unreadable:
        // A page that cannot be read may use the font: it stays.
        fw::MessageBox(this, page + QStringLiteral("\r\n") + error, QString(), MB_ICONERROR);
        return true;
    }
    // Reached only by a value outside the three cases, and then the font is kept too.
    return true;
}

void CFontPage::renameInPages(const QString& oldName, const QString& newName)
{
    // An unchanged name skips the pass over the pages.
    if (!oldName.isEmpty() && oldName != newName)
        theApp.m_projectManager.RenameFontInPages(oldName, newName);
}

void CFontPage::postFontListChanged() { theApp.PostMainWindowMessage(WM_FONT_LIST_CHANGED); }

void CFontPage::setProjectModified() { theApp.m_projectManager.SetModified(); }
