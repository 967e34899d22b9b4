// Set ID: an icon, a page picture or a page takes another number. Its
// table entry and files, its tree node and every reference in the pages
// change together; a number the tree shows is refused with nothing changed.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgInputNumber.h"
#include "dialogs/CDlgTips.h"
#include "fw/ui/DialogHook.h"
#include "app/core/TextTable.h"
#include "project/ProjectTexts.h"
#include "script/ScriptPageSections.h"
#include "tree/CViewTree.h"

namespace {

// Gives the selected icon, picture or page a new number, with one routine behind all three
// commands. Each handler passes its node kind to setResourceId, which reads the old number from
// the node text, asks for a new one and has the resource table make the change. The tree node is
// replaced and the pages are rewritten only after the table has accepted, so a refusal must return
// before that point. IsIdShownUnder looks in the tree, not the table, to tell a number the user
// can see from a leftover entry that may be deleted.
CProjectManager& project() { return theApp.m_projectManager; }

// The number a node's text carries in its characters 3 to 6; -1 for none.
int numberOf(const QString& text)
{
    bool ok = false;
    const int n = text.mid(2, 4).toInt(&ok);
    // A short text such as "DI12" still parses as 12, because mid() returns what is there; the
    // length test is what turns it into -1.
    return ok && text.size() >= 6 ? n : -1;
}

// Every node under `item` whose text is `before` takes the text `after`.
void renameNodes(QTreeWidgetItem* item, const QString& before, const QString& after)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->text(0) == before)
            child->setText(0, after);
        // The search goes on below a node that was just renamed, so matches at all depths are
        // found.
        renameNodes(child, before, after);
    }
}

} // namespace

// Searches one branch depth first, entering folders only. Numbers are compared without regard to
// kind, so the caller has to pass the root of the right kind. The number must not be negative: -1
// would match a node whose text carries none.
bool CFileView::IsIdShownUnder(QTreeWidgetItem* item, int number)
{
    if (!item)
        return false;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        switch (KindOf(child)) {
        case NODE_PAGE: case NODE_ICON: case NODE_BACKGROUND:
            if (numberOf(child->text(0)) == number)
                return true;
            break;
        case NODE_PAGE_FOLDER: case NODE_ICON_FOLDER: case NODE_BACKGROUND_FOLDER:
            if (IsIdShownUnder(child, number))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

void CFileView::OnSetIconId() { setResourceId(NODE_ICON); }
void CFileView::OnSetPictureId() { setResourceId(NODE_BACKGROUND); }
void CFileView::OnSetPageId() { setResourceId(NODE_PAGE); }

void CFileView::setResourceId(int kind)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || KindOf(item) != kind)
        return;
    CProjectManager& p = project();
    const QString text = item->text(0);
    const int oldId = numberOf(text);
    if (oldId < 0)
        return;
    const QString prefix = kind == NODE_ICON ? QStringLiteral("DI") : kind == NODE_BACKGROUND ? QStringLiteral("DP")
                                                                                              : QStringLiteral("PG");
    if (kind != NODE_ICON && CDlgTips::s_bShowChangeIdWarning) {
        CDlgTips warning(this);
        if (fw::DoModal(warning) != IDOK)
            return;
    }
    CDlgInputNumber dialog(this);
    dialog.m_nNumber = static_cast<unsigned>(oldId);
    // The upper limit depends on the kind; the one for icons is read from the application's
    // limits.
    dialog.m_nMax = kind == NODE_ICON ? theApp.m_elementLimits[kLimitResourceIcons] : kind == NODE_BACKGROUND ? 1999u
                                                                                                            : 999u;
    if (fw::DoModal(dialog) != IDOK)
        return;
    const int newId = static_cast<int>(dialog.m_nNumber);
    QTreeWidgetItem* root = Root(kind == NODE_ICON ? NODE_ICONS_ROOT
                                 : kind == NODE_BACKGROUND ? NODE_BACKGROUNDS_ROOT
                                                           : NODE_PAGES_ROOT);
    // Null means a page; the loop below uses this to choose between the image tables and the page
    // table.
    CImagesTable* images = kind == NODE_ICON ? &p.m_iconTable : kind == NODE_BACKGROUND ? &p.m_bkgImageTable : nullptr;
    auto refuse = [&](const QString& line) {
        theApp.PrintOutput(line);
        fw::MessageBox(this, line);
    };
    const QString taken = FillTextMarkers(theApp.m_Multilingual.Output(6), {QString::number(newId)});
    // Entries numbered n that no node shows are given up, then the change
    // is tried again; the loop ends when a deletion fails.
    for (;;) {
        // A free number is set at once and a failure there is final. For a number in use, the pass
        // either refuses it or deletes the unseen entry and goes round again, so each further pass
        // follows one successful deletion.
        if (images && !images->IsIdInUse(newId)) {
            const int changed = kind == NODE_ICON ? images->SetImageId(oldId, newId) : images->SetPictureId(oldId, newId);
            if (changed)
                break;
            // The files keep their names and the entry its number.
            refuse(theApp.m_Multilingual.Output(66) + QLatin1Char(' ') + text);
            return;
        }
        if (!images && p.m_pageTable.ChangePageId(oldId, newId))
            break;
        if (IsIdShownUnder(root, newId)) {
            refuse(taken);
            return;
        }
        const int deleted = kind == NODE_ICON ? images->DeleteImageById(newId)
                            : kind == NODE_BACKGROUND ? images->DeletePictureById(newId)
                                                      : p.m_pageTable.DeletePageById(newId);
        if (!deleted) {
            refuse(taken);
            return;
        }
    }

    // Only the digits change: "DI0012-@pump" with new number 45 becomes "DI" + "0045" + "-@pump".
    const QString newText = prefix + QStringLiteral("%1").arg(newId, 4, 10, QLatin1Char('0')) + text.mid(6);
    if (QTreeWidgetItem* parent = item->parent()) {
        // These values are read before the delete, since item is gone afterwards. A new node is
        // inserted instead of changing the text in place because the new number can belong
        // elsewhere in the sorted order. Anything else a node should keep must be carried over
        // here too.
        const QVariant data = item->data(0, Qt::UserRole);
        const QIcon icon = item->icon(0);
        const QVariant image = item->data(0, Qt::UserRole + 1);
        delete item;
        auto* renamed = new QTreeWidgetItem(QStringList{newText});
        renamed->setData(0, Qt::UserRole, data);
        renamed->setData(0, Qt::UserRole + 1, image);
        renamed->setIcon(0, icon);
        CViewTree::InsertSorted(parent, renamed);
        m_tree->setCurrentItem(renamed);
    }
    // The old name is just the six characters, such as "DI0012", while the new one passed along
    // with it is the full node text.
    const QString oldName = prefix + QStringLiteral("%1").arg(oldId, 4, 10, QLatin1Char('0'));
    if (kind == NODE_ICON)
        p.ChangeIconIdInPages(oldName, newText);
    else if (kind == NODE_BACKGROUND)
        p.ChangeBkgImageIdInPages(oldName, newText);
    else {
        // Renumbering a page can change the names of global pages; the returned pairs bring their
        // nodes into line.
        for (const auto& [before, after] : p.ChangePageIdInPages(oldName, newText))
            renameNodes(Root(NODE_GLOBAL_PAGES_ROOT), before, after);
        // The page's commands of the Modbus script go with it.
        QString why;
        // A failed move is only reported; the new number stays in force.
        if (!MoveScriptSection(p.GetResourceDir(), oldId, newId, &why))
            theApp.PrintOutput(OutputTextOf(OutputText::ScriptSectionNotMoved, {text, newText, why}));
    }
    theApp.RefreshProperties();
    p.m_bModified = 1;
}
