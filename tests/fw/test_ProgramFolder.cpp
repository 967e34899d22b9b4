#include "fw/sys/ProgramFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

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

} // namespace program_folder_test
