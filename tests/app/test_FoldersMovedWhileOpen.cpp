// The folders of an open project changed under the real main window: the
// location renamed, the saved folder renamed, deleted or replaced by a
// link, a removable disk taken away. Ctrl+S, then Close with Cancel, Yes
// and No: nothing is made at the old place, no incomplete project is said
// to be saved, a line or a question says what moved, and every edit stays
// open until the user lets it go.
#include "SavedProjectTesting.h"
#include "ScratchMounts.h"


#include <gtest/gtest.h>

namespace folders_moved_while_open_test {

using namespace savedproject;
using testsupport::ScratchTmpfs;

namespace {

// Selects which message a row expects in the switch of expectNothingMadeAndAllKept: CopyGone an
// error line about the working copy Demo_0.tmp, SavedFolderGone one question and then a warning
// line, Link an error line about the symbolic link.
enum class Told { CopyGone, SavedFolderGone, Link };

struct Row {
    const char* what;
    // When true, the project is made on a mounted tmpfs and the row is skipped if that mount
    // fails. Otherwise `disk` is null, so only a row with true here may use the pointer in its
    // move.
    bool onTmpfs;
    // Moves what the row moves; `location` ends in "/".
    std::function<bool(const QString& location, ScratchTmpfs* disk)> move;
    Told told;
};

// chopped(1) drops the trailing "/", so "work/" becomes "work-moved" beside it, not a name inside
// the folder.
const Row kRows[] = {
    {"the location renamed", false,
     [](const QString& l, ScratchTmpfs*) { return QDir().rename(l.chopped(1), l.chopped(1) + "-moved"); },
     Told::CopyGone},
    {"the saved folder renamed", false,
     [](const QString& l, ScratchTmpfs*) { return QDir().rename(l + "Demo", l + "Demo-old"); }, Told::SavedFolderGone},
    {"the saved folder deleted", false, [](const QString& l, ScratchTmpfs*) { return QDir(l + "Demo").removeRecursively(); },
     Told::SavedFolderGone},
    {"the saved folder replaced by a link", false,
     [](const QString& l, ScratchTmpfs*) {
         // The rename has to come first, since QFile::link fails when the link's name is already
         // taken; && stops there if the rename fails. The first argument is what the link leads
         // to, the second the link itself.
         return QDir().rename(l + "Demo", l + "Demo-real") && QFile::link(l + "Demo-real", l + "Demo");
     },
     Told::Link},
    {"a removable disk taken away", true, [](const QString&, ScratchTmpfs* disk) { return disk->takeAway(); },
     Told::CopyGone},
};

class FoldersMovedWhileOpen : public testing::TestWithParam<Row> {};

} // namespace

TEST_P(FoldersMovedWhileOpen, NothingIsMadeAtTheOldPlaceAndNoEditIsLost)
{
    {
        const Row& row = GetParam();
        CommandsFixture f;
        ScriptedUser user;
        QStringList questions;
        // Captured by reference in onBox, so setting it to IDYES later changes the answer without
        // a new handler.
        int goneAnswer = IDCANCEL;
        user.onBox = [&](const fw::DialogRequest& d) {
            // The low four bits of the type hold the button set, so the mask keeps icon flags from
            // upsetting the comparison.
            if ((d.type & 0xF) == MB_OKCANCEL)
                return IDCANCEL;
            // The ordinary save question is told apart by its text and kept out of `questions`;
            // the steps below set user.saveAnswer for it.
            if ((d.type & 0xF) == MB_YESNOCANCEL && !d.text.startsWith("Do you want to save")) {
                questions << d.text;
                return goneAnswer;
            }
            return 0;
        };
        auto frame = f.openFrame();
        frame->show();
        std::unique_ptr<ScratchTmpfs> disk;
        QString location = f.dir.path() + "work/";
        if (row.onTmpfs) {
            disk = std::make_unique<ScratchTmpfs>(f.dir.path() + "stick", "8m");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
            location = f.dir.path() + "stick/";
        }
        // A fatal failure inside a helper returns only from that helper; this macro also ends the
        // test here.
        ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, location));
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, location + "Demo"));
        // The added page is the unsaved edit that m_bModified stands for in the later checks.
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        frame->m_wndFileView->OpenPageDocument(openProject().GetPagesDir() + "PG0001", "PG0001", nullptr);
        const QStringList pages = OpenPages();
        ASSERT_TRUE(pages.contains("PG0001"));
        ASSERT_TRUE(row.move(location, disk.get()));
        // Listed after the move, so the move's own effect belongs to the baseline and any later
        // difference comes from the commands.
        const QStringList left = NamesBelow(location);
        const QString saved = location + "Demo";

        // Shared check after each attempt to save. It uses only EXPECT, so the remaining checks
        // and the clearing at its end run even when one fails.
        const auto expectNothingMadeAndAllKept = [&](const char* step) {
            SCOPED_TRACE(step);
            const QStringList lines = CommandsFixture::outputLines(*frame);
            EXPECT_FALSE(SaidSaveSucceeded(lines)) << lines.join('\n').toStdString();
            EXPECT_EQ(NamesBelow(location), left) << "nothing made at the old place";
            EXPECT_TRUE(openProject().m_bLoaded);
            EXPECT_TRUE(openProject().m_bModified);
            EXPECT_EQ(OpenPages(), pages);
            switch (row.told) {
            case Told::CopyGone:
                EXPECT_TRUE(hasLineStartingWith(lines, "> ERROR:Save failed! The project's working copy " +
                                                           location + "Demo_0.tmp is no longer where"))
                    << lines.join('\n').toStdString();
                break;
            case Told::SavedFolderGone:
                // One question per step, as the list is emptied at the end of each check. value(0)
                // gives an empty string when nothing was asked, so the next checks fail without
                // reading past the list.
                EXPECT_EQ(questions.size(), 1) << questions.join('\n').toStdString();
                EXPECT_TRUE(questions.value(0).startsWith("The saved project " + saved + " is no longer there"))
                    << questions.value(0).toStdString();
                EXPECT_TRUE(lines.contains("> WARNING:The saved project " + saved +
                                           " is no longer there (it was renamed, moved or deleted): nothing was saved "
                                           "there"))
                    << lines.join('\n').toStdString();
                break;
            case Told::Link:
                EXPECT_TRUE(hasLineStartingWith(lines, "> ERROR:Save failed! The saved project " + saved +
                                                           " is now a symbolic link"))
                    << lines.join('\n').toStdString();
                break;
            }
            // Without this, messages of one step would satisfy or spoil the checks of the next.
            questions.clear();
            frame->ClearOutput();
        };

        frame->ClearOutput();
        frame->Router().Route(32945);
        expectNothingMadeAndAllKept("Ctrl+S");
        // Nothing is cleared after this step. A question about the missing folder raised here
        // would make the count in "Close with Yes" 2, not 1.
        user.saveAnswer = IDCANCEL;
        frame->Router().Route(33191);
        EXPECT_TRUE(openProject().m_bLoaded) << "Close with Cancel";
        EXPECT_EQ(NamesBelow(location), left);
        user.saveAnswer = IDYES;
        frame->Router().Route(33191);
        expectNothingMadeAndAllKept("Close with Yes");
        // saveAnswer is still IDYES. The save cannot be completed, so the window has to stay open
        // with the project in it.
        frame->Router().Route(32959);
        EXPECT_TRUE(frame->isVisible()) << "Exit with Yes";
        expectNothingMadeAndAllKept("Exit with Yes");

        // Only this kind of row can go on to a successful save: its working copy is still in
        // place, and the answer Yes lets the saved folder be made anew.
        if (row.told == Told::SavedFolderGone) {
            // Saved there again when the user says so: the whole project.
            goneAnswer = IDYES;
            frame->Router().Route(32945);
            EXPECT_EQ(questions.size(), 1);
            const QStringList lines = CommandsFixture::outputLines(*frame);
            EXPECT_EQ(lines.count("> SUCCESS:Save succeed"), 1) << lines.join('\n').toStdString();
            EXPECT_EQ(SyncedFiles(saved), SyncedFiles(location + openProject().m_strWorkFolderName));
            EXPECT_FALSE(openProject().m_bModified);
            // The successful save cleared m_bModified, so a new edit is needed for the close below
            // to have something to drop.
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        }

        user.saveAnswer = IDNO;
        frame->ClearOutput();
        // Taken again because the save above may have put the Demo folder back, which makes `left`
        // out of date.
        const QStringList beforeClose = NamesBelow(location);
        frame->Router().Route(33191);
        EXPECT_FALSE(openProject().m_bLoaded) << "Close with No";
        const QStringList afterClose = NamesBelow(location);
        // Checked one way only: names may vanish at the close, but none may appear.
        for (const QString& name : afterClose)
            EXPECT_TRUE(beforeClose.contains(name)) << "made at the close: " << name.toStdString();
        EXPECT_FALSE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame)));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, FoldersMovedWhileOpen, testing::ValuesIn(kRows),
                         [](const auto& info) { return RowName(info); });

// A project folder that is a symbolic link opens from the folder it leads
// to, says so once, and saves in place: its working copy and mirror lie
// beside the real folder, and nothing is written through the link.
TEST(FoldersMovedWhileOpenLink, ALinkedProjectFolderSavesInPlace)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    const QString real = f.dir.path() + "disk/";
    QDir().mkpath(real);
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, real));
    const QString desk = f.dir.path() + "desk/";
    QDir().mkpath(desk);
    ASSERT_TRUE(QFile::link(real + "Demo", desk + "Demo"));
    // Drops the lines from making the project, so the count below covers the opening alone.
    frame->ClearOutput();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, desk + "Demo"));
    QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(lines.count("> WARNING:The project folder " + desk + "Demo is a symbolic link: the "
                          "project is opened from the folder it leads to, " + real + "Demo, and saved there"),
              1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(openProject().m_strLocation, real);
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->ClearOutput();
    frame->Router().Route(32945);
    lines = CommandsFixture::outputLines(*frame);
    // Compares the whole output, so a second link warning at the save would fail here too.
    EXPECT_EQ(lines, QStringList{"> SUCCESS:Save succeed"});
    EXPECT_EQ(SyncedFiles(real + "Demo"), SyncedFiles(real + openProject().m_strWorkFolderName));
    EXPECT_TRUE(QFileInfo(real + "Demo.bak").isDir());
    EXPECT_EQ(NamesBelow(desk), QStringList{"Demo"}) << "nothing beside the link";
    // A save that replaced the link with a real folder would keep the name Demo and pass the check
    // above; this one catches it.
    EXPECT_TRUE(QFileInfo(desk + "Demo").isSymLink());
}

} // namespace folders_moved_while_open_test
