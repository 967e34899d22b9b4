// "Font Setting" and its pages on a project in a test folder: the tabs a
// model gets, the context menu of every kind of row, Select and Build/Edit
// with the partner row and the companion prompt, a new name carried into
// the stored pages, Remove refused while an open, a stored or a global
// page uses the font, the files a removed user font takes with it, the
// TrueType import, and the keys that close the dialog and those that do not.
#include "canvas/PageFile.h"
#include "dialogs/CDlgFont.h"
#include "dialogs/CDlgFontChoice.h"
#include "dialogs/CDlgFontExt.h"
#include "dialogs/CDlgFontExt3.h"
#include "dialogs/CDlgFontMake2.h"
#include "dialogs/CDlgFontMaker.h"
#include "dialogs/CDlgFontTab.h"
#include "fw/sys/ProgramFolder.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "script/dialogs/CExListCtrl.h"

#include "../app/FakePageDocument.h"
#include "DialogTestSupport.h"
#include "FakeMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

namespace font_setting_test {

using testsupport::readFile;
using testsupport::writeFile;
using Item = CFontPage::MenuItem;

namespace {

constexpr const char* kPlainModel = "LM480x272-07";   // no system fonts, no TrueType
constexpr const char* kSysFontModel = "LM800x480-01";  // the module's system fonts
constexpr const char* kTrueTypeModel = "LM480x272-12"; // TrueType at rotation 0 only

// Each name reads as height, character set, face, then width by height, so "24_ASCII_Demo (12x24)"
// is 24 dots high and 12 wide. Slots, rows and page elements are all compared by this full text,
// and the fixture puts a file of the same name plus ".bin" in the project font folder.
const QString kDemo24 = QStringLiteral("24_GB2312_Demo (24x24)");
const QString kOther24 = QStringLiteral("24_GB2312_Other (24x24)");
const QString kAscii12 = QStringLiteral("24_ASCII_Demo (12x24)");
const QString kAscii8 = QStringLiteral("16_ASCII_Demo (8x16)");
const QString kNumber = QStringLiteral("32_NUM_Demo (24x32)");

// An open project in a test folder with two pages and a global page, the
// font library's slots fresh (no default fonts), a few font files in the
// project font folder, and a recording main window. Message boxes are
// logged and answered with `answer`; the font choice picks `choices` in
// order (an empty text cancels it); the builders are answered by `onBuild`.
struct FontSettingProject {
    // Declared first so that it is destroyed last: the members below and the destructor body still
    // work on a project that lies in this folder.
    testsupport::TempFolder dir;
    testsupport::ConfigHome config;
    CProjectManager& p = theApp.m_projectManager;
    CFontLibrary& fonts = theApp.m_fontLibrary;
    FakeMainWindow window;
    QStringList boxes;
    // Given only to Yes/No boxes; a box of any other type is answered with IDOK.
    int answer = IDYES;
    QStringList choices;
    // The font choices run: "kind WxH".
    QStringList choiceRuns;
    QString openPath;
    // Stands in for running a modal dialog other than the font choice. It may write the builder's
    // result fields before it returns the dialog's result code.
    std::function<int(QDialog*)> onBuild;
    // Read while the members are initialised, before the constructor body puts the test's model in
    // its place. The destructor writes it back, because the configuration belongs to the global
    // project manager and outlives the fixture.
    const QString savedModel = p.m_config.m_strDeviceModel;

    // Puts the global application into a known state. The location, work folder and project name
    // are set before the project folders are created, and the model and rotation are in place
    // before the font tables are filled and before a test builds its dialog. As this state is
    // global, only one fixture may be alive at a time; tests with several cases build one in each
    // turn of the loop.
    explicit FontSettingProject(const QString& model = kPlainModel, int rotation = 0)
    {
        theApp.m_Multilingual.SetLanguage(0);
        theApp.m_editorState.m_nLanguage = 0;
        fw::SetProgramFolder(dir.path() + "bin/");
        QDir().mkpath(dir.path() + "bin/Font");
        p.Reset();
        p.m_strLocation = dir.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        p.m_strProjectName = QStringLiteral("Demo");
        p.CreateProjectFolders();
        p.m_nScreenWidth = 800;
        p.m_nScreenHeight = 480;
        p.m_nRotation = rotation;
        p.m_bLoaded = 1;
        p.m_config.m_strDeviceModel = model;
        p.NewPage();
        p.NewPage();
        p.NewGlobalPage();
        // Cleared after the pages are added, so a 1 seen later comes from the command under test.
        p.m_bModified = 0;
        fonts.FillSystemFonts();
        fonts.FillModuleFonts();
        fonts.FillUserFontSlots();
        fonts.FillExtFontSlots();
        // The tests look at font names and not at glyphs here, so 64 filler bytes are enough to
        // have each font offered by the choice dialog.
        for (const QString& name : {kDemo24, kOther24, kAscii12, kAscii8, kNumber})
            writeFile(fontFolder() + name + ".bin", QByteArray(64, '\x5A'));
        theApp.SetMainWindowLink(&window);
        theApp.SetOutputSink([](const QString&) {});
        // Takes the place of real message boxes, file dialogs and modal loops, so a test runs
        // without a user. It captures this fixture, which is why the destructor has to take it out
        // again.
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            switch (r.kind) {
            case fw::DialogKind::MessageBox:
                // Logged as "caption|text", or as the bare text when there is no caption. The
                // tests compare this exact form, as in "Select ASCII font|Please select an ASCII
                // font."
                boxes << (r.caption.isEmpty() ? r.text : r.caption + "|" + r.text);
                // The low four bits of a message box type hold its set of buttons; icon and
                // default button flags lie above them and must not disturb the comparison.
                a.result = (r.type & 0xF) == MB_YESNO ? answer : IDOK;
                break;
            case fw::DialogKind::OpenFile: a.path = openPath; break;
            case fw::DialogKind::Modal:
                if (auto* choice = dynamic_cast<CDlgFontChoice*>(r.dialog))
                    a.result = choose(*choice);
                else if (onBuild)
                    a.result = onBuild(r.dialog);
                break;
            default: break;
            }
            return a;
        });
    }
    // Undoes the constructor on the global objects. The page documents are unregistered while they
    // still exist, since the application holds plain pointers to them, and the hook and window
    // link go before the members they refer to are destroyed.
    ~FontSettingProject()
    {
        for (auto& d : documents)
            theApp.RemovePageDocument(d.get());
        fw::SetDialogHook({});
        theApp.SetOutputSink({});
        theApp.SetMainWindowLink(nullptr);
        p.Reset();
        fonts.Reset();
        p.m_config.m_strDeviceModel = savedModel;
        fw::SetProgramFolder(QString());
    }

    // Plays the user in the font choice. The hook replaces the modal run, so the list has to be
    // filled by calling OnInitDialog here. A name that the list does not offer counts as a cancel,
    // so a mistake in a test shows up as a font that was not assigned.
    int choose(CDlgFontChoice& choice)
    {
        choice.OnInitDialog();
        // Logs the font kind and the word "listed" when at least one font was offered, for example
        // "512 listed"; with an empty list the entry ends after the space.
        choiceRuns << QStringLiteral("%1 %2").arg(choice.GetFontKind()).arg(choice.FontList()->count() ? "listed" : "");
        // Each run uses up one entry, so a test lists its picks in the order the dialogs open.
        // Once the entries are gone, every further choice is cancelled.
        const QString name = choices.isEmpty() ? QString() : choices.takeFirst();
        if (name.isEmpty())
            return IDCANCEL;
        const auto found = choice.FontList()->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            return IDCANCEL;
        choice.FontList()->setCurrentItem(found.front());
        choice.OnBnClickedSelect();
        return choice.result();
    }

    QString fontFolder() const { return dir.path() + "Demo_1.tmp/Resource/Font/"; }
    QString pagePath(const QString& key) { return p.GetPagesDir() + key; }
    QString globalPagePath(const QString& key) { return p.GetGlobalPagesDir() + key; }
    uint32_t version() const { return p.m_config.m_nProjectVersion; }

    // A stored page whose one element names the font.
    void storePage(const QString& path, const QString& font)
    {
        CWorkArea page;
        auto* e = new CPageElement;
        e->m_elementType = kTypeStaticString;
        e->m_strFont = font;
        e->m_rect = CRect(0, 0, 80, 24);
        page.m_elementTable.GetElementList().append(e);
        ASSERT_TRUE(StorePageFile(path, version(), page));
    }
    // The font the first element of a stored page names.
    QString storedFont(const QString& path)
    {
        CWorkArea page;
        // A page that cannot be loaded, or has no element, gives a text that no font in these
        // tests has, so the caller's comparison fails with a readable message. An ASSERT cannot be
        // used here because the function returns a value.
        if (!LoadPageFile(path, version(), page) || page.m_elementTable.GetElementList().isEmpty())
            return QStringLiteral("<unreadable>");
        return page.m_elementTable.GetElementList().front()->m_strFont;
    }
    // Page PG0000 open, with one element that names the font.
    void openPage(const QString& font)
    {
        auto* e = new CPageElement;
        e->m_elementType = kTypeStaticString;
        e->m_strFont = font;
        e->m_rect = CRect(0, 0, 80, 24);
        openArea.m_elementTable.GetElementList().append(e);
        documents.push_back(std::make_unique<FakePageDocument>("PG0000", &openArea));
        theApp.AddPageDocument(documents.back().get());
    }

    CWorkArea openArea;
    // Declared after openArea so that the documents are destroyed before the work area they point
    // to.
    std::vector<std::unique_ptr<FakePageDocument>> documents;
};

// Low byte first, so "24" becomes 32 00 34 00 in hexadecimal. It plants a font name as raw bytes
// in a file that is not a valid page.
QByteArray utf16Le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
    return bytes;
}

// Finds the first row from the top whose ID column shows the number, or -1. Tests go by ID because
// the row of a slot depends on the model: system fonts, where there are any, come before the
// slots.
int rowOfId(const CExListCtrl& list, int id)
{
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.GetItemText(r, 0) == QString::number(id))
            return r;
    return -1;
}

void selectId(CFontPage& page, int id) { page.List()->selectRow(rowOfId(*page.List(), id)); }

QString nameOf(CDlgFont& page, int id) { return page.List()->GetItemText(rowOfId(*page.List(), id), 4); }

// Keeps the separators, so a comparison checks the layout of the menu as well as its commands.
std::vector<int> commandsOf(const std::vector<Item>& items)
{
    std::vector<int> out;
    for (const Item& i : items)
        out.push_back(i.command);
    return out;
}

constexpr int S = CFontPage::kCommandSelect, B = CFontPage::kCommandBuild, R = CFontPage::kCommandRemove,
              L = CFontPage::kSeparator;

} // namespace

TEST(FontSetting, TabsFollowTheModel)
{
    const struct {
        const char* model;
        int rotation;
        // The TrueType tab needs both the model and rotation 0: the same model has two tabs at 90
        // degrees and three at 0.
        int tabs;
    } cases[] = {{kPlainModel, 0, 2}, {kTrueTypeModel, 90, 2}, {kTrueTypeModel, 0, 3}};
    for (const auto& c : cases) {
        // A new project for each case. The dialog is declared after it and so is destroyed first,
        // while the project and its settings still stand.
        FontSettingProject f(c.model, c.rotation);
        CDlgFontTab dialog;
        ASSERT_EQ(dialog.Tabs()->count(), c.tabs) << c.model << " " << c.rotation;
        EXPECT_EQ(dialog.TrueTypePage() != nullptr, c.tabs == 3);
        EXPECT_EQ(dialog.windowTitle(), "Font Setting");
        EXPECT_EQ(dialog.Tabs()->tabText(0), "Font Config < 1 >");
        EXPECT_EQ(dialog.Tabs()->tabText(1), "Font Config < 2 >");
        if (c.tabs == 3) {
            EXPECT_EQ(dialog.Tabs()->tabText(2), "Font Config < 3 >");
        }
        EXPECT_EQ(dialog.CloseButton()->text(), "Close");
        EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
        EXPECT_EQ(dialog.FontPage()->m_pOwner, &dialog);
    }
}

TEST(FontSetting, ChineseTexts)
{
    FontSettingProject f(kTrueTypeModel, 0);
    // Set after the fixture, whose constructor selects English, and before the dialog, which is
    // expected to come up with the texts of the language in force.
    theApp.m_Multilingual.SetLanguage(1);
    CDlgFontTab dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("字体设置"));
    EXPECT_EQ(dialog.Tabs()->tabText(2), QString::fromUtf8("字体配置 < 3 >"));
    EXPECT_EQ(dialog.CloseButton()->text(), QString::fromUtf8("关闭"));
    EXPECT_EQ(dialog.ExtPage()->List()->horizontalHeaderItem(2)->text(), QString::fromUtf8("半角字符"));
    // A row has to be selected first; with none selected this page's menu is empty and front()
    // would have nothing to return.
    selectId(*dialog.FontPage(), 31);
    EXPECT_EQ(dialog.FontPage()->ContextMenu().front().text, QString::fromUtf8("选择"));
    theApp.m_Multilingual.SetLanguage(0);
}

TEST(FontSetting, ProjectFontRows)
{
    const struct {
        const char* model;
        // A plain model lists the 58 slots alone, and a model with system fonts puts 11 more rows
        // above them, 69 in all.
        int rows;
    } cases[] = {{kPlainModel, 58}, {kSysFontModel, 11 + 58}};
    for (const auto& c : cases) {
        FontSettingProject f(c.model);
        // Assigned before the page is built, so the rows show it from the start.
        f.fonts.AssignModuleFont(19, kDemo24);
        CDlgFont page;
        CExListCtrl& list = *page.List();
        ASSERT_EQ(list.rowCount(), c.rows) << c.model;
        const QStringList heads = {"Font ID", "Font Type", "Width", "Height", "Font Face", "Half Font ID"};
        const int widths[] = {70, 150, 50, 50, 400, 110};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(list.horizontalHeaderItem(i)->text(), heads[i]);
            EXPECT_EQ(list.columnWidth(i), widths[i]);
        }
        // The row of the first slot: 58 - 58 = 0 without system fonts, 69 - 58 = 11 with them.
        const int first = c.rows - 58;
        EXPECT_EQ(list.GetItemData(0), first ? CDlgFont::kSystemRow : CDlgFont::kModuleRow);
        if (first) {
            EXPECT_EQ(list.GetItemText(0, 0), "3");
            EXPECT_EQ(list.GetItemText(0, 1), "6x8 ASCII (FW)");
            EXPECT_EQ(list.GetItemText(0, 4), "8_ASCII_Sys");
        }
        // The first module row is slot 31; slot 19 shows its font and base.
        EXPECT_EQ(list.GetItemText(first, 0), "31");
        EXPECT_EQ(list.GetItemText(first, 1), "8x16 ASCII+EXT (FW)");
        EXPECT_EQ(list.GetItemText(first, 2), "8");
        EXPECT_EQ(list.GetItemText(first, 3), "16");
        EXPECT_EQ(list.GetItemText(first, 5), "--");
        // Slot 19 names 52 as its half font, the slot that Select offers to fill as the companion.
        // Slot 22 was never assigned by itself: its name comes from slot 19, with 24 doubled to
        // 48.
        const int r19 = rowOfId(list, 19);
        EXPECT_EQ(list.GetItemText(r19, 4), kDemo24);
        EXPECT_EQ(list.GetItemText(r19, 5), "52");
        EXPECT_EQ(nameOf(page, 22), "48_GB2312_Demo (48x48)");
    }
}

TEST(FontSetting, ContextMenuPerRowType)
{
    FontSettingProject f(kSysFontModel);
    CDlgFont page;
    // Three kinds of menu: with a builder, without one, and none at all. Slots 1 and 22 belong to
    // the last kind; they get their names when slots 0 and 19 are assigned.
    const std::vector<int> full = {S, L, B, L, R};
    const std::vector<int> number = {S, L, R};
    const std::vector<int> none;
    const struct {
        int id;
        std::vector<int> menu;
    } cases[] = {
        {31, full}, {0, full}, {17, full}, {25, full}, {54, full}, {51, full},
        {2, number}, {16, number}, {39, number}, {50, number},
        {1, none}, {22, none}, {29, none}, {30, none},
    };
    for (const auto& c : cases) {
        selectId(page, c.id);
        EXPECT_EQ(commandsOf(page.ContextMenu()), c.menu) << c.id;
    }
    // System rows: none (row 0 is system font 3).
    page.List()->selectRow(0);
    ASSERT_EQ(page.List()->GetItemData(0), CDlgFont::kSystemRow);
    EXPECT_TRUE(page.ContextMenu().empty());
    page.List()->clearSelection();
    EXPECT_TRUE(page.ContextMenu().empty());

    selectId(page, 31);
    // A default-made item equals a separator, which is why the empty braces stand for the lines
    // between the commands.
    EXPECT_EQ(page.ContextMenu(),
              (std::vector<Item>{{S, "Select"}, {}, {B, "Build/Edit"}, {}, {R, "Remove"}}));

    // The user fonts' menu is there with no row selected; the TrueType
    // page's only on a slot row.
    CDlgFontExt ext;
    EXPECT_EQ(ext.ContextMenu(), (std::vector<Item>{{B, "Build/Edit"}, {R, "Remove"}}));
    CDlgFontExt3 ttf;
    EXPECT_TRUE(ttf.ContextMenu().empty());
    selectId(ttf, 224);
    EXPECT_EQ(ttf.ContextMenu(), (std::vector<Item>{{S, "Select"}, {R, "Remove"}}));

    // The menu runs what the user picks.
    std::vector<Item> shown;
    // The hook takes the place of the popup: it is handed the items and returns the picked
    // command. It stays set for every page until it is replaced and it captures a local vector, so
    // it has to be cleared before the test ends.
    CFontPage::SetMenuHook([&](const std::vector<Item>& items, const QPoint&) {
        shown = items;
        return int(R);
    });
    f.fonts.AssignModuleFont(31, kAscii8);
    // A new page, so that its rows are filled after slot 31 got its font. Picking Remove from the
    // menu must then empty the slot, which shows that the returned command was really run.
    CDlgFont again;
    selectId(again, 31);
    again.OnContextMenu(QPoint(10, 10));
    CFontPage::SetMenuHook({});
    EXPECT_EQ(commandsOf(shown), full);
    EXPECT_EQ(f.fonts.FindModuleFontById(31)->name, "");
}

TEST(FontSetting, SelectAssignsThePartnerAndAsksForTheCompanion)
{
    const struct {
        int answer;
        const char* companion; // what slot 52 holds after
    } cases[] = {{IDYES, "24_ASCII_Demo (12x24)"}, {IDNO, ""}};
    for (const auto& c : cases) {
        FontSettingProject f;
        f.answer = c.answer;
        // The second pick is used only when the question is answered with Yes. After a No it stays
        // in the queue, one choice has run, and slot 52 is still empty.
        f.choices = {kDemo24, kAscii12};
        CDlgFont page;
        selectId(page, 19);
        page.OnSelect();
        EXPECT_EQ(f.fonts.FindModuleFontById(19)->name, kDemo24);
        EXPECT_EQ(f.fonts.FindModuleFontById(19)->file, kDemo24 + ".bin");
        EXPECT_EQ(nameOf(page, 19), kDemo24);
        // The 48x48 partner's row follows.
        EXPECT_EQ(nameOf(page, 22), "48_GB2312_Demo (48x48)");
        // The partner has no font file of its own; its file field holds the word "NULL" as text.
        EXPECT_EQ(f.fonts.FindModuleFontById(22)->file, "NULL");
        // The choice was for GB2312 24x24, then ASCII 12x24 for slot 52.
        ASSERT_GE(f.choiceRuns.size(), 1);
        EXPECT_TRUE(f.choiceRuns[0].startsWith("512 listed"));
        EXPECT_EQ(f.boxes, QStringList{"Select ASCII font|Please select an ASCII font."});
        EXPECT_EQ(f.choiceRuns.size(), c.answer == IDYES ? 2 : 1);
        EXPECT_EQ(f.fonts.FindModuleFontById(52)->name, c.companion);
        EXPECT_EQ(nameOf(page, 52), c.companion);
        EXPECT_TRUE(f.window.WasPosted(WM_FONT_LIST_CHANGED));
        EXPECT_EQ(f.p.m_bModified, 1);
    }
}

// In the Chinese interface the question for the companion and its title
// are Chinese.
TEST(FontSetting, TheQuestionForTheCompanionIsInTheLanguageInForce)
{
    FontSettingProject f;
    f.answer = IDNO;
    f.choices = {kDemo24};
    theApp.m_Multilingual.SetLanguage(1);
    // A guard and not a plain call at the end, so English comes back however the test is left.
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    CDlgFont page;
    selectId(page, 19);
    page.OnSelect();
    EXPECT_EQ(f.boxes, QStringList{QString::fromUtf8("选择ASCII字体|请选择一个ASCII字体。")});
}

TEST(FontSetting, SelectRefusesANameASlotHas)
{
    FontSettingProject f;
    // The chosen name is the one slot 19 itself holds, and even that is refused. The assignment
    // goes straight to the library and leaves the modified flag alone, so the 0 checked below
    // speaks for OnSelect.
    f.fonts.AssignModuleFont(19, kDemo24);
    f.choices = {kDemo24};
    CDlgFont page;
    selectId(page, 19);
    page.OnSelect();
    EXPECT_EQ(f.boxes, QStringList{"Error: The font have existing!"});
    EXPECT_EQ(f.p.m_bModified, 0);
    EXPECT_FALSE(f.window.WasPosted(WM_FONT_LIST_CHANGED));

    // A cancelled choice changes nothing and asks nothing.
    f.boxes.clear();
    // The only pick was used up above, so this choice is answered with a cancel.
    selectId(page, 20);
    page.OnSelect();
    EXPECT_TRUE(f.boxes.isEmpty());
    EXPECT_EQ(f.fonts.FindModuleFontById(20)->name, "");
}

TEST(FontSetting, CompanionAlreadyAssignedIsNotAskedFor)
{
    FontSettingProject f;
    // With slot 52 filled in advance, Select has no companion to ask for: no box appears and only
    // one choice runs.
    f.fonts.AssignModuleFont(52, kAscii12);
    f.choices = {kDemo24};
    CDlgFont page;
    selectId(page, 19);
    page.OnSelect();
    EXPECT_TRUE(f.boxes.isEmpty());
    EXPECT_EQ(f.choiceRuns.size(), 1);
}

TEST(FontSetting, SelectCarriesTheNewNameIntoEveryPage)
{
    FontSettingProject f;
    f.fonts.AssignModuleFont(19, kDemo24);
    // Covers the three places a font name can sit: a stored page, a stored global page and the
    // open page's elements in memory. All of them name the old font before slot 19 gets a new one.
    f.storePage(f.pagePath("PG0001"), kDemo24);
    const QString global = f.p.GetGlobalPageList().front()->GetName();
    // A page is stored under the first six characters of its name, the same length as "PG0001".
    f.storePage(f.globalPagePath(global.left(6)), kDemo24);
    f.openPage(kDemo24);
    f.answer = IDNO;
    f.choices = {kOther24};
    CDlgFont page;
    selectId(page, 19);
    page.OnSelect();
    EXPECT_EQ(f.fonts.FindModuleFontById(19)->name, kOther24);
    EXPECT_EQ(f.storedFont(f.pagePath("PG0001")), kOther24);
    EXPECT_EQ(f.storedFont(f.globalPagePath(global.left(6))), kOther24);
    EXPECT_EQ(f.openArea.m_elementTable.GetElementList().front()->m_strFont, kOther24);
}

TEST(FontSetting, BuildEditAssignsWhatTheBuilderMade)
{
    const struct {
        int id, width, height, mode;
        bool companionAsked;
    } cases[] = {
        {0, 24, 24, CDlgFontMaker::kModeGb2312, true},
        {25, 24, 24, CDlgFontMaker::kModeGbk, true},
        {31, 8, 16, CDlgFontMaker::kModeAscii, false},
        {54, 28, 28, CDlgFontMaker::kModeGbk, true},
    };
    for (const auto& c : cases) {
        FontSettingProject f;
        f.answer = IDNO;
        // Both places marked %1 take the height, so slot 31 with 8 by 16 gives "16_Built_31
        // (8x16)" and slot 0 gives "24_Built_0 (24x24)".
        const QString made = QStringLiteral("%1_Built_%2 (%3x%1)").arg(c.height).arg(c.id).arg(c.width);
        std::vector<int> asked;
        f.onBuild = [&](QDialog* d) {
            auto* maker = dynamic_cast<CDlgFontMaker*>(d);
            if (!maker)
                return IDCANCEL;
            // Taken before the result is set: it records the size and mode the page handed to the
            // builder for this slot.
            asked = {maker->m_nWidth, maker->m_nHeight, maker->m_nMode};
            maker->m_strResultName = made;
            return IDOK;
        };
        CDlgFont page;
        selectId(page, c.id);
        page.OnBuild();
        EXPECT_EQ(asked, (std::vector<int>{c.width, c.height, c.mode})) << c.id;
        EXPECT_EQ(f.fonts.FindModuleFontById(c.id)->name, made);
        EXPECT_EQ(nameOf(page, c.id), made);
        if (c.id == 0) {
            // Slot 1 follows slot 0 as 22 follows 19: the size doubles from 24 to 48 and the rest
            // of the name stays.
            EXPECT_EQ(nameOf(page, 1), "48_Built_0 (48x48)");
        }
        // Slot 31 is an ASCII slot and needs no ASCII companion, so the question is expected for
        // the other three cases only.
        EXPECT_EQ(f.boxes.contains("Select ASCII font|Please select an ASCII font."), c.companionAsked) << c.id;
        EXPECT_TRUE(f.window.WasPosted(WM_FONT_LIST_CHANGED));
    }
}

TEST(FontSetting, BuildEditStopsSilently)
{
    const struct {
        const char* result;
        int answer;
    } cases[] = {{"", IDOK}, {"24_GB2312_Demo (24x24)", IDOK}, {"whatever", IDCANCEL}};
    for (const auto& c : cases) {
        FontSettingProject f;
        f.fonts.AssignModuleFont(20, kDemo24);
        f.onBuild = [&](QDialog* d) {
            if (auto* maker = dynamic_cast<CDlgFontMaker*>(d))
                maker->m_strResultName = QString::fromUtf8(c.result);
            return c.answer;
        };
        CDlgFont page;
        selectId(page, 19);
        page.OnBuild();
        EXPECT_EQ(f.fonts.FindModuleFontById(19)->name, "") << c.result;
        EXPECT_TRUE(f.boxes.isEmpty());
    }
}

TEST(FontSetting, RemoveRefusedWhileAPageUsesTheFont)
{
    enum Use { kNone, kOpen, kStored, kGlobal, kUnreadable };
    for (Use use : {kNone, kOpen, kStored, kGlobal, kUnreadable}) {
        FontSettingProject f;
        f.fonts.AssignModuleFont(19, kDemo24);
        // The page names another font at first, so the kNone case also shows that a page with a
        // different font does not block Remove. The kStored and kUnreadable cases write over this
        // same file.
        f.storePage(f.pagePath("PG0001"), kAscii8);
        const QString global = f.p.GetGlobalPageList().front()->GetName().left(6);
        if (use == kOpen)
            f.openPage(kDemo24);
        if (use == kStored)
            f.storePage(f.pagePath("PG0001"), kDemo24);
        if (use == kGlobal)
            f.storePage(f.globalPagePath(global), kDemo24);
        if (use == kUnreadable) {
            // Three bytes that do not make a page, followed by the font's name in UTF-16. The
            // length is given so that exactly these three bytes are taken.
            ASSERT_TRUE(writeFile(f.pagePath("PG0001"), QByteArray("\x01\x02\x03", 3) + utf16Le(kDemo24)));
        }
        CDlgFont page;
        selectId(page, 19);
        page.OnRemove();
        if (use == kNone) {
            EXPECT_TRUE(f.boxes.isEmpty());
            EXPECT_EQ(f.fonts.FindModuleFontById(19)->name, "");
            // The partner goes with it.
            EXPECT_EQ(f.fonts.FindModuleFontById(22)->name, "");
            EXPECT_EQ(nameOf(page, 19), "");
            EXPECT_EQ(nameOf(page, 22), "");
            EXPECT_EQ(f.p.m_bModified, 1);
        } else if (use == kUnreadable) {
            // A page that cannot be read may use the font: it is named, and
            // the font stays.
            ASSERT_EQ(f.boxes.size(), 1);
            // Only the page's name is looked for, not the whole wording of the message.
            EXPECT_TRUE(f.boxes.front().contains("PG0001")) << f.boxes.front().toStdString();
            EXPECT_EQ(f.fonts.FindModuleFontById(19)->name, kDemo24);
        } else {
            EXPECT_EQ(f.boxes, QStringList{kDemo24 + "\r\nFont in use!"}) << use;
            EXPECT_EQ(f.fonts.FindModuleFontById(19)->name, kDemo24);
            EXPECT_EQ(nameOf(page, 19), kDemo24);
            EXPECT_EQ(f.p.m_bModified, 0);
        }
    }
}

TEST(FontSetting, UserFontRows)
{
    FontSettingProject f;
    // The sizes shown come from the slot's half width and height: 12 and 24 give "12x24" for the
    // half characters and a square "24x24" for the full ones. A kind that lacks one of the two
    // shows "--" there, and the full-only font needs no width at all.
    f.fonts.UpdateUserFontSlot(160, "Both", 12, 0, 0, 24, kFontKindUserBoth, "Liberation Sans", "Noto Sans CJK");
    f.fonts.UpdateUserFontSlot(161, "Half", 8, 0, 0, 16, kFontKindUserHalf, "Face, with comma", "");
    f.fonts.UpdateUserFontSlot(162, "Full", 0, 0, 0, 32, kFontKindUserFull, "", "Song");
    CDlgFontExt page;
    CExListCtrl& list = *page.List();
    ASSERT_EQ(list.rowCount(), 64);
    const QStringList heads = {"Font ID", "Name", "Half Width Character", "Full Width Character", "Font Information"};
    for (int i = 0; i < heads.size(); ++i)
        EXPECT_EQ(list.horizontalHeaderItem(i)->text(), heads[i]);
    const struct {
        int row;
        QStringList texts;
    } cases[] = {
        {0, {"160", "Both", "12x24", "24x24", "Liberation Sans & Noto Sans CJK"}},
        {1, {"161", "Half", "8x16", "--", " with comma"}},
        {2, {"162", "Full", "--", "32x32", "Song"}},
        {3, {"163", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        for (int col = 0; col < 5; ++col)
            texts << list.GetItemText(c.row, col);
        EXPECT_EQ(texts, c.texts);
        // A row's data is its font ID plus 195, so the row of font 162 holds 357.
        EXPECT_EQ(list.GetItemData(c.row), 195 + 160 + c.row);
    }
}

TEST(FontSetting, UserFontBuildEntersTheFontAndRenamesPages)
{
    FontSettingProject f;
    // The slot and the stored page start with the same name, so the build has an old name to carry
    // over to "New" on the page.
    f.fonts.UpdateUserFontSlot(161, "Old", 8, 0, 0, 16, kFontKindUserHalf, "Face", "");
    f.storePage(f.pagePath("PG0001"), "Old");
    uint16_t asked = 0;
    f.onBuild = [&](QDialog* d) {
        auto* maker = dynamic_cast<CDlgFontMake2*>(d);
        if (!maker)
            return IDCANCEL;
        asked = maker->m_nFontId;
        // The fields the page reads after an OK. font1 supplies the half width face and font3 the
        // full width one, as the texts of the row and the slot show below.
        maker->m_strResultName = "New";
        maker->m_nFontKind = kFontKindUserBoth;
        maker->m_nWidth = 12;
        maker->m_nHeight = 24;
        maker->m_settings.font1.name = "Half Face";
        maker->m_settings.font3.name = "Full Face";
        return IDOK;
    };
    CDlgFontExt page;
    selectId(page, 161);
    page.OnBuild();
    EXPECT_EQ(asked, 161);
    const int r = rowOfId(*page.List(), 161);
    QStringList texts;
    for (int col = 1; col < 5; ++col)
        texts << page.List()->GetItemText(r, col);
    // The row joins the two faces with a comma after a build, while the slot's file field joins
    // them with "&".
    EXPECT_EQ(texts, (QStringList{"New", "12x24", "24x24", "Half Face , Full Face"}));
    const __Font_Library_Info* slot = f.fonts.FindUserFontSlotById(161);
    EXPECT_EQ(slot->name, "New");
    EXPECT_EQ(slot->type, kFontKindUserBoth);
    EXPECT_EQ(slot->width, 12);
    EXPECT_EQ(slot->height, 24);
    EXPECT_EQ(slot->file, "Half Face & Full Face");
    EXPECT_EQ(f.storedFont(f.pagePath("PG0001")), "New");
    EXPECT_TRUE(f.window.WasPosted(WM_FONT_LIST_CHANGED));

    // Cancelled: nothing changes.
    f.onBuild = [](QDialog*) { return IDCANCEL; };
    page.OnBuild();
    EXPECT_EQ(f.fonts.FindUserFontSlotById(161)->name, "New");
}

// The files as the editor names them, and in upper case as a project from
// a system whose names ignore case holds them.
TEST(FontSetting, UserFontRemoveTakesItsFiles)
{
    for (const bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "in upper case" : "as named");
        FontSettingProject f;
        f.fonts.UpdateUserFontSlot(160, "Mine", 12, 0, 0, 24, kFontKindUserBoth, "A", "B");
        // Every file begins with the font's ID. In the second round the names become
        // "160A_12X24.BIN" and so on, so the removal has to find them without regard to case, even
        // on a file system that tells cases apart.
        QStringList files = {"160A_12x24.bin", "160B_12x24.bin", "160C_24x24.bin", "160EXT.bin", "160.ini"};
        for (QString& name : files)
            name = upper ? name.toUpper() : name;
        for (const QString& name : files)
            ASSERT_TRUE(writeFile(f.fontFolder() + name, "x"));
        // Belongs to the next font ID and must outlive the removal, which shows that files are
        // picked by ID and not by size or extension.
        ASSERT_TRUE(writeFile(f.fontFolder() + "161A_12x24.bin", "x"));

        // In use on a stored page: refused, nothing deleted.
        f.storePage(f.pagePath("PG0001"), "Mine");
        CDlgFontExt page;
        selectId(page, 160);
        page.OnRemove();
        EXPECT_EQ(f.boxes, QStringList{"Mine\r\nFont in use!"});
        for (const QString& name : files)
            EXPECT_TRUE(QFile::exists(f.fontFolder() + name)) << name.toStdString();

        f.boxes.clear();
        // The stored page now names another font, so the same command on the same selected row
        // goes through.
        f.storePage(f.pagePath("PG0001"), "Other");
        page.OnRemove();
        EXPECT_TRUE(f.boxes.isEmpty());
        for (const QString& name : files)
            EXPECT_FALSE(QFile::exists(f.fontFolder() + name)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(f.fontFolder() + "161A_12x24.bin"));
        EXPECT_EQ(f.fonts.FindUserFontSlotById(160)->name, "");
        EXPECT_EQ(page.List()->GetItemText(0, 1), "");
        EXPECT_EQ(f.p.m_bModified, 1);

        // With no row selected the commands do nothing.
        page.List()->clearSelection();
        page.OnRemove();
        page.OnBuild();
        EXPECT_TRUE(f.boxes.isEmpty());
    }
}

TEST(FontSetting, TrueTypeSelectAndRemove)
{
    FontSettingProject f(kTrueTypeModel, 0);
    QDir().mkpath(f.dir.path() + "fonts");
    // Kept outside the project's font folder, so the import has a file to copy. The bytes are
    // those of a real TrueType font under a name with a space in it.
    const QString source = f.dir.path() + "fonts/Demo Face.ttf";
    ASSERT_TRUE(writeFile(source, readFile(testsupport::sourcePath("tests/fonts/data/DejaVuSansMono.ttf"))));
    f.openPath = source;
    CDlgFontExt3 page;
    ASSERT_EQ(page.List()->rowCount(), 8);
    EXPECT_EQ(page.List()->horizontalHeaderItem(1)->text(), "Name");
    // Slot 224 is row 0 of the eight, so 225 is row 1 and 226 is row 2, the rows read below.
    selectId(page, 225);
    page.OnSelect();
    EXPECT_EQ(readFile(f.fontFolder() + "Demo Face.ttf"), readFile(source));
    EXPECT_EQ(f.fonts.FindExtFontSlotById(225)->name, "Demo Face.ttf");
    EXPECT_EQ(page.List()->GetItemText(1, 1), "Demo Face.ttf");
    EXPECT_EQ(f.p.m_bModified, 1);

    // The same file for another slot: already in the folder, nothing.
    selectId(page, 226);
    page.OnSelect();
    EXPECT_EQ(f.fonts.FindExtFontSlotById(226)->name, "");
    EXPECT_EQ(page.List()->GetItemText(2, 1), "");

    // In use on the open page: refused; then removed with its file.
    f.openPage("Demo Face.ttf");
    selectId(page, 225);
    page.OnRemove();
    // The log has not been cleared since the start, so one entry also proves that neither the
    // import nor the second Select opened a box.
    EXPECT_EQ(f.boxes, QStringList{"Demo Face.ttf\r\nFont in use!"});
    EXPECT_TRUE(QFile::exists(f.fontFolder() + "Demo Face.ttf"));
    // The open page is changed in memory only, and that is enough to release the font for the next
    // Remove.
    f.openArea.m_elementTable.GetElementList().front()->m_strFont = "Other";
    f.boxes.clear();
    page.OnRemove();
    EXPECT_TRUE(f.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(f.fontFolder() + "Demo Face.ttf"));
    EXPECT_EQ(f.fonts.FindExtFontSlotById(225)->name, "");
    EXPECT_EQ(page.List()->GetItemText(1, 1), "");
}

TEST(FontSetting, EnterAndSpaceInAPageDoNotClose)
{
    FontSettingProject f(kTrueTypeModel, 0);
    CDlgFontTab dialog;
    // The dialog has to be really visible, because the test tells a closed dialog by isVisible().
    dialog.show();
    QApplication::processEvents();
    for (int tab = 0; tab < 3; ++tab) {
        dialog.Tabs()->setCurrentIndex(tab);
        auto* page = static_cast<CFontPage*>(dialog.Tabs()->widget(tab));
        page->List()->setFocus();
        page->List()->selectRow(1);
        // A key the list does not use travels up to its parents, and a QDialog answers Enter by
        // pressing its default button. The page has to stop these keys before that happens.
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
            QApplication::sendEvent(page->List(), &press);
            // The release is sent too, because Qt buttons act on Space when it is let go and not
            // when it is pressed.
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(page->List(), &release);
            QApplication::processEvents();
            EXPECT_TRUE(dialog.isVisible()) << tab << " " << key;
        }
    }
    // Nor in the tab bar.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(dialog.Tabs()->tabBar(), &enter);
    EXPECT_TRUE(dialog.isVisible());
    // The refresh message is posted on closing, so its absence confirms that none of the keys got
    // that far.
    EXPECT_FALSE(f.window.WasPosted(WM_REFRESH_ALL_PAGES));

    // Escape closes, as Close does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to a list inside a page, so Escape must still reach the dialog from there. The result
    // is IDOK, not the rejected result a plain QDialog gives for Escape.
    QApplication::sendEvent(dialog.ExtPage()->List(), &escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_TRUE(f.window.WasPosted(WM_REFRESH_ALL_PAGES));
}

TEST(FontSetting, ClosingReloadsTheUserFontsGlyphData)
{
    FontSettingProject f;
    f.fonts.UpdateUserFontSlot(170, "Mine", 8, 0, 0, 16, kFontKindUserHalf, "A", "");
    const QByteArray glyphs(16 * 128, '\x11');
    // The file name has to fit the slot: ID 170, part A and the slot's size of 8 by 16. The slot
    // was updated before the file existed, and the check below shows that no glyph data is loaded
    // until the dialog closes.
    ASSERT_TRUE(writeFile(f.fontFolder() + "170A_8x16.bin", glyphs));
    EXPECT_EQ(f.fonts.FindExtFontById(170), nullptr);
    CDlgFontTab dialog;
    dialog.CloseButton()->click();
    EXPECT_EQ(dialog.result(), IDOK);
    // One entry for each of the 64 user font slots, whether or not a slot has a font.
    EXPECT_EQ(f.fonts.GetExtFontDataList().size(), 64);
    const _FONT_Ext_File_Data* data = f.fonts.FindExtFontById(170);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->dataA, glyphs);
    EXPECT_EQ(data->name, "Mine");
    const auto posted = std::count(f.window.posted.begin(), f.window.posted.end(), WM_REFRESH_ALL_PAGES);
    EXPECT_EQ(posted, 1);
    // Closed once, however often it is asked to.
    dialog.OnBnClickedClose();
    EXPECT_EQ(std::count(f.window.posted.begin(), f.window.posted.end(), WM_REFRESH_ALL_PAGES), 1);
    EXPECT_EQ(f.fonts.GetExtFontDataList().size(), 64);
}

} // namespace font_setting_test
