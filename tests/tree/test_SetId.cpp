// Set ID of icons, page pictures and pages: the entry, its files, its node
// and every reference in open and stored pages take the new number; a
// number the tree shows is refused with nothing changed.
#include "TreeTestSupport.h"

#include "dialogs/CDlgInputNumber.h"
#include "dialogs/CDlgTips.h"
#include "page/ElementType.h"

#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace set_id_test {

using namespace treetest;

namespace {

// The user: Continue on the warning, `number` typed into the New ID
// dialog. The dialogs shown are logged.
struct NewIdUser {
    QString number;
    // Kept in the order of appearance, so a test can check both whether the warning came and that
    // it came before the number dialog.
    std::vector<QString> shown;
    // Called for each modal dialog. Tests install it through std::ref, so the log is filled in
    // their own object and not in a copy held by onModal.
    int operator()(QDialog* d)
    {
        if (dynamic_cast<CDlgTips*>(d)) {
            shown.push_back("tips");
            return IDOK;
        }
        auto* input = dynamic_cast<CDlgInputNumber*>(d);
        if (!input)
            return IDCANCEL;
        shown.push_back("new id");
        input->show();
        input->NumberEdit()->setText(number);
        input->OnOk();
        // A number the dialog refuses leaves a result other than IDOK, which is passed on as a
        // cancel, so the command ends instead of asking again.
        return input->result() == IDOK ? IDOK : IDCANCEL;
    }
};

// Saves a plain picture under the given name plus .png. That name becomes the part after the
// number: sky added as the fourth picture is DP0003-sky.
QString picture(TreeProject& t, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = t.dir.file(name + ".png");
    image.save(path);
    return path;
}

// Makes a new touch key for a caller to append to a page. Picture tests set the icon and page
// tests set the target; the one not under test stays None.
CPageElement* touchKeyWithIcon(const QString& icon, const QString& target = "None")
{
    auto* e = new CPageElement;
    e->m_elementType = kTypeTouchKey;
    e->m_strIcon = icon;
    e->m_strTarget = target;
    e->m_rect = CRect(0, 0, 40, 20);
    return e;
}

// Writes the page's file anew with at most one element; a null element gives a page without any.
// The ASSERT inside leaves this helper and not the calling test, and it needs the void return
// type.
void storePage(TreeProject& t, const QString& key, CPageElement* element)
{
    CWorkArea page;
    page.m_strPageName = key;
    if (element)
        page.m_elementTable.GetElementList().append(element);
    ASSERT_TRUE(StorePageFile(t.pagePath(key), t.p.m_config.m_nProjectVersion, page));
}

// Reads the page from its file each time, so it shows what was stored and not what an open
// document holds. A page that cannot be read, or has no elements, gives a question mark, which
// matches no icon name.
QString firstIconOf(TreeProject& t, const QString& key)
{
    CWorkArea page;
    if (!t.readPage(t.pagePath(key), page) || page.m_elementTable.GetElementList().isEmpty())
        return "?";
    return page.m_elementTable.GetElementList().front()->m_strIcon;
}

} // namespace

// Renumbers picture 3 to 12 while one open page and one stored page refer to it and another stored
// page refers to a different picture.
TEST(SetId, APagePictureTakesItsNewNumberInOpenAndStoredPages)
{
    TreeProject t;
    // The flag is static and thus shared by the tests, so it is set here and not taken as some
    // earlier test left it.
    CDlgTips::s_bShowChangeIdWarning = 1;
    // The pictures get the numbers 0 to 3 in this order, which makes sky DP0003.
    for (const char* name : {"a", "b", "c", "sky"}) {
        ASSERT_GE(t.p.AddBkgImage(picture(t, name, QSize(480, 272))), 0);
    }
    // The nodes as an import leaves them.
    QTreeWidgetItem* backgrounds = t.root(NODE_BACKGROUNDS_ROOT);
    // takeChildren only detaches the items, so they are deleted here before the nodes are added by
    // hand.
    qDeleteAll(backgrounds->takeChildren());
    for (const char* text : {"DP0000-a", "DP0001-b", "DP0002-c", "DP0003-sky"})
        addNode(backgrounds, text, NODE_BACKGROUND);
    t.newPages(3);
    storePage(t, "PG0001", touchKeyWithIcon("DP0003-sky"));
    storePage(t, "PG0002", touchKeyWithIcon("DP0001-b"));
    // A page that does not refer to the picture is not written again.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    {
        // The time can be set only on an open file. The block closes it again before the command
        // works on the pages.
        QFile f(t.pagePath("PG0002"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Page 0 is open, its reference only in memory.
    ASSERT_EQ(t.view->OpenPageDocument(t.pagePath("PG0000"), "PG0000", t.root(NODE_PAGES_ROOT)->child(0)), 0);
    // This reference is never saved by the test, so a renumbering that went through the page files
    // alone would miss it.
    CWorkArea* open = theApp.GetPageDocuments().front()->GetWorkArea();
    open->m_elementTable.GetElementList().append(touchKeyWithIcon("DP0003-sky"));

    // The typed number is padded to four digits in the new key: 12 gives DP0012.
    NewIdUser user{"12"};
    t.onModal = std::ref(user);
    t.select(childWithText(backgrounds, "DP0003-sky"));
    t.p.m_bModified = 0;
    t.view->OnSetPictureId();
    EXPECT_EQ(user.shown, (std::vector<QString>{"tips", "new id"}));
    EXPECT_EQ(texts(backgrounds), (QStringList{"DP0000-a", "DP0001-b", "DP0002-c", "DP0012-sky"}));
    EXPECT_EQ(t.tree()->currentItem()->text(0), "DP0012-sky");
    EXPECT_EQ(CFileView::KindOf(t.tree()->currentItem()), NODE_BACKGROUND);
    EXPECT_EQ(t.p.GetBkgImageFileName("DP0012"), "DP0012-sky");
    EXPECT_TRUE(QFileInfo(t.p.GetBkgImagesDir() + "DP0012-sky.bmp").isFile());
    EXPECT_FALSE(QFileInfo::exists(t.p.GetBkgImagesDir() + "DP0003-sky.bmp"));
    EXPECT_EQ(open->m_elementTable.GetElementList().front()->m_strIcon, "DP0012-sky");
    EXPECT_EQ(firstIconOf(t, "PG0001"), "DP0012-sky");
    EXPECT_EQ(firstIconOf(t, "PG0002"), "DP0001-b");
    // The untouched time shows that PG0002, which refers to DP0001-b, was not written again.
    EXPECT_EQ(QFileInfo(t.pagePath("PG0002")).lastModified(), old);
    EXPECT_TRUE(t.p.m_bModified);
}

// Tries two numbers the dialog itself must refuse: 1000, the first one past the range, and 3,
// which the page already has.
TEST(SetId, TheNewIdDialogRefusesTheOldNumberAndTooLargeOnes)
{
    TreeProject t;
    CDlgTips::s_bShowChangeIdWarning = 0;
    t.newPages(4);
    QTreeWidgetItem* page = childWithText(t.root(NODE_PAGES_ROOT), "PG0003");
    std::vector<QString> shown;
    for (const char* typed : {"1000", "3"}) {
        // Made anew for each number, so its log is copied out before the object goes at the end of
        // the round; the next round points onModal to its own.
        NewIdUser user{typed};
        t.onModal = std::ref(user);
        t.select(page);
        t.view->OnSetPageId();
        shown.insert(shown.end(), user.shown.begin(), user.shown.end());
    }
    // The warning is off: straight to the New ID dialog.
    EXPECT_EQ(shown, (std::vector<QString>{"new id", "new id"}));
    EXPECT_EQ(t.boxes, (std::vector<QString>{"ID value must be less than 1000", "Error :ID 3 has been existed"}));
    EXPECT_EQ(page->text(0), "PG0003");
    EXPECT_TRUE(QFileInfo(t.pagePath("PG0003")).isFile());
    // Puts the shared warning flag back on for tests that run later.
    CDlgTips::s_bShowChangeIdWarning = 1;
}

// The wanted number 1 belongs to an icon one level down, so a search of the root's direct children
// would not find it.
TEST(SetId, ANumberShownInASubFolderIsRefusedAndNothingChanges)
{
    TreeProject t;
    for (const char* name : {"a", "b"})
        ASSERT_GE(t.p.AddIcon(picture(t, name, QSize(16, 16))), 0);
    QTreeWidgetItem* icons = t.root(NODE_ICONS_ROOT);
    QTreeWidgetItem* icon = addNode(icons, "DI0000-a", NODE_ICON);
    QTreeWidgetItem* folder = addNode(icons, "Folder", NODE_ICON_FOLDER);
    addNode(folder, "DI0001-b", NODE_ICON);
    t.newPages(1);
    // A stored page refers to the icon, which lets the test see that the refusal came before any
    // page was rewritten.
    storePage(t, "PG0000", touchKeyWithIcon("DI0000-a"));
    NewIdUser user{"1"};
    t.onModal = std::ref(user);
    t.select(icon);
    t.p.m_bModified = 0;
    t.view->OnSetIconId();
    // Icons never show the warning.
    EXPECT_EQ(user.shown, std::vector<QString>{"new id"});
    // This refusal comes from the command after the number dialog, not from the dialog, and it
    // goes to both the output and a message box.
    EXPECT_TRUE(t.hasLine("ERROR:Setting failed! ID 1 has been existed."));
    EXPECT_EQ(t.boxes, std::vector<QString>{"ERROR:Setting failed! ID 1 has been existed."});
    EXPECT_EQ(icon->text(0), "DI0000-a");
    // Both entries must still have their names: neither was moved, and the one that held number 1
    // was not pushed out.
    EXPECT_EQ(t.p.GetIconBmpFileName("DI0000"), "DI0000-a.bmp");
    EXPECT_EQ(t.p.GetIconBmpFileName("DI0001"), "DI0001-b.bmp");
    EXPECT_EQ(firstIconOf(t, "PG0000"), "DI0000-a");
    EXPECT_FALSE(t.p.m_bModified);
}

// The counterpart of the refusal above: number 1 is taken in the table, but no node shows it, so
// the renumbering may have it.
TEST(SetId, AnEntryTheTreeDoesNotShowGivesWayToTheRenumbering)
{
    TreeProject t;
    for (const char* name : {"a", "b"})
        ASSERT_GE(t.p.AddIcon(picture(t, name, QSize(16, 16))), 0);
    // DI0001 is in the table but no node shows it.
    QTreeWidgetItem* icon = addNode(t.root(NODE_ICONS_ROOT), "DI0000-a", NODE_ICON);
    NewIdUser user{"1"};
    t.onModal = std::ref(user);
    t.select(icon);
    t.view->OnSetIconId();
    EXPECT_EQ(texts(t.root(NODE_ICONS_ROOT)), QStringList{"DI0001-a"});
    EXPECT_EQ(t.p.GetIconBmpFileName("DI0001"), "DI0001-a.bmp");
    // Two icons were added and one is left: the hidden DI0001-b was removed, not given another
    // number.
    EXPECT_EQ(t.p.GetIconCount(), 1);
    EXPECT_TRUE(t.lines.empty() || !t.hasLine("ERROR:Setting failed! ID 1 has been existed."));
}

// Moves the page Main from 1 to 7. Links hold the full name with the title, so PG0001-Main must
// become PG0007-Main in the open page, in the stored page and inside the moved file itself.
TEST(SetId, APageRenumberRewritesLinksTitlesAndTheStoredName)
{
    TreeProject t;
    CDlgTips::s_bShowChangeIdWarning = 1;
    t.newPages(3);
    QTreeWidgetItem* pages = t.root(NODE_PAGES_ROOT);
    // PG0001 is "Main"; PG0000 (open) and PG0002 (stored) link to it.
    ASSERT_TRUE(t.p.RenamePage("PG0001", "PG0001-Main"));
    // The title is kept in three places, the project's table, the node and the page file, so the
    // test sets each of them before the renumbering.
    childWithText(pages, "PG0001")->setText(0, "PG0001-Main");
    CWorkArea main;
    main.m_strPageName = "PG0001-Main";
    ASSERT_TRUE(StorePageFile(t.pagePath("PG0001"), t.p.m_config.m_nProjectVersion, main));
    storePage(t, "PG0002", touchKeyWithIcon("None", "PG0001-Main"));
    ASSERT_EQ(t.view->OpenPageDocument(t.pagePath("PG0000"), "PG0000", childWithText(pages, "PG0000")), 0);
    CWorkArea* open = theApp.GetPageDocuments().front()->GetWorkArea();
    open->m_elementTable.GetElementList().append(touchKeyWithIcon("None", "PG0001-Main"));

    NewIdUser user{"7"};
    t.onModal = std::ref(user);
    t.select(childWithText(pages, "PG0001-Main"));
    t.view->OnSetPageId();
    EXPECT_EQ(user.shown, (std::vector<QString>{"tips", "new id"}));
    // The moved page now stands after PG0002; its old place was between PG0000 and PG0002.
    EXPECT_EQ(texts(pages), (QStringList{"PG0000", "PG0002", "PG0007-Main"}));
    EXPECT_EQ(t.p.GetPageName("PG0007"), "PG0007-Main");
    // -1 means that the project no longer knows the old key.
    EXPECT_EQ(t.p.GetPageId("PG0001"), -1);
    EXPECT_FALSE(QFileInfo::exists(t.pagePath("PG0001")));
    CWorkArea moved;
    ASSERT_TRUE(t.readPage(t.pagePath("PG0007"), moved));
    EXPECT_EQ(moved.m_strPageName, "PG0007-Main");
    EXPECT_EQ(open->m_elementTable.GetElementList().front()->m_strTarget, "PG0007-Main");
    CWorkArea linking;
    ASSERT_TRUE(t.readPage(t.pagePath("PG0002"), linking));
    EXPECT_EQ(linking.m_elementTable.GetElementList().front()->m_strTarget, "PG0007-Main");

    // Cancel on the warning changes nothing.
    t.onModal = [](QDialog*) { return IDCANCEL; };
    // The handler now cancels any dialog, and with the warning still switched on that is the first
    // one to appear.
    t.select(childWithText(pages, "PG0007-Main"));
    t.view->OnSetPageId();
    EXPECT_EQ(texts(pages), (QStringList{"PG0000", "PG0002", "PG0007-Main"}));
}

} // namespace set_id_test
