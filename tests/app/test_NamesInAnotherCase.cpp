// A project whose files carry another case than the project records (it
// came from a system whose file names ignore case), in the real main
// window: open, edit, Ctrl+S, F7, open again. No false "missing", no
// second file beside the one found, every picture in the module's output,
// the tree's folders kept.
#include "SavedProjectTesting.h"

#include "CaseBlindDisk.h"

#include "FakePageDocument.h"
#include "canvas/CWorkArea.h"
#include "dialogs/CDlgProjectConfig.h"
#include "dialogs/CDlgProjectSetting.h"
#include "fw/files/FolderListing.h"
#include "fw/sys/ProgramFolder.h"
#include "page/CPageElement.h"
#include "resources/CAnimationTable.h"
#include "resources/ClibIconTable.h"

#include <QCheckBox>
#include <QImage>
#include <QScopeGuard>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace names_in_another_case_test {

using namespace savedproject;
using testsupport::writeFile;

namespace {

struct Row {
    const char* what;
    // The entry of the saved folder "Demo", as the project made it, and the
    // name its last component is given.
    const char* entry;
    const char* renamed;
};

const Row kRows[] = {
    {"a picture", "Resource/Background Images/DP0000-sky.bmp", "DP0000-SKY.BMP"},
    {"an icon", "Resource/Icons/DI0000-dot.bmp", "di0000-dot.bmp"},
    {"the project file", "Demo.vz9", "demo.vz9"},
    {"a page file", "Resource/Pages/PG0000", "pg0000"},
    {"the tree file", "Demo.xml", "demo.xml"},
    {"the Lua script", "Resource/USRBIN/main.lua", "MAIN.LUA"},
    {"a folder", "Resource/Background Images", "background IMAGES"},
    {"the resource folder", "Resource", "RESOURCE"},
    {"the settings", "Resource/Config.ini", "CONFIG.INI"},
    {"an icon library picture", "Resource/IconLibrary/ICO001/LDI0000.bmp", "LDI0000.BMP"},
    {"an icon library folder", "Resource/IconLibrary/ICO001", "ico001"},
    {"the font table", "Resource/Font/fconfg.qxf", "FCONFG.QXF"},
    {"an animation frame", "Resource/Animations/ANI000/f0.bmp", "f0.BMP"},
    {"an animation folder", "Resource/Animations/ANI000", "ani000"},
};

class NamesInAnotherCase : public testing::TestWithParam<Row> {};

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

} // namespace

TEST_P(NamesInAnotherCase, OpenEditSaveCompileAndOpenAgainFindEveryFile)
{
    const Row& row = GetParam();
    CompileWindow w;
    CommandsFixture& f = w.f;
    ScriptedUser& user = w.user;
    CMainFrame* frame = w.frame.get();
    {
        ProjectCloser closer{*frame};
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
        CProjectManager& p = openProject();
        p.m_config.m_strDeviceModel = "LM800x480-12";

        // A picture the page shows, an icon, a Lua script, the page, and a
        // folder of the tree under the pages.
        const QString src = f.dir.path() + "src/";
        ASSERT_TRUE(QDir().mkpath(src));
        ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
        ASSERT_TRUE(writePicture(src + "dot.bmp", 32, 24, qRgb(250, 250, 0)));
        ASSERT_EQ(p.AddBkgImage(src + "sky.bmp"), 0);
        ASSERT_EQ(p.AddIcon(src + "dot.bmp"), 0);
        ASSERT_TRUE(writeFile(src + "main.lua", "print('hello')\n"));
        ASSERT_FALSE(p.m_luaScriptTable.AddLuaScript(src + "main.lua").isEmpty());
        // An icon library with one picture, and an animation of two frames.
        ASSERT_EQ(p.NewIconLibrary(), 1);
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
    for (const char* output : {"DP0000.bin", "DI0000.bin", "luamain.lua", "PAGES.BIN", "ANI000.bin", "ICO001.bin"})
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
        user.onOtherModal = [](QDialog& d) {
            auto* settings = dynamic_cast<CDlgProjectSetting*>(&d);
            if (!settings)
                return IDCANCEL;
            QCheckBox* box = settings->ConfigPage().BackOptimizationBox();
            box->setChecked(!box->isChecked());
            settings->OnBnClickedOk();
            return settings->result();
        };
        frame->Router().Route(33064);
        user.onOtherModal = {};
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
        EXPECT_EQ(many.*o.operation, exact) << "more pages\n" << openingsText(many.*o.operation) << "\nagainst\n"
                                            << openingsText(exact);
        EXPECT_EQ(manyInAnotherCase.*o.operation, other)
            << "more pages, names in another case\n" << openingsText(manyInAnotherCase.*o.operation)
            << "\nagainst\n" << openingsText(other);
        // Names in another case: at most the one listing of each folder
        // that finds them.
        QSet<QString> folders;
        for (const QHash<QString, int>* counts : {&exact, &other})
            for (auto it = counts->begin(); it != counts->end(); ++it)
                folders.insert(it.key());
        for (const QString& folder : folders) {
            EXPECT_GE(other.value(folder), exact.value(folder)) << folder.toStdString();
            EXPECT_LE(other.value(folder), exact.value(folder) + 1) << folder.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, NamesInAnotherCase, testing::ValuesIn(kRows),
                         [](const auto& info) { return RowName(info); });

} // namespace names_in_another_case_test
