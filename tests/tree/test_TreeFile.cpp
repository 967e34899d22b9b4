#include "app/core/CCorvaneApp.h"
#include "fw/files/FileFailure.h"
#include "tree/CFileView.h"

#include "OlderTreeFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>

namespace tree_file_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

QTreeWidgetItem* childOfKind(QTreeWidgetItem* parent, int kind)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (CFileView::KindOf(parent->child(i)) == kind)
            return parent->child(i);
    return nullptr;
}

QStringList texts(QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

// An open project in a temporary folder, with the English texts.
struct OpenProject {
    testsupport::TempFolder dir;
    CProjectManager& p = theApp.m_projectManager;
    OpenProject()
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
        p.m_strLocation = dir.path();
        p.m_strWorkFolderName = "Demo_0.tmp";
        p.m_strProjectName = "Demo";
        p.CreateProjectFolders();
    }
    ~OpenProject() { p.Reset(); }
};

} // namespace

// A tree shown in the area form is stored with its VP nodes in the hex
// form and its roots under their English names, and reads back as it was.
TEST(TreeFile, AreaFormIsStoredAsHexAndReadBack)
{
    OpenProject o;
    theApp.m_Multilingual.SetLanguage(1);
    CFileView view("tree");
    view.BuildDefaultTree();
    for (int i = 0; i < 2; ++i)
        view.AddAutoVp(view.Root(NODE_VP32_ROOT));
    view.ShowVpAddressesInAreaForm();
    QTreeWidgetItem* vp32 = view.Root(NODE_VP32_ROOT);
    ASSERT_EQ(texts(vp32).mid(0, 2), (QStringList{"1:0x0000", "1:0x0002"}));
    vp32->child(1)->setText(0, "1:0x0002-Speed");
    auto* folder = new QTreeWidgetItem(QStringList{QString::fromUtf8("文件夹")});
    folder->setData(0, Qt::UserRole, NODE_PAGE_FOLDER);
    view.Root(NODE_PAGES_ROOT)->addChild(folder);

    const QString file = o.p.GetProjectDir() + "Demo.xml";
    ASSERT_TRUE(view.SaveTree(file));
    const QString xml = QString::fromUtf8(readFile(file));
    EXPECT_TRUE(xml.startsWith("<Project><TNode name=\"Demo\" type=\"0\"><TNode name=\"Pages\" type=\"256\">"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<TNode name=\"0x020004-Speed\" type=\"1283\"/>"));
    EXPECT_TRUE(xml.contains("<TNode name=\"0x000000-BUFF\" type=\"20560\"/>"));
    EXPECT_TRUE(xml.contains("<TNode name=\"0x02FFE0-Timer0\" type=\"1361\"/>"));
    EXPECT_TRUE(xml.contains(QString::fromUtf8("<TNode name=\"文件夹\" type=\"257\"/>")));
    if (testsupport::haveProgram("xmllint")) {
        EXPECT_EQ(testsupport::run("xmllint", {"--noout", file}).exitCode, 0);
    }

    CFileView again("tree");
    o.p.g_VpDisplayMode = kVpDisplayHex;
    again.LoadTree(file);
    EXPECT_EQ(again.Tree()->topLevelItem(0)->text(0), "Demo");
    EXPECT_EQ(again.Root(NODE_PAGES_ROOT)->text(0), QString::fromUtf8("页面"));
    EXPECT_EQ(texts(again.Root(NODE_PAGES_ROOT)), QStringList{QString::fromUtf8("文件夹")});
    EXPECT_TRUE(texts(again.Root(NODE_VP32_ROOT)).contains("0x020004-Speed"));
    EXPECT_EQ(again.Root(NODE_VP32_ROOT)->childCount(), 10);
    EXPECT_EQ(again.Root(NODE_SYSREG_ROOT)->childCount(), 27);
    again.ShowVpAddressesInAreaForm();
    EXPECT_TRUE(texts(again.Root(NODE_VP32_ROOT)).contains("1:0x0002-Speed"));
    EXPECT_EQ(texts(again.Root(NODE_SYSREG_ROOT)).first(), "0xFFFF00-Timer_Ctrl0");
}

// The roots a tree file holds beside "Pages" that the reader never adds
// back: a file without one of them is damage.
const char* const kOtherRoots = "<TNode name=\"Global Pages\" type=\"272\"/>"
                                "<TNode name=\"Background Images\" type=\"768\"/>"
                                "<TNode name=\"Icons\" type=\"512\"/><TNode name=\"Animations\" type=\"1024\"/>"
                                "<TNode name=\"Variables(VP)\" type=\"1280\">"
                                "<TNode name=\"String Variables\" type=\"1287\"/>"
                                "<TNode name=\"32 Bit Number Variables\" type=\"1281\"/>"
                                "<TNode name=\"64 Bit Number Variables\" type=\"1284\"/>"
                                "<TNode name=\"Graph Variables\" type=\"1792\"/>"
                                "<TNode name=\"Bitmap Variables\" type=\"1537\"/></TNode>"
                                "<TNode name=\"USB Access Lock\" type=\"1539\"/>";

// Reading repairs what older files lack and drops what the project no
// longer holds: a page whose file is gone.
TEST(TreeFile, ReadingRepairsAndDrops)
{
    OpenProject o;
    theApp.m_nOriginalProjectVersion = 2018941;
    ASSERT_EQ(o.p.NewPage(), 0);
    ASSERT_EQ(o.p.NewPage(), 1);
    writeFile(o.p.GetPagesDir() + "PG0000", "");
    const QString file = o.p.GetProjectDir() + "Demo.xml";
    writeFile(file, QByteArray("<Project><TNode name=\"Demo\" type=\"0\">"
                               "<TNode name=\"Pages\" type=\"256\"><TNode name=\"PG0000\" type=\"258\"/>"
                               "<TNode name=\"PG0001\" type=\"258\"/></TNode>") +
                        kOtherRoots + "</TNode></Project>");
    CFileView view("tree");
    QStringList lines;
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    view.LoadTree(file);
    theApp.SetOutputSink({});
    EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), QStringList{"PG0000"});
    EXPECT_EQ(o.p.GetPageId("PG0001"), -1) << "the page without its file is gone from the project";
    // The next save makes that final: the output says so. A file of this
    // version without the 16-bit root is damaged: that is said too.
    EXPECT_EQ(lines, (QStringList{"WARNING:The page PG0001 was left out of the project: its file " +
                                      o.p.GetPagesDir() + "PG0001 is missing",
                                  "WARNING:The tree file " + o.p.SavedPath(file) +
                                      " is damaged (its root node \"16 Bit Number Variables\" is missing): the "
                                      "root was put back with every VP of its kind the project holds; the folders "
                                      "it held and their order are lost"}));
    QTreeWidgetItem* root = view.Tree()->topLevelItem(0);
    QTreeWidgetItem* vp = view.Root(NODE_VP_ROOT);
    EXPECT_EQ(texts(vp), (QStringList{"String Variables", "16 Bit Number Variables", "32 Bit Number Variables",
                                      "64 Bit Number Variables", "Graph Variables", "Bitmap Variables"}));
    EXPECT_EQ(texts(root).mid(5), (QStringList{"Variables(VP)", "USR.BIN", "USB Access Lock"}));
    EXPECT_EQ(view.Root(NODE_VP32_ROOT)->childCount(), 8) << "the timers";

    // A file that does not parse leaves the tree as it was.
    writeFile(file, "<Project><TNode name=");
    view.LoadTree(file);
    EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), QStringList{"PG0000"});

    // So does one nested so deep that reading it would run the stack out;
    // folders in folders a hundred deep read as they are.
    const auto nested = [](int depth) {
        QByteArray x = "<Project><TNode name=\"Deep\" type=\"0\"><TNode name=\"Pages\" type=\"256\">";
        for (int i = 0; i < depth; ++i)
            x += "<TNode name=\"Folder\" type=\"257\">";
        for (int i = 0; i < depth; ++i)
            x += "</TNode>";
        return x + "</TNode>" + kOtherRoots + "</TNode></Project>";
    };
    writeFile(file, nested(200000));
    view.LoadTree(file);
    EXPECT_EQ(view.Tree()->topLevelItem(0)->text(0), "Demo");
    writeFile(file, nested(100));
    view.LoadTree(file);
    int levels = 0;
    for (QTreeWidgetItem* item = view.Root(NODE_PAGES_ROOT); item && item->childCount(); item = item->child(0))
        ++levels;
    EXPECT_EQ(levels, 100);
}

// A tree file that is missing, cannot be read or does not parse is told
// apart from one that was read (a read that fails is no missing file); the
// tree rebuilt from the project's tables holds every entry of them, the
// output says why, and the file written again reads back alike. A file
// that cannot be read is no damaged one: it is left as it is, the project
// is not modified, and the rebuilt tree is never saved over it.
TEST(TreeFile, AMissingOrDamagedFileIsRebuiltFromTheProjectAndWritten)
{
    struct Case {
        const char* what;
        const char* bytes; // null: no file
        CFileView::TreeFileState state;
        const char* line;
        bool areaForm = false;
        bool linkLoop = false; // the file a link that leads to itself: its look-up fails as on a read error
        bool readFails = false; // its reads fail as on a disk taken away
    };
    // The last case leaves the hex form in force.
    const Case cases[] = {
        {"shown in the area form", "<Project/>", CFileView::TreeFileState::Damaged,
         "WARNING:The tree file %1 is damaged (it holds no project node)", true},
        {"missing", nullptr, CFileView::TreeFileState::Missing,
         "WARNING:The tree file %1 is missing: the tree was rebuilt from the project and written again"},
        {"cut short", "<Project><TNode name=\"Demo\" type=\"0\"><TNode name=", CFileView::TreeFileState::Damaged,
         "WARNING:The tree file %1 is damaged ("},
        {"not XML", "\x01\x02garbage", CFileView::TreeFileState::Damaged, "WARNING:The tree file %1 is damaged ("},
        {"cannot be read", nullptr, CFileView::TreeFileState::Unreadable,
         "WARNING:The tree file %1 cannot be read (Too many levels of symbolic links): the tree shown is rebuilt "
         "from the project, without its folders and order; the file is left as it is",
         false, true},
        {"a read that fails", "<Project/>", CFileView::TreeFileState::Unreadable,
         "WARNING:The tree file %1 cannot be read (Input/output error): the tree shown is rebuilt from the project",
         false, false, true},
        {"no project node", "<Project/>", CFileView::TreeFileState::Damaged,
         "WARNING:The tree file %1 is damaged (it holds no project node)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenProject o;
        CProjectManager& p = o.p;
        p.g_VpDisplayMode = c.areaForm ? kVpDisplayArea : kVpDisplayHex;
        p.m_nScreenWidth = 480;
        p.m_nScreenHeight = 272;
        ASSERT_EQ(p.NewPage(), 0);
        ASSERT_EQ(p.NewPage(), 1);
        p.RenamePage("PG0001", "PG0001-Menu");
        QString range;
        ASSERT_EQ(p.m_globalPageTable.AddGlobalPage(range, 0, 1), 0);
        ASSERT_EQ(p.NewAnimation(), 0);
        ASSERT_EQ(p.RenameAnimation("ANI000", "ANI000-walk"), 1);
        ASSERT_NE(p.NewVpN16(), -1);
        ASSERT_NE(p.NewVpN32(), -1);
        ASSERT_NE(p.NewVpString(), -1);
        ASSERT_NE(p.NewVpBitmap(16, 16), -1);
        ASSERT_NE(p.NewVpArray(8), -1);
        for (const char* page : {"PG0000", "PG0001"})
            writeFile(p.GetPagesDir() + page, "");
        writeFile(o.dir.path() + "data.bin", "1234");
        const QString userFile = p.m_usrBinTable.AddUserBin(o.dir.path() + "data.bin");
        ASSERT_TRUE(userFile.endsWith("_data.bin")) << userFile.toStdString();
        const QString file = p.GetProjectDir() + "Demo.xml";
        if (c.bytes)
            writeFile(file, c.bytes);
        if (c.linkLoop)
            ASSERT_TRUE(QFile::link(file, file));

        const QByteArray before = readFile(file);
        if (c.readFails)
            fw::FailReadsForTests("/Demo.xml", EIO);
        const auto readsAgain = qScopeGuard([] { fw::FailReadsForTests({}, 0); });

        CFileView view("tree");
        QStringList lines;
        theApp.SetOutputSink([&](const QString& line) { lines << line; });
        QString why;
        EXPECT_EQ(view.LoadTree(file, &why), c.state);
        EXPECT_EQ(view.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(view.Root(NODE_PAGES_ROOT), nullptr) << "the tree is left as it was";
        p.m_bModified = 0;
        view.RecoverTreeFile(file, c.state, why);
        theApp.SetOutputSink({});

        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QString(c.line).arg(p.SavedPath(file)))) << lines[0].toStdString();
        const bool unreadable = c.state == CFileView::TreeFileState::Unreadable;
        EXPECT_EQ(p.m_bModified != 0, !unreadable);
        EXPECT_EQ(view.Tree()->topLevelItem(0)->text(0), "Demo");
        EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), (QStringList{"PG0000", "PG0001-Menu"}));
        EXPECT_EQ(texts(view.Root(NODE_GLOBAL_PAGES_ROOT)), QStringList{range});
        EXPECT_EQ(texts(view.Root(NODE_ANIMATIONS_ROOT)), QStringList{"ANI000-walk"});
        EXPECT_EQ(texts(view.Root(NODE_VP16_ROOT)), QStringList{c.areaForm ? "4:0x0000" : "0x080000"});
        EXPECT_EQ(texts(view.Root(NODE_VP32_ROOT)).size(), 9) << "the VP and the eight timers";
        EXPECT_EQ(texts(view.Root(NODE_VPSTR_ROOT)).size(), 2) << "the buffer and the VP";
        EXPECT_EQ(texts(view.Root(NODE_BITMAP_VP_ROOT)).size(), 1);
        EXPECT_EQ(texts(view.Root(NODE_GRAPH_VP_ROOT)).size(), 1);
        EXPECT_EQ(texts(childOfKind(view.Tree()->topLevelItem(0), NODE_USRBIN_ROOT)), QStringList{userFile});
        if (unreadable) {
            // Left as it is, also by the save that follows.
            EXPECT_TRUE(view.SaveTree(file));
            EXPECT_EQ(QFileInfo(file).isSymLink(), c.linkLoop);
            fw::FailReadsForTests({}, 0);
            EXPECT_EQ(readFile(file), before);
            continue;
        }

        // Written again, in the hex form: it reads back as the rebuilt tree.
        EXPECT_TRUE(readFile(file).contains("<TNode name=\"0x080000\" type=\"1299\"/>"));
        CFileView again("tree");
        EXPECT_EQ(again.LoadTree(file), CFileView::TreeFileState::Read);
        EXPECT_EQ(texts(again.Root(NODE_PAGES_ROOT)), (QStringList{"PG0000", "PG0001-Menu"}));
        EXPECT_EQ(texts(again.Root(NODE_VP16_ROOT)), QStringList{"0x080000"});
        if (testsupport::haveProgram("xmllint")) {
            EXPECT_EQ(testsupport::run("xmllint", {"--noout", file}).exitCode, 0);
        }
    }
}

namespace {

// The tree file of a project with one page in a folder, as SaveTree writes
// it.
struct SavedTree {
    OpenProject o;
    QString file = o.p.GetProjectDir() + "Demo.xml";
    QByteArray bytes;
    SavedTree()
    {
        EXPECT_EQ(o.p.NewPage(), 0);
        writeFile(o.p.GetPagesDir() + "PG0000", "");
        CFileView view("tree");
        view.BuildDefaultTree();
        auto* folder = new QTreeWidgetItem(QStringList{"Menus"});
        folder->setData(0, Qt::UserRole, NODE_PAGE_FOLDER);
        view.Root(NODE_PAGES_ROOT)->addChild(folder);
        auto* page = new QTreeWidgetItem(QStringList{"PG0000"});
        page->setData(0, Qt::UserRole, NODE_PAGE);
        folder->addChild(page);
        EXPECT_TRUE(view.SaveTree(file));
        bytes = readFile(file);
    }

    // The saved file with `from` turned into `to` is taken for damage, for
    // the reason `why`: told in one line and rebuilt from the project.
    void expectDamagedAndRebuilt(const char* from, const char* to, const char* why)
    {
        ASSERT_EQ(bytes.count(from), 1);
        writeFile(file, QByteArray(bytes).replace(from, to));
        CFileView view("tree");
        QStringList lines;
        theApp.SetOutputSink([&](const QString& line) { lines << line; });
        QString found;
        EXPECT_EQ(view.LoadTree(file, &found), CFileView::TreeFileState::Damaged);
        EXPECT_EQ(found, QString::fromUtf8(why));
        EXPECT_EQ(view.Root(NODE_PAGES_ROOT), nullptr) << "the tree is left as it was";
        view.RecoverTreeFile(file, CFileView::TreeFileState::Damaged, found);
        theApp.SetOutputSink({});
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("WARNING:The tree file " + o.p.SavedPath(file) + " is damaged (" +
                                        QString::fromUtf8(why) + ")"))
            << lines[0].toStdString();
        EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), QStringList{"PG0000"}) << "rebuilt from the project";
    }
};

} // namespace

// A root whose name or kind is not one a root is stored with, a project
// node of another kind or a kind that is no number is damage: the file is
// reported and rebuilt from the project as a damaged one is, never read
// with whole branches dropped or misplaced.
TEST(TreeFile, AMisspeltRootIsDamage)
{
    SavedTree t;
    ASSERT_TRUE(t.bytes.contains("<TNode name=\"Pages\" type=\"256\">"));
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {"a root's name", "name=\"Pages\"", "name=\"Pagas\"", "its root node \"Pagas\" has a name no root node has"},
        {"a root's kind", "type=\"256\"", "type=\"25v\"", "its root node \"Pages\" has the kind \"25v\" in place of 256"},
        {"a root of another kind", "name=\"Icons\" type=\"512\"", "name=\"Icons\" type=\"768\"",
         "its root node \"Icons\" has the kind \"768\" in place of 512"},
        {"the project node's kind", "name=\"Demo\" type=\"0\"", "name=\"Demo\" type=\"1\"",
         "its project node \"Demo\" has the kind \"1\""},
        {"a page's kind", "name=\"PG0000\" type=\"258\"", "name=\"PG0000\" type=\"2:8\"",
         "its node \"PG0000\" has the kind \"2:8\", which is no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.expectDamagedAndRebuilt(c.from, c.to, c.why);
    }

    // The other spellings a root is stored under still read.
    for (const char* name : {"Icon Library", "图标库"}) {
        writeFile(t.file, QByteArray(t.bytes).replace("</TNode></Project>", QByteArray("<TNode name=\"") + name +
                                                                               "\" type=\"2306\"/></TNode></Project>"));
        CFileView view("tree");
        EXPECT_EQ(view.LoadTree(t.file), CFileView::TreeFileState::Read) << name;
    }
}

// Every single-bit flip in the name or the kind of any root node of a
// saved tree is told as damage.
TEST(TreeFile, EveryBitFlipInARootNodeIsDamage)
{
    SavedTree t;
    QList<QPair<int, int>> values; // the bytes of each root's name and kind: start, length
    for (const char* root : {"Pages", "Global Pages", "Background Images", "Icons", "Animations", "Variables(VP)",
                             "USR.BIN", "USB Access Lock"}) {
        const QByteArray head = QByteArray("<TNode name=\"") + root + "\" type=\"";
        const int at = int(t.bytes.indexOf(head));
        ASSERT_GE(at, 0) << root;
        const int type = at + int(head.size());
        values.append({at + 13, int(qstrlen(root))});
        values.append({type, int(t.bytes.indexOf('"', type)) - type});
    }
    int flips = 0;
    // One view for every flip: a damaged file leaves it as it was.
    CFileView view("tree");
    for (const auto& [start, length] : values) {
        for (int i = start; i < start + length; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = t.bytes;
                flipped[i] = char(flipped[i] ^ (1 << bit));
                // A new file each time: rewriting one in place waits for the
                // disk on some file systems.
                const QString file = t.file + QString::number(flips);
                writeFile(file, flipped);
                QString why;
                ASSERT_EQ(view.LoadTree(file, &why), CFileView::TreeFileState::Damaged)
                    << "byte " << i << " bit " << bit << ": " << flipped.mid(start - 13, 40).toStdString();
                QFile::remove(file);
                ++flips;
            }
        }
    }
    EXPECT_EQ(flips, 8 * (5 + 12 + 17 + 5 + 10 + 13 + 7 + 15 + 3 + 3 + 3 + 3 + 4 + 4 + 4 + 4));
}

// A root node the file does not hold (left out, or turned into text by a
// flipped bit) is damage, as is text between the nodes: the file is
// reported and the tree rebuilt from the project with every root, never
// read and saved again without one. A file laid out with white space
// between its nodes still reads.
TEST(TreeFile, AMissingRootIsDamage)
{
    const int originalVersion = theApp.m_nOriginalProjectVersion;
    theApp.m_nOriginalProjectVersion = 2018941;
    SavedTree t;
    ASSERT_EQ(t.o.p.NewAnimation(), 0);
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {"the animations root turned into text", "<TNode name=\"Animations\" type=\"1024\"/>",
         ",TNode name=\"Animations\" type=\"1024\"/>",
         "it holds the text \",TNode name=\"Animations\" type=\"1024\"/>\" between its nodes"},
        {"the animations root left out", "<TNode name=\"Animations\" type=\"1024\"/>", "",
         "its root node \"Animations\" is missing"},
        {"the global pages root left out", "<TNode name=\"Global Pages\" type=\"272\"/>", "",
         "its root node \"Global Pages\" is missing"},
        {"the graph variables root left out", "<TNode name=\"Graph Variables\" type=\"1792\"/>", "",
         "its root node \"Graph Variables\" is missing"},
        {"a page turned into text", "<TNode name=\"PG0000\" type=\"258\"/>", "|TNode name=\"PG0000\" type=\"258\"/>",
         "it holds the text \"|TNode name=\"PG0000\" type=\"258\"/>\" between its nodes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.expectDamagedAndRebuilt(c.from, c.to, c.why);
        CFileView view("tree");
        ASSERT_EQ(view.LoadTree(t.file), CFileView::TreeFileState::Read) << "the file written again";
        EXPECT_EQ(texts(view.Root(NODE_ANIMATIONS_ROOT)), QStringList{"ANI000"}) << "rebuilt from the project";
        EXPECT_NE(view.Root(NODE_GRAPH_VP_ROOT), nullptr);
    }

    // White space between the nodes is no text of the tree.
    writeFile(t.file, QByteArray(t.bytes).replace("><", ">\n  <"));
    CFileView view("tree");
    EXPECT_EQ(view.LoadTree(t.file), CFileView::TreeFileState::Read);
    ASSERT_NE(view.Root(NODE_PAGES_ROOT), nullptr);
    EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), QStringList{"Menus"});
    // A project older than the global pages reads without their root, and
    // gets it back.
    theApp.m_nOriginalProjectVersion = 2018903;
    writeFile(t.file, QByteArray(t.bytes).replace("<TNode name=\"Global Pages\" type=\"272\"/>", ""));
    EXPECT_EQ(view.LoadTree(t.file), CFileView::TreeFileState::Read);
    EXPECT_NE(view.Root(NODE_GLOBAL_PAGES_ROOT), nullptr);
    // A file of an older program may lack the roots of what came after it;
    // it is read as it stands, its folders kept.
    theApp.m_nOriginalProjectVersion = 2018930;
    for (const char* root : {"<TNode name=\"Graph Variables\" type=\"1792\"/>",
                             "<TNode name=\"USB Access Lock\" type=\"1539\"/>"}) {
        SCOPED_TRACE(root);
        ASSERT_EQ(t.bytes.count(root), 1);
        writeFile(t.file, QByteArray(t.bytes).replace(root, ""));
        CFileView older("tree");
        EXPECT_EQ(older.LoadTree(t.file), CFileView::TreeFileState::Read);
        EXPECT_EQ(texts(older.Root(NODE_PAGES_ROOT)), QStringList{"Menus"});
    }
    theApp.m_nOriginalProjectVersion = originalVersion;
}

namespace {

using treetest::childKinds;
using treetest::olderTreeFile;

// Restores the stamp a project was opened with.
struct OriginalVersion {
    int kept = theApp.m_nOriginalProjectVersion;
    explicit OriginalVersion(int version) { theApp.m_nOriginalProjectVersion = version; }
    ~OriginalVersion() { theApp.m_nOriginalProjectVersion = kept; }
};

} // namespace

// A tree file of an older program lacks the roots of what came later: they
// are put back where a new project's tree has them, holding what the
// project has of their kind, and the user's folders stay. Saved so, the
// file reads as it stands once the project carries this program's stamp,
// never taken for damaged.
TEST(TreeFile, AnOlderFileGetsTheLaterRootsBackWhereANewTreeHasThem)
{
    const QStringList later{"64 Bit Number Variables", "Graph Variables", "Bitmap Variables", "USB Access Lock"};
    struct Case {
        const char* what;
        QStringList leftOut;
    };
    QList<Case> cases{{"all four missing", later}, {"none missing", {}}};
    for (const QString& root : later)
        cases.append({"one missing", {root}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + (": " + c.leftOut.join(", ")).toStdString());
        OpenProject o;
        OriginalVersion older(2018936);
        ASSERT_EQ(o.p.NewPage(), 0);
        writeFile(o.p.GetPagesDir() + "PG0000", "");
        ASSERT_NE(o.p.NewVpN64(), -1) << "a VP of a kind whose root may be missing";
        CFileView fresh("tree");
        fresh.BuildDefaultTree();
        QTreeWidgetItem* freshRoot = fresh.Tree()->topLevelItem(0);

        const QString file = o.p.GetProjectDir() + "Demo.xml";
        writeFile(file, olderTreeFile(c.leftOut));
        CFileView view("tree");
        QStringList lines;
        theApp.SetOutputSink([&](const QString& line) { lines << line; });
        ASSERT_EQ(view.LoadTree(file), CFileView::TreeFileState::Read);
        theApp.SetOutputSink({});
        EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        QTreeWidgetItem* root = view.Tree()->topLevelItem(0);
        EXPECT_EQ(childKinds(root), childKinds(freshRoot));
        EXPECT_EQ(childKinds(view.Root(NODE_VP_ROOT)), childKinds(fresh.Root(NODE_VP_ROOT)));
        EXPECT_EQ(texts(view.Root(NODE_VP_ROOT)), texts(fresh.Root(NODE_VP_ROOT)));
        EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), QStringList{"Menus"});
        EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)->child(0)), QStringList{"PG0000"});
        for (int kind : {NODE_VP64_ROOT, NODE_GRAPH_VP_ROOT, NODE_BITMAP_VP_ROOT, NODE_USB_LOCK})
            EXPECT_NE(view.Root(kind), nullptr) << kind;
        EXPECT_EQ(texts(view.Root(NODE_VP64_ROOT)),
                  c.leftOut.contains("64 Bit Number Variables") ? QStringList{"0x030000"} : QStringList{})
            << "a root put back holds the project's VPs of its kind; one read holds what the file gives";
        ASSERT_NE(view.Root(NODE_USB_LOCK), nullptr);
        EXPECT_EQ(view.Root(NODE_USB_LOCK)->text(0), "USB Access Lock");

        // The first save writes a whole tree: later opens read it as it
        // stands.
        ASSERT_TRUE(view.SaveTree(file));
        const QByteArray saved = readFile(file);
        for (const QString& name : later)
            EXPECT_TRUE(saved.contains(("<TNode name=\"" + name + "\" type=\"").toUtf8())) << name.toStdString();
        theApp.m_nOriginalProjectVersion = theApp.m_nFileVersionStamp;
        CFileView again("tree");
        QString why;
        EXPECT_EQ(again.LoadTree(file, &why), CFileView::TreeFileState::Read) << why.toStdString();
        EXPECT_EQ(texts(again.Root(NODE_PAGES_ROOT)), QStringList{"Menus"});
        EXPECT_EQ(childKinds(again.Root(NODE_VP_ROOT)), childKinds(fresh.Root(NODE_VP_ROOT)));
    }
}

// A file of this program's version always holds the 16-bit root: one
// without it is damaged, said in one line, and the root comes back with a
// node for every 16-bit VP of the project; the rest of the tree, folders
// and all, is read as it stands. A file of an older program gets the root
// and the nodes back without a line.
TEST(TreeFile, AFileWithoutThe16BitRootGetsItsVpsBack)
{
    const struct {
        const char* what;
        int version;
        bool told;
    } cases[] = {{"of this version", 2018941, true}, {"of an older program", 2018936, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenProject o;
        OriginalVersion version(c.version);
        ASSERT_EQ(o.p.NewPage(), 0);
        writeFile(o.p.GetPagesDir() + "PG0000", "");
        ASSERT_NE(o.p.NewVpN16(), -1);
        ASSERT_NE(o.p.NewVpN16(), -1);
        ASSERT_EQ(o.p.m_addressTable.RenameN16("0x080002", "0x080002-Speed"), 1);
        const QString file = o.p.GetProjectDir() + "Demo.xml";
        writeFile(file, olderTreeFile({}, false));
        CFileView view("tree");
        QStringList lines;
        o.p.m_bModified = 0;
        theApp.SetOutputSink([&](const QString& line) { lines << line; });
        ASSERT_EQ(view.LoadTree(file), CFileView::TreeFileState::Read);
        theApp.SetOutputSink({});
        EXPECT_EQ(texts(view.Root(NODE_VP16_ROOT)), (QStringList{"0x080000", "0x080002-Speed"}));
        EXPECT_EQ(texts(view.Root(NODE_VP_ROOT)).mid(0, 3),
                  (QStringList{"String Variables", "16 Bit Number Variables", "32 Bit Number Variables"}));
        EXPECT_EQ(texts(view.Root(NODE_PAGES_ROOT)), QStringList{"Menus"}) << "the rest is read as it stands";
        if (c.told) {
            EXPECT_EQ(lines, QStringList{"WARNING:The tree file " + o.p.SavedPath(file) +
                                         " is damaged (its root node \"16 Bit Number Variables\" is missing): the "
                                         "root was put back with every VP of its kind the project holds; the folders "
                                         "it held and their order are lost"});
            EXPECT_TRUE(o.p.m_bModified) << "the save prompt offers to keep the repaired tree";
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }
}

// Every single-bit flip of the "<" that opens or closes a node of a saved
// tree is told as damage: none reads as a tree without that node.
TEST(TreeFile, EveryBitFlipOfATagOpenerIsDamage)
{
    SavedTree t;
    int flips = 0;
    CFileView view("tree");
    for (qsizetype i = t.bytes.indexOf('<'); i >= 0; i = t.bytes.indexOf('<', i + 1)) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray flipped = t.bytes;
            flipped[i] = char(flipped[i] ^ (1 << bit));
            const QString file = t.file + QString::number(flips);
            writeFile(file, flipped);
            ASSERT_EQ(view.LoadTree(file), CFileView::TreeFileState::Damaged)
                << "byte " << i << " bit " << bit << ": " << flipped.mid(i, 40).toStdString();
            QFile::remove(file);
            ++flips;
        }
    }
    EXPECT_EQ(flips, 8 * t.bytes.count('<'));
}

} // namespace tree_file_test
