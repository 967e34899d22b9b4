// Files a user keeps in the saved folder of a project that is open in the
// real main window (put there with the file manager, a sync tool), and
// files deleted from its working copy meanwhile: Ctrl+S and Save As remove
// nothing this editor did not remove, name what they keep, and ask about
// another editor's save as before; a working copy that lost files of the
// project saves nothing until they are back.
#include "SavedProjectTesting.h"

#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"

#include <gtest/gtest.h>

namespace files_beside_the_project_test {

using namespace savedproject;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// What is done to the saved folder while the project is open; `before`
// runs before the open.
struct Row {
    const char* what;
    std::function<void(const QString& saved)> before;
    std::function<void(const QString& saved)> meanwhile;
    QStringList usersFiles;      // relative to the saved folder, with the content they must keep
    QStringList contents;
    bool anotherEditor;          // the project's own files changed too
};

bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, bytes);
}

// Another editor's save: a second editor opens the project, its tree file
// changes, it saves into the saved folder and closes.
void anotherEditorSaves(const QString& saved)
{
    CProjectManager other;
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = other.GetProjectDir();
    const QByteArray tree = readFile(copy + "Demo.xml");
    ASSERT_FALSE(tree.isEmpty());
    ASSERT_TRUE(writeFile(copy + "Demo.xml", tree + "\n"));
    CProjectFileSync sync(&other);
    EXPECT_TRUE(sync.SaveToSavedFolder(0));
    other.DeleteWorkingCopy();
    other.Reset();
}

const Row kRows[] = {
    {"a file at the top", {}, [](const QString& s) { ASSERT_TRUE(put(s + "/notes.txt", "my notes")); },
     {"notes.txt"}, {"my notes"}, false},
    {"a file in Resource/USRBIN", {},
     [](const QString& s) { ASSERT_TRUE(put(s + "/Resource/USRBIN/mine.bin", "my own user file")); },
     {"Resource/USRBIN/mine.bin"}, {"my own user file"}, false},
    {"a picture put among the icons", {},
     [](const QString& s) { ASSERT_TRUE(put(s + "/Resource/Icons/holiday.bmp", "a picture of mine")); },
     {"Resource/Icons/holiday.bmp"}, {"a picture of mine"}, false},
    {"a changed file the project does not name",
     [](const QString& s) { ASSERT_TRUE(put(s + "/notes.txt", "notes at the open")); },
     [](const QString& s) {
         ASSERT_TRUE(QFile::remove(s + "/notes.txt"));
         ASSERT_TRUE(put(s + "/notes.txt", "notes changed since"));
     },
     {"notes.txt"}, {"notes changed since"}, false},
    {"another editor's save", {}, [](const QString& s) { anotherEditorSaves(s); }, {}, {}, true},
    {"another editor's save and a user's file", {},
     [](const QString& s) {
         anotherEditorSaves(s);
         ASSERT_TRUE(put(s + "/Resource/USRBIN/mine.bin", "my own user file"));
     },
     {"Resource/USRBIN/mine.bin"}, {"my own user file"}, true},
};

int count(const QStringList& lines, const QString& head)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(head); }));
}

} // namespace

// Each row × Ctrl+S answered Yes (Save As), No (save here) and Cancel: the
// question says what changed; no file of the user's is removed or replaced
// in the saved folder, nor later in its mirror; each is named, once.
TEST(FilesBesideTheProject, CtrlSRemovesNoFileItDidNotKnowOf)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    int run = 0;
    for (const Row& row : kRows) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(row.what) + ", answered " +
                         (answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel"));
            const QString location = f.work + QString::number(run++) + '/';
            const QString saved = location + "Demo";
            QStringList questions;
            int reply = 0;
            user.onBox = [&](const fw::DialogRequest& d) {
                if ((d.type & 0xF) == MB_YESNOCANCEL && !d.text.startsWith("Do you want to save")) {
                    questions << d.text;
                    return reply;
                }
                return 0;
            };
            ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, location));
            if (row.before)
                ASSERT_NO_FATAL_FAILURE(row.before(saved));
            ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            ASSERT_NO_FATAL_FAILURE(row.meanwhile(saved));
            const QStringList savedBefore = ContentListing(saved);
            frame->ClearOutput();
            OutputRecorder output;
            reply = answer;
            user.saveCaptions.clear();
            user.savePaths = {location + "DemoB.vz9"};
            frame->Router().Route(32945);
            QCoreApplication::processEvents();
            const QStringList lines = output.all();
            const QString files = row.usersFiles.join(", ");
            const QString asked = row.anotherEditor
                                      ? GetProjectText(ProjectText::ChangedElsewhereAsk, saved, saved + ".bak")
                                      : GetProjectText(ProjectText::OthersFilesAsk, saved, files);
            EXPECT_EQ(questions, QStringList{asked});
            for (qsizetype i = 0; i < row.usersFiles.size(); ++i)
                EXPECT_EQ(readFile(saved + '/' + row.usersFiles[i]), row.contents[i].toUtf8())
                    << row.usersFiles[i].toStdString() << ": " << lines.join('\n').toStdString();
            const QString keptLine = GetProjectText(ProjectText::OthersFilesKept, saved, files);
            const QString notReplaced = row.anotherEditor
                                            ? GetProjectText(ProjectText::SavedFolderChangedElsewhere, saved)
                                            : GetProjectText(ProjectText::OthersFilesNotReplaced, saved, files);
            if (answer == IDNO) {
                EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001")) << "the page is saved";
                EXPECT_TRUE(lines.contains("SUCCESS:Save succeed")) << lines.join('\n').toStdString();
                // Named by the question, or else by one line.
                EXPECT_EQ(count(lines, keptLine), row.anotherEditor && !files.isEmpty() ? 1 : 0)
                    << lines.join('\n').toStdString();
                if (row.anotherEditor)
                    EXPECT_NE(readFile(saved + "/Demo.xml"), readFile(location + "Demo_0.tmp/Demo.xml") + "\n");
                // The next save asks nothing, keeps the files, and so does
                // the mirror, which takes the saved folder's state.
                questions.clear();
                output.lines.clear();
                ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
                frame->Router().Route(32945);
                QCoreApplication::processEvents();
                EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
                EXPECT_EQ(count(output.all(), keptLine), 0) << "named once";
                for (qsizetype i = 0; i < row.usersFiles.size(); ++i) {
                    EXPECT_EQ(readFile(saved + '/' + row.usersFiles[i]), row.contents[i].toUtf8());
                    EXPECT_EQ(readFile(saved + ".bak/" + row.usersFiles[i]), row.contents[i].toUtf8());
                }
                EXPECT_FALSE(openProject().m_bModified);
            } else if (answer == IDYES) {
                EXPECT_EQ(user.saveCaptions,
                          std::vector<QString>{GetProjectText(row.anotherEditor ? ProjectText::SaveAsChangedElsewhere
                                                                                : ProjectText::SaveAsOthersFiles)});
                EXPECT_TRUE(lines.contains(notReplaced)) << lines.join('\n').toStdString();
                EXPECT_EQ(ContentListing(saved), savedBefore) << "nothing saved there";
                EXPECT_EQ(openProject().m_strProjectName, "DemoB");
            } else {
                EXPECT_EQ(lines, (QStringList{notReplaced, GetProjectText(ProjectText::ProjectNotSaved)}));
                EXPECT_EQ(ContentListing(saved), savedBefore);
                EXPECT_TRUE(openProject().m_bModified);
            }
            user.onBox = {};
            frame->CloseProjectNoSave();
        }
    }
}

// Files of the project deleted from its working copy while it is open
// (all its contents, or only its pages), then Ctrl+S or Save As: nothing
// is saved, the line names the files, they come back from the saved
// folder, and the next save keeps every page the saved folder held.
TEST(FilesBesideTheProject, AWorkingCopyThatLostFilesSavesNothingUntilTheyAreBack)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    struct Loss {
        const char* what;
        bool everything;
    };
    int run = 0;
    for (const Loss loss : {Loss{"all of the working copy's contents", true}, Loss{"only its Resource/Pages", false}}) {
        for (const bool saveAs : {false, true}) {
            SCOPED_TRACE(std::string(loss.what) + (saveAs ? ", Save As" : ", Ctrl+S"));
            const QString location = f.work + QString::number(run++) + '/';
            const QString saved = location + "Demo";
            ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, location, "Demo"));
            // Pages and a global page the editor does not hold open.
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            frame->Router().Route(32945);
            ASSERT_FALSE(openProject().m_bModified);
            QCoreApplication::processEvents();
            frame->CloseProjectNoSave();
            ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
            const QString copy = location + "Demo_0.tmp";
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            const QStringList savedBefore = ContentListing(saved);
            QStringList pagesBefore;
            for (const QString& line : savedBefore)
                if (line.startsWith("Resource/Pages/"))
                    pagesBefore << line;
            ASSERT_GE(pagesBefore.size(), 3);

            if (loss.everything) {
                for (const QString& name : QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                    if (!name.startsWith(".velquin-"))
                        ASSERT_TRUE(QFileInfo(copy + '/' + name).isDir() ? QDir(copy + '/' + name).removeRecursively()
                                                                          : QFile::remove(copy + '/' + name));
            } else {
                ASSERT_TRUE(QDir(copy + "/Resource/Pages").removeRecursively());
            }
            frame->ClearOutput();
            OutputRecorder output;
            user.saveCaptions.clear();
            user.savePaths = {location + "DemoB.vz9"};
            frame->Router().Route(saveAs ? 32793 : 32945);
            QCoreApplication::processEvents();
            const QStringList lines = output.all();
            EXPECT_FALSE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame))) << lines.join('\n').toStdString();
            EXPECT_EQ(ContentListing(saved), savedBefore) << "nothing saved there";
            EXPECT_FALSE(QFileInfo::exists(location + "DemoB")) << "no Save As made";
            const QString head = "ERROR:Nothing was saved into " + (saveAs ? location + "DemoB" : saved) +
                                 ": the working copy " + copy + " no longer holds these files of the project";
            EXPECT_EQ(count(lines, head), 1) << lines.join('\n').toStdString();
            for (const QString& page : pagesBefore) {
                const QString name = page.section(' ', 0, 0);
                EXPECT_TRUE(QFileInfo::exists(copy + '/' + name)) << name.toStdString() << " brought back";
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                    return l.startsWith(head) && l.contains(name);
                })) << name.toStdString() << " named";
            }
            EXPECT_TRUE(openProject().m_bModified) << "still to be saved";

            // Saved again: every page the saved folder held is still there.
            output.lines.clear();
            user.savePaths = {location + "DemoB.vz9"};
            frame->Router().Route(saveAs ? 32793 : 32945);
            QCoreApplication::processEvents();
            const QString target = saveAs ? location + "DemoB" : saved;
            for (const QString& page : pagesBefore)
                EXPECT_TRUE(QFileInfo::exists(target + '/' + page.section(' ', 0, 0)))
                    << page.toStdString() << ": " << output.all().join('\n').toStdString();
            EXPECT_FALSE(openProject().m_bModified) << output.all().join('\n').toStdString();
            frame->CloseProjectNoSave();
        }
    }
}

} // namespace files_beside_the_project_test
