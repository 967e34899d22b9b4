// The page and global page commands of the resource tree pane: a page
// lives in the project's page table, in its page file and as a tree node,
// and every command keeps the three in step.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CClipboardTransfer.h"
#include "canvas/CPagesTable.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "canvas/view/CorvaneView.h"
#include "dialogs/CDlgNewVpArray.h"
#include "dialogs/CDlgSetPageRange.h"
#include "fw/files/FolderListing.h"
#include "app/core/TextTable.h"
#include "fw/ui/DialogHook.h"
#include "script/ScriptPageSections.h"
#include "tree/CViewTree.h"

#include <QFileInfo>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }
const QString& output(int n) { return theApp.m_Multilingual.Output(n); }

// A fresh page under that page name, stored at the path.
bool storeEmptyPage(const QString& path, const QString& pageName, QString* error)
{
    // The project's configured version is handed over with the page name. On failure the reason
    // comes back through error, and both callers print it after output(66) and take their table
    // entry back.
    return StoreEmptyPageFile(path, project().m_config.m_nProjectVersion, pageName, error);
}

// One editor is shared by the whole program. It is made on the first call and returned by
// reference, so SetPageFunctionEditor can replace it in place. While it is empty, runPageFunctions
// falls back to the work area's own OnPageFunctions.
CFileView::PageFunctionEditor& pageFunctionEditor()
{
    static CFileView::PageFunctionEditor editor;
    return editor;
}

} // namespace

void CFileView::SetPageFunctionEditor(PageFunctionEditor editor) { pageFunctionEditor() = std::move(editor); }

// The file is looked up by the first six characters of the node text, the page's key: a node
// "XX0012-Pump" gives "XX0012". Text after the key can therefore change without touching the
// lookup. A node of another kind than NODE_GLOBAL_PAGE is looked for in the ordinary pages folder.
QString CFileView::pageFileOf(QTreeWidgetItem* item) const
{
    CProjectManager& p = project();
    const QString folder = KindOf(item) == NODE_GLOBAL_PAGE ? p.GetGlobalPagesDir() : p.GetPagesDir();
    return fw::FileIn(folder, item->text(0).left(6));
}

void CFileView::OnNewPageArray()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    const int kind = KindOf(parent);
    // The VP rows of New VP(Array) come with the VP commands.
    if (!p.m_bLoaded || (kind != NODE_PAGES_ROOT && kind != NODE_PAGE_FOLDER))
        return;
    CPagesTable& pages = p.m_pageTable;
    // The dialog judges whether a run is free against this list, so it has to hold the ids of the
    // table as they stand before the first new page.
    QList<int> used;
    for (const CUnit* page : pages.GetPages().GetList())
        if (page)
            used.append(page->m_nId);
    // The dialog has checked that the whole run is free: it is made without
    // gaps, and a page that cannot be made ends it with a line.
    CDlgNewVpArray dialog(CDlgNewVpArray::kModePages, used, this);
    bool made = false;
    // The run is tested once more after OK: a run that meets a used id makes no page at all,
    // rather than a part of them.
    if (fw::DoModal(dialog) == IDOK && dialog.IsRunFree(dialog.m_nFirstAddress, dialog.m_nSize)) {
        for (int i = 0; i < dialog.m_nSize; ++i) {
            const int id = dialog.m_nFirstAddress + i;
            // The number is padded with zeros to at least two digits. Name "Pump", first number 9
            // and size 2 give "Pump09" and "Pump10"; from 100 on the number takes three digits.
            const QString title = dialog.m_strName + QStringLiteral("%1").arg(dialog.m_nFirstNumber + i, 2, 10, QLatin1Char('0'));
            pages.ReservePageId(id);
            pages.AddPageWithId(id, title);
            // This one string names the page file, the page in it and the tree node. They must
            // agree, as later commands start from the node text to find the page.
            const QString text = CPagesTable::PageKey(id) + QLatin1Char('-') + title;
            p.m_strLastNewPage = text;
            QString error;
            if (!storeEmptyPage(p.PageFile(text), text, &error)) {
                // The table entry is taken back so that no page is listed without its file. Pages
                // made earlier in the run stay: if the third of five fails, two remain, made is
                // already true and the project is still marked as changed.
                pages.DeletePageById(id);
                theApp.PrintOutput(output(66) + QLatin1Char(' ') + error);
                break;
            }
            AddResourceNode(parent, 6, text);
            made = true;
        }
    }
    theApp.RefreshProperties();
    if (made)
        p.m_bModified = 1;
}

void CFileView::OnNewPageFolder() { newFolder(NODE_PAGE_FOLDER); }
void CFileView::OnNewGlobalPageFolder() { newFolder(NODE_GLOBAL_PAGE_FOLDER); }
void CFileView::OnDeletePageFolder() { deleteFolder(); }
void CFileView::OnDeleteGlobalPageFolder() { deleteFolder(); }

void CFileView::copyPageFile(QTreeWidgetItem* item)
{
    // The copy is taken from the page file and not from an open document, so edits still held in
    // open documents have to be written first.
    project().SavePageDocuments();
    // The file in whatever case it has, under the name the project gives it.
    if (CClipboardTransfer::CopyPage(pageFileOf(item), item->text(0).left(6)) == 1)
        theApp.PrintOutput(output(7));
}

void CFileView::OnCopyPage()
{
    if (QTreeWidgetItem* item = m_tree->currentItem(); item && KindOf(item) == NODE_PAGE)
        copyPageFile(item);
}

void CFileView::OnCopyGlobalPage()
{
    if (QTreeWidgetItem* item = m_tree->currentItem(); item && KindOf(item) == NODE_GLOBAL_PAGE)
        copyPageFile(item);
}

void CFileView::pasteInto(bool globalPage)
{
    QTreeWidgetItem* parent = m_tree->currentItem();
    CProjectManager& p = project();
    if (!parent || !p.m_bLoaded)
        return;
    // A page copied for a larger screen is passed over without a word.
    if (CClipboardTransfer::HasPage() && CClipboardTransfer::FitsScreen()) {
        const QString path = CClipboardTransfer::PasteFile();
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            // The command chosen decides which table takes the page, not the kind of the page that
            // was copied. An empty answer means that nothing was pasted, so no node is added.
            const QString text = globalPage ? p.PasteGlobalPage(path) : p.PastePage(path);
            if (text.isEmpty()) {
                theApp.PrintOutput(output(10));
            } else {
                addChangedNode(parent, text, globalPage ? NODE_GLOBAL_PAGE : NODE_PAGE);
            }
        }
    }
    // Reached after a good paste, a failed one and a page that does not fit alike, so a further
    // paste needs a new copy. The early return above leaves the copied page in place.
    CClipboardTransfer::ClearClipDir();
}

void CFileView::OnPastePage() { pasteInto(false); }
void CFileView::OnPasteGlobalPage() { pasteInto(true); }

void CFileView::deletePageNode(bool globalPage)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || KindOf(item) != (globalPage ? NODE_GLOBAL_PAGE : NODE_PAGE))
        return;
    CProjectManager& p = project();
    const QString name = item->text(0);
    // A page's commands of the Modbus script go with it: asked first.
    bool numbered = false;
    // The four characters after the two leading ones are the page number: "XX0012-Pump" gives
    // "0012", so id 12. If they are no number, numbered stays false and the script is neither
    // asked about nor changed.
    const int id = name.mid(2, 4).toInt(&numbered);
    const bool hasSection = !globalPage && numbered;
    if (hasSection) {
        // The question comes before the first change, so any answer but Yes leaves documents,
        // table, file, node and script as they were.
        const int commands = ScriptCommandsOfPage(p.GetResourceDir(), id);
        if (commands > 0 &&
            fw::MessageBox(this, OutputTextOf(OutputText::PageScriptCommandsAsk, {name, QString::number(commands)}),
                           QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // Open documents are closed before the page is deleted, so none is left showing a page that
    // the project no longer has.
    p.ClosePageDocuments(name);
    if (globalPage)
        p.DeleteGlobalPage(name);
    else
        p.DeletePage(name);
    // Deleting a QTreeWidgetItem also takes it out of its tree. The name was copied at the start,
    // as item must not be read from here on.
    delete item;
    // The script section goes last, once the page itself is gone. If it cannot be dropped, a line
    // gives the reason and the page stays deleted.
    if (QString why; hasSection && !DropScriptSections(p.GetResourceDir(), {id}, &why))
        theApp.PrintOutput(OutputTextOf(OutputText::ScriptSectionNotDropped, {name, why}));
    theApp.ShowElementProperties(0, nullptr);
    p.m_bModified = 1;
}

void CFileView::OnDeletePage() { deletePageNode(false); }
void CFileView::OnDeleteGlobalPage() { deletePageNode(true); }

void CFileView::runPageFunctions(bool globalPage)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || KindOf(item) != (globalPage ? NODE_GLOBAL_PAGE : NODE_PAGE))
        return;
    const QString title = item->text(0);
    // Runs the step on each open document whose title equals the node text and tells whether there
    // was one. The title is the sole link between node and document, so OnSetPageRange has to
    // change both.
    auto forEachOpen = [&title](const std::function<void(CPageDocumentLink&)>& run) {
        bool any = false;
        // The editor may close documents: walk a copy of the list.
        const std::vector<CPageDocumentLink*> documents = theApp.GetPageDocuments();
        for (CPageDocumentLink* d : documents) {
            if (d->GetTitle() != title)
                continue;
            any = true;
            run(*d);
        }
        return any;
    };
    auto edit = [](CPageDocumentLink& d) {
        CWorkArea* area = d.GetWorkArea();
        if (!area)
            return;
        if (pageFunctionEditor())
            pageFunctionEditor()(*area);
        else
            area->OnPageFunctions();
    };
    // An open page is saved before the editor runs, so the file holds the user's state up to then.
    // What the editor changes is left in the open document and is not saved here.
    const bool wasOpen = forEachOpen([&](CPageDocumentLink& d) {
        d.SavePage();
        edit(d);
    });
    if (wasOpen)
        return;
    const QString path = pageFileOf(item);
    if (!QFileInfo(path).isFile())
        return;
    QString error;
    if (!OpenPageDocumentFile(path, &error)) {
        theApp.PrintOutput(error);
        delete item;
        return;
    }
    // The page just opened is found again by its title, as the open call returns no document. Here
    // the save follows the edit, the reverse of the open case: the file was the source, so there
    // was nothing to save beforehand.
    forEachOpen([&](CPageDocumentLink& d) {
        edit(d);
        d.SavePage();
    });
}

void CFileView::OnPageFunction() { runPageFunctions(false); }
void CFileView::OnGlobalPageFunction() { runPageFunctions(true); }

void CFileView::OnNewGlobalPage()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (p.m_bLoaded && parent) {
        const int id = p.NewGlobalPage();
        // The answer -2 has its own message, which asks for a page to be made first. Any other
        // negative id, or one above kHighestPageId, gets the general line.
        if (id == -2) {
            theApp.PrintOutput(QStringLiteral("请新建页面..."));
        } else if (id < 0 || id > CPagesTable::kHighestPageId) {
            theApp.PrintOutput(output(11));
        } else {
            // NewGlobalPage returns just the id; the full name is read from m_strLastNewPage, so
            // nothing may make another page in between.
            const QString text = p.m_strLastNewPage;
            const QString path = p.PageFile(text);
            QString error;
            if (!storeEmptyPage(path, text, &error)) {
                // As with the page array, the entry is taken back when its file cannot be stored,
                // and no node is added.
                p.DeleteGlobalPage(text);
                theApp.PrintOutput(output(66) + QLatin1Char(' ') + error);
            } else {
                AddResourceNode(parent, 11, text);
                OpenPageDocument(path, text, nullptr);
                p.m_bModified = 1;
            }
        }
    }
    theApp.RefreshProperties();
}

void CFileView::OnSetPageRange()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || KindOf(item) != NODE_GLOBAL_PAGE)
        return;
    CProjectManager& p = project();
    // The old text is kept because the open documents still carry it as their title after the
    // entry and the node have changed.
    const QString old = item->text(0);
    CUnit* entry = nullptr;
    for (CUnit* u : p.m_globalPageTable.GetPages().GetList())
        if (u->GetName().left(6) == old.left(6))
            entry = u;
    if (!entry)
        return;
    CDlgSetPageRange dialog(entry->m_nValue1, entry->m_nValue2, p.m_pageTable.GetLastPageId(), this);
    if (fw::DoModal(dialog) != IDOK)
        return;
    CPagesTable::SetGlobalPageRange(*entry, dialog.m_nFirstPage, dialog.m_nLastPage);
    // The name is read after the range is set, since setting the range can change it. Read
    // earlier, it would put the old text back on the node.
    const QString text = entry->GetName();
    item->setText(0, text);
    // Open documents take the new name in the work area and in the title. With the old title left,
    // runPageFunctions would not see the page as open and would open its file once more.
    for (CPageDocumentLink* d : theApp.GetPageDocuments()) {
        if (d->GetTitle() != old)
            continue;
        if (CWorkArea* area = d->GetWorkArea())
            area->m_strPageName = text;
        d->SetTitle(text);
    }
    p.m_bModified = 1;
}
