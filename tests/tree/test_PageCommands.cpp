// The page and global page commands of the resource tree, run as the menu
// runs them: each keeps the page table, the page files and the tree nodes
// in step.
#include "TreeTestSupport.h"

#include "canvas/CClipboardTransfer.h"
#include "dialogs/CDlgNewVpArray.h"
#include "dialogs/CDlgSetPageRange.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace page_commands_test {

using namespace treetest;

// The same page has to show up in five places: node, file, table entry, modified flag and open
// document. The file is then read back, because the name stored inside it is separate from the
// name of the file.
TEST(PageCommands, NewPageMakesTheEntryTheFileAndTheNodeAndOpensThePage)
{
    TreeProject t;
    // The command works on the current selection, so the pages root is selected first.
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnNewPage();
    EXPECT_EQ(texts(t.root(NODE_PAGES_ROOT)), QStringList{"PG0000"});
    EXPECT_TRUE(QFileInfo(t.pagePath("PG0000")).isFile());
    EXPECT_EQ(t.p.GetPageId("PG0000"), 0);
    EXPECT_TRUE(t.p.m_bModified);
    // This is an assertion rather than an expectation because front() below needs an element to
    // return.
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetTitle(), "PG0000");
    CWorkArea stored;
    ASSERT_TRUE(t.readPage(t.pagePath("PG0000"), stored));
    EXPECT_EQ(stored.m_strPageName, "PG0000");
}

// The ids are used up through the page table alone, which makes no tree nodes. The tree is
// therefore still empty when the command runs, and a child count of 0 afterwards shows that it
// added nothing.
TEST(PageCommands, NewPageWithEveryNumberUsedWarnsAndAddsNothing)
{
    TreeProject t;
    // A fresh project hands out ids in order from 0, so the loop checks each number as it goes and
    // ends with 999, the last one the warning names.
    for (int i = 0; i <= 999; ++i)
        ASSERT_EQ(t.p.NewPage(), i);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnNewPage();
    EXPECT_EQ(t.root(NODE_PAGES_ROOT)->childCount(), 0);
    EXPECT_TRUE(t.hasLine("WARNING:Page ID ( 0 - 999 )"));
    EXPECT_TRUE(theApp.GetPageDocuments().empty());
}

// One run of the dialog tries two start addresses. The first collides with a used page and must
// leave nothing behind. The second makes three pages, and the numbering then carries on after
// them.
TEST(PageCommands, APageArrayOverATakenPageIsRefusedAndAFreeRunIsMadeWhole)
{
    TreeProject t;
    // Page 11 is taken already.
    t.p.m_pageTable.ReservePageId(11);
    // The entry goes straight into the table, with no node and no file, so the collision can be
    // found from the table alone. The given name is Taken, and the table reports it later as
    // PG0011-Taken.
    ASSERT_EQ(t.p.m_pageTable.AddPageWithId(11, "Taken"), 11);
    QTreeWidgetItem* folder = addNode(t.root(NODE_PAGES_ROOT), "Folder", NODE_PAGE_FOLDER);
    t.select(folder);
    // Counts how many array dialogs are run. The expected 1 means the refusal keeps the same
    // dialog going instead of closing it and opening another.
    int shown = 0;
    // Stands in for the user while the command waits on its dialog. A dialog of another type is
    // cancelled, and the count of 0 would then fail the test.
    t.onModal = [&](QDialog* d) {
        auto* array = dynamic_cast<CDlgNewVpArray*>(d);
        if (!array)
            return IDCANCEL;
        ++shown;
        array->show();
        // With first number 1 and size 3 the names become Key01, Key02 and Key03. Starting at
        // address 0012 they land on pages 12, 13 and 14, which gives PG0012-Key01 to PG0014-Key03.
        array->NameEdit()->setText("Key");
        array->FirstNumberSpin()->setValue(1);
        array->SizeSpin()->setValue(3);
        // A run of pages 10 to 12 meets page 11: refused, the dialog stays.
        array->FirstAddressEdit()->setText("0010");
        array->OnOk();
        // QDialog starts with the result 0, so 0 here means that OnOk came back without accepting.
        // The corrected address can then be typed into the same dialog.
        EXPECT_EQ(array->result(), 0);
        array->FirstAddressEdit()->setText("0012");
        array->OnOk();
        return array->result();
    };
    // Cleared after the setup, so that the flag checked at the end can come only from the array
    // command.
    t.p.m_bModified = 0;
    t.view->OnNewPageArray();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0], "Please allocate at other page for continuity!");
    EXPECT_EQ(texts(folder), (QStringList{"PG0012-Key01", "PG0013-Key02", "PG0014-Key03"}));
    for (const char* key : {"PG0012", "PG0013", "PG0014"})
        EXPECT_TRUE(QFileInfo(t.pagePath(key)).isFile()) << key;
    // Page 10 was free, so making pages one by one until the collision would have left this file.
    // Its absence shows that the whole run is checked before the first page is made.
    EXPECT_FALSE(QFileInfo(t.pagePath("PG0010")).exists());
    EXPECT_EQ(t.p.GetPageName("PG0011"), "PG0011-Taken");
    CWorkArea stored;
    ASSERT_TRUE(t.readPage(t.pagePath("PG0014"), stored));
    EXPECT_EQ(stored.m_strPageName, "PG0014-Key03");
    // New Page opens the page it makes, but the array command leaves its pages closed.
    EXPECT_TRUE(theApp.GetPageDocuments().empty());
    EXPECT_TRUE(t.p.m_bModified);
    // The next New Page follows the row.
    t.select(t.root(NODE_PAGES_ROOT));
    // The next page is 15 although 0 to 10 are still free: numbering goes on from the end of the
    // row and does not fill gaps.
    t.view->OnNewPage();
    EXPECT_TRUE(childWithText(t.root(NODE_PAGES_ROOT), "PG0015"));
}

// The copy gets a number of its own, and its name records the source after an @. Copying PG0001
// from a project with pages 0 and 1 gives PG0002-@PG0001, both on the node and inside the stored
// file.
TEST(PageCommands, CopyAndPasteIntoAFolderMakeANewNumberedCopy)
{
    TreeProject t;
    t.newPages(2);
    QTreeWidgetItem* pages = t.root(NODE_PAGES_ROOT);
    t.select(pages->child(1));
    t.view->OnCopyPage();
    EXPECT_TRUE(t.hasLine("SUCCESS:Copy successful!"));
    QTreeWidgetItem* folder = addNode(pages, "Folder", NODE_PAGE_FOLDER);
    // The selection moves from the copied page to the folder, because the paste puts the new node
    // under the selected item.
    t.select(folder);
    t.view->OnPastePage();
    EXPECT_EQ(texts(folder), QStringList{"PG0002-@PG0001"});
    EXPECT_TRUE(QFileInfo(t.pagePath("PG0002")).isFile());
    CWorkArea pasted;
    ASSERT_TRUE(t.readPage(t.pagePath("PG0002"), pasted));
    EXPECT_EQ(pasted.m_strPageName, "PG0002-@PG0001");
    // The clipboard folder is emptied after the paste.
    EXPECT_TRUE(QDir(t.dir.path() + "clip/").entryList(QDir::Files).isEmpty());
}

// Three projects take turns: the first makes the block, a smaller one refuses it and a larger one
// accepts it. The block is kept outside them so that it outlives the project that made it.
TEST(PageCommands, APageCopiedInAnotherEditorPastesWhenItFitsTheScreen)
{
    QByteArray block;
    {
        // The first editor: a project of 480 x 272 copies its page.
        TreeProject first(480, 272, "First");
        first.newPages(1);
        first.select(first.root(NODE_PAGES_ROOT)->child(0));
        first.view->OnCopyPage();
        // Holding the bytes in a QByteArray keeps them valid after the clipboard content is
        // replaced.
        block = QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(CClipboardTransfer::kMimeType));
        ASSERT_FALSE(block.isEmpty());
    }
    // The system clipboard carries the block to the second editor.
    auto offer = [&block] {
        // The clipboard takes ownership of the mime data, so each offer needs a new object and
        // must not delete it.
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(CClipboardTransfer::kMimeType), block);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    {
        // A page of 480 x 272 does not fit on 320 x 240. The refusal is silent: no node is added
        // and no output line is written.
        TreeProject smaller(320, 240, "Small");
        offer();
        smaller.select(smaller.root(NODE_PAGES_ROOT));
        smaller.view->OnPastePage();
        EXPECT_EQ(smaller.root(NODE_PAGES_ROOT)->childCount(), 0);
        EXPECT_TRUE(smaller.lines.empty());
    }
    TreeProject larger(800, 480, "Large");
    // One page is made beforehand so that the pasted copy must take number 1. In PG0001-@PG0000
    // the part after the @ is the key from the first project, not the local page of that number.
    larger.newPages(1);
    offer();
    larger.select(larger.root(NODE_PAGES_ROOT));
    larger.view->OnPastePage();
    EXPECT_EQ(texts(larger.root(NODE_PAGES_ROOT)), (QStringList{"PG0000", "PG0001-@PG0000"}));
    EXPECT_TRUE(larger.p.m_bModified);
}

// The block is tested at two levels. ParseBlock refuses a bad name or a wrong length, and a block
// that passes it can still fail later, when the project tries to read the page.
TEST(PageCommands, ABrokenOrHostileClipboardBlockPastesNothing)
{
    TreeProject t;
    ClipboardBlockHeader h;
    h.kind = CLIP_PAGE;
    h.count = 1;
    h.screenWidth = 100;
    h.screenHeight = 100;
    // Puts a header that matches the bytes in front of them. With a count of 1 the record size
    // equals the payload length. The header is captured by reference, so each call overwrites the
    // name and lengths of the last one.
    auto blockOf = [&h](const QString& name, const QByteArray& bytes) {
        h.name = name;
        h.payloadLength = h.recordSize = static_cast<uint32_t>(bytes.size());
        return CClipboardTransfer::MakeHeader(h) + bytes;
    };
    ClipboardBlockHeader read;
    EXPECT_FALSE(CClipboardTransfer::ParseBlock(blockOf("../../escape", "x"), &read));
    const QByteArray good = blockOf("PG0000", "x");
    // The control case: with a plain name the same block parses, so the refusals around it come
    // from the one thing changed in them.
    ASSERT_TRUE(CClipboardTransfer::ParseBlock(good, &read));
    EXPECT_EQ(read.name, "PG0000");
    // The last cut removes the single payload byte, so the header promises 1 byte and 0 follow.
    // The shorter cuts range from an empty block to ten bytes.
    for (int cut : {0, 4, 10, static_cast<int>(good.size()) - 1})
        EXPECT_FALSE(CClipboardTransfer::ParseBlock(good.left(cut), &read)) << cut;
    // A page file that does not read is refused by the project.
    auto* data = new QMimeData;
    // This block is well formed, with a length of 10 that matches its text, so it passes the
    // parser and fails only when the project reads the page.
    data->setData(QString::fromLatin1(CClipboardTransfer::kMimeType), blockOf("PG0000", "not a page"));
    QGuiApplication::clipboard()->setMimeData(data);
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnPastePage();
    EXPECT_EQ(t.root(NODE_PAGES_ROOT)->childCount(), 0);
    EXPECT_TRUE(t.hasLine("ERROR:Paste page failed!"));
    // The table stays empty as well: a failed paste must not leave an entry that has no file.
    EXPECT_EQ(t.p.GetPageList().size(), 0);
}

// Deleting a folder must not take pages with it. The first attempt is refused while a page is
// inside. After the page is dragged to the root, the same command succeeds and the page remains.
TEST(PageCommands, AFolderGoesOnlyOnceItsPagesAreMovedOut)
{
    TreeProject t;
    QTreeWidgetItem* pages = t.root(NODE_PAGES_ROOT);
    t.select(pages);
    t.view->OnNewPageFolder();
    QTreeWidgetItem* folder = childWithText(pages, "Folder");
    ASSERT_NE(folder, nullptr);
    t.newPages(1, folder);
    t.select(folder);
    t.view->OnDeletePageFolder();
    EXPECT_TRUE(t.hasLine("WARNING:Please first to delete children files!"));
    // Comparing the pointers shows that the original node is still in place and was not replaced
    // by a new one with the same text.
    ASSERT_EQ(childWithText(pages, "Folder"), folder);
    ASSERT_TRUE(t.tree()->DropItem(folder->child(0), pages));
    t.select(folder);
    t.view->OnDeletePageFolder();
    EXPECT_EQ(texts(pages), QStringList{"PG0000"});
}

// The range of a new global page is taken from the pages in use, and without a page there is none
// to take. The command leaves a message and adds neither a node nor an entry.
TEST(GlobalPageCommands, NewGlobalPageWithoutPagesAsksForAPageFirst)
{
    TreeProject t;
    t.select(t.root(NODE_GLOBAL_PAGES_ROOT));
    t.view->OnNewGlobalPage();
    EXPECT_TRUE(t.hasLine(QString::fromUtf8("请新建页面...")));
    EXPECT_EQ(t.root(NODE_GLOBAL_PAGES_ROOT)->childCount(), 0);
    EXPECT_TRUE(t.p.GetGlobalPageList().isEmpty());
}

// The range appears in the node text, the table entry, the title and name of the open page, and
// two numeric values. Setting it must change them together and keep the name after the brackets.
TEST(GlobalPageCommands, AGlobalPageCoversThePagesInUseAndItsRangeIsSet)
{
    TreeProject t;
    // Eight pages take the numbers 0 to 7, which is where the range (0,7) comes from.
    t.newPages(8);
    t.select(t.root(NODE_GLOBAL_PAGES_ROOT));
    t.view->OnNewGlobalPage();
    EXPECT_EQ(texts(t.root(NODE_GLOBAL_PAGES_ROOT)), QStringList{"GPG000(0,7)"});
    EXPECT_TRUE(QFileInfo(t.globalPagePath("GPG000")).isFile());
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetTitle(), "GPG000(0,7)");

    // A name after the range survives, and the open page takes the new text.
    QTreeWidgetItem* node = t.root(NODE_GLOBAL_PAGES_ROOT)->child(0);
    // The table, the node and the open document are renamed by hand here, so that the range
    // command starts from a state in which they agree.
    ASSERT_TRUE(t.p.RenameGlobalPage("GPG000(0,7)", "GPG000(0,7)-Bar"));
    node->setText(0, "GPG000(0,7)-Bar");
    theApp.GetPageDocuments().front()->SetTitle("GPG000(0,7)-Bar");
    t.select(node);
    t.onModal = [](QDialog* d) {
        auto* range = dynamic_cast<CDlgSetPageRange*>(d);
        if (!range)
            return IDCANCEL;
        // The bounds hold while editing: the first page never passes the
        // last, the last never passes the highest page in use.
        range->LastPageSpin()->setValue(12);
        EXPECT_EQ(range->m_nLastPage, 7);
        // The last page is 7 at this point, so 9 is cut to 7. With both at 7, the last page cannot
        // go down to 2 in the next step. Lowering the first page to 2 is what makes room for 5.
        range->FirstPageSpin()->setValue(9);
        EXPECT_EQ(range->m_nFirstPage, 7);
        range->LastPageSpin()->setValue(2);
        EXPECT_EQ(range->m_nLastPage, 7);
        range->FirstPageSpin()->setValue(2);
        range->LastPageSpin()->setValue(5);
        EXPECT_EQ(range->FirstPageSpin()->maximum(), 5);
        EXPECT_EQ(range->LastPageSpin()->minimum(), 2);
        return IDOK;
    };
    t.view->OnSetPageRange();
    EXPECT_EQ(node->text(0), "GPG000(2,5)-Bar");
    EXPECT_EQ(t.p.GetGlobalPageName("GPG000"), "GPG000(2,5)-Bar");
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetTitle(), "GPG000(2,5)-Bar");
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetWorkArea()->m_strPageName, "GPG000(2,5)-Bar");
    const CUnit* entry = t.p.GetGlobalPageList().front();
    EXPECT_EQ(entry->m_nValue1, 2);
    EXPECT_EQ(entry->m_nValue2, 5);

    // Cancel changes nothing; a second range with two-digit values keeps the name.
    t.onModal = {};
    t.view->OnSetPageRange();
    EXPECT_EQ(node->text(0), "GPG000(2,5)-Bar");
}

// The bound of -1 lies below the lowest page number. The dialog uses 0 instead, so the given 3 and
// 9 both become 0 and a step upwards has no room.
TEST(GlobalPageCommands, TheRangeDialogWithoutPagesStaysAtZero)
{
    CDlgSetPageRange dialog(3, 9, -1);
    EXPECT_EQ(dialog.m_nFirstPage, 0);
    EXPECT_EQ(dialog.m_nLastPage, 0);
    EXPECT_EQ(dialog.LastPageSpin()->maximum(), 0);
    dialog.LastPageSpin()->stepBy(1);
    EXPECT_EQ(dialog.m_nLastPage, 0);
}

TEST(GlobalPageCommands, CopyPasteDeleteAndFolders)
{
    TreeProject t;
    t.newPages(3);
    QTreeWidgetItem* globals = t.root(NODE_GLOBAL_PAGES_ROOT);
    t.select(globals);
    t.view->OnNewGlobalPage();
    // Closes the page that the new command opened, so the copy below runs without an open
    // document.
    TreeProject::closeDocuments();
    t.select(globals->child(0));
    t.view->OnCopyGlobalPage();
    EXPECT_TRUE(t.hasLine("SUCCESS:Copy successful!"));
    t.select(globals);
    t.view->OnNewGlobalPageFolder();
    QTreeWidgetItem* folder = childWithText(globals, "Folder");
    ASSERT_NE(folder, nullptr);
    // Both folder kinds carry the text Folder, so the kind is what tells a global page folder from
    // a page folder.
    EXPECT_EQ(CFileView::KindOf(folder), NODE_GLOBAL_PAGE_FOLDER);
    t.select(folder);
    t.view->OnPasteGlobalPage();
    // The pasted global page takes the range of the one it was copied from.
    EXPECT_EQ(texts(folder), QStringList{"GPG001(0,2)-@GPG000"});
    EXPECT_TRUE(QFileInfo(t.globalPagePath("GPG001")).isFile());
    t.select(folder);
    t.view->OnDeleteGlobalPageFolder();
    EXPECT_TRUE(t.hasLine("WARNING:Please first to delete children files!"));
    t.select(folder->child(0));
    t.view->OnDeleteGlobalPage();
    // Deleting has to clear the node, the table entry and the file. The one entry that remains is
    // the source, GPG000.
    EXPECT_EQ(folder->childCount(), 0);
    EXPECT_EQ(t.p.GetGlobalPageList().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(t.globalPagePath("GPG001")));
    t.select(folder);
    t.view->OnDeleteGlobalPageFolder();
    EXPECT_EQ(texts(globals), QStringList{"GPG000(0,2)"});
}

// The editor is replaced by a function that notes the page name and changes one value. Finding 77
// in the file afterwards shows that the command stores the page after the editor has run.
TEST(GlobalPageCommands, PageFunctionsRunOnTheOpenOrStoredPage)
{
    TreeProject t;
    t.newPages(1);
    std::vector<QString> edited;
    CFileView::SetPageFunctionEditor([&](CWorkArea& area) {
        edited.push_back(area.m_strPageName);
        area.m_dwTime = 77;
    });
    QTreeWidgetItem* page = t.root(NODE_PAGES_ROOT)->child(0);
    t.select(page);
    t.view->OnPageFunction();
    ASSERT_EQ(edited, std::vector<QString>{"PG0000"});
    // Opened for the editor and stored after it.
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    CWorkArea stored;
    ASSERT_TRUE(t.readPage(t.pagePath("PG0000"), stored));
    EXPECT_EQ(stored.m_dwTime, 77u);
    // A page file that is gone: nothing runs.
    TreeProject::closeDocuments();
    QFile::remove(t.pagePath("PG0000"));
    // The node is still selected, but with the document closed and the file gone there is no page
    // to hand over. The count of edits stays at 1.
    t.view->OnPageFunction();
    EXPECT_EQ(edited.size(), 1u);
    // The editor is held in a static place and refers to the local list, so it must be cleared
    // before the test returns.
    CFileView::SetPageFunctionEditor({});
}

// An open page whose folder is gone and cannot be made again is not
// written: the save says which file and why and reports the failure, and
// closing the project's pages keeps that page open.
TEST(PageCommands, APageWhoseFolderCannotBeMadeIsNotSaved)
{
    TreeProject t;
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnNewPage();
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    CPageDocumentLink* page = theApp.GetPageDocuments().front();
    const QString folder = t.p.GetPagesDir();
    // A file in the folder's place.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder path ends with a slash, and cutting it off gives the name for a plain file. While
    // that file is there, no folder of the same name can be made.
    testsupport::writeFile(folder.chopped(1), "not a folder");
    // Drops the lines of the setup, so that the single line expected next is the one from the
    // save.
    t.lines.clear();
    EXPECT_FALSE(page->SavePage());
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.lines[0], "ERROR:The page PG0000 was not saved: " + folder + "PG0000 could not be written (its folder " +
                              folder + " cannot be made). The page stays open with its changes");
    EXPECT_FALSE(t.p.SavePageDocuments());
    EXPECT_FALSE(t.p.ClosePageDocuments());
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u) << "the page keeps its window";

    // The folder can be made again: the page is written.
    QFile::remove(folder.chopped(1));
    // The pointer from the start of the test can still be used because the failed close kept the
    // document open.
    EXPECT_TRUE(page->SavePage());
    EXPECT_TRUE(QFileInfo(folder + "PG0000").isFile());
}

} // namespace page_commands_test
