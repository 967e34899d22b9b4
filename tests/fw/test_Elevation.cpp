/*
 * Checks how the outcome of an elevated launch is reported and which command line pkexec is given.
 * A fake pkexec found through PATH ends with a chosen status or runs its arguments, and the tests
 * read back what it recorded. PATH belongs to the whole process, so each fake restores it when it
 * goes.
 */
#include "fw/sys/Elevation.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Puts a stand-in "pkexec" first on PATH: it records its arguments, then
// either refuses (126, as when the user dismisses the prompt) or runs them.
class FakePkexec {
public:
    explicit FakePkexec(const char* behaviour)
    {
        m_oldPath = qgetenv("PATH");
        const QString script = m_dir.file("pkexec");
        writeFile(script, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"") + m_dir.file("args").toUtf8() +
                              "\"\n" + behaviour + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("PATH", (m_dir.path().toUtf8() + ':' + m_oldPath).constData(), 1);
    }
    // Fakes in one test are destroyed in reverse order, so each puts back the PATH it found and
    // the last restores the original.
    ~FakePkexec() { setenv("PATH", m_oldPath.constData(), 1); }
    QStringList arguments() const
    {
        // One argument per line, so spaces survive but empty arguments are dropped.
        return QString::fromUtf8(readFile(m_dir.file("args"))).split('\n', Qt::SkipEmptyParts);
    }

private:
    TempFolder m_dir;
    QByteArray m_oldPath;
};

} // namespace

TEST(Elevation, ARefusedPromptIsReportedAsRefused)
{
    FakePkexec pkexec("exit 126");
    EXPECT_EQ(fw::LaunchElevated("/bin/true", {"/tmp/a.vz9"}), fw::LaunchResult::Refused);
    // The newest fake stands first on PATH and hides the earlier one. pkexec also uses 127 when
    // authorization is not obtained, hence Refused; other failures such as 1 are Failed.
    FakePkexec notAllowed("exit 127");
    EXPECT_EQ(fw::LaunchElevated("/bin/true", {}), fw::LaunchResult::Refused);
    FakePkexec broken("exit 1");
    EXPECT_EQ(fw::LaunchElevated("/bin/true", {}), fw::LaunchResult::Failed);
}

TEST(Elevation, AnAcceptedPromptRunsTheProgramWithTheDisplayAndTheWholePath)
{
    setenv("DISPLAY", ":42", 1);
    FakePkexec pkexec("exec \"$@\"");
    // The program keeps running: it is found by its process name.
    EXPECT_EQ(fw::LaunchElevated("/bin/sleep", {"1"}), fw::LaunchResult::Started);
    const QStringList args = pkexec.arguments();
    ASSERT_GE(args.size(), 4);
    // pkexec starts programs with a minimal environment, so DISPLAY travels as a setting for env,
    // ahead of the program.
    EXPECT_TRUE(args[0].endsWith("/env"));
    EXPECT_TRUE(args.contains("DISPLAY=:42"));
    EXPECT_EQ(args[args.size() - 2], "/bin/sleep");
    EXPECT_EQ(args.last(), "1");

    FakePkexec again("exec \"$@\"");
    EXPECT_EQ(fw::LaunchElevated("/bin/echo", {"/home/u/My Projects/a b.vz9"}), fw::LaunchResult::Started);
    EXPECT_EQ(again.arguments().last(), "/home/u/My Projects/a b.vz9") << "one argument, not split";
}

TEST(Elevation, AProgramPathThatEnvWouldTakeForASettingIsNotStarted)
{
    FakePkexec pkexec("exec \"$@\"");
    // env takes leading arguments containing = as settings, so this path would set a variable
    // "/opt/a" instead of naming a program. The empty argument list shows that pkexec was not
    // reached.
    EXPECT_EQ(fw::LaunchElevated("/opt/a=b/velquin", {}), fw::LaunchResult::Failed);
    EXPECT_TRUE(pkexec.arguments().isEmpty());
}
