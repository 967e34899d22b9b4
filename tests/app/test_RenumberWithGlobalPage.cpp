// Set ID of an icon, a page picture or a page in a project with a global
// page, met through the main window: the global page, open or closed,
// takes the new number, and F7 compiles its records in "PAGES.BIN" under
// it on every page of its range; a renumbered page takes the range with
// it, or a line names the global page that no longer covers it.
#include "MainWindowTesting.h"
#include "ScriptedUser.h"
#include "SetIdDialogs.h"

#include "canvas/CWorkArea.h"
#include "dialogs/CDlgTips.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "tree/CFileView.h"

#include "../build/PagesBinDecoder.h"

#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace renumber_with_global_page_test {

namespace {

// Record types and fields of "PAGES.BIN", from the file's tables.
constexpr uint16_t kPageRecord = 0xE001;      // +16 the page picture's number
constexpr uint16_t kTouchKeyRecord = 0xE002;  // +50 the pressed icon, +120 the target page
constexpr uint16_t kStaticIconRecord = 0xE008; // +26 the icon's number

// The global page's own elements, told apart by their numbers.
constexpr int kGlobalIcon = 41;
constexpr int kGlobalKey = 42;

// The node of that text below `item`, or null.
QTreeWidgetItem* nodeOf(QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
        if (QTreeWidgetItem* found = nodeOf(item->child(i), text))
            return found;
    }
    return nullptr;
}

QString writePicture(const QString& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path) ? path : QString();
}

// What F7 compiled of the global page: the pages its records are on and,
// on each, what they name.
struct CompiledGlobalPage {
    std::set<int> pages;
    std::map<int, int> icon, keyIcon, target, picture;
};

CompiledGlobalPage compiledGlobalPage(const pagesbin::File& file)
{
    CompiledGlobalPage out;
    std::map<int, int> pageRecords;
    for (const pagesbin::Record& r : file.records) {
        if (r.type() == kStaticIconRecord && r.id() == kGlobalIcon) {
            out.pages.insert(r.page());
            out.icon[r.page()] = r.u16(26);
        } else if (r.type() == kTouchKeyRecord && r.id() == kGlobalKey) {
            out.keyIcon[r.page()] = r.u16(50);
            out.target[r.page()] = r.u16(120);
        } else if (r.type() == kPageRecord && ++pageRecords[r.page()] == 2) {
            // The pages are compiled first, then the global pages.
            out.picture[r.page()] = r.u16(16);
        }
    }
    return out;
}

// The main window with a project "Demo" of two pages, an icon DI0000-arrow,
// a page picture DP0000-sky and a global page GPG000(0,1), made through
// the tree, whose elements name all three: a static icon, and a touch key
// with the icon as its pressed look that goes to PG0001, over the picture.
struct GlobalPageProject {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    CFileView& tree = *frame->m_wndFileView;
    QString typedId;
    QuietCompile quiet;

    GlobalPageProject()
    {
        CDlgTips::s_bShowChangeIdWarning = 1;
        // Continue on the Change ID warning, the number typed into New ID.
        user.onOtherModal = [this](QDialog& d) { return AnswerSetIdDialogs(d, typedId); };
    }

    void run(int root, UINT command)
    {
        tree.Tree()->setCurrentItem(tree.Root(root));
        tree.OnCommand(command);
    }
    void make()
    {
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        run(NODE_PAGES_ROOT, 32800);
        user.openFileLists = {{writePicture(f.dir.path() + "arrow.bmp", 16, 16, Qt::red)}};
        run(NODE_ICONS_ROOT, 32830);
        user.openFileLists = {{writePicture(f.dir.path() + "sky.bmp", 800, 480, Qt::cyan)}};
        run(NODE_BACKGROUNDS_ROOT, 32842);
        run(NODE_GLOBAL_PAGES_ROOT, 33148);
        ASSERT_TRUE(nodeOf(tree.Root(NODE_ICONS_ROOT), "DI0000-arrow"));
        ASSERT_TRUE(nodeOf(tree.Root(NODE_BACKGROUNDS_ROOT), "DP0000-sky"));
        ASSERT_TRUE(nodeOf(tree.Root(NODE_GLOBAL_PAGES_ROOT), "GPG000(0,1)"));
        CWorkArea* global = theApp.FindPageWorkArea("GPG000");
        ASSERT_TRUE(global);
        global->SetBackgroundImage("DP0000-sky", false);
        auto* icon = new CPageElement;
        icon->m_elementType = kTypeStaticIcon;
        icon->m_elementID = kGlobalIcon;
        icon->m_strIcon = "DI0000-arrow";
        icon->m_rect = CRect(10, 10, 26, 26);
        auto* key = new CPageElement;
        key->m_elementType = kTypeTouchKey;
        key->m_elementID = kGlobalKey;
        key->m_uPressType = 2;
        key->m_strIcon = "DI0000-arrow";
        key->m_strTarget = "PG0001";
        key->m_rect = CRect(40, 10, 80, 30);
        global->m_elementTable.GetElementList() << icon << key;
        ASSERT_TRUE(openProject().SavePageDocuments());
    }
    void closePages()
    {
        openProject().ClosePageDocuments();
        settle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(theApp.FindPageWorkArea("GPG000"), nullptr);
    }
    // Set ID on the node of that text under the root.
    void setId(int root, UINT command, const QString& node, int number)
    {
        QTreeWidgetItem* item = nodeOf(tree.Root(root), node);
        ASSERT_TRUE(item) << node.toStdString();
        tree.Tree()->setCurrentItem(item);
        typedId = QString::number(number);
        tree.OnCommand(command);
    }
    // F7; the lines it printed and what it compiled of the global page.
    CompiledGlobalPage compile(QStringList* lines)
    {
        const qsizetype before = CommandsFixture::outputLines(*frame).size();
        frame->Router().Route(33058);
        *lines = CommandsFixture::outputLines(*frame).mid(before);
        const pagesbin::File file =
            pagesbin::decode(testsupport::readFile(openProject().GetModuleOutputDir() + "PAGES.BIN"));
        EXPECT_TRUE(file.ok) << file.error.toStdString();
        return compiledGlobalPage(file);
    }
};

} // namespace

// Each resource renumbered with the global page open or closed: after F7
// the global page's records, on every page it covers, name the new numbers.
TEST(RenumberWithGlobalPage, TheCompiledGlobalPageNamesTheNewNumbers)
{
    enum Kind { Icon, Picture, Page };
    const struct Case {
        const char* what;
        Kind kind;
        bool open;
    } cases[] = {
        {"an icon, the global page closed", Icon, false},
        {"an icon, the global page open", Icon, true},
        {"a page picture, the global page closed", Picture, false},
        {"a page picture, the global page open", Picture, true},
        {"a page, the global page closed", Page, false},
        {"a page, the global page open", Page, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalPageProject t;
        ASSERT_NO_FATAL_FAILURE(t.make());
        if (!c.open)
            ASSERT_NO_FATAL_FAILURE(t.closePages());
        int icon = 0, picture = 0, target = 1;
        std::set<int> pages{0, 1};
        switch (c.kind) {
        case Icon:
            ASSERT_NO_FATAL_FAILURE(t.setId(NODE_ICONS_ROOT, 33022, "DI0000-arrow", 5));
            // Another icon takes the number given up.
            t.user.openFileLists = {{writePicture(t.f.dir.path() + "other.bmp", 16, 16, Qt::blue)}};
            t.run(NODE_ICONS_ROOT, 32830);
            ASSERT_TRUE(nodeOf(t.tree.Root(NODE_ICONS_ROOT), "DI0000-other"));
            icon = 5;
            break;
        case Picture:
            ASSERT_NO_FATAL_FAILURE(t.setId(NODE_BACKGROUNDS_ROOT, 33041, "DP0000-sky", 12));
            picture = 12;
            break;
        case Page:
            ASSERT_NO_FATAL_FAILURE(t.setId(NODE_PAGES_ROOT, 33043, "PG0001", 7));
            target = 7;
            pages = {0, 7};
            // The range follows the page, as the tree and the line show.
            EXPECT_TRUE(nodeOf(t.tree.Root(NODE_GLOBAL_PAGES_ROOT), "GPG000(0,7)"));
            EXPECT_TRUE(CommandsFixture::outputLines(*t.frame)
                            .contains("> The global page GPG000(0,1) becomes GPG000(0,7): its range follows the page "
                                      "PG0001, renumbered to PG0007"))
                << CommandsFixture::outputLines(*t.frame).join('\n').toStdString();
            break;
        }
        QStringList lines;
        const CompiledGlobalPage compiled = t.compile(&lines);
        EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
        EXPECT_EQ(compiled.pages, pages) << "the global page on every page it covers";
        for (int n : pages) {
            SCOPED_TRACE(n);
            EXPECT_EQ(compiled.icon.count(n) ? compiled.icon.at(n) : -1, icon);
            EXPECT_EQ(compiled.keyIcon.count(n) ? compiled.keyIcon.at(n) : -1, icon);
            EXPECT_EQ(compiled.target.count(n) ? compiled.target.at(n) : -1, target);
            EXPECT_EQ(compiled.picture.count(n) ? compiled.picture.at(n) : -1, picture);
        }
        EXPECT_TRUE(QFileInfo(openProject().GetModuleOutputDir() + QString::asprintf("DP%04d.bin", picture)).isFile())
            << "the global page's picture counts as used";
    }
}

// A page renumbered away from the pages a global page's range can reach:
// the range stays, a line at Set ID names the global page that no longer
// covers it, and F7 compiles the global page on the other pages only.
TEST(RenumberWithGlobalPage, ARangeThatCannotFollowIsSaidSo)
{
    GlobalPageProject t;
    ASSERT_NO_FATAL_FAILURE(t.make());
    // Pages 2 and 3 lie between the range and the new number.
    t.run(NODE_PAGES_ROOT, 32800);
    t.run(NODE_PAGES_ROOT, 32800);
    ASSERT_TRUE(nodeOf(t.tree.Root(NODE_PAGES_ROOT), "PG0003"));
    ASSERT_NO_FATAL_FAILURE(t.closePages());
    const qsizetype before = CommandsFixture::outputLines(*t.frame).size();
    ASSERT_NO_FATAL_FAILURE(t.setId(NODE_PAGES_ROOT, 33043, "PG0001", 7));
    EXPECT_EQ(CommandsFixture::outputLines(*t.frame).mid(before),
              QStringList{"> WARNING:The global page GPG000(0,1) no longer covers the page PG0007 (renumbered from "
                          "PG0001): its range cannot take the new number without covering other pages, so that page "
                          "no longer shows its elements"});
    EXPECT_TRUE(nodeOf(t.tree.Root(NODE_GLOBAL_PAGES_ROOT), "GPG000(0,1)"));
    QStringList lines;
    const CompiledGlobalPage compiled = t.compile(&lines);
    EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
    EXPECT_EQ(compiled.pages, std::set<int>{0});
    EXPECT_EQ(compiled.target.count(0) ? compiled.target.at(0) : -1, 7) << "the key still goes to the page";
}

} // namespace renumber_with_global_page_test
