// The compile driver through the main window: the save prompt and its
// remembered answer, the build steps' output lines and files for a project
// with every element kind and every resource kind, a failure at each step
// (the failure line, no success line, the last output put back), the font
// size warnings and the end patch of "Config.KXM".
#include "TestSupport.h"
#include "FakePageDocument.h"
#include "MainWindowTesting.h"
#include "ScriptedUser.h"

#include "build/CPageRecordBuilder.h"
#include "canvas/CElementTable.h"
#include "canvas/CWorkArea.h"
#include "dialogs/CDlgCompileSaveTips.h"
#include "page/CPageElement.h"
#include "fw/archive/CArchive.h"
#include "tree/CFileView.h"
#include "fw/files/FileFailure.h"
#include "fw/files/WholeFolder.h"
#include "fw/sys/ProgramFolder.h"
#include "project/ProjectTexts.h"

#include "../build/PagesBinDecoder.h"
#include "../project/ProjectFolderSupport.h"

#include <QCheckBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMap>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace compile_driver_test {

using testsupport::readFile;
using testsupport::writeFile;
using Step = CMainFrame::CompileStep;


namespace {

void le(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit PCM sound of 64 samples, laid out as the module takes it.
QByteArray monoWave()
{
    QByteArray b("RIFF");
    le(b, 36 + 128, 4);
    b += "WAVEfmt ";
    le(b, 16, 4);
    le(b, 1, 2);     // PCM
    le(b, 1, 2);     // one channel
    le(b, 32000, 4); // sample rate
    le(b, 64000, 4); // byte rate
    le(b, 2, 2);     // block align
    le(b, 16, 2);    // bits per sample
    b += "data";
    le(b, 128, 4);
    for (int i = 0; i < 128; ++i)
        b.append(char(i * 7 + 1));
    return b;
}

bool writePicture(const QString& path, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path, "BMP");
}

// The names of the plain files directly in a folder, sorted.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

// The entries of this program's own temporary names below `folder`. The
// list of a whole output folder, the working copy's note of the saved
// folder it was taken from and its note of being in use are kept on
// purpose.
QStringList transientEntries(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(".velquin-") && it.fileName() != ".velquin-whole" &&
            it.fileName() != ".velquin-saved-stamp" && it.fileName() != ".velquin-in-use")
            found << QDir(folder).relativeFilePath(it.filePath());
    }
    return found;
}

// The lines printed since `from`.
QStringList linesFrom(const QStringList& lines, qsizetype from) { return lines.mid(from); }

const int kEveryKind[] = {100, 101, 102, 103, 104, 105, 106, 107, 109, 118, 120, 121, 122, 123,
                          124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136};

// A main window with a new 800 x 480 project of the model that has every
// feature (icon libraries, Lua, PNG icons, TrueType), and the settings of a
// plain compile: no save, no output folder opened, no disk image, unused
// page pictures left out.
struct CompileFixture : CommandsFixture {
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = openFrame();
    ProjectCloser closer{*frame};
    CProjectManager& p = openProject();
    QString src = dir.path() + "src/";

    CompileFixture()
    {
        // The program's own font files, as the build lays them out.
        fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
        QDir().mkpath(src);
        user.newProjectLocation = work;
        frame->Router().Route(32791);
        EditorStateData& s = theApp.m_editorState;
        s.m_bSaveBeforeCompile = 0;
        s.m_bRememberSaveChoice = 0;
        s.m_bOpenOutputFolder = 0;
        s.m_bOutputImageFile = 0;
        s.m_bCompileOrphanBackgrounds = 0;
        if (p.m_bLoaded)
            p.m_config.m_strDeviceModel = "LM800x480-12";
    }

    ~CompileFixture() { fw::SetProgramFolder(QString()); }

    QString kdrv() { return p.GetModuleOutputDir(); }
    QString outputDir() { return p.GetProjectDir() + "Output/"; }
    QStringList lines() { return outputLines(*frame); }

    // Pictures (one used by the page, one by no page), an icon, an
    // animation of two frames, an icon library with one icon, a sound, a
    // user file, a Lua script, the Modbus script, a password, the icon
    // pack, and a page with every element kind (its touch key calls the
    // built-in English keyboard) under a global page.
    void fillEveryKind()
    {
        ASSERT_TRUE(writePicture(src + "sky.bmp", 800, 480, qRgb(10, 120, 200)));
        ASSERT_TRUE(writePicture(src + "spare.bmp", 800, 480, qRgb(200, 10, 20)));
        ASSERT_TRUE(writePicture(src + "dot.bmp", 32, 24, qRgb(250, 250, 0)));
        ASSERT_EQ(p.AddBkgImage(src + "sky.bmp"), 0);
        ASSERT_EQ(p.AddBkgImage(src + "spare.bmp"), 1);
        ASSERT_EQ(p.AddIcon(src + "dot.bmp"), 0);

        ASSERT_EQ(p.NewAnimation(), 0);
        CAniPackage* animation = p.FindAnimation("ANI000");
        ASSERT_TRUE(animation);
        for (const char* frameName : {"a.bmp", "b.bmp"}) {
            ASSERT_TRUE(writePicture(p.GetAnimationsDir() + "ANI000/" + frameName, 40, 30, qRgb(0, 200, 0)));
            animation->AddFrame(frameName);
        }

        ASSERT_EQ(p.NewIconLibrary(), 1);
        ClibIconPackage* library = p.FindIconLibrary("ICO001");
        ASSERT_TRUE(library);
        const QString libraryIcon = p.GetIconLibraryDir() + "ICO001/LDI0000.bmp";
        ASSERT_TRUE(writePicture(libraryIcon, 16, 16, qRgb(90, 90, 90)));
        library->AddIcon(0, 16, 16, libraryIcon);
        library->GetUsedIds().Insert(0);

        ASSERT_EQ(p.m_waveInfo.AddWave("beep"), 0);
        ASSERT_TRUE(writeFile(p.GetWaveDir() + p.m_waveInfo.GetList().back()->m_strFileName + ".WAV", monoWave()));

        ASSERT_TRUE(writeFile(src + "table.bin", QByteArray("\x01\x02\x03\x04\x05", 5)));
        ASSERT_FALSE(p.m_usrBinTable.AddUserBin(src + "table.bin").isEmpty());
        ASSERT_TRUE(writeFile(src + "main.lua", "print('hello')\n"));
        ASSERT_FALSE(p.m_luaScriptTable.AddLuaScript(src + "main.lua").isEmpty());

        ASSERT_TRUE(writeFile(p.GetResourceDir() + "Modbus.xml", "<?xml version=\"1.0\"?>\n<Modbus/>\n"));
        p.m_strSysPassword = "1234";
        p.m_nIconConvertEnable = 1;

        ASSERT_EQ(p.GetPageList().size(), 1) << "the new project's page PG0000";
        // Its window, which the compile would save over the file written here.
        p.ClosePageDocuments();
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = "PG0000";
        area.m_bShowImage = 1;
        area.m_strBkgImage = "DP0000-sky";
        int id = 1;
        for (const int kind : kEveryKind) {
            auto* e = new CPageElement;
            e->m_elementType = kind;
            e->m_elementID = id;
            e->m_rect = CRect(10 + id * 4, 10 + id * 4, 90 + id * 4, 60 + id * 4);
            CElementTable::ApplyCreationDefaults(*e, kind);
            if (kind == 100)
                e->m_strCallKey = "Keyboard English(PIP)";
            area.m_elementTable.GetElementList().append(e);
            ++id;
        }
        FakePageDocument page("PG0000", &area);
        ASSERT_TRUE(p.SavePageDocument(page));
        area.ResetPage();

        ASSERT_EQ(p.NewGlobalPage(), 0);
        CWorkArea global;
        global.ResetPage();
        global.m_strPageName = "GPG000";
        FakePageDocument globalPage("GPG000", &global);
        ASSERT_TRUE(p.SavePageDocument(globalPage));
    }

    // Runs F7's command; the lines it printed.
    QStringList compile()
    {
        const qsizetype before = lines().size();
        frame->Router().Route(33058);
        return linesFrom(lines(), before);
    }
};

QString failureLine(Step step, const QString& name)
{
    (void)step;
    return "> " + FillTextMarkers(theApp.m_Multilingual.Output(OutputText::CompileFailed), {name});
}

} // namespace

TEST(CompileDriver, EveryKindAndResourceGivesTheWholeOutput)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    const QStringList lines = f.compile();

    // The steps' own lines, in the order the steps run.
    EXPECT_EQ(lines, (QStringList{"> Compiling...", "> DP0000-sky.bmp   OK", "> DP0001-spare.bmp   OK",
                                  "> DI0000-dot.bmp   OK", "> ANI000   OK", "> ICO001   OK", "> PG0000   OK",
                                  "> GPG000(0,0)   OK", "> " + f.kdrv() + "Modbus.xml   OK",
                                  "> SUCCESS:Compile Done"}));

    // DP0001 is used by no page; DP0002 is the English keyboard's picture,
    // numbered after the project's pictures.
    EXPECT_EQ(filesIn(f.kdrv()), (QStringList{"ANI000.bin", "Config.KXM", "DP0000.bin", "DP0002.bin", "ICO000.bin",
                                              "ICO001.bin", "Modbus.xml", "PAGES.BIN", "USR.BIN", "W000.bin", "luamain.lua",
                                              "syspwd.pwd"}));
    EXPECT_EQ(QFileInfo(f.kdrv() + "DP0002.bin").size(), 800 * 480 * 2);
    EXPECT_FALSE(QFileInfo::exists(f.outputDir() + "IMG")) << "no disk image asked for";
    // The five default fonts of a new project, the code-page table and the
    // font list.
    EXPECT_EQ(filesIn(f.p.GetOutputFontDir()), (QStringList{"cp2uni.bin", "f0000.bin", "f0031.bin", "f0035.bin",
                                                             "f0037.bin", "f0051.bin", "fntcfg.kxm"}));
    EXPECT_EQ(QDir(f.outputDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".velquin-whole", "Font", "KDRV"}));
    EXPECT_TRUE(fw::IsWholeFolder(f.outputDir(), {"IMG"})) << "the list of a whole output";
    fw::WaitForFoldersDeleted();
    EXPECT_EQ(transientEntries(f.p.GetProjectDir()), QStringList{}) << "the last output is let go";

    // The page with every kind and the global page over it under page 0,
    // then the keyboard's page under the next free page number, 1.
    const pagesbin::File pages = pagesbin::decode(readFile(f.kdrv() + "PAGES.BIN"));
    ASSERT_TRUE(pages.ok) << pages.error.toStdString();
    size_t onPage0 = 0, pageRecords0 = 0, onPage1 = 0, pageRecords1 = 0;
    for (const pagesbin::Record& r : pages.records) {
        EXPECT_LE(r.page(), 1);
        (r.page() == 0 ? onPage0 : onPage1) += 1;
        (r.page() == 0 ? pageRecords0 : pageRecords1) += r.type() == PRT_PAGE;
    }
    EXPECT_EQ(pageRecords0, 2u);
    // Every kind gives one record, the toggle and the switch two each, and
    // the key that calls the keyboard two more: its input's title and field.
    EXPECT_EQ(onPage0, 2u + std::size(kEveryKind) + 2u + 2u);
    EXPECT_EQ(pageRecords1, 1u);
    EXPECT_GT(onPage1, 1u) << "the keyboard's keys";
    EXPECT_EQ(pages.records.back().page(), 1) << "the keyboard page after the pages";

    const QByteArray config = readFile(f.kdrv() + "Config.KXM");
    ASSERT_GE(config.size(), 2);
    EXPECT_EQ(config.right(2), QByteArray(2, '\0')) << "the end patch";
    EXPECT_EQ(readFile(f.kdrv() + "USR.BIN"), QByteArray("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(f.p.m_bCompileBusy, 0);
    EXPECT_EQ(f.frame->m_bCompiling, 0);
    EXPECT_EQ(f.frame->m_nBuildMode, 17);
    EXPECT_EQ(f.frame->m_lastFailedStep, Step::Count);
}

// Each step made to fail after it has run: the run ends with the line that
// names it, prints no success, and leaves the output folders exactly as
// the compile before left them.
TEST(CompileDriver, AFailureAtEachStepEndsWithItsFailureLine)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    ASSERT_EQ(f.compile().last(), "> SUCCESS:Compile Done");
    const QStringList good = ContentListing(f.outputDir());
    ASSERT_FALSE(good.isEmpty());

    const struct {
        Step step;
        const char* name;
    } cases[] = {
        {Step::KeepLastOutput, "keeping the last output"},
        {Step::SavePages, "saving the open pages"},
        {Step::PasswordFile, "password file syspwd.pwd"},
        {Step::OutputFolders, "preparing the output folders"},
        {Step::ModuleConfig, "module configuration Config.KXM"},
        {Step::PagePictures, "page pictures"},
        {Step::Icons, "icons"},
        {Step::Animations, "animations"},
        {Step::IconLibraries, "icon libraries"},
        {Step::Pages, "pages"},
        {Step::GlobalPages, "global pages"},
        {Step::KeyboardPages, "built-in keyboard pages"},
        {Step::PictureRotation, "turning the page pictures"},
        {Step::UnusedPictures, "deleting unused page pictures"},
        {Step::Fonts, "fonts"},
        {Step::UserFiles, "user files USR.BIN"},
        {Step::LuaScript, "Lua script luamain.lua"},
        {Step::PagesBin, "page records PAGES.BIN"},
        {Step::PasswordFileAgain, "password file syspwd.pwd"},
        {Step::Sounds, "sounds"},
        {Step::ModbusScript, "Modbus script Modbus.xml"},
        {Step::IconPack, "icon pack ICO000.bin"},
        {Step::ConfigEnd, "end of Config.KXM"},
        {Step::OutputInPlace, "putting the new output in place"},
    };
    ASSERT_EQ(std::size(cases), size_t(Step::Count));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.frame->m_compileFaultHook = [&](Step s) { return s == c.step; };
        const QStringList lines = f.compile();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), failureLine(c.step, c.name));
        EXPECT_FALSE(lines.contains("> SUCCESS:Compile Done"));
        EXPECT_EQ(f.frame->m_lastFailedStep, c.step);
        EXPECT_EQ(ContentListing(f.outputDir()), good) << "the last output as it was";
        EXPECT_EQ(transientEntries(f.p.GetProjectDir()), QStringList{}) << "nothing of the new output is left";
        EXPECT_EQ(f.p.m_bCompileBusy, 0);
        EXPECT_EQ(f.frame->m_bCompiling, 0);
        EXPECT_EQ(f.p.m_bModbusExportBusy, 0);
    }
    f.frame->m_compileFaultHook = {};
    EXPECT_EQ(f.compile().last(), "> SUCCESS:Compile Done") << "nothing of the failed runs is left over";
    EXPECT_EQ(ContentListing(f.outputDir()), good) << "the same output again, the keyboard's numbers too";
}

// Failures the steps find themselves, without a fault made for the test.
TEST(CompileDriver, AStepThatReportsAnErrorEndsTheCompile)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    // A page picture that no longer is a picture.
    ASSERT_TRUE(writeFile(f.p.GetBkgImagesDir() + "DP0001-spare.bmp", "not a bitmap"));
    const QStringList before = ContentListing(f.outputDir());
    const QStringList lines = f.compile();
    EXPECT_TRUE(hasLineStartingWith(lines, "> ERROR:Failed! DP0001-spare.bmp")) << "the step's own line";
    EXPECT_EQ(lines.last(), failureLine(Step::PagePictures, "page pictures"));
    EXPECT_FALSE(lines.contains("> SUCCESS:Compile Done"));
    EXPECT_EQ(ContentListing(f.outputDir()), before) << "nothing of the failed compile is left";
}

// An icon library whose picture is gone, or cut short, names what stops
// it on its line, in the language in force.
TEST(CompileDriver, AnIconLibraryThatLacksAPictureSaysSo)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    const QString icon = f.p.GetIconLibraryDir() + "ICO001/LDI0000.bmp";
    const QByteArray picture = readFile(icon);
    ASSERT_TRUE(QFile::remove(icon));
    QStringList lines = f.compile();
    EXPECT_TRUE(lines.contains("> ICO001  ERROR: the icon 0 lacks its picture LDI0000.bmp"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), failureLine(Step::IconLibraries, "icon libraries"));
    theApp.m_Multilingual.SetLanguage(1);
    lines = f.compile();
    theApp.m_Multilingual.SetLanguage(0);
    EXPECT_TRUE(lines.contains(QString::fromUtf8("> ICO001  ERROR: 图标0缺少图片LDI0000.bmp")))
        << lines.join('\n').toStdString();
    // Cut short, the picture's reason.
    ASSERT_TRUE(writeFile(icon, picture.chopped(1)));
    lines = f.compile();
    EXPECT_TRUE(lines.contains("> ICO001  ERROR: \"" + icon + "\" does not load: it ends before the last row of its pixels"))
        << lines.join('\n').toStdString();
}

// A file of the project that cannot be looked at or read during the
// compile (its disk taken away for a moment, a read error): its line names
// it with the system's reason, never calls it missing or lacking, and the
// project keeps it; once it reads again the compile is whole.
TEST(CompileDriver, AFileThatCannotBeReadIsNamedWithTheSystemsReason)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    ASSERT_EQ(f.compile().last(), "> SUCCESS:Compile Done");
    const struct {
        const char* what;
        const char* file; // the end of its name
        bool linkLoop;    // its look-up fails for real: a link that leads to itself stands in its place
    } rows[] = {
        {"a page file", "PG0000", false},
        {"a page file whose look-up fails", "PG0000", true},
        {"a page picture", "DP0000-sky.bmp", false},
        {"a page picture whose look-up fails", "DP0000-sky.bmp", true},
        {"an icon library's picture", "LDI0000.bmp", false},
        {"a user file", "table.bin", false},
        {"the module's settings, read back at the end", "Config.KXM", false},
        {"the folder of the page pictures", "Background Images", false},
    };
    const auto readsAgain = qScopeGuard([] { fw::FailReadsForTests({}, 0); });
    const QMap<QString, QString> paths{{"PG0000", f.p.GetPagesDir() + "PG0000"},
                                       {"DP0000-sky.bmp", f.p.GetBkgImagesDir() + "DP0000-sky.bmp"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const qsizetype pages = f.p.GetPageList().size();
        const QString path = paths.value(row.file);
        const QString aside = path + ".aside";
        if (row.linkLoop) {
            ASSERT_TRUE(QFile::rename(path, aside));
            ASSERT_TRUE(QFile::link(path, path));
        } else {
            fw::FailReadsForTests(QString::fromUtf8(row.file), EIO);
        }
        const QString reason = FailureReasonText(row.linkLoop ? ELOOP : EIO);
        const QStringList lines = f.compile();
        fw::FailReadsForTests({}, 0);
        if (row.linkLoop) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(aside, path));
        }
        const std::string said = lines.join('\n').toStdString();
        EXPECT_FALSE(lines.filter(row.file).filter(reason).isEmpty()) << said;
        for (const char* wrong : {"Can not find", "lacks its picture", "is not there in any case"})
            EXPECT_EQ(lines.filter(wrong), QStringList{}) << said;
        EXPECT_FALSE(lines.contains("> SUCCESS:Compile Done")) << said;
        EXPECT_EQ(f.p.GetPageList().size(), pages) << "the page stays in the project";
        EXPECT_EQ(f.compile().last(), "> SUCCESS:Compile Done") << "whole once it reads again";
    }
}

// The module's output folder of the new output cannot be made (something
// else stands in its place once the new output is begun): the compile
// names the folder with the system's reason, then the step, and the last
// output stays.
TEST(CompileDriver, OutputFoldersThatCannotBePreparedAreNamedWithTheReason)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    ASSERT_EQ(f.compile().last(), "> SUCCESS:Compile Done");
    const QStringList good = ContentListing(f.outputDir());
    const struct {
        const char* what;
        bool link; // a link in its place, else a file
        int reason;
    } rows[] = {
        {"a file in its place", false, fw::kReasonNotAFolder},
        {"a link in its place", true, fw::kReasonSymbolicLink},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString blocked;
        f.frame->m_compileFaultHook = [&](Step s) {
            if (s != Step::PasswordFile)
                return false;
            blocked = QDir::cleanPath(f.p.GetModuleOutputDir());
            EXPECT_TRUE(QDir(blocked).removeRecursively());
            EXPECT_TRUE(row.link ? QFile::link(f.p.GetProjectDir() + "nowhere", blocked) : writeFile(blocked, "x"));
            return false;
        };
        const QStringList lines = f.compile();
        f.frame->m_compileFaultHook = {};
        const std::string said = lines.join('\n').toStdString();
        ASSERT_GE(lines.size(), 2) << said;
        EXPECT_EQ(lines.last(), failureLine(Step::OutputFolders, "preparing the output folders")) << said;
        EXPECT_EQ(lines[lines.size() - 2], "> " + GetProjectText(ProjectText::OutputFoldersNotPrepared, blocked + "/",
                                                                 FailureReasonText(row.reason)))
            << said;
        EXPECT_EQ(ContentListing(f.outputDir()), good) << "the last output as it was";
    }
    EXPECT_EQ(f.compile().last(), "> SUCCESS:Compile Done");
}

TEST(CompileDriver, FirstCompileThatFailsLeavesNoPartOfItsOutput)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    // The new project's output folder holds an empty "KDRV" only.
    ASSERT_EQ(ContentListing(f.outputDir()), QStringList{"KDRV/"});
    f.frame->m_compileFaultHook = [](Step s) { return s == Step::PagesBin; };
    f.compile();
    EXPECT_EQ(ContentListing(f.outputDir()), QStringList{"KDRV/"});
}

TEST(CompileDriver, NoProjectAndABusyCompileDoNothing)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    int dialogs = 0;
    fw::SetDialogHook([&](const fw::DialogRequest&) {
        ++dialogs;
        return fw::DialogAnswer{};
    });
    theApp.m_editorState.m_bSaveBeforeCompile = 1;
    theApp.m_editorState.m_bRememberSaveChoice = 0;
    const qsizetype before = CommandsFixture::outputLines(*frame).size();
    EXPECT_FALSE(frame->CompileProject());
    EXPECT_EQ(openProject().m_bCompileBusy, 0);
    EXPECT_EQ(CommandsFixture::outputLines(*frame).size(), before) << "no line without a project";
    EXPECT_EQ(dialogs, 0) << "no save prompt without a project";
    fw::SetDialogHook({});
    frame.reset();

    CompileFixture c;
    ASSERT_TRUE(c.p.m_bLoaded);
    c.p.m_bCompileBusy = 1;
    const QStringList lines = c.compile();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(c.kdrv() + "Config.KXM"));
    c.p.m_bCompileBusy = 0;
}

// "Save the project before compilation" and the prompt's remembered answer.
TEST(CompileDriver, SavePromptAndRememberedChoice)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    struct Answer {
        bool yes;
        bool remember;
    };
    std::deque<Answer> answers;
    int prompts = 0;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        if (auto* tips = dynamic_cast<CDlgCompileSaveTips*>(r.dialog)) {
            ++prompts;
            const Answer a = answers.empty() ? Answer{false, false} : answers.front();
            if (!answers.empty())
                answers.pop_front();
            tips->RememberBox()->setChecked(a.remember);
            (a.yes ? tips->YesButton() : tips->NoButton())->click();
            return fw::DialogAnswer{tips->result(), {}, {}};
        }
        return f.user.answer(r);
    });
    EditorStateData& s = theApp.m_editorState;
    const QString saved = f.work + "Demo/";
    const auto saveLines = [](const QStringList& lines) { return lines.count("> SUCCESS:Save succeed"); };

    // Off: no prompt, no save.
    QStringList lines = f.compile();
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(saveLines(lines), 0);

    // On and not remembered: asked on every compile; No saves nothing.
    s.m_bSaveBeforeCompile = 1;
    answers = {{false, false}, {false, false}};
    f.compile();
    lines = f.compile();
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(saveLines(lines), 0);
    EXPECT_EQ(s.m_bSaveBeforeCompile, 1);
    EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done") << "the compile goes on";

    // Yes with the box: saved now and from then on without asking.
    answers = {{true, true}};
    f.p.NewPage();
    lines = f.compile();
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(saveLines(lines), 1);
    EXPECT_EQ(s.m_bRememberSaveChoice, 1);
    EXPECT_TRUE(QFileInfo::exists(saved + "Demo.vz9")) << "the saved folder brought up to date";
    lines = f.compile();
    EXPECT_EQ(prompts, 3) << "not asked again";
    EXPECT_EQ(saveLines(lines), 1);
    EXPECT_LT(lines.indexOf("> SUCCESS:Save succeed"), lines.indexOf("> Compiling..."));

    // No with the box: neither asked nor saved again.
    s.m_bRememberSaveChoice = 0;
    answers = {{false, true}};
    lines = f.compile();
    EXPECT_EQ(prompts, 4);
    EXPECT_EQ(saveLines(lines), 0);
    EXPECT_EQ(s.m_bSaveBeforeCompile, 0);
    EXPECT_EQ(s.m_bRememberSaveChoice, 1);
    lines = f.compile();
    EXPECT_EQ(prompts, 4);
    EXPECT_EQ(saveLines(lines), 0);
    fw::SetDialogHook({});
}

// The output folder opened after the compile when asked, and by View's
// command: the folder as it is named, "OUTPUT" too (a project from a system
// whose names ignore case).
TEST(CompileDriver, OutputFolderOpenedAfterTheCompileWhenAsked)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    theApp.m_editorState.m_bOpenOutputFolder = 1;
    const auto restore = qScopeGuard([] { theApp.m_editorState.m_bOpenOutputFolder = 0; });
    f.compile();
    const QString output = f.p.GetProjectDir() + "Output";
    EXPECT_EQ(f.user.count("shell:" + output), 1);
    f.frame->Router().Route(33065);
    EXPECT_EQ(f.user.count("shell:" + output), 2) << "View: the output folder";

    const QString upper = f.p.GetProjectDir() + "OUTPUT";
    ASSERT_TRUE(QDir().rename(output, upper));
    f.compile();
    EXPECT_EQ(f.user.count("shell:" + upper), 1);
    f.frame->Router().Route(33065);
    EXPECT_EQ(f.user.count("shell:" + upper), 2) << "View: the output folder";
    EXPECT_FALSE(QFileInfo::exists(output)) << "no second output folder";
}

TEST(CompileDriver, FontSizeWarnings)
{
    const struct {
        int w, h;
        uint32_t bytes;
        int text;
    } cases[] = {
        {480, 272, 0x600000, 0},     {480, 272, 0x600001, 43}, {272, 480, 7u << 20, 43},
        {800, 480, 7u << 20, 0},     {800, 480, 0x800000, 0},  {800, 480, 0x800001, 44},
        {480, 480, 0x600001, 0},     {272, 272, 0x800001, 44},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::FontSizeWarning(c.w, c.h, c.bytes), c.text) << c.w << "x" << c.h << " " << c.bytes;
}

TEST(CompileDriver, DownloadSizeLimit)
{
    EXPECT_FALSE(CMainFrame::ExceedsDownloadLimit(0xF902000 - 2048, 0));
    EXPECT_FALSE(CMainFrame::ExceedsDownloadLimit(0xF000000, 0x902000 - 2048));
    EXPECT_TRUE(CMainFrame::ExceedsDownloadLimit(0xF902000 - 2047, 0));
    EXPECT_TRUE(CMainFrame::ExceedsDownloadLimit(0xFFFFFFFFu, 0xFFFFFFFFu)) << "no wrap-around";
}

TEST(CompileDriver, PatchConfigFileEnd)
{
    testsupport::TempFolder dir;
    EXPECT_EQ(CMainFrame::PatchConfigFileEnd(dir.path() + "missing.KXM"), 0);
    const struct {
        QByteArray before, after;
    } cases[] = {
        {"<Config/>\r\n", QByteArray("<Config/>\0\0", 11)},
        {"ab", QByteArray(2, '\0')},
        {"a", QByteArray(1, '\0')},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString path = dir.path() + "Config.KXM";
        ASSERT_TRUE(writeFile(path, c.before));
        EXPECT_EQ(CMainFrame::PatchConfigFileEnd(path), 1);
        EXPECT_EQ(readFile(path), c.after) << c.before.toStdString();
    }
}

TEST(CompileDriver, SavePromptDialog)
{
    testsupport::ConfigHome home;
    theApp.m_Multilingual.SetLanguage(0);
    const struct {
        bool yes, remember;
        int result, rememberAfter, saveAfter;
    } cases[] = {
        {true, false, IDOK, 0, 1},
        {true, true, IDOK, 1, 1},
        {false, false, IDCANCEL, 0, 1},
        {false, true, IDCANCEL, 1, 0},
    };
    for (const auto& c : cases) {
        EditorStateData state{};
        state.m_bSaveBeforeCompile = 1;
        state.m_bRememberSaveChoice = 1 - c.rememberAfter;
        CDlgCompileSaveTips tips(nullptr, &state);
        EXPECT_EQ(tips.windowTitle(), "Save Project");
        tips.RememberBox()->setChecked(c.remember);
        (c.yes ? tips.YesButton() : tips.NoButton())->click();
        EXPECT_EQ(tips.result(), c.result);
        EXPECT_EQ(state.m_bRememberSaveChoice, c.rememberAfter);
        EXPECT_EQ(state.m_bSaveBeforeCompile, c.saveAfter);
    }
}

TEST(CompileDriver, FailureLineInChinese)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    theApp.m_Multilingual.SetLanguage(1);
    f.frame->m_compileFaultHook = [](Step s) { return s == Step::ModuleConfig; };
    const QStringList lines = f.compile();
    theApp.m_Multilingual.SetLanguage(0);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "> 编译中...");
    EXPECT_EQ(lines.last(), "> 错误:编译失败,失败的步骤:模块配置Config.KXM。输出文件夹保持上次编译后的状态。");
    EXPECT_FALSE(lines.contains("> 成功:编译完成"));
}

// The driver tells a step's failure by the error lines its own thread
// printed: a worker's lines meanwhile do not count.
TEST(CompileDriver, ErrorLinesCountedPerThread)
{
    const struct {
        const char* line;
        bool error;
    } cases[] = {
        {"ERROR:Can not findPG0003", true}, {"错误:无法找到PG0003", true}, {"ICO002  ERROR", true},
        {"PG0001-ERROR   OK", false},       {"WARNING:Font size", false}, {"SUCCESS:Compile Done", false},
    };
    testsupport::ConfigHome home;
    theApp.SetOutputSink([](const QString&) {});
    for (const auto& c : cases) {
        const unsigned before = CCorvaneApp::ErrorLinesOfThisThread();
        theApp.PrintOutput(QString::fromUtf8(c.line));
        EXPECT_EQ(CCorvaneApp::ErrorLinesOfThisThread() - before, c.error ? 1u : 0u) << c.line;
    }
    const unsigned before = CCorvaneApp::ErrorLinesOfThisThread();
    std::thread([] { theApp.PrintOutput("ERROR:from a worker"); }).join();
    EXPECT_EQ(CCorvaneApp::ErrorLinesOfThisThread(), before);
    theApp.SetOutputSink({});
}

// "Compile Orphan Background Images" on keeps the picture no page uses; a
// Modbus export under way keeps the script out of this compile.
TEST(CompileDriver, OrphanPicturesKeptAndModbusExportUnderWay)
{
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    theApp.m_editorState.m_bCompileOrphanBackgrounds = 1;
    f.p.m_bModbusExportBusy = 1;
    const QStringList lines = f.compile();
    f.p.m_bModbusExportBusy = 0;
    theApp.m_editorState.m_bCompileOrphanBackgrounds = 0;
    EXPECT_EQ(lines.last(), "> SUCCESS:Compile Done");
    EXPECT_TRUE(QFileInfo::exists(f.kdrv() + "DP0001.bin"));
    EXPECT_FALSE(QFileInfo::exists(f.kdrv() + "Modbus.xml"));
    EXPECT_FALSE(hasLineStartingWith(lines, "> " + f.kdrv() + "Modbus.xml"));
    EXPECT_EQ(f.p.m_bkgImageRefList.size(), 2u) << "the references stay for the next compile";
}

namespace {

// The output's files by name with their bytes' digest (the list of a whole
// output among them).
QMap<QString, QByteArray> outputState(const QString& output)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(output, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        state.insert(QDir(output).relativeFilePath(it.filePath()),
                     QCryptographicHash::hash(readFile(it.filePath()), QCryptographicHash::Sha1));
    }
    return state;
}

} // namespace

// The child of the test below: this program run again with
// VELQUIN_COMPILE_CHILD naming a working copy ("<location>|<folder>|<name>").
// It makes the main window once and then serves compiles without starting a
// program for each: per line "<kill after us>" of its input (negative: left
// to its end) it forks a compile that loads that copy in place as an open
// does and compiles it, kills it that long after the compile started, and
// answers "done <killed 0/1> <exit code> <us from the start to the end>".
// It says "ready" once it serves.
TEST(CompileDriver, CompileOfAWorkingCopyInAChildProcess)
{
    const QStringList copy = qEnvironmentVariable("VELQUIN_COMPILE_CHILD").split('|');
    if (copy.size() != 3)
        GTEST_SKIP() << "run by AKilledCompileLeavesTheLastOrTheNewWholeOutput";
    CommandsFixture c;
    std::unique_ptr<CMainFrame> frame = c.openFrame();
    fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
    // In the forked compile: the load, then `started` written, the compile.
    const auto loadAndCompile = [&](int started) {
        CProjectManager& p = openProject();
        p.Reset();
        p.m_strLocation = copy[0];
        p.m_strWorkFolderName = copy[1];
        p.m_strProjectName = copy[2];
        const QByteArray bytes = readFile(p.GetProjectDir() + copy[2] + ".vz9");
        CArchive ar(bytes, 0);
        p.Serialize(ar);
        if (!p.m_bFileAccepted)
            return 3;
        p.m_bLoaded = 1;
        frame->m_wndFileView->LoadTree(p.GetProjectDir() + copy[2] + ".xml");
        theApp.m_fontLibrary.LoadProjectFonts();
        p.m_usrBinTable.LoadUsrBinIndex();
        p.m_luaScriptTable.LoadLuaIndex();
        EditorStateData& s = theApp.m_editorState;
        s.m_bSaveBeforeCompile = 0;
        s.m_bOpenOutputFolder = 0;
        s.m_bOutputImageFile = 0;
        s.m_bCompileOrphanBackgrounds = 0;
        if (write(started, "c", 1) != 1)
            return 3;
        return frame->CompileProject() ? 0 : 3;
    };
    const auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const long long killAfterUs = std::atoll(line);
        int started[2];
        // A fork copies only this thread: nothing may run beside it.
        if (threads() != 1 || pipe(started) != 0)
            std::_Exit(4);
        std::fflush(stdout);
        const pid_t compile = fork();
        if (compile == 0) {
            close(started[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            std::_Exit(loadAndCompile(started[1]));
        }
        close(started[1]);
        char byte = 0;
        while (read(started[0], &byte, 1) < 0 && errno == EINTR) {
        }
        close(started[0]);
        QElapsedTimer t;
        t.start();
        if (killAfterUs >= 0 && byte == 'c') {
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
            ::kill(compile, SIGKILL);
        }
        int status = 0;
        while (waitpid(compile, &status, 0) < 0 && errno == EINTR) {
        }
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        std::printf("done %d %d %lld\n", killed ? 1 : 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    static_cast<long long>(t.nsecsElapsed() / 1000));
        std::fflush(stdout);
    }
    std::_Exit(0);
}

// A compile killed (SIGKILL) at seeded random moments, each run going from
// one of two project states to the other: "Output" always holds the last
// whole output or the new whole one, before and after the recovery that
// loading the working copy runs, and never a temporary file; the download
// takes it.
TEST(CompileDriver, AKilledCompileLeavesTheLastOrTheNewWholeOutput)
{
    if (qEnvironmentVariableIsSet("VELQUIN_COMPILE_CHILD"))
        GTEST_SKIP() << "the child";
    CompileFixture f;
    ASSERT_TRUE(f.p.m_bLoaded);
    ASSERT_NO_FATAL_FAILURE(f.fillEveryKind());
    const QString sky = f.p.GetBkgImagesDir() + "DP0000-sky.bmp";
    // The two states differ in a page picture and in the password file.
    const auto setState = [&](int which) {
        ASSERT_TRUE(writePicture(sky, 800, 480, which == 0 ? qRgb(10, 120, 200) : qRgb(200, 120, 10)));
        f.p.m_strSysPassword = which == 0 ? "1234" : "5678";
        ASSERT_TRUE(f.frame->SaveProjectFiles());
    };
    // The compiles run in a child that forks each one (see above).
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELQUIN_COMPILE_CHILD", f.p.m_strLocation + '|' + f.p.m_strWorkFolderName + '|' + f.p.m_strProjectName);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CompileDriver.CompileOfAWorkingCopyInAChildProcess"});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    const auto nextLine = [&](const QByteArray& start) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000) {
            const qsizetype nl = said.indexOf('\n');
            if (nl >= 0) {
                const QByteArray l = said.left(nl);
                said.remove(0, nl + 1);
                if (l.startsWith(start))
                    return l;
                continue;
            }
            if (child.state() != QProcess::Running && child.bytesAvailable() == 0)
                break;
            child.waitForReadyRead(50);
            said += child.readAllStandardOutput();
        }
        return QByteArray();
    };
    ASSERT_FALSE(nextLine("ready").isEmpty()) << "the compiling child";
    // A compile; true once it was killed or ended well. `killAfterUs` < 0:
    // left to its end.
    const auto runChild = [&](qint64 killAfterUs, qint64* compileUs) {
        child.write(QByteArray::number(killAfterUs) + '\n');
        child.waitForBytesWritten(30000);
        const QList<QByteArray> done = nextLine("done ").split(' ');
        if (done.size() != 4)
            return false;
        if (compileUs)
            *compileUs = done[3].toLongLong();
        return killAfterUs >= 0 ? done[1] == "1" || done[2] == "0" : done[2] == "0";
    };
    const auto stopChild = qScopeGuard([&] {
        child.closeWriteChannel();
        if (!child.waitForFinished(30000))
            child.kill();
    });

    // Each state's output, from a compile left to its end.
    QMap<QString, QByteArray> states[2];
    qint64 longest = 0;
    for (int which : {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(setState(which));
        qint64 us = 0;
        ASSERT_TRUE(runChild(-1, &us)) << "the compile in a child process";
        longest = std::max(longest, us);
        states[which] = outputState(f.outputDir());
        f.p.RecoverOutput();
    }
    ASSERT_NE(states[0], states[1]);
    ASSERT_TRUE(states[1].contains("KDRV/Config.KXM"));

    std::mt19937 random(20261217);
    // Kills spread over the whole compile, as long as one took.
    std::uniform_int_distribution<qint64> delayUs(0, longest);
    int current = 1;
    int keptLast = 0, tookNew = 0;
    constexpr int kKills = 50;
    // A machine loaded more than when the compile was timed stretches every
    // compile past the kills; then further kills go later and later, until
    // one finds the new output in place.
    constexpr int kMostKills = kKills + 20;
    for (int run = 0; run < kKills || (tookNew == 0 && run < kMostKills); ++run) {
        SCOPED_TRACE(testing::Message() << "kill " << run);
        const int next = 1 - current;
        ASSERT_NO_FATAL_FAILURE(setState(next));
        const qint64 delay = run < kKills ? delayUs(random) : longest * (run - kKills + 2) / 2;
        ASSERT_TRUE(runChild(delay, nullptr));

        // As the kill left it.
        QString why;
        EXPECT_TRUE(fw::IsWholeFolder(f.outputDir(), {"IMG"}, &why)) << why.toStdString();
        const QMap<QString, QByteArray> left = outputState(f.outputDir());
        EXPECT_TRUE(left == states[0] || left == states[1]) << "a mix after a kill at " << delay << " us";
        // The next open of this working copy.
        f.p.RecoverOutput();
        EXPECT_EQ(outputState(f.outputDir()), left) << "the recovery keeps the whole output";
        EXPECT_EQ(transientEntries(f.outputDir()), QStringList{});
        const QStringList besides = transientEntries(f.p.GetProjectDir());
        EXPECT_TRUE(std::none_of(besides.begin(), besides.end(),
                                 [](const QString& e) { return e.startsWith(".velquin-staged-Output"); }))
            << besides.join(' ').toStdString();
        if (left == states[next]) {
            ++tookNew;
            current = next;
        } else {
            ++keptLast;
        }
    }
    std::printf("%d kills: %d left the last output, %d the new one\n", keptLast + tookNew, keptLast, tookNew);
    EXPECT_GT(keptLast, 0);
    EXPECT_GT(tookNew, 0);
}

} // namespace compile_driver_test
