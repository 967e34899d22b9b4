// The program's profile: a value written is in the settings file at once,
// and nothing of it is written later into a configuration folder that has
// gone since.
#include "fw/sys/Profile.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace profile_test {

using testsupport::ConfigHome;
using testsupport::readFile;

namespace {

QString settingsFile(const ConfigHome& home) { return home.path() + "Quorel/Quorel Velquin.conf"; }

} // namespace

TEST(Profile, AValueWrittenIsInTheSettingsFileAtOnce)
{
    ConfigHome home;
    fw::WriteProfileInt("ApplicationLook", 216);
    EXPECT_TRUE(readFile(settingsFile(home)).contains("ApplicationLook=216")) << readFile(settingsFile(home)).constData();
    fw::WriteProfileBinary("WindowGeometry", QByteArray("\x01\x02", 2));
    EXPECT_TRUE(readFile(settingsFile(home)).contains("WindowGeometry=")) << readFile(settingsFile(home)).constData();
    EXPECT_EQ(fw::GetProfileInt("ApplicationLook", 215), 216);
    EXPECT_EQ(fw::GetProfileBinary("WindowGeometry"), QByteArray("\x01\x02", 2));
}

// A test's configuration folder removed after a write, then another one in
// force: the first is not made again.
TEST(Profile, AConfigurationFolderThatWentIsNotMadeAgain)
{
    QString gone;
    {
        ConfigHome home;
        gone = home.path();
        fw::WriteProfileInt("ApplicationLook", 216);
        fw::WriteProfileBinary("WindowGeometry", QByteArray("\x03", 1));
    }
    ASSERT_FALSE(QFileInfo::exists(gone));
    ConfigHome next;
    EXPECT_EQ(fw::GetProfileInt("ApplicationLook", 215), 215);
    fw::WriteProfileInt("ApplicationLook", 205);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(readFile(settingsFile(next)).contains("ApplicationLook=205"));
}

} // namespace profile_test
