#include "app/Startup.h"
#include "app/core/CCorvaneApp.h"
#include "fw/files/FileGroup.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WindowMessage.h"
#include "project/ProjectTexts.h"

#include "ForkKill.h"
#include "ScriptedUser.h"
#include "TestSupport.h"
#include "fw/sys/ProgramFolder.h"
#include "tests/project/ProjectFileFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace startup_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A main window that only records the messages it gets.
class RecordingWindow : public QObject, public fw::CMessageTarget, public CMainWindowLink {
public:
    RecordingWindow() : fw::CMessageTarget(this) { theApp.SetMainWindowLink(this); }
    ~RecordingWindow() override { theApp.SetMainWindowLink(nullptr); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        messages.push_back(message);
        return 0;
    }
    bool PostMessage(UINT m, WPARAM w, LPARAM l) override { return fw::PostMessage(GetSafeHwnd(), m, w, l); }
    LRESULT ShowElementProperties(int, CPageElement*) override { return 0; }
    void RefreshElementProperties(int, CPageElement*) override {}
    void RefreshProperties() override {}
    bool ShowPropertiesPane() override { return true; }
    CPageElement* GetPropertiesElement() override { return nullptr; }
    int GetPropertiesKind() override { return 0; }
    void SaveProject() override {}
    std::vector<UINT> messages;
};

struct Boxes {
    std::vector<QString> texts;
    Boxes()
    {
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            texts.push_back(r.text);
            return fw::DialogAnswer{IDOK, {}, {}};
        });
    }
    ~Boxes() { fw::SetDialogHook({}); }
};

} // namespace

// Puts a stand-in "pkexec" first on PATH that records any call.
class RecordingPkexec {
public:
    RecordingPkexec()
    {
        m_oldPath = qgetenv("PATH");
        const QString script = m_dir.file("pkexec");
        writeFile(script, "#!/bin/sh\necho called >> \"" + m_dir.file("calls").toUtf8() + "\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("PATH", (m_dir.path().toUtf8() + ':' + m_oldPath).constData(), 1);
    }
    ~RecordingPkexec() { setenv("PATH", m_oldPath.constData(), 1); }
    bool called() const { return QFileInfo::exists(m_dir.file("calls")); }

private:
    TempFolder m_dir;
    QByteArray m_oldPath;
};

TEST(Startup, TheWayToTheDiskIsNotedAndNothingRestarts)
{
    RecordingPkexec pkexec;
    struct Case {
        fw::DiskAccessWay way;
        bool administrator;
    };
    for (const Case c : {Case{fw::DiskAccessWay::Udisks, false}, Case{fw::DiskAccessWay::Direct, true}}) {
        DiskAccessHooks().accessWay = [c] { return c.way; };
        EXPECT_EQ(NoteDiskAccess(), c.way);
        EXPECT_EQ(NotedDiskAccess(), c.way);
        EXPECT_EQ(IsUserAdministrator(), c.administrator);
        EXPECT_EQ(EnableManageVolumePrivilege(), c.administrator);
        EXPECT_TRUE(NeedsElevationForOs());
    }
    ResetDiskAccessHooks();
    // The system's answer: root and the group "disk" open the disk directly.
    EXPECT_EQ(NoteDiskAccess(), fw::IsBlockDeviceWriter() ? fw::DiskAccessWay::Direct : fw::DiskAccessWay::Udisks);
    if (geteuid() == 0)
        EXPECT_TRUE(fw::IsBlockDeviceWriter());
    QCoreApplication::processEvents();
    EXPECT_FALSE(pkexec.called());
}

TEST(Startup, TheCommandLineFileIsTheFirstArgumentThatIsNoOption)
{
    EXPECT_EQ(CommandLineFileName({"velquin"}), QString());
    EXPECT_EQ(CommandLineFileName({"velquin", "/p/a.vz9", "/p/b.vz9"}), "/p/a.vz9");
    EXPECT_EQ(CommandLineFileName({"velquin", "-reverse", "/p/a b.vz9"}), "/p/a b.vz9");
}

// A relative path would be kept as it is in "editor.ini" and the history,
// and read later against another working folder.
TEST(Startup, ACommandLinePathIsMadeAbsoluteAgainstTheWorkingFolder)
{
    const QString here = QDir::currentPath();
    EXPECT_EQ(CommandLineFileName({"velquin", "Demo/Demo.vz9"}), here + "/Demo/Demo.vz9");
    EXPECT_EQ(CommandLineFileName({"velquin", "./a/../Demo.vz9"}), here + "/Demo.vz9");
    EXPECT_EQ(CommandLineFileName({"velquin", "/p/./q/../a.vz9"}), "/p/a.vz9");
    EXPECT_EQ(CommandLineFileName({"velquin", ""}), QString());
}

// A backup still copying when the program ends finishes before anything it
// prints through goes: the exit waits for it.
TEST(Startup, TheExitWaitsForBackupsStillCopying)
{
    TempFolder dir;
    fw::SetProgramFolder(dir.path());
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
    fixture::ProjectFileContent older;
    older.stamp = 2018936;
    ASSERT_TRUE(QDir().mkpath(dir.file("Demo/Resource/Pages")));
    ASSERT_TRUE(writeFile(dir.file("Demo/Demo.vz9"), fixture::ProjectFile(older)));
    ASSERT_TRUE(writeFile(dir.file("Demo/Resource/Pages/PG0000"), "page"));
    auto lines = std::make_shared<QStringList>();
    auto linesLock = std::make_shared<std::mutex>();
    auto exiting = std::make_shared<std::atomic<bool>>(false);
    const std::thread::id main = std::this_thread::get_id();
    theApp.SetOutputSink([lines, linesLock, exiting, main](const QString& line) {
        // The backup prints only once the exit has begun, and then takes
        // its time.
        if (std::this_thread::get_id() != main) {
            while (!*exiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        std::lock_guard<std::mutex> lock(*linesLock);
        lines->append(line);
    });
    CProjectManager& p = theApp.m_projectManager;
    ASSERT_EQ(p.OpenWorkingCopy(dir.file("Demo/Demo.vz9")), 1);
    *exiting = true;
    theApp.ExitInstance();
    {
        std::lock_guard<std::mutex> lock(*linesLock);
        EXPECT_TRUE(lines->contains("SUCCESS:Display project backuped as Demo_Bak2018936"))
            << lines->join('\n').toStdString();
    }
    p.WaitForBackups();
    theApp.SetOutputSink({});
    fw::SetProgramFolder(QString());
    p.DeleteWorkingCopy();
    p.Reset();
    for (const QString& backup : QDir(CProjectManager::BackupRootDir()).entryList({"Demo_Bak2018936*"}, QDir::Dirs))
        QDir(CProjectManager::BackupRootDir() + backup).removeRecursively();
}

TEST(Startup, AnExistingProjectFileIsOpenedOnceTheLoopRuns)
{
    TempFolder dir;
    // In any case, as the file dialog takes it: the Windows program's
    // projects are often named in capitals.
    for (const char* name : {"demo.vz9", "old.vzk", "DEMO.VZ9", "a.b.Vzk"}) {
        const QString path = dir.file(QString::fromLatin1(name));
        writeFile(path, "x");
        RecordingWindow window;
        Boxes boxes;
        theApp.m_strProjectPath.clear();
        theApp.OpenCommandLineFile(path);
        EXPECT_EQ(theApp.m_strProjectPath, path);
        EXPECT_TRUE(window.messages.empty()) << "posted, not sent";
        QCoreApplication::processEvents();
        EXPECT_EQ(window.messages, std::vector<UINT>{WM_OPEN_PROJECT_PATH});
        EXPECT_EQ(WM_OPEN_PROJECT_PATH, 0x0400u + 3000);
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST(Startup, AnotherExtensionIsRefusedWithAMessage)
{
    TempFolder dir;
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"notes.txt", " (.txt)"},
        {"DEMO.VZ9X", " (.VZ9X)"},
        {"a.vz", " (.vz)"},
    };
    theApp.m_Multilingual.SetLanguage(0);
    for (const Case& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        writeFile(path, "x");
        RecordingWindow window;
        Boxes boxes;
        theApp.m_strProjectPath.clear();
        theApp.OpenCommandLineFile(path);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.messages.empty()) << c.name;
        EXPECT_TRUE(theApp.m_strProjectPath.isEmpty()) << c.name;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.name;
        EXPECT_EQ(boxes.texts[0], "Unknown project file extension" + QString::fromLatin1(c.shown));
    }
    // A name without any "." shows the whole name.
    const QString bare = dir.file("README");
    writeFile(bare, "x");
    Boxes boxes;
    theApp.OpenCommandLineFile(bare);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unknown project file extension (" + bare + ")");
}

// The extension is the file's own, whatever dots the folders on the way
// hold: a project opens from such a folder, and a file without an
// extension is refused with its path, never with a part of a folder's name.
TEST(Startup, TheExtensionIsTakenFromTheFileNameNotTheFolders)
{
    TempFolder dir;
    theApp.m_Multilingual.SetLanguage(0);
    const struct {
        const char* file;
        bool opens;
        const char* shown; // nullptr: the whole path
    } cases[] = {
        {"x.y.tmp/demo.vz9", true, nullptr},     {"p.vz9/old.vzk", true, nullptr},
        {"a.b/CeKUoI/README", false, nullptr},   {"proj.vz9/notes", false, nullptr},
        {"v1.0/Demo.xml", false, " (.xml)"},      {"Demo.vz9.d/x", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.file(QString::fromLatin1(c.file));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, "x");
        RecordingWindow window;
        Boxes boxes;
        theApp.m_strProjectPath.clear();
        theApp.OpenCommandLineFile(path);
        QCoreApplication::processEvents();
        if (c.opens) {
            EXPECT_EQ(theApp.m_strProjectPath, path);
            EXPECT_EQ(window.messages, std::vector<UINT>{WM_OPEN_PROJECT_PATH});
            EXPECT_TRUE(boxes.texts.empty());
            continue;
        }
        EXPECT_TRUE(window.messages.empty());
        EXPECT_TRUE(theApp.m_strProjectPath.isEmpty());
        ASSERT_EQ(boxes.texts.size(), 1u);
        const QString shown = c.shown ? QString::fromLatin1(c.shown) : " (" + path + ")";
        EXPECT_EQ(boxes.texts[0], "Unknown project file extension" + shown);
    }
}

TEST(Startup, AMissingFileOpensNothingAndSaysNothing)
{
    TempFolder dir;
    RecordingWindow window;
    Boxes boxes;
    theApp.m_strProjectPath.clear();
    theApp.OpenCommandLineFile(dir.file("gone.vz9"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(theApp.m_strProjectPath.isEmpty());
}

// The program starts headless, shows its main window and ends cleanly when
// the window is closed; the window layout and the visual style are written
// to the (test's own) profile on the way out.
TEST(Startup, StartsAndQuitsCleanly)
{
    testsupport::TempFolder folder;
    testsupport::ConfigHome config;
    const QString program = testsupport::installProgramCopy(folder.path());
    ASSERT_FALSE(program.isEmpty());
    qputenv("VELQUIN_QUIT_AFTER_MS", "500");
    const auto r = testsupport::run(program, {"-platform", "offscreen"}, 60000);
    qunsetenv("VELQUIN_QUIT_AFTER_MS");
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QString profile = config.path() + "Quorel/Quorel Velquin.conf";
    const QByteArray settings = testsupport::readFile(profile);
    EXPECT_TRUE(settings.contains("ApplicationLook=215")) << settings.constData();
    EXPECT_TRUE(settings.contains("MainFrameState")) << settings.constData();
    // The editor settings are written to the user's folder at exit.
    EXPECT_EQ(testsupport::readFile(config.userFolder() + "data.bin").size(), 312);
    EXPECT_FALSE(QFileInfo::exists(folder.file("data.bin")));
}

// A change of two files in the per-user configuration folder killed right
// after its journal (the start-up finishes it), or after one of its files
// was put in place and its journal then made writable by its group (the
// start-up keeps it, and names the file that is new). What the recovery
// did is told in the output pane once the main window is there, in the
// language the settings file gives, not only on standard error in the
// language of the first fill.
TEST(Startup, WhatTheRecoveryOfTheConfigurationFolderDidIsToldInThePaneInTheSavedLanguage)
{
    struct Case {
        int language;
        bool cutShort;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE(std::to_string(c.language) + (c.cutShort ? ", cut short" : ", finished"));
        testsupport::ConfigHome config;
        const QString user = config.userFolder();
        ASSERT_TRUE(QDir().mkpath(user));
        EditorStateData saved;
        saved.m_nLanguage = c.language;
        saved.Save(user);
        ASSERT_TRUE(writeFile(user + "a.txt", "old a"));
        ASSERT_TRUE(writeFile(user + "b.txt", "old b"));
        const testsupport::ForkRun run = testsupport::RunKilledAfterRenames(
            [&] {
                fw::FileGroup group(user);
                group.Write(user + "a.txt", "new a");
                group.Write(user + "b.txt", "new b");
                group.Commit();
            },
            c.cutShort ? 1 : 0);
        ASSERT_TRUE(run.killed);
        if (c.cutShort) {
            const QStringList journals = QDir(user).entryList({".velquin-group-*.journal"}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(journals.size(), 1);
            ASSERT_TRUE(QFile::setPermissions(user + journals[0], QFile::ReadOwner | QFile::WriteOwner |
                                                                       QFile::ReadGroup | QFile::WriteGroup));
        }
        // The program starts in the first fill's language, as it does.
        theApp.m_editorState.m_nLanguage = 1;
        theApp.m_Multilingual.SetLanguage(1);

        ScriptedUser answers;
        ASSERT_TRUE(theApp.InitInstance());
        std::unique_ptr<CMainFrame> frame(CMainFrame::GetMainFrame());
        ASSERT_TRUE(frame);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        frame.reset();
        theApp.m_bEditorStateLoaded = false;
        EXPECT_EQ(theApp.m_editorState.m_nLanguage, c.language);
        const QString folder = QDir::cleanPath(user);
        QStringList told = lines.filter(folder);
        ASSERT_EQ(told.size(), 1) << lines.join('\n').toStdString();
        if (c.cutShort) {
            EXPECT_EQ(readFile(user + "a.txt"), "new a");
            EXPECT_EQ(readFile(user + "b.txt"), "old b") << "not carried out";
            EXPECT_TRUE(told[0].contains(user + "a.txt")) << told[0].toStdString();
        } else {
            EXPECT_EQ(readFile(user + "b.txt"), "new b");
        }
        EXPECT_TRUE(told[0].startsWith(c.language == 0 ? (c.cutShort ? "> ERROR:" : "> WARNING:")
                                                       : (c.cutShort ? "> 错误:" : "> 警告:")))
            << told[0].toStdString();
        EXPECT_EQ(testsupport::hasChineseCharacters(told[0]), c.language == 1) << told[0].toStdString();
    }
}

} // namespace startup_test
