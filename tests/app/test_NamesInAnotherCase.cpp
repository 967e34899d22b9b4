// A project whose files carry another case than the project records (it
// came from a system whose file names ignore case), in the real main
// window: open, edit, Ctrl+S, F7, open again; and each command that reads
// or writes the renamed file (copy and paste in the tree, the preview,
// "Open Lua", a page package, the key colour of an element, the resolution
// converter). No false "missing", no second file beside the one found,
// every picture in the module's output, the tree's folders kept.
#include "SavedProjectTesting.h"

#include "CaseBlindDisk.h"

#include "FakePageDocument.h"
#include "WaveFile.h"
#include "app/CImageViewDockable.h"
#include "canvas/CWorkArea.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CDlgProjectSetting.h"
#include "dialogs/CDlgResolutionResize.h"
#include "fw/files/FolderListing.h"
#include "fw/sys/ProgramFolder.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "resources/CAnimationTable.h"
#include "resources/ClibIconTable.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <sys/inotify.h>
#include <unistd.h>

namespace names_in_another_case_test {

using namespace savedproject;
using testsupport::writeFile;

namespace {

// The commands of the main window that read or write a row's file.
enum Command : unsigned {
    kCopyPicture = 1 << 0,     // Copy and Paste of the page picture in the tree
    kCopyIcon = 1 << 1,        // of the icon
    kCopyPage = 1 << 2,        // of the page
    kCopyAnimation = 1 << 3,   // of the animation
    kPreviewPicture = 1 << 4,  // the preview pane of the page picture
    kPreviewIcon = 1 << 5,     // of the icon
    kOpenLua = 1 << 6,         // "Open Lua", an edit there, Ctrl+S
    kExportPage = 1 << 7,      // the page exported as a page package, its picture in it
    kIconKeyColour = 1 << 8,   // the key colour of an icon element, from its picture
    kFrameKeyColour = 1 << 9,  // of an animation element, from its first frame
    kConvert = 1 << 10,        // the resolution converter; the new project opened and compiled
    kEveryCommand = (1 << 11) - 1,
};

struct Row {
    const char* what;
    // The entry of the saved folder "Demo", as the project made it, and the
    // name its last component is given.
    const char* entry;
    const char* renamed;
    // What of EveryCommandTakesTheFileUnderTheNameItHas reads or writes it.
    unsigned commands;
};

constexpr unsigned kPictureCommands = kCopyPicture | kPreviewPicture | kExportPage | kConvert;
constexpr unsigned kIconCommands = kCopyIcon | kPreviewIcon | kIconKeyColour | kConvert;
constexpr unsigned kAnimationCommands = kCopyAnimation | kFrameKeyColour | kConvert;

const Row kRows[] = {
    {"a picture", "Resource/Background Images/DP0000-sky.bmp", "DP0000-SKY.BMP", kPictureCommands},
    {"an icon", "Resource/Icons/DI0000-dot.bmp", "di0000-dot.bmp", kIconCommands},
    {"the project file", "Demo.vz9", "demo.vz9", 0},
    {"a page file", "Resource/Pages/PG0000", "pg0000", kCopyPage | kExportPage | kConvert},
    {"the tree file", "Demo.xml", "demo.xml", kConvert},
    {"the Lua script", "Resource/USRBIN/main.lua", "MAIN.LUA", kOpenLua},
    {"a folder", "Resource/Background Images", "background IMAGES", kPictureCommands},
    {"the resource folder", "Resource", "RESOURCE", kEveryCommand},
    {"the settings", "Resource/Config.ini", "CONFIG.INI", 0},
    {"an icon library picture", "Resource/IconLibrary/ICO001/LDI0000.bmp", "LDI0000.BMP", 0},
    {"an icon library folder", "Resource/IconLibrary/ICO001", "ico001", kConvert},
    {"the font table", "Resource/Font/fconfg.qxf", "FCONFG.QXF", 0},
    {"an animation frame", "Resource/Animations/ANI000/f0.bmp", "f0.BMP", kAnimationCommands},
    {"an animation folder", "Resource/Animations/ANI000", "ani000", kAnimationCommands},
    {"a sound", "Resource/Wave/WAV000-beep.WAV", "wav000-beep.wav", kConvert},
    {"the sound list", "Resource/Wave/waves.data", "WAVES.DATA", kConvert},
    {"a user file", "Resource/USRBIN/table.bin", "TABLE.BIN", kConvert},
    {"the user file index", "Resource/USRBIN/Usrbin.qxb", "USRBIN.QXB", kConvert},
    {"the Modbus export", "Resource/Modbus.xml", "MODBUS.XML", kConvert},
    {"a sound folder", "Resource/Wave", "WAVE", kConvert},
    {"the user file folder", "Resource/USRBIN", "usrbin", kOpenLua | kConvert},
};

class NamesInAnotherCase : public testing::TestWithParam<Row> {};
// The rows some command beyond the open, Ctrl+S and F7 reads.
class NamesInAnotherCaseCommands : public testing::TestWithParam<Row> {};

std::vector<Row> rowsOfCommands()
{
    std::vector<Row> rows;
    for (const Row& row : kRows)
        if (row.commands != 0)
            rows.push_back(row);
    return rows;
}

bool writePicture(const QString& path, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path, "BMP");
}

// The pairs of entries of one folder below `folder` whose names differ
// only in case: a second file written beside the one found.
QStringList caseTwins(const QString& folder)
{
    QStringList twins;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList folders{folder};
    while (it.hasNext())
        folders << it.next();
    for (const QString& f : folders) {
        const QStringList names = fw::ListFolder(f);
        for (int i = 1; i < names.size(); ++i)
            if (fw::SameFileName(names[i - 1], names[i]))
                twins << f + "/" + names[i - 1] + " | " + names[i];
    }
    return twins;
}

// The saved folder's path of a row's entry after its renaming.
QString renamedPath(const QString& saved, const Row& row)
{
    const QString entry = row.entry;
    const qsizetype slash = entry.lastIndexOf('/');
    return saved + (slash < 0 ? QString() : entry.left(slash + 1)) + row.renamed;
}

// The main window of a compile test: the program's own files where the
// compile finds them, its questions and extra outputs off (a save first,
// never asked, where `saveFirst`), the project closed at the end.
struct CompileWindow {
    struct ProgramFolder {
        ProgramFolder() { fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/"); }
        ~ProgramFolder() { fw::SetProgramFolder(QString()); }
    } programFolder;
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};

    explicit CompileWindow(bool saveFirst = false, bool orphanBackgrounds = false)
    {
        EditorStateData& s = theApp.m_editorState;
        s.m_bSaveBeforeCompile = saveFirst ? 1 : 0;
        s.m_bRememberSaveChoice = saveFirst ? 1 : 0;
        s.m_bOpenOutputFolder = 0;
        s.m_bOutputImageFile = 0;
        s.m_bCompileOrphanBackgrounds = orphanBackgrounds ? 1 : 0;
    }
};

// The first node of the kind below `item` (itself included), or null.
QTreeWidgetItem* nodeOfKind(QTreeWidgetItem* item, int kind)
{
    if (!item || CFileView::KindOf(item) == kind)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = nodeOfKind(item->child(i), kind))
            return found;
    return nullptr;
}

// The first node of the kind in the tree, or null.
QTreeWidgetItem* nodeOfKind(CFileView& tree, int kind)
{
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; !item && i < tree.Tree()->topLevelItemCount(); ++i)
        item = nodeOfKind(tree.Tree()->topLevelItem(i), kind);
    return item;
}

// The lines of a command that say a file is not there, cannot be read or
// written, or that something failed.
QStringList faultLines(const QStringList& lines)
{
    QStringList found = MissingLines(lines);
    for (const QString& line : lines)
        if (!found.contains(line) && (line.contains("cannot be") || line.contains("ERROR")))
            found << line;
    return found;
}

// The colour of a picture file's middle pixel; black for none.
QRgb middleOf(const QString& path)
{
    const QImage image(path);
    return image.isNull() ? qRgb(0, 0, 0) : image.pixel(image.width() / 2, image.height() / 2);
}

// The saved project "Demo" of a row's test, closed: a page showing a
// picture, an icon, a Lua script, an icon library with one picture, an
// animation of two frames, a sound, a user file, a Modbus export, and a
// folder of the tree under the pages.
void makeDemo(CompileWindow& w)
{
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    {
        ProjectCloser closer{*frame};
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
        CProjectManager& p = openProject();
        // A model whose projects hold a Lua script and icon libraries.
        p.m_config.m_strDeviceModel = "LM800x480-12";
        frame->ApplyModelChange("LM800x480-12");

        const QString src = f.dir.path() + "src/";
        ASSERT_TRUE(QDir().mkpath(src));
        ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
        ASSERT_TRUE(writePicture(src + "dot.bmp", 32, 24, qRgb(250, 250, 0)));
        ASSERT_EQ(p.AddBkgImage(src + "sky.bmp"), 0);
        ASSERT_EQ(p.AddIcon(src + "dot.bmp"), 0);
        frame->AddResourceNode(7, "DP0000-sky");
        frame->AddResourceNode(8, "DI0000-dot");
        ASSERT_TRUE(writeFile(src + "main.lua", "print('hello')\n"));
        frame->m_wndFileView->Tree()->setCurrentItem(nodeOfKind(*frame->m_wndFileView, NODE_LUA_ROOT));
        user.openFileLists = {{src + "main.lua"}};
        frame->m_wndFileView->OnAddLuaFile();
        ASSERT_EQ(p.m_luaScriptTable.GetList().size(), 1);
        // An icon library with one picture, and an animation of two frames.
        frame->m_wndFileView->Tree()->setCurrentItem(nodeOfKind(*frame->m_wndFileView, NODE_ICONLIB_ROOT));
        frame->m_wndFileView->OnCreateIconLibrary();
        ClibIconPackage* library = p.FindIconLibrary("ICO001");
        ASSERT_TRUE(writePicture(library->GetFolder() + "LDI0000.bmp", 20, 16, qRgb(200, 0, 0)));
        library->AddIcon(0, 20, 16, library->GetFolder() + "LDI0000.bmp");
        ASSERT_EQ(p.NewAnimation(), 0);
        CAniPackage* animation = p.FindAnimation("ANI000");
        for (const char* frame : {"f0.bmp", "f1.bmp"}) {
            const QRgb green = qRgb(0, frame[1] == '0' ? 90 : 180, 0);
            ASSERT_TRUE(writePicture(p.GetAnimationsDir() + "ANI000/" + frame, 24, 12, green));
            animation->AddFrame(frame);
        }
        animation->m_nWidth = 24;
        animation->m_nHeight = 12;
        frame->AddResourceNode(9, "ANI000");
        ASSERT_EQ(p.m_waveInfo.AddWave("beep"), 0);
        ASSERT_TRUE(writeFile(p.GetWaveDir() + "WAV000-beep.WAV", testsupport::wavFile(1, 6400)));
        ASSERT_TRUE(writeFile(src + "table.bin", QByteArray("\x01\x02\x03\x04\x05", 5)));
        ASSERT_FALSE(p.m_usrBinTable.AddUserBin(src + "table.bin").isEmpty());
        ASSERT_TRUE(writeFile(p.GetResourceDir() + "Modbus.xml", "<?xml version=\"1.0\"?>\n<Modbus/>\n"));
        p.ClosePageDocuments();
        settle();
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = "PG0000";
        area.m_bShowImage = 1;
        area.m_strBkgImage = "DP0000-sky";
        FakePageDocument page("PG0000", &area);
        ASSERT_TRUE(p.SavePageDocument(page));
        frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_PAGES_ROOT));
        frame->m_wndFileView->OnNewPageFolder();
        p.m_bModified = 1;
        frame->Router().Route(32945);
        ASSERT_FALSE(p.m_bModified);
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
    }
}

} // namespace

TEST_P(NamesInAnotherCase, OpenEditSaveCompileAndOpenAgainFindEveryFile)
{
    const Row& row = GetParam();
    CompileWindow w;
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    ASSERT_NO_FATAL_FAILURE(makeDemo(w));

    const QString saved = f.work + "Demo/";
    ASSERT_TRUE(QFileInfo::exists(saved + row.entry)) << row.entry;
    const QString renamed = renamedPath(saved, row);
    ASSERT_TRUE(QDir().rename(saved + row.entry, renamed));
    const QString projectFile = fw::ResolvePath(saved, "Demo.vz9");

    const auto open = [&] {
        user.openPaths = {projectFile};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded);
    };
    ProjectCloser closer{*frame};
    // The open clears the output pane first: every line there is its own.
    ASSERT_NO_FATAL_FAILURE(open());
    CProjectManager& p = openProject();
    EXPECT_EQ(MissingLines(CommandsFixture::outputLines(*frame)), QStringList{}) << "the open";
    qsizetype from = 0;
    EXPECT_EQ(p.GetPageList().size(), 1);

    // Edit (a page and a picture), Ctrl+S, F7.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QString sea = f.dir.path() + "src/sea.bmp";
    ASSERT_TRUE(writePicture(sea, 800, 480, qRgb(0, 60, 160)));
    ASSERT_EQ(p.AddBkgImage(sea), 1);
    frame->AddResourceNode(7, "DP0001-sea");
    from = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(32945);
    QStringList lines = CommandsFixture::outputLines(*frame).mid(from);
    EXPECT_TRUE(SaidSaveSucceeded(lines)) << lines.join('\n').toStdString();
    EXPECT_EQ(MissingLines(lines), QStringList{}) << "the save";
    EXPECT_EQ(caseTwins(saved), QStringList{}) << "a second file beside the one found";
    EXPECT_TRUE(QFileInfo::exists(renamed)) << "kept under the name it was found under";

    from = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(33058);
    lines = CommandsFixture::outputLines(*frame).mid(from);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
    EXPECT_EQ(MissingLines(lines), QStringList{}) << "the compile";
    const QString kdrv = p.GetModuleOutputDir();
    const QStringList outputs = QDir(kdrv).entryList(QDir::Files);
    for (const char* output : {"DP0000.bin", "DI0000.bin", "luamain.lua", "PAGES.BIN", "ANI000.bin", "ICO001.bin",
                               "W000.bin", "USR.BIN", "Modbus.xml"})
        EXPECT_TRUE(outputs.contains(output)) << output << " of " << outputs.join(", ").toStdString();
    EXPECT_EQ(QFileInfo(kdrv + "DP0000.bin").size(), 800 * 480 * 2);

    // Open again: the edit is there, and the tree's folder.
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
    EXPECT_EQ(caseTwins(saved), QStringList{});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(MissingLines(CommandsFixture::outputLines(*frame)), QStringList{}) << "the open again";
    EXPECT_EQ(openProject().GetPageList().size(), 2) << "the page the edit added";
    bool found = false;
    fw::ResolvePath(saved, "Resource/Background Images/DP0001-sea.bmp", &found);
    EXPECT_TRUE(found) << "the picture the edit added\n" << ChecksumListing(saved, false).join('\n').toStdString();
    EXPECT_EQ(openProject().m_bkgImageTable.GetEntryCount(), 2);
    QStringList pagesChildren;
    QTreeWidgetItem* pages = frame->m_wndFileView->Root(NODE_PAGES_ROOT);
    for (int i = 0; i < pages->childCount(); ++i)
        pagesChildren << pages->child(i)->text(0);
    EXPECT_TRUE(pagesChildren.contains("Folder")) << pagesChildren.join(", ").toStdString();
}


// Each command that reads or writes the renamed file, in the real main
// window of the project opened: what it copies, pastes, shows, exports,
// converts and compiles is the file found in its other case, no line says
// it is missing, and nothing is written beside it.
TEST_P(NamesInAnotherCaseCommands, EveryCommandTakesTheFileUnderTheNameItHas)
{
    const Row& row = GetParam();
    CompileWindow w;
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    ASSERT_NO_FATAL_FAILURE(makeDemo(w));
    const QString saved = f.work + "Demo/";
    const QString renamed = renamedPath(saved, row);
    ASSERT_TRUE(QDir().rename(saved + row.entry, renamed));
    user.openPaths = {fw::ResolvePath(saved, "Demo.vz9")};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    CProjectManager& p = openProject();
    CFileView& tree = *frame->m_wndFileView;
    EXPECT_EQ(faultLines(CommandsFixture::outputLines(*frame)), QStringList{}) << "the open";

    const auto run = [&](const char* what, const std::function<void()>& command) {
        SCOPED_TRACE(what);
        const qsizetype from = CommandsFixture::outputLines(*frame).size();
        command();
        const QStringList lines = CommandsFixture::outputLines(*frame).mid(from);
        EXPECT_EQ(faultLines(lines), QStringList{}) << lines.join('\n').toStdString();
    };
    const auto select = [&](int kind) {
        QTreeWidgetItem* item = nodeOfKind(tree, kind);
        EXPECT_TRUE(item) << "a node of kind " << kind;
        tree.Tree()->setCurrentItem(item);
        return item != nullptr;
    };
    // A picture or icon copied in the tree and pasted as a new entry of
    // its table: the new entry's picture is the one copied.
    const auto copyAndPastePicture = [&](bool icon, QRgb colour) {
        CImagesTable& table = icon ? p.m_iconTable : p.m_bkgImageTable;
        const int before = table.GetEntryCount();
        ASSERT_TRUE(select(icon ? NODE_ICON : NODE_BACKGROUND));
        icon ? tree.OnCopyIcon() : tree.OnCopyBkgImage();
        ASSERT_TRUE(select(icon ? NODE_ICONS_ROOT : NODE_BACKGROUNDS_ROOT));
        icon ? tree.OnPasteIcon() : tree.OnPasteBkgImage();
        ASSERT_EQ(table.GetEntryCount(), before + 1) << "pasted";
        const QString name = table.GetEntryNameById(before);
        const QString file = fw::FileIn(icon ? p.GetIconsDir() : p.GetBkgImagesDir(),
                                        table.GetEntryFileName(name) + ".bmp");
        EXPECT_EQ(middleOf(file), colour) << file.toStdString();
    };
    const auto preview = [&](bool icon, QRgb colour) {
        ASSERT_TRUE(select(icon ? NODE_ICON : NODE_BACKGROUND));
        tree.PreviewSelectedImage();
        const QString shown = frame->m_wndImagePreview->ImagePath();
        EXPECT_TRUE(QFileInfo(shown).isFile()) << shown.toStdString();
        const QImage& image = frame->m_wndImagePreview->ComposedImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), colour);
    };
    // The key colour the properties pane takes from the element's picture:
    // 1 once the picture is found.
    const auto keyColour = [&](int kind, const QString& icon) {
        CPageElement element;
        element.m_elementType = kind;
        element.m_strIcon = icon;
        EXPECT_EQ(elementImageMark(*frame, element), 1) << "the picture found";
    };

    if (row.commands & kCopyPicture)
        run("Copy and Paste of a picture", [&] { copyAndPastePicture(false, qRgb(10, 120, 200)); });
    if (row.commands & kCopyIcon)
        run("Copy and Paste of an icon", [&] { copyAndPastePicture(true, qRgb(250, 250, 0)); });
    if (row.commands & kCopyPage)
        run("Copy and Paste of a page", [&] {
            const qsizetype before = p.GetPageList().size();
            ASSERT_TRUE(select(NODE_PAGE));
            tree.OnCopyPage();
            ASSERT_TRUE(select(NODE_PAGES_ROOT));
            tree.OnPastePage();
            ASSERT_EQ(p.GetPageList().size(), before + 1) << "pasted";
            CWorkArea page;
            QString error;
            ASSERT_TRUE(LoadPageFile(p.PageFile("PG0001"), p.m_config.m_nProjectVersion, page, &error))
                << error.toStdString();
            EXPECT_EQ(page.m_strBkgImage, "DP0000-sky") << "the page copied";
        });
    if (row.commands & kCopyAnimation)
        run("Copy and Paste of an animation", [&] {
            ASSERT_TRUE(select(NODE_ANIMATION));
            tree.OnCopyAnimation();
            ASSERT_TRUE(select(NODE_ANIMATIONS_ROOT));
            tree.OnPasteAnimation();
            const CAniPackage* pasted = p.FindAnimation("ANI001");
            ASSERT_TRUE(pasted) << "pasted";
            EXPECT_EQ(pasted->m_frames, (QStringList{"f0.bmp", "f1.bmp"}));
            const QString folder = fw::FileIn(p.GetAnimationsDir(), "ANI001") + "/";
            EXPECT_EQ(middleOf(fw::FileIn(folder, "f0.bmp")), qRgb(0, 90, 0));
            EXPECT_EQ(middleOf(fw::FileIn(folder, "f1.bmp")), qRgb(0, 180, 0));
        });
    if (row.commands & kPreviewPicture)
        run("the preview of a picture", [&] { preview(false, qRgb(10, 120, 200)); });
    if (row.commands & kPreviewIcon)
        run("the preview of an icon", [&] { preview(true, qRgb(250, 250, 0)); });
    if (row.commands & kIconKeyColour)
        run("the key colour of an icon element", [&] { keyColour(kTypeStaticIcon, "DI0000-dot"); });
    if (row.commands & kFrameKeyColour)
        run("the key colour of an animation element", [&] { keyColour(kTypeAnimation, "ANI000"); });
    if (row.commands & kOpenLua)
        run("Open Lua", [&] {
            QString opened;
            CFileView::SetShellOpen([&opened](const QString& path) {
                opened = path;
                return 42;
            });
            const auto restore = qScopeGuard([] { CFileView::SetShellOpen({}); });
            ASSERT_TRUE(select(NODE_LUA_FILE));
            tree.OnOpenLua();
            ASSERT_TRUE(QFileInfo(opened).isFile()) << "the editor gets the script: " << opened.toStdString();
            // The editor it opens in saves the user's change into it.
            QFile script(opened);
            ASSERT_TRUE(script.open(QIODevice::Append));
            script.write("-- edited\n");
            script.close();
            frame->Router().Route(32945);
            bool found = false;
            const QString there = fw::ResolvePath(saved, "Resource/USRBIN/main.lua", &found);
            ASSERT_TRUE(found);
            EXPECT_TRUE(testsupport::readFile(there).endsWith("-- edited\n")) << "the change saved";
        });
    if (row.commands & kExportPage)
        run("Export Page", [&] {
            const QString package = f.dir.path() + "page.kbd";
            user.savePaths = {package};
            // Asked whether to go on with a page of other elements than keys.
            user.onBox = [](const fw::DialogRequest& r) { return (r.type & 0xF) == MB_YESNO ? IDYES : 0; };
            ASSERT_TRUE(select(NODE_PAGE));
            tree.OnExportPage();
            user.onBox = {};
            QProcess unzip;
            unzip.start("unzip", {"-P", "835", "-p", package, "sky.bmp"});
            ASSERT_TRUE(unzip.waitForFinished(30000));
            const QByteArray picture = unzip.readAllStandardOutput();
            EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
            EXPECT_EQ(picture, testsupport::readFile(fw::FileIn(p.GetBkgImagesDir(), "DP0000-sky.bmp")))
                << "the page's picture in the package";
        });

    // Saved: under the name found, nothing beside it.
    p.m_bModified = 1;
    run("Ctrl+S", [&] { frame->Router().Route(32945); });
    EXPECT_FALSE(p.m_bModified);
    EXPECT_EQ(caseTwins(saved), QStringList{}) << "a second file beside the one found";
    EXPECT_EQ(caseTwins(p.GetProjectDir()), QStringList{}) << "in the working copy";
    EXPECT_TRUE(QFileInfo::exists(renamed)) << "kept under the name it was found under";

    if (row.commands & kConvert) {
        const QString out = f.dir.path() + "out/";
        ASSERT_TRUE(QDir().mkpath(out));
        bool converted = false;
        user.onOtherModal = [&](QDialog& dialog) {
            auto* d = dynamic_cast<CDlgResolutionResize*>(&dialog);
            if (!d)
                return IDCANCEL;
            d->OnSelChangeSize(2);
            d->OutputEdit()->setText(out);
            d->OnResize();
            d->WaitForResult();
            converted = d->ResultLabel()->text() == "Successful!";
            EXPECT_TRUE(converted) << d->LastError().toStdString();
            return IDOK;
        };
        run("the resolution converter", [&] { frame->Router().Route(33165); });
        user.onOtherModal = {};
        ASSERT_TRUE(converted);
        // The new project holds the file under the name it had.
        const QString copy = out + "Demo@320x240/";
        if (!QString(row.entry).startsWith("Demo."))
            EXPECT_TRUE(QFileInfo::exists(renamedPath(copy, row))) << renamedPath(copy, row).toStdString();
        EXPECT_EQ(caseTwins(copy), QStringList{});
        // It opens without a missing file, and compiles.
        user.openPaths = {copy + "Demo@320x240.vz9"};
        run("the new project opened", [&] { frame->Router().Route(32792); });
        ASSERT_EQ(p.m_strProjectName, "Demo@320x240");
        EXPECT_EQ(p.m_nScreenWidth, 320);
        QStringList lines;
        run("F7 of the new project", [&] {
            const qsizetype from = CommandsFixture::outputLines(*frame).size();
            frame->Router().Route(33058);
            lines = CommandsFixture::outputLines(*frame).mid(from);
        });
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
        const QString kdrv = p.GetModuleOutputDir();
        EXPECT_EQ(QFileInfo(kdrv + "DP0000.bin").size(), 320 * 240 * 2) << "the picture converted";
        for (const char* output : {"DI0000.bin", "ANI000.bin", "ICO001.bin", "W000.bin", "USR.BIN", "Modbus.xml"})
            EXPECT_TRUE(QFileInfo::exists(kdrv + output)) << output;
    }
}

// A picture, an icon and the Lua script the project records whose files
// are gone in every case: F7 names each, as it is in the saved project.
TEST(NamesInAnotherCaseCompile, AFileTheCompileDoesNotFindGetsALineWithItsName)
{
    CompileWindow w{false, true};
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    CProjectManager& p = openProject();
    p.m_config.m_strDeviceModel = "LM800x480-12";
    const QString src = f.dir.path() + "src/";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
    ASSERT_TRUE(writePicture(src + "dot.bmp", 32, 24, qRgb(250, 250, 0)));
    ASSERT_EQ(p.AddBkgImage(src + "sky.bmp"), 0);
    ASSERT_EQ(p.AddIcon(src + "dot.bmp"), 0);
    ASSERT_TRUE(writeFile(src + "main.lua", "print('hello')\n"));
    ASSERT_FALSE(p.m_luaScriptTable.AddLuaScript(src + "main.lua").isEmpty());
    for (const char* gone :
         {"Resource/Background Images/DP0000-sky.bmp", "Resource/Icons/DI0000-dot.bmp", "Resource/USRBIN/main.lua"})
        ASSERT_TRUE(QFile::remove(p.GetProjectDir() + gone)) << gone;

    const qsizetype from = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(33058);
    const QStringList lines = CommandsFixture::outputLines(*frame).mid(from);
    for (const char* gone :
         {"Resource/Background Images/DP0000-sky.bmp", "Resource/Icons/DI0000-dot.bmp", "Resource/USRBIN/main.lua"}) {
        const QString line = "> WARNING:" + f.work + "Demo/" + gone + " is not there in any case of its name";
        EXPECT_EQ(lines.filter(line).size(), 1) << gone << "\n" << lines.join('\n').toStdString();
    }
}

// The picture the project records beside another file whose name differs
// only in case: the exact one is taken (the other is no picture at all),
// the other is named once at the open, and the save keeps both.
TEST(NamesInAnotherCaseCompile, TheExactNameWinsAndTheOtherIsNamedOnce)
{
    CompileWindow w{false, true};
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    CProjectManager& p = openProject();
    p.m_config.m_strDeviceModel = "LM800x480-12";
    const QString src = f.dir.path() + "src/";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
    ASSERT_EQ(p.AddBkgImage(src + "sky.bmp"), 0);
    p.m_bModified = 1;
    frame->Router().Route(32945);
    frame->Router().Route(33191);
    const QString pictures = f.work + "Demo/Resource/Background Images/";
    ASSERT_TRUE(writeFile(pictures + "DP0000-SKY.bmp", "not a picture"));
    const QByteArray exact = testsupport::readFile(pictures + "DP0000-sky.bmp");

    // The open clears the output pane first: every line there is its own.
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
    QStringList lines = CommandsFixture::outputLines(*frame);
    qsizetype from = 0;
    const QString twins =
        "\"Resource/Background Images/DP0000-SKY.bmp\", \"Resource/Background Images/DP0000-sky.bmp\"";
    EXPECT_EQ(lines.filter("differ only in case").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(twins).size(), 1) << lines.join('\n').toStdString();

    from = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(33058);
    lines = CommandsFixture::outputLines(*frame).mid(from);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done") << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("> DP0000-sky.bmp   OK")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("differ only in case").size(), 0) << "named once";

    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->Router().Route(32945);
    EXPECT_FALSE(p.m_bModified);
    EXPECT_EQ(testsupport::readFile(pictures + "DP0000-sky.bmp"), exact);
    EXPECT_EQ(testsupport::readFile(pictures + "DP0000-SKY.bmp"), "not a picture");
}

namespace {

// Two names of one folder that differ only in case: the open names them
// once, and a Save As onto the disk that ignores case at `stick` refuses
// before anything is written there, naming them; onto a disk that keeps
// case it saves both.
void saveAsOfCaseTwins(const std::function<QString(CommandsFixture&)>& stickOf)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    CProjectManager& p = openProject();
    const QString src = f.dir.path() + "src/";
    ASSERT_TRUE(QDir().mkpath(src + "upper"));
    ASSERT_TRUE(writeFile(src + "notes.txt", "the lower one"));
    ASSERT_TRUE(writeFile(src + "upper/NOTES.txt", "the UPPER one"));
    ASSERT_FALSE(p.m_usrBinTable.AddUserBin(src + "notes.txt").isEmpty());
    ASSERT_FALSE(p.m_usrBinTable.AddUserBin(src + "upper/NOTES.txt").isEmpty());
    p.m_bModified = 1;
    frame->Router().Route(32945);
    ASSERT_FALSE(p.m_bModified);
    frame->Router().Route(33191);

    // The open names them once.
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
    QStringList lines = CommandsFixture::outputLines(*frame);
    qsizetype from = 0;
    const QString twins = "\"Resource/USRBIN/NOTES.txt\", \"Resource/USRBIN/notes.txt\"";
    EXPECT_EQ(lines.filter(twins).size(), 1) << lines.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QStringList working = SyncedFiles(p.GetProjectDir());

    const QString stick = stickOf(f);
    user.savePaths = {stick + "Copy.vz9"};
    from = CommandsFixture::outputLines(*frame).size();
    frame->Router().Route(32793);
    lines = CommandsFixture::outputLines(*frame).mid(from);
    EXPECT_FALSE(SaidSaveSucceeded(lines)) << lines.join('\n').toStdString();
    EXPECT_TRUE(SaidWhy(lines, "Resource/USRBIN/NOTES.txt and Resource/USRBIN/notes.txt")) << lines.join('\n').toStdString();
    EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{})
        << "nothing written there";
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(p.m_strProjectName, "Demo") << "the project open stays";
    EXPECT_TRUE(p.m_bModified) << "its change is kept";
    EXPECT_EQ(SyncedFiles(p.GetProjectDir()), working) << "nothing lost";

    // A disk that keeps case takes both.
    const QString disk = f.dir.path() + "disk/";
    ASSERT_TRUE(QDir().mkpath(disk));
    user.savePaths = {disk + "Copy.vz9"};
    frame->Router().Route(32793);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(p.m_strProjectName, "Copy") << "saved, and open under its new name";
    EXPECT_EQ(testsupport::readFile(disk + "Copy/Resource/USRBIN/notes.txt"), "the lower one");
    EXPECT_EQ(testsupport::readFile(disk + "Copy/Resource/USRBIN/NOTES.txt"), "the UPPER one");
}

} // namespace

// The disk that ignores case: a folder taken as one, as on a machine that
// mounts no such disk.
TEST(NamesInAnotherCaseSaveAs, TwoNamesOfOneFileAreNamedAndNeverMergedOnADiskThatIgnoresCase)
{
    const auto restore = qScopeGuard([] { fw::TreatFoldersAsIgnoringCaseForTests({}); });
    saveAsOfCaseTwins([](CommandsFixture& f) {
        const QString stick = f.dir.path() + "stick/";
        QDir().mkpath(stick);
        fw::TreatFoldersAsIgnoringCaseForTests({stick});
        return stick;
    });
}

// The same onto exFAT mounted through FUSE, which gives each spelling of a
// name an inode number of its own.
TEST(NamesInAnotherCaseSaveAs, TwoNamesOfOneFileAreNeverMergedOnAnExfatStickThroughFuse)
{
    testsupport::ExfatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    saveAsOfCaseTwins([&disk](CommandsFixture&) { return disk.folder; });
}

namespace {

// Copies the folder `from` into the new folder `to` with every name below
// it in upper case, as the Windows program leaves a project.
bool copyInUpperCase(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName().toUpper();
        const bool ok = entry.isDir() ? copyInUpperCase(entry.filePath(), to + "/" + name)
                                      : QFile::copy(entry.filePath(), to + "/" + name);
        if (!ok)
            return false;
    }
    return true;
}

// The names of the folder and of the synchronised folders below it that are
// not in upper case: what a save wrote under another name than the one it
// found.
QStringList namesNotInUpperCase(const QString& folder, const QString& relative = {})
{
    QStringList out;
    for (const QString& name : fw::ListFolder(folder)) {
        if (name.startsWith(".velquin"))
            continue;
        if (name != name.toUpper())
            out << relative + name;
        if (QFileInfo(folder + "/" + name).isDir())
            out << namesNotInUpperCase(folder + "/" + name, relative + name + "/");
    }
    return out;
}

} // namespace

// A project from the Windows program (every name below its folder in upper
// case: "WINPROJ.VZ9", "RESOURCE/CONFIG.INI") on an exFAT stick mounted
// through FUSE, in the real main window: Ctrl+S, a Project Settings change,
// a picture's Replace, F7's save and Close (Yes) all save, into the files
// the stick holds under the names it lists; so do they after a Save As
// onto the stick. The project opened again holds every change.
TEST(NamesInAnotherCaseOnAStick, EverySaveWritesTheNamesTheStickLists)
{
    testsupport::ExfatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    CompileWindow w{true};
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    const QString src = f.dir.path() + "src/";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
    ASSERT_TRUE(writePicture(src + "sea.bmp", 800, 480, qRgb(0, 60, 160)));
    {
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "winproj"));
        // A page picture imported from the tree.
        frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_BACKGROUNDS_ROOT));
        user.openFileLists = {{src + "sky.bmp"}};
        frame->m_wndFileView->OnCommand(32842);
        ASSERT_EQ(openProject().m_bkgImageTable.GetEntryCount(), 1);
        frame->Router().Route(32945);
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
    }
    const QString stick = disk.folder;
    ASSERT_TRUE(copyInUpperCase(f.work + "winproj", stick + "winproj"));
    ASSERT_TRUE(QFileInfo::exists(stick + "winproj/WINPROJ.VZ9"));

    const auto run = [&](const std::function<void()>& command) {
        const qsizetype from = CommandsFixture::outputLines(*frame).size();
        command();
        return CommandsFixture::outputLines(*frame).mid(from);
    };
    const auto ctrlS = [&] { frame->Router().Route(32945); };
    const auto changeSettings = [&] {
        EditProjectSettings(*frame, user, [](CDlgProjectSetting& settings) {
            QCheckBox* box = settings.ConfigPage().BackOptimizationBox();
            box->setChecked(!box->isChecked());
        });
    };
    const auto replacePicture = [&](const QString& picture) {
        QTreeWidgetItem* pictures = frame->m_wndFileView->Root(NODE_BACKGROUNDS_ROOT);
        ASSERT_GT(pictures->childCount(), 0);
        frame->m_wndFileView->Tree()->setCurrentItem(pictures->child(0));
        user.openPaths = {picture};
        frame->m_wndFileView->OnReplaceBkgImage();
        ASSERT_TRUE(openProject().m_bModified);
    };
    const auto settingsOnTheStick = [&](const QString& project) {
        bool found = false;
        const QString file = fw::ResolvePath(project, "Resource/Config.ini", &found);
        return found ? testsupport::readFile(file) : QByteArray();
    };
    const auto pictureOnTheStick = [&](const QString& project) {
        bool found = false;
        const QString file = fw::ResolvePath(project, "Resource/Background Images/DP0000-sky.bmp", &found);
        return found ? QImage(file).pixel(400, 240) : QRgb(0);
    };

    for (const QString& project : {stick + "winproj", stick + "copy"}) {
        SCOPED_TRACE(project.toStdString());
        if (project.endsWith("copy")) {
            // Saved under another name onto the stick, and open there.
            user.savePaths = {stick + "copy.vz9"};
            const QStringList lines = run([&] { frame->Router().Route(32793); });
            ASSERT_EQ(openProject().m_strProjectName, "copy") << lines.join('\n').toStdString();
        } else {
            user.openPaths = {project + "/WINPROJ.VZ9"};
            frame->Router().Route(32792);
            ASSERT_TRUE(openProject().m_bLoaded);
        }
        CProjectManager& p = openProject();

        // Ctrl+S of a new page.
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        QStringList lines = run(ctrlS);
        EXPECT_TRUE(SaidSaveSucceeded(lines)) << "Ctrl+S\n" << lines.join('\n').toStdString();
        EXPECT_FALSE(p.m_bModified);

        // Project Settings, then Ctrl+S.
        const QByteArray settingsBefore = settingsOnTheStick(project);
        changeSettings();
        lines = run(ctrlS);
        EXPECT_TRUE(SaidSaveSucceeded(lines)) << "Project Settings\n" << lines.join('\n').toStdString();
        EXPECT_NE(settingsOnTheStick(project), settingsBefore) << "the settings saved";

        // Replace of the picture, then Ctrl+S.
        const bool sea = pictureOnTheStick(project) != qRgb(0, 60, 160);
        ASSERT_NO_FATAL_FAILURE(replacePicture(src + (sea ? "sea.bmp" : "sky.bmp")));
        lines = run(ctrlS);
        EXPECT_TRUE(SaidSaveSucceeded(lines)) << "Replace\n" << lines.join('\n').toStdString();
        EXPECT_EQ(pictureOnTheStick(project), sea ? qRgb(0, 60, 160) : qRgb(10, 120, 200)) << "the picture saved";

        // F7 saves first.
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        lines = run([&] { frame->Router().Route(33058); });
        EXPECT_TRUE(SaidSaveSucceeded(lines)) << "F7\n" << lines.join('\n').toStdString();
        EXPECT_FALSE(SaidWhy(lines, "Save failed")) << lines.join('\n').toStdString();

        // Close (Yes).
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        user.saveAnswer = IDYES;
        lines = run([&] { frame->Router().Route(33191); });
        user.saveAnswer = IDCANCEL;
        EXPECT_FALSE(openProject().m_bLoaded) << "Close (Yes)\n" << lines.join('\n').toStdString();

        // Every name as the stick listed it (but the files of the name the
        // Save As gave); the project holds every page.
        const QStringList ownNames = project.endsWith("copy") ? QStringList{"copy.vz9", "copy.xml"} : QStringList();
        EXPECT_EQ(namesNotInUpperCase(project), ownNames);
        user.openPaths = {fw::FileIn(project, QFileInfo(project).fileName() + ".vz9")};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded);
        EXPECT_EQ(openProject().GetPageList().size(), project.endsWith("copy") ? 7 : 4);
        if (!project.endsWith("copy"))
            continue;
        frame->Router().Route(33191);
        EXPECT_FALSE(openProject().m_bLoaded);
    }
}

namespace {

// Renames every entry below `folder` (not the folder itself) but its project
// file to its name in upper case, deepest first.
bool renameBelowToUpperCase(const QString& folder, const QString& projectFile)
{
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !renameBelowToUpperCase(entry.filePath(), projectFile))
            return false;
        const QString upper = entry.fileName().toUpper();
        if (entry.fileName() != projectFile && upper != entry.fileName() &&
            !QDir().rename(entry.filePath(), entry.path() + "/" + upper))
            return false;
    }
    return true;
}

// How often each folder below a root (the root's own openings, not its
// files') is opened while it watches: a listing opens a folder once.
// Folders are known by their paths below the root in lower case.
class FolderOpenings {
public:
    FolderOpenings() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderOpenings()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderOpenings(const FolderOpenings&) = delete;
    FolderOpenings& operator=(const FolderOpenings&) = delete;

    // Watches `root` and every folder below it but the compile's output;
    // `tag` goes before each one's name.
    bool watch(const QString& root, const QString& tag)
    {
        QStringList folders{root};
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = it.next();
            if (!folder.mid(root.size()).startsWith("/Output", Qt::CaseInsensitive))
                folders << folder;
        }
        for (const QString& folder : folders) {
            // Its closes too, so that no two openings in a row are taken for
            // one.
            const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
            if (wd < 0)
                return false;
            m_names.insert(wd, tag + folder.mid(root.size()).toLower());
        }
        return true;
    }
    // The openings since the last call, by folder.
    QHash<QString, int> take()
    {
        QHash<QString, int> opened;
        alignas(struct inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                if (event->len == 0 && (event->mask & IN_OPEN) && m_names.contains(event->wd))
                    ++opened[m_names.value(event->wd)];
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        }
        return opened;
    }

private:
    int m_fd;
    QHash<int, QString> m_names;
};

std::string openingsText(const QHash<QString, int>& opened)
{
    QStringList lines;
    for (auto it = opened.begin(); it != opened.end(); ++it)
        lines << QString("%1 %2").arg(it.key()).arg(it.value());
    lines.sort();
    return lines.join('\n').toStdString();
}

// Two counts of one operation alike: the same folders, each opened as
// often, or once less in either, inotify taking two openings of one folder
// that come together (the open's worker and the window, both listing the
// project folder) for one. A listing per page or picture adds six or more.
bool alikeOpenings(const QHash<QString, int>& a, const QHash<QString, int>& b)
{
    if (QSet<QString>(a.keyBegin(), a.keyEnd()) != QSet<QString>(b.keyBegin(), b.keyEnd()))
        return false;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (std::abs(it.value() - b.value(it.key())) > 1)
            return false;
    return true;
}

} // namespace

// The open, Ctrl+S and F7 read each folder of the saved project and of its
// working copy a fixed number of times, whatever the case of the names
// below the project folder and however many pages and pictures it holds:
// a name found in another case costs no listing of its folder of its own.
TEST(NamesInAnotherCaseReads, EachFolderIsReadAFixedNumberOfTimesPerOpenSaveAndCompile)
{
    struct Openings {
        QHash<QString, int> open, save, compile;
    };
    const auto measure = [](int pages, bool otherCase, Openings* out) {
        CompileWindow w;
        CommandsFixture& f = w.f;
        ScriptedUser& user = w.user;
        CMainFrame* frame = w.frame.get();
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
        CProjectManager& p = openProject();
        const QString src = f.dir.path() + "src/";
        ASSERT_TRUE(QDir().mkpath(src));
        for (int i = 1; i < pages; ++i) {
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            ASSERT_TRUE(writePicture(src + QString("p%1.bmp").arg(i), 800, 480, qRgb(i, 0, 0)));
            ASSERT_EQ(p.AddBkgImage(src + QString("p%1.bmp").arg(i)), i - 1);
            ASSERT_TRUE(writePicture(src + QString("i%1.bmp").arg(i), 8, 8, qRgb(0, i, 0)));
            ASSERT_EQ(p.AddIcon(src + QString("i%1.bmp").arg(i)), i - 1);
        }
        frame->Router().Route(32945);
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
        // The files that save replaced are deleted on a thread: gone before
        // the open is watched, however quickly the steps follow each other.
        theApp.m_fileSync.WaitForReplacedFiles();
        const QString saved = f.work + "Demo";
        if (otherCase)
            ASSERT_TRUE(renameBelowToUpperCase(saved, "Demo.vz9"));
        // The mirror is made anew by the next save, of either.
        ASSERT_TRUE(QDir(saved + ".bak").removeRecursively());

        FolderOpenings openings;
        ASSERT_TRUE(openings.watch(saved, "saved"));
        user.openPaths = {saved + "/Demo.vz9"};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded);
        ASSERT_EQ(openProject().GetPageList().size(), pages);
        out->open = openings.take();
        ASSERT_TRUE(openings.watch(QDir::cleanPath(openProject().GetProjectDir()), "copy"));

        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        openings.take();
        const qsizetype from = CommandsFixture::outputLines(*frame).size();
        frame->Router().Route(32945);
        const QStringList lines = CommandsFixture::outputLines(*frame).mid(from);
        ASSERT_TRUE(SaidSaveSucceeded(lines)) << lines.join('\n').toStdString();
        out->save = openings.take();
        frame->Router().Route(33058);
        ASSERT_TRUE(CommandsFixture::outputLines(*frame).contains("> SUCCESS:Compile Done"));
        out->compile = openings.take();
    };
    Openings few, many, fewInAnotherCase, manyInAnotherCase;
    ASSERT_NO_FATAL_FAILURE(measure(3, false, &few));
    ASSERT_NO_FATAL_FAILURE(measure(9, false, &many));
    ASSERT_NO_FATAL_FAILURE(measure(3, true, &fewInAnotherCase));
    ASSERT_NO_FATAL_FAILURE(measure(9, true, &manyInAnotherCase));
    const struct {
        const char* what;
        QHash<QString, int> Openings::*operation;
    } operations[] = {{"the open", &Openings::open}, {"Ctrl+S", &Openings::save}, {"F7", &Openings::compile}};
    for (const auto& o : operations) {
        SCOPED_TRACE(o.what);
        const QHash<QString, int>& exact = few.*o.operation;
        const QHash<QString, int>& other = fewInAnotherCase.*o.operation;
        EXPECT_FALSE(exact.isEmpty());
        // Fixed: as many pages and pictures more change nothing.
        EXPECT_TRUE(alikeOpenings(many.*o.operation, exact)) << "more pages\n" << openingsText(many.*o.operation) << "\nagainst\n"
                                            << openingsText(exact);
        EXPECT_TRUE(alikeOpenings(manyInAnotherCase.*o.operation, other))
            << "more pages, names in another case\n" << openingsText(manyInAnotherCase.*o.operation)
            << "\nagainst\n" << openingsText(other);
        // Names in another case: at most the one listing of each folder
        // that finds them.
        QSet<QString> folders;
        for (const QHash<QString, int>* counts : {&exact, &other})
            for (auto it = counts->begin(); it != counts->end(); ++it)
                folders.insert(it.key());
        for (const QString& folder : folders) {
            EXPECT_GE(other.value(folder), exact.value(folder) - 1) << folder.toStdString();
            EXPECT_LE(other.value(folder), exact.value(folder) + 1) << folder.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, NamesInAnotherCase, testing::ValuesIn(kRows),
                         [](const auto& info) { return RowName(info); });
INSTANTIATE_TEST_SUITE_P(Entries, NamesInAnotherCaseCommands, testing::ValuesIn(rowsOfCommands()),
                         [](const auto& info) { return RowName(info); });

} // namespace names_in_another_case_test
