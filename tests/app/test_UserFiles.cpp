// What the program writes for the user lands in the per-user configuration
// folder, never beside the program; what it ships it only reads.
#include "app/CWelcome.h"
#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgCreateProject.h"
#include "fw/sys/ProgramFolder.h"
#include "project/EditorStateData.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

namespace user_files_test {

using testsupport::ConfigHome;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Every file under the folder with its size and modification time.
QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        files[fi.filePath()] = QStringLiteral("%1 %2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch());
    }
    return files;
}

void makeReadOnly(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries << it.next();
    entries << folder;
    for (const QString& e : entries) {
        const QFileInfo fi(e);
        QFile::Permissions p = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (fi.isDir() || fi.isExecutable())
            p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(e, p);
    }
}

void makeWritable(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext()) {
        const QString e = it.next();
        QFile::setPermissions(e, QFile::permissions(e) | QFile::WriteOwner);
    }
}

} // namespace

TEST(UserFiles, HistoryAndTheLastLocationLandInTheUserFolderAndAreReadBackFromThere)
{
    ConfigHome config;
    TempFolder work;
    const QString project = work.file("demo/demo.vz9");
    QDir().mkpath(work.file("demo"));
    writeFile(project, "x");

    EXPECT_EQ(CCorvaneApp::GetUserFolder(), config.userFolder());
    EXPECT_EQ(CWelcome::HistoryFilePath(), config.userFolder() + "History.log");
    CWelcome().AddToHistory(project);
    EXPECT_EQ(readFile(config.userFolder() + "History.log").size(), CWelcome::kFileSize);
    CDlgCreateProject::WriteLastLocation(work.path().chopped(1));
    EXPECT_EQ(readFile(config.userFolder() + "editor.ini"), work.path().chopped(1).toUtf8() + '\0');

    // A later run (new objects) reads them from there.
    CWelcome later;
    later.LoadHistory();
    EXPECT_EQ(later.RecordText(0), project);
    EXPECT_EQ(CDlgCreateProject::ReadLastLocation(), work.path().chopped(1));

    // Another user (another configuration folder) sees none of it.
    ConfigHome other;
    CWelcome stranger;
    stranger.LoadHistory();
    EXPECT_EQ(stranger.RecordText(0), QString());
    EXPECT_NE(CDlgCreateProject::ReadLastLocation(), work.path().chopped(1));
}

TEST(UserFiles, AUserConfigIniIsReadInPlaceOfTheShippedOne)
{
    ConfigHome config;
    TempFolder program;
    fw::SetProgramFolder(program.path());
    writeFile(program.file("config.ini"), "[ELEMENT_NUMBER_CONFIG]\nMAX_TPK=300;\nMAX_VPK=100;\n");

    CCorvaneApp shipped;
    shipped.LoadElementLimits();
    EXPECT_EQ(shipped.m_elementLimits[kLimitTouchKey], 300);
    EXPECT_EQ(shipped.m_elementLimits[kLimitVirtualKey], 100);

    // The user's file replaces the shipped one whole: its keys only.
    writeFile(config.userFolder() + "config.ini", "[ELEMENT_NUMBER_CONFIG]\nMAX_TPK=400;\n");
    CCorvaneApp own;
    own.LoadElementLimits();
    EXPECT_EQ(own.m_elementLimits[kLimitTouchKey], 400);
    EXPECT_EQ(own.m_elementLimits[kLimitVirtualKey], 64);
    fw::SetProgramFolder(QString());
}

// The program copied into a folder its user cannot write, as an installed
// program is: it starts, shows its window, ends cleanly and leaves the
// folder as it was; its settings go to the user's folder and come back on
// the next start.
TEST(UserFiles, TheProgramRunsFromAReadOnlyFolderAndKeepsItsSettingsInTheUserFolder)
{
    ConfigHome config;
    TempFolder folder;
    const QString program = testsupport::installProgramCopy(folder.path());
    ASSERT_FALSE(program.isEmpty());
    makeReadOnly(folder.path());
    const auto before = snapshot(folder.path());

    // Settings of an earlier run: English, and the history of one project.
    TempFolder work;
    const QString project = work.file("demo.vz9");
    writeFile(project, "x");
    QDir().mkpath(config.userFolder());
    EditorStateData state;
    state.m_nLanguage = 0;
    state.m_bSaveBeforeCompile = 0;
    writeFile(config.userFolder() + "data.bin", state.ToBytes());
    QByteArray history(CWelcome::kFileSize, '\0');
    for (qsizetype i = 0; i < project.size(); ++i)
        history[2 * i] = static_cast<char>(project[i].unicode());
    writeFile(config.userFolder() + "History.log", history);
    writeFile(config.userFolder() + "editor.ini", work.path().chopped(1).toUtf8() + '\0');

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        qputenv("VELQUIN_QUIT_AFTER_MS", "500");
        const auto r = testsupport::run(program, {"-platform", "offscreen"}, 60000);
        qunsetenv("VELQUIN_QUIT_AFTER_MS");
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(snapshot(folder.path()), before) << "nothing written beside the program";
        EditorStateData after;
        after.Load(config.userFolder());
        EXPECT_EQ(after.m_nLanguage, 0);
        EXPECT_EQ(after.m_bSaveBeforeCompile, 0);
        EXPECT_EQ(readFile(config.userFolder() + "History.log"), history);
        EXPECT_EQ(readFile(config.userFolder() + "editor.ini"), work.path().chopped(1).toUtf8() + '\0');
        EXPECT_TRUE(QFileInfo::exists(config.path() + "Quorel/Quorel Velquin.conf")) << "the window layout";
    }
    makeWritable(folder.path());
}

} // namespace user_files_test
