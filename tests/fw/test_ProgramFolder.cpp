#include "fw/sys/ProgramFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace program_folder_test {

using testsupport::TempFolder;

// A build tree keeps data and library beside the program; an installed tree
// "<prefix>/bin/" keeps them in "<prefix>/share/velquin/" and
// "<prefix>/lib/velquin/".
TEST(ProgramFolder, DataAndLibraryAreFoundFromTheProgramsFolder)
{
    TempFolder tree;
    const QString build = tree.file("out/bin/");
    QDir().mkpath(build);
    fw::SetProgramFolder(build);
    EXPECT_FALSE(fw::IsInstalledProgram());
    EXPECT_EQ(fw::ProgramDataFolder(), build);
    EXPECT_EQ(fw::ProgramLibraryFolder(), build);

    const QString prefix = tree.file("usr/");
    QDir().mkpath(prefix + "bin");
    QDir().mkpath(prefix + "share/velquin");
    fw::SetProgramFolder(prefix + "bin");
    EXPECT_TRUE(fw::IsInstalledProgram());
    EXPECT_EQ(fw::ProgramDataFolder(), prefix + "share/velquin/");
    EXPECT_EQ(fw::ProgramLibraryFolder(), prefix + "lib/velquin/");

    // A "bin" folder without the installed data beside it is a build tree.
    QDir(prefix + "share/velquin").removeRecursively();
    EXPECT_FALSE(fw::IsInstalledProgram());
    EXPECT_EQ(fw::ProgramDataFolder(), prefix + "bin/");
    fw::SetProgramFolder(QString());
}

TEST(ProgramFolder, TheUserFolderIsTheApplicationsConfigurationFolder)
{
    testsupport::ConfigHome config;
    const QString user = fw::UserConfigFolder();
    EXPECT_EQ(user, config.path() + "Quorel/Quorel Velquin/");
    EXPECT_TRUE(QFileInfo(user).isDir()) << "made when missing";
}

// Writes cut short by a kill leave temporary files in the per-user folder:
// its first use by the program removes those no process holds.
TEST(ProgramFolder, TheUserFolderIsSweptOfTemporaryFilesAtItsFirstUse)
{
    testsupport::ConfigHome home;
    const QString folder = home.userFolder();
    QDir().mkpath(folder);
    ASSERT_TRUE(testsupport::writeFile(folder + ".velquin-tmp-cut-1", "cut short"));
    ASSERT_TRUE(testsupport::writeFile(folder + ".velquin-tmp-held-2", "being written"));
    ASSERT_TRUE(testsupport::writeFile(folder + "data.bin", "the user's"));
    const int held = ::open(QFile::encodeName(folder + ".velquin-tmp-held-2").constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(fw::UserConfigFolder(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder + ".velquin-tmp-cut-1"));
    EXPECT_TRUE(QFileInfo::exists(folder + ".velquin-tmp-held-2")) << "a write in progress stays";
    EXPECT_TRUE(QFileInfo::exists(folder + "data.bin"));
    ::close(held);
}

} // namespace program_folder_test
