// Opening a project through a working copy beside its folder, the copies'
// numbers, closing, backups, and damaged projects.
#include "app/core/CCorvaneApp.h"
#include "fw/files/FolderLock.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"

#include "ProjectFileFixture.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

class WorkingCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }

    // A saved project folder <location><name> with its project file of
    // that stamp, its page file and a few other files.
    QString makeSaved(const QString& name = QStringLiteral("Demo"), uint32_t stamp = 2018941,
                      const QString& fileName = QString())
    {
        const QString folder = tmp.path() + name;
        fixture::ProjectFileContent content;
        content.name = name;
        content.stamp = stamp;
        put(name + "/" + (fileName.isEmpty() ? name + ".vz9" : fileName), fixture::ProjectFile(content));
        put(name + "/Resource/Pages/PG0000", "page");
        put(name + "/Resource/Global Pages/GPG000", "global page");
        put(name + "/Resource/Config.ini", "[PROJECT SETTING]\r\n");
        return folder;
    }
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = tmp.path() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFile(path, bytes));
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(tmp.path() + relative); }
    QStringList copies() const
    {
        return QDir(tmp.path()).entryList({QStringLiteral("*.tmp")}, QDir::Dirs, QDir::Name);
    }

    TempFolder tmp;
    DialogRecorder dialogs;
    OutputRecorder output;
    CProjectManager p;
};

} // namespace

TEST_F(WorkingCopyTest, OpensThroughANewCopyWithoutOutputFolders)
{
    const QString saved = makeSaved();
    put("Demo/Output/KDRV/PAGES.BIN", "compiled");
    put("Demo/Resource/Pages/Output/kept-out", "x");
    put("Demo/Resource/output/kept", "other case");
    const QStringList before = ChecksumListing(saved);

    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(p.m_bLoaded, 1);
    EXPECT_EQ(p.m_strLocation, tmp.path());
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Demo"));
    EXPECT_EQ(p.GetProjectDir(), tmp.path() + "Demo_0.tmp/");
    EXPECT_EQ(p.m_strCopySource, saved);
    EXPECT_EQ(p.m_strCopyTarget, tmp.path() + "Demo_0.tmp");
    EXPECT_EQ(p.m_bModified, 0) << "a file of the program's own stamp";
    EXPECT_TRUE(exists("Demo_0.tmp/Resource/Pages/PG0000"));
    EXPECT_TRUE(exists("Demo_0.tmp/Resource/output/kept"));
    EXPECT_FALSE(exists("Demo_0.tmp/Output"));
    EXPECT_FALSE(exists("Demo_0.tmp/Resource/Pages/Output"));
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(ChecksumListing(saved), before);
}

TEST_F(WorkingCopyTest, CopyNumbersFollowTheHighestLeftBehind)
{
    struct Case {
        QStringList present;
        int next;
    };
    const Case cases[] = {
        {{}, 0},
        {{"Demo_0.tmp"}, 1},
        {{"Demo_4.tmp"}, 5}, // a lower free number is not reused
        {{"Demo_1.tmp", "Demo_3.tmp"}, 4},
        {{"Demo_x.tmp"}, 1}, // no number counts as 0
        {{"Demo_2.bak", "Other_7.tmp", "demo_5.tmp"}, 0},
        {{"Demo_9.tmp"}, 10},
    };
    const QString saved = makeSaved();
    for (const Case& c : cases) {
        for (const QString& name : copies())
            QDir(tmp.path() + name).removeRecursively();
        for (const QString& name : c.present)
            QDir().mkpath(tmp.path() + name);
        EXPECT_EQ(CProjectManager::NextWorkingCopyNumber(saved), c.next) << c.present.join(' ').toStdString();
    }
    EXPECT_EQ(CProjectManager::NextWorkingCopyNumber(tmp.path() + "Missing"), -1);
}

TEST_F(WorkingCopyTest, ClaimingMakesTheNextFreeCopyAtOnce)
{
    // No saved folder is needed (a new project has none yet); the folder is
    // made by the claim, and a claimed number is not handed out twice.
    const QString first = CProjectManager::ClaimWorkingCopy(tmp.path(), "Fresh");
    EXPECT_EQ(first, tmp.path() + "Fresh_0.tmp");
    EXPECT_TRUE(QFileInfo(first).isDir());
    QDir().mkpath(tmp.path() + "Fresh_3.tmp");
    EXPECT_EQ(CProjectManager::ClaimWorkingCopy(tmp.path(), "Fresh"), tmp.path() + "Fresh_4.tmp");
    QDir().mkpath(tmp.path() + "Fresh_9.tmp");
    QString failed;
    EXPECT_EQ(CProjectManager::ClaimWorkingCopy(tmp.path(), "Fresh", &failed), QString());
    EXPECT_TRUE(failed.isEmpty());
    // A location where nothing can be made names the folder it tried.
    EXPECT_EQ(CProjectManager::ClaimWorkingCopy(tmp.path() + "missing/", "Fresh", &failed), QString());
    EXPECT_EQ(failed, tmp.path() + "missing/Fresh_0.tmp");
}

TEST_F(WorkingCopyTest, ATenthCopyIsRefused)
{
    const QString saved = makeSaved();
    QDir().mkpath(tmp.path() + "Demo_9.tmp");
    fw::FolderLock otherEditor; // the copy is in use
    ASSERT_TRUE(otherEditor.TryLock(tmp.path() + "Demo_9.tmp"));
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    EXPECT_EQ(dialogs.texts, QStringList{"Please turn off other projects and reopen!"});
    EXPECT_EQ(copies(), QStringList{"Demo_9.tmp"});
    EXPECT_TRUE(QDir(tmp.path() + "Demo_9.tmp").isEmpty());
}

TEST_F(WorkingCopyTest, OnlyTheLastUnderscoreIsTheCopys)
{
    const QString saved = makeSaved("My_Proj");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/My_Proj.vz9"), 1);
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("My_Proj_0.tmp"));
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("My_Proj"));
    CProjectManager second;
    ASSERT_EQ(second.OpenWorkingCopy(saved + "/My_Proj.vz9"), 1);
    EXPECT_EQ(second.m_strWorkFolderName, QStringLiteral("My_Proj_1.tmp"));
    EXPECT_EQ(second.m_strProjectName, QStringLiteral("My_Proj"));
    EXPECT_EQ(second.GetOriginalProjectDir(), saved);
}

// The name inside the file names the project once it is loaded.
TEST_F(WorkingCopyTest, AFileNamedOtherThanItsFolderIsSavedUnderItsProjectName)
{
    const QString saved = makeSaved("Demo", 2018941, "Other.vz9");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Other.vz9"), 1);
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Demo"));
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    ASSERT_TRUE(p.SaveProjectFile());
    EXPECT_TRUE(exists("Demo_0.tmp/Demo.vz9"));
    EXPECT_TRUE(exists("Demo_0.tmp/Other.vz9"));
}

TEST_F(WorkingCopyTest, OtherCopiesAreSeenAndNeverDeleted)
{
    const QString saved = makeSaved();
    CProjectManager other;
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(p.HasOtherWorkingCopy(), 1);
    EXPECT_EQ(other.HasOtherWorkingCopy(), 1);

    p.DeleteWorkingCopy();
    p.Reset();
    EXPECT_EQ(copies(), QStringList{"Demo_1.tmp"});
    EXPECT_EQ(other.HasOtherWorkingCopy(), 0);
    QDir().mkpath(tmp.path() + "Demo_temp");
    EXPECT_EQ(other.HasOtherWorkingCopy(), 1);

    // A reset project, or one whose folder it did not make, deletes nothing.
    p.DeleteWorkingCopy();
    p.m_strLocation = tmp.path();
    p.DeleteWorkingCopy();
    p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    p.DeleteWorkingCopy();
    EXPECT_EQ(copies(), QStringList{"Demo_1.tmp"});
    EXPECT_TRUE(exists("Demo/Demo.vz9"));
}

TEST_F(WorkingCopyTest, OriginalFolderOfACopy)
{
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("My_Proj_3.tmp");
    EXPECT_EQ(p.GetOriginalProjectDir(), tmp.path() + "My_Proj");
    EXPECT_TRUE(QFileInfo(tmp.path() + "My_Proj").isDir()) << "made when missing";
    p.m_strWorkFolderName = QStringLiteral("NoNumber");
    EXPECT_EQ(p.GetOriginalProjectDir(), QString()) << "never the location itself";
}

TEST_F(WorkingCopyTest, AProjectOfAnotherStampIsBackedUpFirst)
{
    struct Case {
        uint32_t stamp;
        bool backup;
    };
    for (const Case c : {Case{2018936, true}, Case{2018941, false}, Case{0, false}}) {
        const QString docs = CProjectManager::BackupRootDir();
        QDir(docs).removeRecursively();
        const QString saved = makeSaved("Demo", c.stamp);
        put("Demo/Output/KDRV/PAGES.BIN", "compiled");
        CProjectManager project;
        ASSERT_EQ(project.OpenWorkingCopy(saved + "/Demo.vz9"), 1) << c.stamp;
        project.WaitForBackups();
        EXPECT_EQ(project.m_bModified, c.backup ? 1 : 0);
        const QStringList backups = QDir(docs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!c.backup) {
            EXPECT_TRUE(backups.isEmpty()) << c.stamp;
        } else {
            ASSERT_EQ(backups.size(), 1);
            EXPECT_TRUE(QRegularExpression(R"(^Demo_Bak2018936\(\d{8}_\d{6}\)$)").match(backups[0]).hasMatch())
                << backups[0].toStdString();
            EXPECT_TRUE(QFileInfo::exists(docs + backups[0] + "/Demo.vz9"));
            EXPECT_FALSE(QFileInfo::exists(docs + backups[0] + "/Output"));
            EXPECT_EQ(project.m_strBackupSource, saved);
            EXPECT_TRUE(output.all().contains("SUCCESS:Display project backuped as Demo_Bak2018936"));
        }
        project.DeleteWorkingCopy();
    }
    EXPECT_TRUE(CProjectManager::BackupRootDir().startsWith(QDir::homePath())) << "the test's own home";
}

TEST_F(WorkingCopyTest, DamagedProjectsOpenNotAtAllAndLeaveTheSavedFolderAlone)
{
    const QString saved = makeSaved();
    const QByteArray whole = readFile(saved + "/Demo.vz9");
    struct Case {
        const char* what;
        QByteArray file;
        const char* message;
    };
    fixture::ProjectFileContent newer;
    newer.stamp = 2018942;
    const Case cases[] = {
        {"truncated in the header", whole.left(9), "The project file"},
        {"truncated in the tables", whole.left(whole.size() - 5), "The project file"},
        {"empty", QByteArray(), "The project file"},
        {"of a newer program", fixture::ProjectFile(newer), "Please use Other Editor V9.42 or later"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(saved + "/Demo.vz9", c.file));
        const QStringList before = ChecksumListing(saved);
        dialogs.texts.clear();
        EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0) << c.what;
        EXPECT_EQ(p.m_bLoaded, 0);
        ASSERT_EQ(dialogs.texts.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.texts[0].startsWith(QLatin1String(c.message))) << dialogs.texts[0].toStdString();
        EXPECT_TRUE(copies().isEmpty()) << c.what << ": the copy made for it is gone";
        EXPECT_TRUE(p.m_strLocation.isEmpty());
        EXPECT_EQ(ChecksumListing(saved), before) << c.what;
    }
}

TEST_F(WorkingCopyTest, AMissingPageFileOpensWithAWarning)
{
    const QString saved = makeSaved();
    QFile::remove(saved + "/Resource/Pages/PG0000");
    const QStringList before = ChecksumListing(saved);
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(output.all(), QStringList{"WARNING:The page file PG0000 is missing"});
    EXPECT_EQ(ChecksumListing(saved), before);
}

TEST_F(WorkingCopyTest, AnIncompleteCopyOpensNothing)
{
    const QString saved = makeSaved();
    // A pipe cannot be copied, not even by an administrator.
    ASSERT_EQ(::mkfifo(QFile::encodeName(saved + "/Resource/Pages/pipe").constData(), 0600), 0);
    const QStringList before = ChecksumListing(saved);
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("could not be made complete")) << dialogs.texts[0].toStdString();
    EXPECT_TRUE(dialogs.texts[0].contains("pipe"));
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(p.m_bLoaded, 0);
    EXPECT_EQ(ChecksumListing(saved), before);
}

TEST_F(WorkingCopyTest, AMissingFileOpensNothingSilently)
{
    EXPECT_EQ(p.OpenWorkingCopy(tmp.path() + "Demo/Demo.vz9"), 0);
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(p.ReadProjectFileVersion(tmp.path() + "Demo/Demo.vz9"), 0u);
}

TEST_F(WorkingCopyTest, VersionPeekReadsTheStampOnly)
{
    const QString saved = makeSaved("Demo", 2018936);
    p.m_strProjectName = QStringLiteral("Open");
    EXPECT_EQ(p.ReadProjectFileVersion(saved + "/Demo.vz9"), 2018936u);
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Open")) << "the open project keeps what it holds";
}

// A table entry naming a file outside its folder makes the project file
// damaged: the open says which entry and name, and nothing outside the
// project is touched (the page entry's file would be deleted with the page).
TEST_F(WorkingCopyTest, ANameLeadingOutOfTheProjectIsAnErrorOfTheProjectFile)
{
    const QString saved = makeSaved();
    put("PG0000", "outside the project");
    const QByteArray whole = readFile(saved + "/Demo.vz9");
    const QByteArray pageFileName = fixture::ArchiveBytes().text("PG0000").bytes();
    const qsizetype at = whole.indexOf(pageFileName, whole.indexOf(pageFileName) + 1);
    ASSERT_GT(at, 0) << "the page entry's file name";
    for (const QString& bad : {QStringLiteral("../PG0000"), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("..\\PG0000"), QStringLiteral("PG") + QChar(0) + "/../x"}) {
        SCOPED_TRACE(bad.toStdString());
        QByteArray file = whole;
        file.replace(at, pageFileName.size(), fixture::ArchiveBytes().text(bad).bytes());
        ASSERT_TRUE(writeFile(saved + "/Demo.vz9", file));
        const QStringList before = ChecksumListing(tmp.path());
        dialogs.texts.clear();
        EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
        ASSERT_EQ(dialogs.texts.size(), 1);
        QString shown = bad;
        shown.replace(QChar(0), "\\0");
        EXPECT_TRUE(dialogs.texts[0].startsWith("The project file " + saved + "/Demo.vz9 is damaged"))
            << dialogs.texts[0].toStdString();
        EXPECT_TRUE(dialogs.texts[0].contains("The entry 0 (PG0000) names the file \"" + shown + "\""))
            << dialogs.texts[0].toStdString();
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_EQ(ChecksumListing(tmp.path()), before);
    }
}

// A damaged sound list is named as itself, in the saved folder.
TEST_F(WorkingCopyTest, ADamagedSoundListIsNamedAsItself)
{
    const QString saved = makeSaved();
    put("Demo/Resource/Wave/waves.data", QByteArray("\x01\x00\x00\x00\x05", 5));
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].startsWith("The sound list " + saved + "/Resource/Wave/waves.data is damaged"))
        << dialogs.texts[0].toStdString();
    EXPECT_FALSE(dialogs.texts[0].contains(".tmp")) << dialogs.texts[0].toStdString();
    EXPECT_TRUE(copies().isEmpty());
}

namespace {

// Answers every message box with one button and keeps what it showed.
struct AnsweringDialogs {
    explicit AnsweringDialogs(int answer)
    {
        fw::SetDialogHook([this, answer](const fw::DialogRequest& r) {
            shown.push_back(r);
            return fw::DialogAnswer{answer, {}, {}};
        });
    }
    ~AnsweringDialogs() { fw::SetDialogHook({}); }
    std::vector<fw::DialogRequest> shown;
};

} // namespace

TEST_F(WorkingCopyTest, TheCopyIsLockedWhileOpenAndFreeOnceDropped)
{
    const QString saved = makeSaved();
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = tmp.path() + "Demo_0.tmp";
    EXPECT_FALSE(fw::FolderLock::IsFree(copy));
    // Another editor's copy counts for Save; a free one does not.
    CProjectManager other;
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(other.HasOtherWorkingCopy(), 1);
    p.Reset(); // dropped without deleting it, as a crash would
    EXPECT_TRUE(fw::FolderLock::IsFree(copy));
    EXPECT_EQ(other.HasOtherWorkingCopy(), 0) << "Save stays Save";
    other.DeleteWorkingCopy();
    EXPECT_FALSE(exists("Demo_1.tmp"));
}

TEST_F(WorkingCopyTest, ALeftOverCopyIsOfferedBackInBothLanguages)
{
    struct Case {
        int language;
        int answer;
    };
    for (const Case c : {Case{0, IDYES}, Case{0, IDNO}, Case{1, IDYES}, Case{1, IDNO}}) {
        for (const QString& entry : QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(tmp.path() + entry).removeRecursively();
        theApp.m_editorState.m_nLanguage = c.language;
        theApp.m_Multilingual.SetLanguage(c.language);
        const QString saved = makeSaved();
        // The left-over holds a change that was never saved.
        {
            CProjectManager crashed;
            ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
            put("Demo_0.tmp/Resource/Pages/PG0000", "unsaved change");
            crashed.Reset();
        }
        AnsweringDialogs dialogs(c.answer);
        CProjectManager project;
        ASSERT_EQ(project.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QString left = tmp.path() + "Demo_0.tmp";
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(dialogs.shown[0].text.contains(left)) << dialogs.shown[0].text.toStdString();
        EXPECT_EQ(dialogs.shown[0].type, MB_YESNO | MB_ICONQUESTION);
        const QString found = c.language ? QStringLiteral("未正常关闭") : QStringLiteral("did not close");
        EXPECT_TRUE(dialogs.shown[0].text.contains(found));
        const QStringList lines = output.all();
        EXPECT_TRUE(lines.contains(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::LeftOverCopyFound), {left})));
        if (c.answer == IDYES) {
            EXPECT_EQ(project.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
            EXPECT_EQ(project.m_bModified, 1) << "its changes are not saved yet";
            EXPECT_EQ(readFile(project.GetPagesDir() + "PG0000"), "unsaved change");
            EXPECT_FALSE(fw::FolderLock::IsFree(left));
        } else {
            EXPECT_EQ(project.m_strWorkFolderName, QStringLiteral("Demo_0.tmp")) << "its number is free again";
            EXPECT_EQ(readFile(project.GetPagesDir() + "PG0000"), "page");
            const QStringList aside = QDir(tmp.path()).entryList({"Demo_0.leftover(*)"}, QDir::Dirs);
            ASSERT_EQ(aside.size(), 1) << "set aside, never deleted";
            EXPECT_EQ(readFile(tmp.path() + aside[0] + "/Resource/Pages/PG0000"), "unsaved change");
        }
        project.DeleteWorkingCopy();
        output.lines.clear();
    }
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
}

TEST_F(WorkingCopyTest, TenLeftOverCopiesNoLongerBlockOpening)
{
    const QString saved = makeSaved();
    for (int n = 0; n <= 9; ++n)
        ASSERT_TRUE(CProjectManager::CopyFolderTree(saved, tmp.path() + QStringLiteral("Demo_%1.tmp").arg(n)));
    {
        AnsweringDialogs dialogs(IDYES);
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_9.tmp")) << "the newest first";
        p.Reset();
    }
    AnsweringDialogs dialogs(IDNO);
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(dialogs.shown.size(), 10u);
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    EXPECT_EQ(QDir(tmp.path()).entryList({"Demo_*.leftover(*)"}, QDir::Dirs).size(), 10);
    p.DeleteWorkingCopy();
}

TEST_F(WorkingCopyTest, ACopyCutShortIsNeverTakenForAWorkingCopy)
{
    const QString saved = makeSaved();
    // What a kill during the copy leaves: a hidden folder, whose lock went
    // with the editor.
    put(".velquin-open-abc123/Demo.vz9", "part of a copy");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    EXPECT_FALSE(exists(".velquin-open-abc123"));
    // One in use stays.
    put(".velquin-open-def456/x", "copy going on");
    fw::FolderLock inUse;
    ASSERT_TRUE(inUse.TryLock(tmp.path() + ".velquin-open-def456"));
    CProjectManager other;
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_TRUE(exists(".velquin-open-def456/x"));
}
