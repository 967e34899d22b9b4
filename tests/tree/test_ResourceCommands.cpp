// The resource tree's commands of sounds, icons, page pictures,
// animations, the USB access lock and user files, run as their menus run
// them: each keeps the tree, the resource table, the project's files and
// the output in step.
#include "ResourceTestSupport.h"

#include "dialogs/CDlgSelectFont.h"
#include "dialogs/CDlgSetPwd.h"
#include "fw/sys/ProgramFolder.h"
#include "tree/NodeImages.h"

#include "../app/FakePageDocument.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace resource_commands_test {

using namespace treetest;

namespace {

// Paints a one-colour picture into the test's own directory and gives back its path, ready to be
// queued in openFiles. A failed save gives an empty string instead of a path. Callers pass
// different colours when a later check must tell two pictures apart.
QString picture(ResourceTree& t, const QString& name, QSize size, QColor colour = Qt::darkCyan)
{
    // QImage leaves the pixels of a new image uninitialised, so the fill is needed for a defined
    // content.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = t.dir.file(name);
    return image.save(path) ? path : QString();
}

// Names without paths or sub-folders, sorted, so that a test can compare them with a literal list.
// A folder that does not exist gives an empty list as well.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each case gets a fresh ResourceTree, queues its files as the user's choice, runs the import on
// the Waves node and then compares the nodes, the sound list, the folder, the modified flag and
// the refresh count.
TEST(ResourceCommands, ImportWaveTakesTheMonoFilesOfTheChoice)
{
    struct Case {
        const char* name;
        // A file with two channels is skipped and uses up no number: after x.wav takes 0,
        // stereo.wav takes none and tone.wav becomes WAV001.
        std::vector<std::pair<const char*, int>> files; // file name, channels
        // Nodes and files are stated apart because their names differ: x.wav gives the node
        // WAV000-x and the file WAV000-x.WAV. In the stale case the file keeps the spelling it
        // already had on disk.
        QStringList nodes;
        QStringList waveFiles;
        // A file left in the sound folder before, whose name is the new
        // sound's in another case: written over, never doubled.
        const char* stale = nullptr;
    } cases[] = {
        {"one of three is stereo", {{"x.wav", 1}, {"stereo.wav", 2}, {"tone.wav", 1}},
         {"WAV000-x", "WAV001-tone"}, {"WAV000-x.WAV", "WAV001-tone.WAV"}},
        {"a name of four characters stays whole", {{"ab.w", 1}}, {"WAV000-ab.w"}, {"WAV000-ab.w.WAV"}},
        {"cancelled", {}, {}, {}},
        {"a file of the name in another case", {{"x.wav", 1}}, {"WAV000-x"}, {"wav000-x.wav"}, "wav000-x.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceTree t;
        QTreeWidgetItem* waves = addNode(t.root(NODE_PROJECT), "Waves", NODE_WAVES_ROOT);
        if (c.stale)
            ASSERT_TRUE(testsupport::writeFile(t.p.GetWaveDir() + c.stale, "stale"));
        // The bytes of the first queued file, which is mono in each case that has files and so
        // must turn up as waveFiles[0]. The stale text differs from them, which shows that the old
        // file was written over.
        QByteArray firstBytes;
        for (const auto& [file, channels] : c.files) {
            // The second argument comes to 24 for one channel and 32 for two. The expected bytes
            // are built with the same call, so both sides of the later comparison have one source.
            t.openFiles << t.writeFile(file, wavFile(channels, 16 + channels * 8));
            if (firstBytes.isEmpty())
                firstBytes = wavFile(channels, 16 + channels * 8);
        }
        t.run(waves, 33088);
        // A cancelled import has shown its dialog too, so the count is 1 in each case.
        ASSERT_EQ(t.fileDialogs.size(), 1u);
        EXPECT_EQ(t.fileDialogs[0].filter, "Wave file (*.wav)|*.wav||");
        EXPECT_EQ(texts(waves), c.nodes);
        for (int i = 0; i < waves->childCount(); ++i)
            EXPECT_EQ(CFileView::KindOf(waves->child(i)), NODE_WAVE);
        EXPECT_EQ(t.p.m_waveInfo.GetList().size(), c.nodes.size());
        EXPECT_EQ(filesIn(t.p.GetWaveDir()), c.waveFiles);
        // The cancelled case expects no file, and index 0 of its empty list must not be read.
        if (!c.waveFiles.isEmpty()) {
            EXPECT_EQ(testsupport::readFile(t.p.GetWaveDir() + c.waveFiles[0]), firstBytes);
        }
        // The sound list is saved with the project file: a sound taken
        // marks the project modified, a cancelled import does not.
        EXPECT_EQ(t.p.m_bModified != 0, !c.nodes.isEmpty());
        // The refresh belongs to the command, not to the single file: three chosen files still
        // give one refresh, a cancelled choice none.
        EXPECT_EQ(t.window.refreshes, c.files.empty() ? 0 : 1);
    }
}

// Removes a sound through its node twice: first with its entry in the list, then after the entry
// was taken away behind the tree's back. The modified flag tells the two apart.
TEST(ResourceCommands, RemoveWaveTakesTheEntryAndTheNode)
{
    ResourceTree t;
    QTreeWidgetItem* waves = addNode(t.root(NODE_PROJECT), "Waves", NODE_WAVES_ROOT);
    t.openFiles << t.writeFile("a.wav", wavFile(1)) << t.writeFile("b.wav", wavFile(1));
    t.run(waves, 33088);
    ASSERT_EQ(texts(waves), (QStringList{"WAV000-a", "WAV001-b"}));
    // The import has set the flag, so it is cleared to let the check below see the removal alone.
    t.p.m_bModified = 0;
    t.run(waves->child(0), 33087);
    // The sound that stays keeps its number; removing WAV000 does not move WAV001 down.
    EXPECT_EQ(texts(waves), QStringList{"WAV001-b"});
    ASSERT_EQ(t.p.m_waveInfo.GetList().size(), 1);
    EXPECT_EQ(t.p.m_waveInfo.GetList().front()->GetName(), "WAV001-b");
    EXPECT_TRUE(t.p.m_bModified) << "the sound list changed";
    // A node whose entry is gone goes anyway, and nothing of the project
    // changed.
    t.p.m_waveInfo.RemoveWave("WAV001-b");
    // Cleared after the direct RemoveWave, so that a flag found set at the end could come from the
    // command alone.
    t.p.m_bModified = 0;
    t.run(waves->child(0), 33087);
    EXPECT_EQ(waves->childCount(), 0);
    EXPECT_FALSE(t.p.m_bModified);
}

// A sound whose file cannot be copied into the sound folder is not taken:
// the line says why, and the list and the tree hold no sound the module
// would never get.
TEST(ResourceCommands, ASoundThatCannotBeCopiedInIsNotTaken)
{
    ResourceTree t;
    QTreeWidgetItem* waves = addNode(t.root(NODE_PROJECT), "Waves", NODE_WAVES_ROOT);
    // A folder stands where the first sound's copy goes.
    ASSERT_TRUE(QDir().mkpath(t.p.GetWaveDir() + "WAV000-a.WAV"));
    // The file that fails is queued first, which shows that the import goes on after a failure.
    // b.wav then gets number 0, the one a.wav would have had, and not 1.
    t.openFiles << t.writeFile("a.wav", wavFile(1)) << t.writeFile("b.wav", wavFile(1));
    t.p.m_bModified = 0;
    t.run(waves, 33088);
    ASSERT_EQ(t.p.m_waveInfo.GetList().size(), 1);
    EXPECT_EQ(t.p.m_waveInfo.GetList().front()->GetName(), "WAV000-b") << "the number is given back";
    EXPECT_EQ(texts(waves), QStringList{"WAV000-b"});
    EXPECT_TRUE(QFileInfo(t.p.GetWaveDir() + "WAV000-b.WAV").isFile());
    EXPECT_TRUE(QFileInfo(t.p.GetWaveDir() + "WAV000-a.WAV").isDir()) << "the folder is left as it was";
    // One line for the one sound refused; the sound that was taken adds none.
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_TRUE(t.lines.front().startsWith("ERROR:")) << t.lines.front().toStdString();
    // One sound taken is enough to mark the project modified, even though another of the same
    // choice failed.
    EXPECT_TRUE(t.p.m_bModified);
}

// Icons and page pictures go through the same steps; the table holds what differs: the node kinds,
// the command, the target folder and the prefix of the new name.
TEST(ResourceCommands, ImportPicturesGoUnderTheChosenFolder)
{
    struct Case {
        const char* name;
        int rootKind, folderKind;
        UINT command;
        // A pointer to a member function, because the project whose folder is wanted is created
        // later, inside the loop. It is called there as (t.p.*c.folder)().
        QString (CProjectManager::*folder)();
        const char* prefix;
    } cases[] = {
        {"icons", NODE_ICONS_ROOT, NODE_ICON_FOLDER, 32830, &CProjectManager::GetIconsDir, "DI0000-"},
        {"page pictures", NODE_BACKGROUNDS_ROOT, NODE_BACKGROUND_FOLDER, 32842, &CProjectManager::GetBkgImagesDir,
         "DP0000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceTree t;
        QTreeWidgetItem* folder = addNode(t.root(c.rootKind), "Folder", c.folderKind);
        // Cancelled: nothing, and no refresh.
        t.run(folder, c.command);
        EXPECT_EQ(folder->childCount(), 0);
        EXPECT_EQ(t.window.refreshes, 0);

        // The same tree is used after the cancelled run, so the number 0000 in the new name also
        // shows that cancelling used no number up.
        t.openFiles << picture(t, "sky.png", QSize(480, 272));
        t.run(folder, c.command);
        ASSERT_EQ(folder->childCount(), 1);
        EXPECT_EQ(folder->child(0)->text(0), QString(c.prefix) + "sky");
        // The PNG is stored as a bitmap under the node's name: sky.png becomes DI0000-sky.bmp as
        // an icon and DP0000-sky.bmp as a page picture.
        EXPECT_EQ(filesIn((t.p.*c.folder)()), QStringList{QString(c.prefix) + "sky.bmp"});
        EXPECT_EQ(t.window.refreshes, 1);
        EXPECT_TRUE(t.p.m_bModified);
    }
}

// Imports a picture, lets an open page show it and deletes it through its node. The node, the
// table entry, the file and the page's own reference must all be gone afterwards.
TEST(ResourceCommands, DeletingAPagePictureReloadsTheOpenPageThatShowsIt)
{
    ResourceTree t;
    t.openFiles << picture(t, "sky.png", QSize(480, 272));
    t.run(t.root(NODE_BACKGROUNDS_ROOT), 32842);
    QTreeWidgetItem* node = t.root(NODE_BACKGROUNDS_ROOT)->child(0);
    ASSERT_TRUE(node);
    // Copied before the command runs, since the node it is read from is deleted by then.
    const QString name = node->text(0);
    CWorkArea page;
    page.SetBackgroundImage(name, false);
    // The page has to show the picture first, or the 0 expected after the deletion would prove
    // nothing.
    ASSERT_EQ(page.m_bShowImage, 1);
    FakePageDocument document("PG0000", &page);
    // The application now holds the address of a local object. The ASSERT checks, which leave the
    // test at once when they fail, stand before this line, so none of them can skip the matching
    // RemovePageDocument.
    theApp.AddPageDocument(&document);
    t.p.m_bModified = 0;

    t.run(node, 32855);
    theApp.RemovePageDocument(&document);
    EXPECT_EQ(t.root(NODE_BACKGROUNDS_ROOT)->childCount(), 0);
    EXPECT_TRUE(t.p.m_bkgImageTable.GetEntryList().isEmpty());
    EXPECT_TRUE(filesIn(t.p.GetBkgImagesDir()).isEmpty());
    // The message has no space before the name, so it ends in DeletedDP0000-sky.
    EXPECT_TRUE(t.hasLine("SUCCESS:Deleted" + name));
    EXPECT_EQ(page.m_bShowImage, 0);
    // The name is reset along with the show flag, so the page keeps no reference to the deleted
    // picture.
    EXPECT_EQ(page.m_strBkgImage, "None");
    EXPECT_TRUE(t.p.m_bModified);
}

// Unlike the deletion of a page picture, which prints a SUCCESS line, this one must leave both the
// output and the message boxes empty.
TEST(ResourceCommands, DeleteIconAsksNothingAndPrintsNothing)
{
    ResourceTree t;
    t.openFiles << picture(t, "a.png", QSize(20, 20)) << picture(t, "b.png", QSize(20, 20));
    t.run(t.root(NODE_ICONS_ROOT), 32830);
    QTreeWidgetItem* icons = t.root(NODE_ICONS_ROOT);
    ASSERT_EQ(texts(icons), (QStringList{"DI0000-a", "DI0001-b"}));
    // Drops whatever the import printed, because the test later expects no line at all.
    t.lines.clear();
    t.p.m_bModified = 0;
    t.run(icons->child(0), 32839);
    // The second icon keeps its number and its file name; a deletion leaves a gap at DI0000.
    EXPECT_EQ(texts(icons), QStringList{"DI0001-b"});
    EXPECT_EQ(filesIn(t.p.GetIconsDir()), QStringList{"DI0001-b.bmp"});
    EXPECT_TRUE(t.lines.empty());
    EXPECT_TRUE(t.boxes.empty());
    EXPECT_TRUE(t.p.m_bModified);
    // A node without an entry goes too.
    t.p.DeleteIcon("DI0001-b");
    t.run(icons->child(0), 32839);
    EXPECT_EQ(icons->childCount(), 0);
}

// Replacing changes the pixels and nothing else: the node's text, the entry's number and the file
// name stay, so references by name still hold. The chosen file's own name, other, is not taken
// over.
TEST(ResourceCommands, ReplaceKeepsTheNodeAndTheNumber)
{
    struct Case {
        const char* what;
        int root, import, replace;
        QString (CProjectManager::*folder)();
        QSize size;
    };
    const Case cases[] = {
        {"icon", NODE_ICONS_ROOT, 32830, 32911, &CProjectManager::GetIconsDir, QSize(20, 20)},
        {"page picture", NODE_BACKGROUNDS_ROOT, 32842, 32910, &CProjectManager::GetBkgImagesDir, QSize(480, 272)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceTree t;
        t.openFiles << picture(t, "a.png", c.size, Qt::red);
        t.run(t.root(c.root), c.import);
        QTreeWidgetItem* node = t.root(c.root)->child(0);
        ASSERT_TRUE(node);
        const QString name = node->text(0);
        const QString file = (t.p.*c.folder)() + name + ".bmp";
        const QByteArray before = testsupport::readFile(file);
        // An empty result here would let the comparison after the cancelled run pass without any
        // file having been read.
        ASSERT_FALSE(before.isEmpty());
        t.p.m_bModified = 0;

        t.openFiles.clear(); // cancelled
        t.run(node, c.replace);
        EXPECT_EQ(testsupport::readFile(file), before);
        EXPECT_FALSE(t.p.m_bModified);

        // Assigned, not appended, so that the blue picture is the one file the dialog can return.
        t.openFiles = QStringList{picture(t, "other.png", c.size, Qt::blue)};
        t.run(node, c.replace);
        EXPECT_EQ(node->text(0), name);
        const CImagesTable& table = c.root == NODE_ICONS_ROOT ? t.p.m_iconTable : t.p.m_bkgImageTable;
        // The entry is looked up by its old name and must still have number 0, the one the import
        // gave it in an empty table.
        EXPECT_EQ(table.GetEntryId(name), 0);
        // The first picture was plain red and the new one is plain blue, so a single pixel is
        // enough to tell which one the file holds.
        EXPECT_EQ(QImage(file).pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_TRUE(t.p.m_bModified);
    }
}

// Makes a folder, tries to delete it with a child inside, empties it and deletes it again, for
// both kinds of picture.
TEST(ResourceCommands, NewAndDeleteFolderOfIconsAndPagePictures)
{
    struct Case {
        const char* name;
        int rootKind, folderKind;
        UINT newCommand, deleteCommand;
        // The two commands differ here: a new folder of page pictures becomes the current node, a
        // new folder of icons does not.
        bool selectsNewFolder;
    } cases[] = {
        {"icons", NODE_ICONS_ROOT, NODE_ICON_FOLDER, 32831, 32834, false},
        {"page pictures", NODE_BACKGROUNDS_ROOT, NODE_BACKGROUND_FOLDER, 32843, 32849, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceTree t;
        QTreeWidgetItem* root = t.root(c.rootKind);
        t.run(root, c.newCommand);
        ASSERT_EQ(texts(root), QStringList{"Folder"});
        QTreeWidgetItem* folder = root->child(0);
        EXPECT_EQ(CFileView::KindOf(folder), c.folderKind);
        EXPECT_EQ(CFileView::NodeImageOf(folder), 0);
        EXPECT_EQ(t.tree()->currentItem() == folder, c.selectsNewFolder);
        EXPECT_TRUE(t.p.m_bModified);
        // A folder with children stays.
        addNode(folder, "DI0003-x", c.folderKind + 1);
        // The child was added by hand and nothing was imported, so the refusal rests on the tree's
        // children and not on a table entry.
        t.run(folder, c.deleteCommand);
        EXPECT_EQ(root->childCount(), 1);
        EXPECT_TRUE(t.hasLine("WARNING:Please first to delete children files!"));
        // Deleting a tree item also takes it out of its parent, which leaves the folder empty for
        // the second try.
        delete folder->child(0);
        t.p.m_bModified = 0;
        t.run(folder, c.deleteCommand);
        EXPECT_EQ(root->childCount(), 0);
        EXPECT_TRUE(t.p.m_bModified);
    }
}

// Creates two animations, deletes the first and then runs the delete and property commands on a
// node that has no entry in the project.
TEST(ResourceCommands, CreateAndDeleteAnimations)
{
    ResourceTree t;
    QTreeWidgetItem* animations = t.root(NODE_ANIMATIONS_ROOT);
    t.run(animations, 32860);
    t.run(animations, 32860);
    EXPECT_EQ(texts(animations), (QStringList{"ANI000", "ANI001"}));
    // The animation just made becomes the current node, so after two commands it is the second
    // one.
    EXPECT_EQ(t.tree()->currentItem(), animations->child(1));
    EXPECT_EQ(CFileView::KindOf(animations->child(1)), NODE_ANIMATION);
    EXPECT_EQ(CFileView::NodeImageOf(animations->child(1)), 9);
    ASSERT_TRUE(t.p.FindAnimation("ANI001"));
    EXPECT_EQ(t.window.refreshes, 2);

    t.run(animations->child(0), 32863);
    // ANI001 keeps its number after ANI000 is gone.
    EXPECT_EQ(texts(animations), QStringList{"ANI001"});
    EXPECT_FALSE(t.p.FindAnimation("ANI000"));
    // A node the table does not know stays.
    QTreeWidgetItem* stray = addNode(animations, "ANI077", NODE_ANIMATION);
    // Sounds and icons differ from this: their nodes are removed even when the entry is missing,
    // while an unknown animation node is kept.
    t.run(stray, 32863);
    EXPECT_EQ(texts(animations), (QStringList{"ANI001", "ANI077"}));
    // The property dialog runs on a known animation only.
    int shown = 0;
    // Counts any modal dialog and cancels it at once. The comma operator raises the count first
    // and then yields IDCANCEL as the result.
    t.onModal = [&](QDialog*) { return ++shown, IDCANCEL; };
    t.run(stray, 32861);
    EXPECT_EQ(shown, 0);
    t.run(animations->child(0), 32861);
    EXPECT_EQ(shown, 1);
}

// Uses up the numbers 0 to 999 and expects the next command to report a failure without adding a
// node.
TEST(ResourceCommands, NoAnimationNumberLeftShowsTheFailureBox)
{
    ResourceTree t;
    // The 1000 animations are made in the project directly, so the tree shows none of them and a
    // child count of 0 afterwards means that the command added nothing.
    for (int i = 0; i <= 999; ++i)
        ASSERT_EQ(t.p.NewAnimation(), i);
    t.run(t.root(NODE_ANIMATIONS_ROOT), 32860);
    EXPECT_EQ(t.root(NODE_ANIMATIONS_ROOT)->childCount(), 0);
    EXPECT_EQ(t.boxes, std::vector<QString>{"Error: Failed!"});
}

// Follows the lock node through three steps: a confirmation that differs, a matching one and the
// deletion. The node's image is 21 without a password and 22 with one.
TEST(ResourceCommands, SetAndDeletePassword)
{
    ResourceTree t;
    QTreeWidgetItem* lock = t.root(NODE_USB_LOCK);
    EXPECT_EQ(CFileView::NodeImageOf(lock), 21);
    struct Typing {
        const char* password;
        const char* confirm;
    };
    // Installs the user's part for the next password dialog. The handler keeps its own copy of the
    // two texts, because it runs after this call has returned and the parameter is gone.
    auto typing = [&](Typing typed) {
        t.onModal = [typed](QDialog* d) {
            auto* dialog = dynamic_cast<CDlgSetPwd*>(d);
            // A dialog of another type is cancelled, so that it cannot keep the test waiting.
            if (!dialog)
                return IDCANCEL;
            dialog->show();
            dialog->PasswordEdit()->setText(typed.password);
            dialog->ConfirmEdit()->setText(typed.confirm);
            dialog->OnOk();
            // A result other than IDOK is passed on as a cancel, so a refused confirmation ends
            // the modal run instead of waiting for a second try.
            return dialog->result() == IDOK ? IDOK : IDCANCEL;
        };
    };
    // A confirmation that differs keeps the old password.
    typing({"1234", "1235"});
    t.run(lock, 32916);
    EXPECT_TRUE(t.p.m_strSysPassword.isEmpty());
    EXPECT_EQ(CFileView::NodeImageOf(lock), 21);
    // Nothing has cleared the flag in this test, so the check also counts on a new project
    // starting unmodified.
    EXPECT_FALSE(t.p.m_bModified);

    typing({"1234", "1234"});
    t.run(lock, 32916);
    EXPECT_EQ(t.p.m_strSysPassword, "1234");
    EXPECT_EQ(CFileView::NodeImageOf(lock), 22);
    EXPECT_TRUE(t.p.m_bModified);
    // The menu now offers Delete Password.
    EXPECT_EQ(t.view->ContextMenuFor(lock).entries.at(0).command, 32918u);

    t.p.m_bModified = 0;
    // Boxes from the earlier steps are dropped, so that an empty list at the end shows that
    // deleting the password asks nothing.
    t.boxes.clear();
    t.run(lock, 32918);
    EXPECT_TRUE(t.p.m_strSysPassword.isEmpty());
    EXPECT_EQ(CFileView::NodeImageOf(lock), 21);
    EXPECT_TRUE(t.p.m_bModified);
    EXPECT_TRUE(t.boxes.empty());
}

namespace {
// Looks through the direct children of the project node for the user file root. With no match it
// gives back the first child, which is why a test that depends on the node checks its kind.
QTreeWidgetItem* userFileRoot(const ResourceTree& t)
{
    QTreeWidgetItem* usr = t.root(NODE_PROJECT)->child(0);
    for (int i = 0; i < t.root(NODE_PROJECT)->childCount(); ++i)
        if (CFileView::KindOf(t.root(NODE_PROJECT)->child(i)) == NODE_USRBIN_ROOT)
            usr = t.root(NODE_PROJECT)->child(i);
    return usr;
}
} // namespace

// Offsets are running sums of the file sizes: a.bin starts at 0, b.bin at 0x100 and c.bin at 0x100
// + 0x40 = 0x140. The node's text is the offset in six hex digits, an underscore and the file
// name.
TEST(ResourceCommands, UserFilesAddAndDeleteRenumberTheOffsets)
{
    ResourceTree t;
    QTreeWidgetItem* usr = userFileRoot(t);
    ASSERT_EQ(CFileView::KindOf(usr), NODE_USRBIN_ROOT);
    t.openFiles << t.writeFile("a.bin", QByteArray(0x100, 'a')) << t.writeFile("b.bin", QByteArray(0x40, 'b'))
                << t.writeFile("c.bin", QByteArray(0x10, 'c')) << t.writeFile("empty.bin", QByteArray());
    t.run(usr, 33003);
    EXPECT_EQ(t.fileDialogs.at(0).filter, "All(*.*)|*.*||");
    EXPECT_EQ(texts(usr), (QStringList{"0x000000_a.bin", "0x000100_b.bin", "0x000140_c.bin"}));
    // The last file taken is current; empty.bin came after it in the choice but was refused.
    EXPECT_EQ(t.tree()->currentItem()->text(0), "0x000140_c.bin");
    EXPECT_EQ(CFileView::NodeImageOf(usr->child(0)), 30);
    // The empty file was refused with the table's own line.
    EXPECT_FALSE(t.lines.empty());
    EXPECT_TRUE(QFileInfo(t.p.GetUserBinDir() + "c.bin").isFile());
    EXPECT_FALSE(QFileInfo(t.p.GetUserBinDir() + "empty.bin").exists());

    // Deleting the middle file renumbers the third.
    t.p.m_bModified = 0;
    // With b.bin gone, c.bin moves down by its 0x40 bytes, from 0x140 to 0x100. The node's text
    // and the table's offset must both follow.
    t.run(usr->child(1), 33006);
    EXPECT_EQ(texts(usr), (QStringList{"0x000000_a.bin", "0x000100_c.bin"}));
    EXPECT_FALSE(QFileInfo(t.p.GetUserBinDir() + "b.bin").exists());
    ASSERT_EQ(t.p.m_usrBinTable.GetList().size(), 2);
    EXPECT_EQ(t.p.m_usrBinTable.GetList().at(1).nOffset, 0x100);
    EXPECT_TRUE(t.p.m_bModified);

    // A node whose file the table does not know goes without other change.
    t.p.m_bModified = 0;
    // Made by hand with no file behind it, so its removal must leave the two real nodes and the
    // modified flag alone.
    QTreeWidgetItem* stray = addNode(usr, "0x000999_x.bin", NODE_USRBIN_FILE);
    t.run(stray, 33006);
    EXPECT_EQ(usr->childCount(), 2);
    EXPECT_FALSE(t.p.m_bModified);
}

// The user files of a project closed before count for nothing in the next
// one: its first file is at offset 0 and its files may fill the 256 KB.
TEST(ResourceCommands, TheNextProjectsUserFilesCountFromTheStart)
{
    {
        // The block ends the first project's life before the second one is created.
        ResourceTree first;
        // 0x3F000 bytes leave 0x1000 free of the 0x40000 that make 256 KB.
        first.openFiles << first.writeFile("big.bin", QByteArray(0x3F000, 'b'));
        first.run(userFileRoot(first), 33003);
        ASSERT_EQ(texts(userFileRoot(first)), QStringList{"0x000000_big.bin"});
    }
    ResourceTree next;
    QTreeWidgetItem* usr = userFileRoot(next);
    // 0x2000 bytes fit an empty project but would not fit on top of the first one: 0x3F000 +
    // 0x2000 = 0x41000. A total carried over would therefore show up here.
    next.openFiles << next.writeFile("a.bin", QByteArray(0x2000, 'a'));
    next.run(usr, 33003);
    EXPECT_EQ(texts(usr), QStringList{"0x000000_a.bin"});
    EXPECT_EQ(next.p.m_usrBinTable.GetTotal(), 0x2000);
    // The index is written now so that its bytes can be read back. Numbers are little-endian: the
    // count 1 reads 01 00 and the total 0x2000 reads 00 20 00 00.
    ASSERT_TRUE(next.p.m_usrBinTable.SaveUsrBinIndex());
    // The index's header: count, 0, total.
    EXPECT_EQ(testsupport::readFile(next.p.GetUserBinDir() + "Usrbin.qxb").left(8), testsupport::hex("0100 0000 | 00200000"));
}

TEST(ResourceCommands, CommandsWithoutASelectedNodeDoNothing)
{
    ResourceTree t;
    // A file is ready for the dialog, so an import that ran in spite of the missing selection
    // would leave a sound in the list.
    t.openFiles << t.writeFile("a.wav", wavFile(1));
    t.tree()->setCurrentItem(nullptr);
    // The commands go straight to the view, because t.run takes a node and here there must be
    // none.
    for (UINT command : {33088u, 32831u, 32843u, 32860u, 32916u, 32918u, 33003u, 32839u, 32855u, 32863u, 33006u})
        t.view->OnCommand(command);
    EXPECT_TRUE(t.p.m_waveInfo.GetList().isEmpty());
    EXPECT_TRUE(t.p.GetAnimationList().isEmpty());
    EXPECT_FALSE(t.p.m_bModified);
}

// Runs the font dialog over two font files made for the test and checks what the choice leaves
// under the font node. The cases share one tree, so each clears the output and the flag and
// removes its node.
TEST(ResourceCommands, SelectFontShowsTheChosenFontUnderTheFontNode)
{
    testsupport::ConfigHome config;
    ResourceTree t;
    // The program folder is set for the whole process, so it points into the test's directory here
    // and is reset at the end.
    fw::SetProgramFolder(t.dir.path() + "bin/");
    QDir().mkpath(t.dir.path() + "bin/Font/");
    // The dialog lists the files by name whatever order they are written in: row 0 is the 16_ASCII
    // font and row 1 the 24_GB2312 one.
    ASSERT_TRUE(testsupport::writeFile(t.dir.path() + "bin/Font/24_GB2312_SONG (24x24).bin", "a"));
    ASSERT_TRUE(testsupport::writeFile(t.dir.path() + "bin/Font/16_ASCII_NewSong (8x16).bin", "b"));
    const struct {
        const char* what;
        bool withChild;
        int row; // -1: the dialog is closed
        // The chosen font takes the place of the first child and leaves later ones alone; a node
        // without children gets one. The name is shown without its .bin ending.
        QStringList children;
        QStringList lines;
    } cases[] = {
        {"a font chosen for a node without a child", false, 1, {"24_GB2312_SONG (24x24)"},
         {"Setting font:24_GB2312_SONG (24x24)"}},
        {"a font chosen for a node with children", true, 0, {"16_ASCII_NewSong (8x16)", "second"},
         {"Setting font:16_ASCII_NewSong (8x16)"}},
        {"the dialog closed", true, -1, {"first", "second"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.lines.clear();
        t.p.m_bModified = 0;
        QTreeWidgetItem* font = addNode(t.root(NODE_PROJECT), "Font", NODE_FONT);
        if (c.withChild) {
            addNode(font, "first", NODE_FONT_ITEM);
            addNode(font, "second", NODE_FONT_ITEM);
        }
        int shown = 0;
        t.onModal = [&](QDialog* d) {
            auto* dialog = dynamic_cast<CDlgSelectFont*>(d);
            // The cast gives this return the same type as dialog->result(), since a lambda with no
            // stated return type must return one type throughout.
            if (!dialog)
                return int(IDCANCEL);
            ++shown;
            // Called by hand before the rows of the list are used, because the handler stands in
            // for the dialog's normal modal run.
            dialog->OnInitDialog();
            if (c.row < 0) {
                dialog->CloseButton()->click();
            } else {
                dialog->FileList()->setCurrentItem(dialog->FileList()->topLevelItem(c.row));
                dialog->OnChooseFont();
            }
            return dialog->result();
        };
        t.run(font, 32980);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(texts(font), c.children);
        for (int i = 0; i < font->childCount(); ++i)
            EXPECT_EQ(CFileView::KindOf(font->child(i)), NODE_FONT_ITEM);
        EXPECT_EQ(QStringList(t.lines.begin(), t.lines.end()), c.lines);
        // The modified flag goes with the printed line: both appear when a font was chosen and
        // neither when the dialog was closed.
        EXPECT_EQ(t.p.m_bModified != 0, !c.lines.isEmpty());
        // Takes the node and its children out of the tree, so that the next case starts without
        // them.
        delete font;
    }
    fw::SetProgramFolder(QString());
}

} // namespace resource_commands_test
