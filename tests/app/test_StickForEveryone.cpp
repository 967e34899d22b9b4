// A project on a stick mounted so that anyone may write it (every file
// shows the mount's owner and modes 0777, as FAT or NTFS with umask=000
// gives them): a journal another user planted in a left-over working copy
// there changes nothing outside that copy (the user's own font folder in
// their home keeps every file of a built font, and the refusal is said),
// while the user's own save cut short there is still finished at the next
// open.
#include "ScriptedUser.h"

#include "SavedProjectTesting.h"
#include "fonts/maker/CFontLibrary.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"

#include "../project/ProjectFolderSupport.h"
#include "FixedModesDisk.h"
#include "ForgedGroup.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace stick_for_everyone_test {

using namespace savedproject;
using testsupport::writeFile;

TEST(StickForEveryone, APlantedJournalChangesNothingOffItsCopyAndACutShortSaveIsFinished)
{
    testsupport::FixedModesDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no disk that keeps no permissions: " << disk.why;
    CommandsFixture f;
    ScriptedUser user;
    // The left-over copy is taken back.
    user.onBox = [](const fw::DialogRequest& r) { return (r.type & 0xF) == MB_YESNO ? IDYES : 0; };
    auto frame = f.openFrame();
    OutputRecorder output;
    const QString location = disk.folder + "projects/";
    ASSERT_TRUE(QDir().mkpath(location));
    const QString saved = location + "Demo";
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, location));

    // A font the user built, in the font folder of the test's own home.
    const QString fonts = CFontLibrary::GetUserFontFolder();
    ASSERT_TRUE(fonts.startsWith(f.user)) << fonts.toStdString();
    ASSERT_TRUE(QDir().mkpath(fonts));
    const QStringList fontFiles{"A16x16.bin", "B16x16.bin", "EXT16.bin", "MyFont.ini"};
    for (const QString& name : fontFiles)
        ASSERT_TRUE(writeFile(fonts + name, "the user's font"));

    // A working copy left on the stick, into which another user planted a
    // journal, in this program's form and with this user's writer line,
    // that removes every file of that font.
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
    const QString left = location + "Demo_3.tmp";
    ASSERT_EQ(testsupport::runProgram("cp", {"-r", location + openProject().m_strWorkFolderName, left}), 0);
    frame->CloseProjectNoSave();
    const QString id = "planted1";
    QList<QByteArray> removals;
    for (const QString& name : fontFiles)
        removals << testsupport::groupRemoval(1, name);
    ASSERT_TRUE(writeFile(left + "/" + testsupport::groupJournal(id),
                          testsupport::groupJournalBelowOf(
                              id, {testsupport::groupBelow(""), testsupport::groupFolder(fonts)}, removals)));
    ASSERT_TRUE(writeFile(left + "/" + testsupport::groupMarker(id), testsupport::groupMarkerUp(0)));

    output.lines.clear();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_3.tmp") << "taken back";
    for (const QString& name : fontFiles)
        EXPECT_TRUE(QFileInfo::exists(fonts + name)) << name.toStdString();
    const QStringList opened = output.all();
    const QString refusal = GetProjectText(
        ProjectText::FileGroupRefused, left + "/" + testsupport::groupJournal(id),
        GetProjectText(ProjectText::FileGroupOffItsFolder, QDir::cleanPath(fonts)));
    EXPECT_TRUE(opened.contains(refusal)) << opened.join('\n').toStdString();
    for (const QString& line : opened)
        EXPECT_FALSE(line.contains("has been finished")) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(left + "/" + testsupport::groupJournal(id)));

    // The user's own save, cut short in the saved folder's renames (the
    // journal there says which), is finished by the next open.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QString journal = saved + "/.velquin-journal";
    theApp.m_fileSync.m_stepHook = [&](CProjectFileSync::Step s, int) {
        return !(s == CProjectFileSync::Step::Renamed && QFileInfo::exists(journal));
    };
    frame->Router().Route(32945);
    theApp.m_fileSync.m_stepHook = {};
    EXPECT_TRUE(openProject().m_bModified) << "cut short";
    ASSERT_TRUE(QFileInfo::exists(journal));
    frame->CloseProjectNoSave();
    output.lines.clear();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
    EXPECT_TRUE(output.all().contains(GetProjectText(ProjectText::JournalFinished, saved)))
        << output.all().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001")) << "the save, finished";
    frame->CloseProjectNoSave();
}

} // namespace stick_for_everyone_test
