/*
 * Checks how the desktop association of the project type is refreshed and removed.
 * RefreshFileAssociation writes the desktop entry and the MIME package only if the type's default
 * application is exactly editor_v947.desktop, and UnRegisterExtension takes away both files and
 * the default. The tests prepare the state through fw::SetDefaultApplication and hand-written
 * files, make the call, then read the user's folders back.
 */
#include "app/core/CCorvaneApp.h"
#include "app/core/CRegeditApp.h"
#include "fw/sys/DesktopAssociation.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace association_test {

using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;
using testsupport::writeFile;

namespace {

const char kType[] = "application/x-quorel-project";

// The path is worked out on each call because the data folder changes from test to test; a
// constant built at start-up could point elsewhere.
QString desktopFile() { return fw::UserApplicationsFolder() + "editor_v947.desktop"; }
QString mimeFile() { return fw::UserMimeFolder() + "packages/editor_v947.xml"; }

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test runs on after
// a failure here.
void registerTo(const char* desktopId) { ASSERT_TRUE(fw::SetDefaultApplication(kType, desktopId)); }

} // namespace

// The test main gives each test its own XDG_DATA_HOME and XDG_CONFIG_HOME.
TEST(Association, NothingIsWrittenWhenTheTypeDoesNotNameTheProgram)
{
    // This stops the test before it touches anything if the data folder is not below the temporary
    // folder, which protects the real user's settings.
    ASSERT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(QDir::tempPath()));
    theApp.RefreshFileAssociation();
    EXPECT_FALSE(QFileInfo::exists(desktopFile()));
    EXPECT_FALSE(QFileInfo::exists(mimeFile()));

    // The second name differs from the expected one only in case, so the match has to be
    // case-sensitive. The foreign default must also survive the refresh.
    for (const char* other : {"other_editor.desktop", "Editor_V947.desktop"}) {
        registerTo(other);
        theApp.RefreshFileAssociation();
        EXPECT_FALSE(QFileInfo::exists(desktopFile())) << other;
        EXPECT_EQ(fw::DefaultApplicationFor(kType), QString::fromLatin1(other));
    }
}

TEST(Association, ARegisteredAssociationIsRewrittenForThisProgram)
{
    registerTo("editor_v947.desktop");
    QDir().mkpath(fw::UserApplicationsFolder());
    // A stale entry is planted so that the refresh must replace an existing file, not just add a
    // missing one. The MIME package is not planted and has to be created.
    writeFile(desktopFile(), "[Desktop Entry]\nType=Application\nName=old\nExec=\"/old/place/velquin\" %f\n");
    theApp.RefreshFileAssociation();

    const QString desktop = QString::fromUtf8(readFile(desktopFile()));
    // The quotes keep a program path with spaces in one piece, and %f stands for the file being
    // opened.
    EXPECT_TRUE(desktop.contains("Exec=\"" + CCorvaneApp::GetProgramPath() + "\" %f")) << qPrintable(desktop);
    EXPECT_FALSE(desktop.contains("/old/place"));
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-quorel-project;")));
    EXPECT_EQ(fw::DefaultApplicationFor(kType), "editor_v947.desktop");

    const QByteArray mime = readFile(mimeFile());
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.vz9\"/>"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.vzk\"/>"));
    EXPECT_TRUE(mime.contains("Quorel Graphics Editor project file"));

    // The outside checkers are optional: where a tool is not installed its check is skipped and
    // the test can still pass.
    if (haveProgram("xmllint")) {
        const auto r = run("xmllint", {"--noout", mimeFile()});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    }
    if (haveProgram("desktop-file-validate")) {
        const auto r = run("desktop-file-validate", {desktopFile()});
        EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    }
    // update-mime-database turned the package into the type's own files.
    if (haveProgram("update-mime-database")) {
        // Lines in globs2 begin with a weight, so the search covers only the type and pattern that
        // follow it.
        const QByteArray globs = readFile(fw::UserMimeFolder() + "globs2");
        EXPECT_TRUE(globs.contains("application/x-quorel-project:*.vz9")) << globs.constData();
    }
}

TEST(Association, UnregisteringOnlyEverRemovesFilesOfTheUsersOwnFolders)
{
    // A default application that names a path is not followed.
    const QString outside = QDir::tempPath() + "/velquin-outside-" + QString::number(QCoreApplication::applicationPid());
    writeFile(outside + ".desktop", "keep");
    // The ../ steps climb from the applications folder towards the root, where surplus steps have
    // no effect, so a plain join of folder and name could reach the outside file.
    registerTo(qPrintable("../../../../../../.." + outside + ".desktop"));
    CRegeditApp reg;
    EXPECT_FALSE(reg.UnRegisterExtension(".vz9"));
    EXPECT_TRUE(QFileInfo::exists(outside + ".desktop"));
    // This file lies outside the test's own folders, so it is removed by hand.
    QFile::remove(outside + ".desktop");

    registerTo("editor_v947.desktop");
    QDir().mkpath(fw::UserApplicationsFolder());
    QDir().mkpath(fw::UserMimeFolder() + "packages");
    // Minimal contents are enough, since removal does not depend on a complete entry or package.
    writeFile(desktopFile(), "[Desktop Entry]\n");
    writeFile(mimeFile(), "<mime-info/>");
    // The same object that refused before now succeeds, because the default is a plain file name.
    // Both files and the default entry must be gone afterwards.
    EXPECT_TRUE(reg.UnRegisterExtension(".vz9"));
    EXPECT_FALSE(QFileInfo::exists(desktopFile()));
    EXPECT_FALSE(QFileInfo::exists(mimeFile()));
    EXPECT_TRUE(fw::DefaultApplicationFor(kType).isEmpty());
    EXPECT_FALSE(reg.UnRegisterExtension(""));
}

} // namespace association_test
