// Copy and paste of page pictures, icons and animations on the resource
// tree, also from one running editor into another: each scenario checks the
// tree, the table, the files and the output line.
#include "TreeTestSupport.h"

#include "app/core/TextTable.h"
#include "canvas/CClipboardTransfer.h"
#include "project/ProjectTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cerrno>

namespace resource_clipboard_test {

using namespace treetest;

namespace {

// Drives the resource tree's copy and paste handlers and checks what they leave behind. The two
// editors are two TreeProject objects in one process: the first fills its table, gets a matching
// tree node by hand, copies the node and is destroyed, and only the clipboard bytes go on to the
// second. Those bytes are read as one block and offered again just before the paste, so the second
// project depends on nothing else from the first. The system clipboard is shared by all scenarios
// and keeps its content between them, so a scenario has to put its own content there before it
// relies on it.
QString bmp(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so without the fill the saved file would hold
    // arbitrary content.
    image.fill(Qt::magenta);
    image.save(path, "BMP");
    return path;
}

// Returns the raw block in the editor's own MIME format. An empty array means that the clipboard
// holds no data or nothing in that format, which is why callers assert on it before going on.
QByteArray clipboardBlock()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(CClipboardTransfer::kMimeType)) : QByteArray();
}

// What another editor left on the system clipboard.
void offer(const QByteArray& block)
{
    // Allocated without a matching delete because setMimeData hands ownership to the clipboard.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CClipboardTransfer::kMimeType), block);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Tells whether a paste left files behind in its transfer folder. Only plain files count, so
// subfolders don't matter and a folder that doesn't exist passes as empty. A project whose
// m_bLoaded is false passes whatever the folder holds.
bool clipDirEmpty(TreeProject& t)
{
    return QDir(CClipboardTransfer::GetClipDir()).entryList(QDir::Files).isEmpty() || !t.p.m_bLoaded;
}

} // namespace

TEST(ResourceClipboard, APagePictureCopiedInOneEditorPastesWithTheNextNumberInAnother)
{
    // Declared outside the inner scope so that the bytes outlive the first project, whose
    // destructor runs before the second one is built.
    QByteArray block;
    {
        TreeProject first(480, 272, "First");
        // The three fillers p0 to p2 take numbers 0 to 2, so sky.bmp gets 3 and the copied title
        // carries a number that differs from the one the paste will give.
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(first.p.AddBkgImage(bmp(first.dir.file(i == 3 ? "sky.bmp" : QString("p%1.bmp").arg(i)),
                                              QSize(480, 272))),
                      i);
        // Adding to the table doesn't create a tree node, so the test adds one whose text matches
        // the entry, DP0003 for index 3.
        QTreeWidgetItem* sky = addNode(first.root(NODE_BACKGROUNDS_ROOT), "DP0003-sky", NODE_BACKGROUND);
        first.select(sky);
        first.view->OnCopyBkgImage();
        EXPECT_EQ(first.lines.back(), "SUCCESS:Copy successful!");
        block = clipboardBlock();
        ASSERT_FALSE(block.isEmpty());
    }
    TreeProject second(480, 272, "Second");
    // Numbers 0 to 11 are taken here, so the paste must give 12: DP0012 in the tree and 13 entries
    // in the table.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(second.p.AddBkgImage(bmp(second.dir.file(QString("q%1.bmp").arg(i)), QSize(480, 272))), i);
    QTreeWidgetItem* folder = addNode(second.root(NODE_BACKGROUNDS_ROOT), "Folder", NODE_BACKGROUND_FOLDER);
    offer(block);
    // Cleared after the setup, so that a set flag at the end can only come from the paste.
    second.p.m_bModified = 0;
    second.lines.clear();
    second.select(folder);
    second.view->OnPasteBkgImage();
    // Tree: "DP%04d-@" + the title of the file as copied.
    EXPECT_EQ(texts(folder), QStringList{"DP0012-@DP0003-sky"});
    EXPECT_EQ(CFileView::KindOf(folder->child(0)), NODE_BACKGROUND);
    EXPECT_TRUE(folder->isExpanded());
    // Table and file: the image table's own name rule.
    EXPECT_EQ(second.p.GetBkgImageList().size(), 13);
    // The "@" stands only in the tree text: DP0012-@DP0003-sky there, DP0012-DP0003-sky.bmp on
    // disk.
    EXPECT_TRUE(QFileInfo(second.p.GetBkgImagesDir() + "DP0012-DP0003-sky.bmp").isFile());
    EXPECT_TRUE(second.p.m_bModified);
    EXPECT_FALSE(second.hasLine("ERROR:Paste background image failed!"));
    EXPECT_TRUE(clipDirEmpty(second));
}

TEST(ResourceClipboard, AnIconPastesAsTheNextFreeIconOfTheOtherProject)
{
    QByteArray block;
    {
        TreeProject first(480, 272, "First");
        ASSERT_EQ(first.p.AddIcon(bmp(first.dir.file("star.bmp"), QSize(20, 10))), 0);
        first.select(addNode(first.root(NODE_ICONS_ROOT), "DI0000-star", NODE_ICON));
        first.view->OnCopyIcon();
        EXPECT_TRUE(first.hasLine("SUCCESS:Copy successful!"));
        block = clipboardBlock();
    }
    TreeProject second(800, 480, "Second");
    // Two icons take 0 and 1, so the pasted one becomes DI0002 and the list grows to 3.
    ASSERT_EQ(second.p.AddIcon(bmp(second.dir.file("a.bmp"), QSize(8, 8))), 0);
    ASSERT_EQ(second.p.AddIcon(bmp(second.dir.file("b.bmp"), QSize(8, 8))), 1);
    offer(block);
    second.select(second.root(NODE_ICONS_ROOT));
    second.view->OnPasteIcon();
    EXPECT_EQ(texts(second.root(NODE_ICONS_ROOT)), QStringList{"DI0002-@DI0000-star"});
    EXPECT_EQ(second.p.GetIconList().size(), 3);
    // A missing or unreadable file would load as a null image of size 0x0, so the size check
    // covers the file's existence, its content and the fact that it wasn't scaled.
    const QImage pasted(second.p.GetIconsDir() + "DI0002-DI0000-star.bmp");
    EXPECT_EQ(pasted.size(), QSize(20, 10));
    EXPECT_TRUE(second.p.m_bModified);
    EXPECT_TRUE(clipDirEmpty(second));
}

TEST(ResourceClipboard, RefusalsOfTheTablesPrintTheirLines)
{
    TreeProject t(480, 272);
    // A picture too small for a page, an icon larger than the screen.
    ASSERT_EQ(t.p.AddIcon(bmp(t.dir.file("small.bmp"), QSize(100, 50))), 0);
    t.select(addNode(t.root(NODE_ICONS_ROOT), "DI0000-small", NODE_ICON));
    t.view->OnCopyIcon();
    const QByteArray iconBlock = clipboardBlock();
    // The same bytes as a page picture block.
    ClipboardBlockHeader h;
    // Only the kind in the header changes. The old header is cut off by its own headerSize and the
    // payload behind it stays byte for byte, so the paste gets a well-formed background block
    // whose picture is 100x50 on a 480x272 page.
    ASSERT_TRUE(CClipboardTransfer::ParseBlock(iconBlock, &h));
    h.kind = CLIP_BACKGROUND_IMAGE;
    offer(CClipboardTransfer::MakeHeader(h) + iconBlock.mid(h.headerSize));
    t.lines.clear();
    t.p.m_bModified = 0;
    t.select(t.root(NODE_BACKGROUNDS_ROOT));
    t.view->OnPasteBkgImage();
    EXPECT_EQ(t.lines.back(), "ERROR:Paste background image failed!");
    EXPECT_EQ(t.root(NODE_BACKGROUNDS_ROOT)->childCount(), 0);
    EXPECT_EQ(t.p.GetBkgImageList().size(), 0);
    EXPECT_FALSE(t.p.m_bModified);
    EXPECT_TRUE(clipDirEmpty(t));

    // The unaltered icon block is used here: 100x50 is larger than this 64x32 screen in both
    // directions.
    TreeProject tiny(64, 32, "Tiny");
    offer(iconBlock);
    tiny.select(tiny.root(NODE_ICONS_ROOT));
    tiny.view->OnPasteIcon();
    EXPECT_EQ(tiny.lines.back(), "ERROR:Paste icon failed!");
    EXPECT_EQ(tiny.root(NODE_ICONS_ROOT)->childCount(), 0);
    EXPECT_TRUE(clipDirEmpty(tiny));
}

TEST(ResourceClipboard, AnAnimationPastesUnderItsNewNumberWithItsFrames)
{
    QByteArray block;
    {
        TreeProject first(480, 272, "First");
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(first.p.NewAnimation(), i);
        CAniPackage* walk = first.p.FindAnimation("ANI002");
        ASSERT_TRUE(walk);
        walk->SetName("ANI002 walk");
        const QString folder = first.p.GetAnimationsDir() + "ANI002/";
        // The frames are added as f1 before f0, so a paste that sorted them by name would fail the
        // order check below. The files are written straight into the animation's folder because
        // AddFrame gets only the bare name.
        for (const char* frame : {"f1.bmp", "f0.bmp"}) {
            bmp(folder + frame, QSize(30, 20));
            walk->AddFrame(frame);
        }
        walk->m_nWidth = 30;
        walk->m_nHeight = 20;
        first.select(addNode(first.root(NODE_ANIMATIONS_ROOT), "ANI002 walk", NODE_ANIMATION));
        first.view->OnCopyAnimation();
        EXPECT_TRUE(first.hasLine("SUCCESS:Copy successful!"));
        block = clipboardBlock();
    }
    TreeProject second(480, 272, "Second");
    // Animations 0 to 4 exist, so the paste gets ANI005. Only the number part of the name is
    // replaced: "ANI002 walk" becomes "ANI005 walk".
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(second.p.NewAnimation(), i);
    offer(block);
    second.select(second.root(NODE_ANIMATIONS_ROOT));
    second.view->OnPasteAnimation();
    EXPECT_EQ(texts(second.root(NODE_ANIMATIONS_ROOT)), QStringList{"ANI005 walk"});
    CAniPackage* pasted = second.p.FindAnimation("ANI005");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->GetName(), "ANI005 walk");
    EXPECT_EQ(pasted->m_frames, (QStringList{"f1.bmp", "f0.bmp"}));
    EXPECT_EQ(pasted->m_nWidth, 30);
    EXPECT_EQ(pasted->m_nHeight, 20);
    for (const char* frame : {"f1.bmp", "f0.bmp"})
        EXPECT_EQ(QImage(second.p.GetAnimationsDir() + "ANI005/" + frame).size(), QSize(30, 20)) << frame;
    EXPECT_TRUE(second.p.m_bModified);
    // A successful animation paste prints no line, unlike the copy, which reports success.
    EXPECT_TRUE(second.lines.empty());
}

// A file the copy cannot read (here: one gone since) is
// named with the reason: a picture puts nothing on the clipboard, an
// animation goes without that frame.
TEST(ResourceClipboard, AFileTheCopyCannotReadIsNamedWithTheReason)
{
    TreeProject t(480, 272, "First");
    ASSERT_EQ(t.p.AddBkgImage(bmp(t.dir.file("sky.bmp"), QSize(480, 272))), 0);
    ASSERT_EQ(t.p.NewAnimation(), 0);
    CAniPackage* walk = t.p.FindAnimation("ANI000");
    const QString folder = t.p.GetAnimationsDir() + "ANI000/";
    bmp(folder + "f0.bmp", QSize(30, 20));
    walk->AddFrame("f0.bmp");
    // No file is written for f1.bmp, so the animation lists one frame that can be read and one
    // that can't.
    walk->AddFrame("f1.bmp");
    walk->m_nWidth = 30;
    walk->m_nHeight = 20;
    const QString picture = t.p.GetBkgImagesDir() + "DP0000-sky.bmp";
    // The file goes only after the table has taken it, so the entry is still valid and the copy
    // fails when it reads the picture.
    ASSERT_TRUE(QFile::remove(picture));
    // Builds the expected line from the path in the form SavedPath gives it and the system's text
    // for ENOENT.
    const auto gone = [&](const QString& path) {
        return OutputTextOf(OutputText::QuotedNotRead, {t.p.SavedPath(path), FailureReasonText(ENOENT)});
    };

    // Replaces whatever an earlier scenario left with an empty block, otherwise the
    // HasBackgroundImage check below could see an old picture.
    offer(QByteArray());
    t.lines.clear();
    t.select(addNode(t.root(NODE_BACKGROUNDS_ROOT), "DP0000-sky", NODE_BACKGROUND));
    t.view->OnCopyBkgImage();
    EXPECT_EQ(t.lines, std::vector<QString>{gone(picture)});
    EXPECT_FALSE(CClipboardTransfer::HasBackgroundImage());

    t.lines.clear();
    t.select(addNode(t.root(NODE_ANIMATIONS_ROOT), "ANI000", NODE_ANIMATION));
    t.view->OnCopyAnimation();
    EXPECT_EQ(t.lines, (std::vector<QString>{gone(folder + "f1.bmp"), "SUCCESS:Copy successful!"}));
    std::vector<ClipboardFile> files;
    // The missing frame keeps its place in the block: two files come back, the second with no
    // bytes, so positions still match the frame list.
    ASSERT_TRUE(CClipboardTransfer::UnpackAnimationBlock(clipboardBlock(), files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_FALSE(files[0].bytes.isEmpty());
    EXPECT_TRUE(files[1].bytes.isEmpty());
}

// The clipboard's folder of a project from a system whose names ignore case
// ("RESOURCE/CLIPDIR"): a paste goes through it, and no second one is made
// beside it.
TEST(ResourceClipboard, APasteGoesThroughTheClipboardFolderInTheCaseItHas)
{
    TreeProject t(480, 272, "First");
    ASSERT_EQ(t.p.AddBkgImage(bmp(t.dir.file("sky.bmp"), QSize(480, 272))), 0);
    t.select(addNode(t.root(NODE_BACKGROUNDS_ROOT), "DP0000-sky", NODE_BACKGROUND));
    t.view->OnCopyBkgImage();
    const QString resource = t.p.GetResourceDir();
    // The copy is done by now, so the swap of clipdir for CLIPDIR affects the paste alone.
    QDir(resource + "clipdir").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(resource + "CLIPDIR"));
    t.select(t.root(NODE_BACKGROUNDS_ROOT));
    t.view->OnPasteBkgImage();
    EXPECT_EQ(t.p.m_bkgImageTable.GetEntryCount(), 2) << "pasted";
    QStringList folders = QDir(resource).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The filter ignores case, so a second folder in any spelling would appear in the list and
    // break the comparison.
    EXPECT_EQ(folders.filter("clipdir", Qt::CaseInsensitive), QStringList{"CLIPDIR"});
}

TEST(ResourceClipboard, PasteWithAPageOrNothingOnTheClipboardDoesNothing)
{
    TreeProject t;
    t.newPages(1);
    t.select(t.root(NODE_PAGES_ROOT)->child(0));
    t.view->OnCopyPage();
    ASSERT_TRUE(CClipboardTransfer::HasPage());
    t.lines.clear();
    t.p.m_bModified = 0;
    // Compared before and after instead of with zero, so the check doesn't depend on what the new
    // project starts with.
    const int animations = t.p.GetAnimationList().size();
    for (int root : {NODE_BACKGROUNDS_ROOT, NODE_ICONS_ROOT, NODE_ANIMATIONS_ROOT}) {
        t.select(t.root(root));
        // Sent as a command ID matching the selected root, so the dispatch in OnCommand runs too
        // and not just the paste handler.
        t.view->OnCommand(root == NODE_BACKGROUNDS_ROOT ? 33095 : root == NODE_ICONS_ROOT ? 33098 : 33104);
        EXPECT_EQ(t.root(root)->childCount(), 0) << root;
    }
    EXPECT_EQ(t.p.GetAnimationList().size(), animations);
    EXPECT_TRUE(t.lines.empty());
    EXPECT_FALSE(t.p.m_bModified);
    EXPECT_TRUE(clipDirEmpty(t));
    // A copy of a node whose entry is gone puts nothing and prints nothing.
    t.select(addNode(t.root(NODE_ICONS_ROOT), "DI0042-gone", NODE_ICON));
    // No icon was added, so DI0042 matches no entry. The page copied earlier must still be on the
    // clipboard, which shows that a failed copy doesn't clear it.
    t.view->OnCopyIcon();
    EXPECT_TRUE(CClipboardTransfer::HasPage());
    EXPECT_TRUE(t.lines.empty());
}

// The name an animation comes with on the clipboard is taken only when the
// project file's reader would take it again.
TEST(ResourceClipboard, AnAnimationsCopiedNameThatNoFileNameCanHoldIsNotTaken)
{
    // One name as copied, the name the paste must end up with, and whether the refusal line is
    // expected.
    struct Case {
        const char* copied;
        const char* pasted;
        bool refused;
    };
    // A refused name falls back to the bare new number, ANI000, while an accepted one keeps
    // everything after its number: "ANI002-walk" becomes "ANI000-walk".
    const Case cases[] = {
        {"ANI002-../up", "ANI000", true},
        {"ANI002-a\\b", "ANI000", true},
        {"ANI002-walk", "ANI000-walk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied);
        QByteArray block;
        {
            TreeProject first(480, 272, "First");
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(first.p.NewAnimation(), i);
            CAniPackage* walk = first.p.FindAnimation("ANI002");
            ASSERT_TRUE(walk);
            walk->SetName(c.copied);
            bmp(first.p.GetAnimationsDir() + "ANI002/f0.bmp", QSize(30, 20));
            walk->AddFrame("f0.bmp");
            first.select(addNode(first.root(NODE_ANIMATIONS_ROOT), c.copied, NODE_ANIMATION));
            first.view->OnCopyAnimation();
            block = clipboardBlock();
        }
        // A new project for each case, so the paste gets number 0 every time and no line from an
        // earlier case can satisfy the check.
        TreeProject second(480, 272, "Second");
        offer(block);
        second.select(second.root(NODE_ANIMATIONS_ROOT));
        second.view->OnPasteAnimation();
        EXPECT_EQ(texts(second.root(NODE_ANIMATIONS_ROOT)), QStringList{c.pasted});
        CAniPackage* pasted = second.p.FindAnimation("ANI000");
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->GetName(), c.pasted);
        // Refusing the name doesn't refuse the animation: its frame arrives in all three cases.
        EXPECT_EQ(pasted->m_frames, QStringList{"f0.bmp"});
        // The line quotes the name under its new number. mid(6) drops "ANI002", so "ANI002-../up"
        // is reported as "ANI000-../up".
        const QString refusal = QString("ERROR:The name \"ANI000%1\" was not taken: a name is one plain file name: "
                                        "not empty, not \".\" or \"..\", and without \"/\", \"\\\" or NUL")
                                    .arg(QString(c.copied).mid(6));
        // Compared with the flag, so the check also fails if the line is printed for the accepted
        // name.
        EXPECT_EQ(second.hasLine(refusal), c.refused);
    }
}

} // namespace resource_clipboard_test
