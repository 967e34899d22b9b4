// Two running editors on one saved project, end to end: this test's main
// window is the first, programs started from this test are the second
// (killed once, as a crash would end it, then started again). Nothing
// either editor saved is lost, and no save that wrote nothing says it
// succeeded.
#include "ScriptedUser.h"

#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"
#include "tree/CFileView.h"

#include "../project/ProjectFolderSupport.h"
#include "HangWatch.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace two_editors_test {

using testsupport::readFile;
using testsupport::writeFile;
using testsupport::waitForFile;

namespace {

const char kTest[] = "TwoEditors.NothingEitherSavedIsLost";

QString meetingFile(const QString& meeting, const char* name) { return meeting + '/' + QLatin1String(name); }

// Leaves the word `name` in the meeting folder, whole: the other editor
// looks for the name and reads it at once.
void say(const QString& meeting, const char* name, const QByteArray& word)
{
    // The word's failures reach the other editor's report before this one
    // is killed.
    std::fflush(stdout);
    const QString part = meetingFile(meeting, name) + ".part";
    ASSERT_TRUE(writeFile(part, word));
    ASSERT_TRUE(QFile::rename(part, meetingFile(meeting, name)));
}

// The second editor, as the role says, in a process of its own.
QProcess* startSecond(const QString& role, const QString& work, const QString& meeting)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELQUIN_SECOND_ROLE", role);
    env.insert("VELQUIN_SECOND_WORK", work);
    env.insert("VELQUIN_SECOND_MEETING", meeting);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Killed on purpose once: what it held then is no leak.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + kTest});
    return p;
}

void addPage(CMainFrame& frame)
{
    frame.m_wndFileView->Tree()->setCurrentItem(frame.m_wndFileView->Root(NODE_PAGES_ROOT));
    frame.m_wndFileView->OnNewPage();
}

int count(const QStringList& lines, const QString& line) { return static_cast<int>(lines.count(line)); }

const QString kSucceed = QStringLiteral("> SUCCESS:Save succeed");

// The first run of the second editor: it opens the project the first one
// has open (and is told so), adds a page, and its Save turns into a Save As
// that says why; Cancel there saves nothing. It then waits to be killed.
void secondOpensAndCancels(const QString& work, const QString& meeting)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    const QString saved = work + "Demo";
    const QStringList before = ContentListing(saved);
    user.openPaths = {saved + "/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_1.tmp");
    const QString told = "box:" + GetProjectText(ProjectText::OpenInAnotherEditor,
                                                 {saved, work + "Demo_0.tmp",
                                                  GetProjectText(ProjectText::HeldByProcess,
                                                                 qEnvironmentVariable("VELQUIN_FIRST_PID"))});
    EXPECT_EQ(user.log, (std::vector<QString>{"open", told}));

    addPage(*frame);
    ASSERT_TRUE(openProject().m_bModified);
    frame->m_wndOutput->List()->clear();
    frame->Router().Route(32945);
    EXPECT_EQ(user.saveCaptions, std::vector<QString>{GetProjectText(ProjectText::SaveAsOtherEditor)});
    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(lines, QStringList{"> " + GetProjectText(ProjectText::SaveAsCancelled)});
    EXPECT_TRUE(openProject().m_bModified) << "still to be saved";
    EXPECT_EQ(ContentListing(saved), before) << "nothing was saved";
    EXPECT_TRUE(QFileInfo::exists(work + "Demo_1.tmp/Resource/Pages/PG0001"));
    say(meeting, "second-cancelled", testing::Test::HasFailure() ? "failed" : "ok");
    // Killed here, its working copy left behind.
    for (;;)
        QThread::msleep(100);
}

// The second editor started again: it takes its left-over copy back; the
// saved folder has changed since that copy was opened, so its Save asks,
// and Yes saves under another name.
void secondTakesBackAndSavesAs(const QString& work, const QString& meeting)
{
    CommandsFixture f;
    ScriptedUser user;
    const QString saved = work + "Demo";
    int changedAsked = 0;
    user.onBox = [&](const fw::DialogRequest& r) {
        if ((r.type & 0xF) == MB_YESNO)
            return IDYES; // the left-over copy: taken back
        if (r.text == GetProjectText(ProjectText::ChangedElsewhereAsk, saved, saved + ".bak")) {
            ++changedAsked;
            return IDYES; // Save As
        }
        return 0;
    };
    auto frame = f.openFrame();
    frame->show();
    // The lines as they come: the open that follows a Save As empties the
    // output pane.
    OutputRecorder output;
    const QStringList before = ContentListing(saved);
    user.openPaths = {saved + "/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_1.tmp") << "its own copy";
    ASSERT_TRUE(openProject().m_bModified);

    output.lines.clear();
    user.savePaths = {work + "DemoB.vz9"};
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_EQ(changedAsked, 1);
    EXPECT_EQ(user.saveCaptions, std::vector<QString>{GetProjectText(ProjectText::SaveAsChangedElsewhere)});
    const QStringList lines = output.all();
    EXPECT_TRUE(lines.contains(GetProjectText(ProjectText::SavedFolderChangedElsewhere, saved)))
        << lines.join('\n').toStdString();
    EXPECT_EQ(count(lines, kSucceed.mid(2)), 1) << "once, for the Save As: " << lines.join('\n').toStdString();
    EXPECT_EQ(ContentListing(saved), before) << "the first editor's save is kept";
    EXPECT_EQ(openProject().m_strProjectName, "DemoB");
    EXPECT_FALSE(openProject().m_bModified);
    frame->CloseProjectNoSave();
    EXPECT_FALSE(QFileInfo::exists(work + "Demo_1.tmp"));
    say(meeting, "second-saved", testing::Test::HasFailure() ? "failed" : "ok");
}

} // namespace

TEST(TwoEditors, NothingEitherSavedIsLost)
{
    const QString role = qEnvironmentVariable("VELQUIN_SECOND_ROLE");
    const QString secondWork = qEnvironmentVariable("VELQUIN_SECOND_WORK");
    const QString secondMeeting = qEnvironmentVariable("VELQUIN_SECOND_MEETING");
    if (role == "open")
        return secondOpensAndCancels(secondWork, secondMeeting);
    if (role == "return")
        return secondTakesBackAndSavesAs(secondWork, secondMeeting);

    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    const QString saved = f.work + "Demo";
    const QString meeting = f.dir.path() + "meeting";
    QDir().mkpath(meeting);
    qputenv("VELQUIN_FIRST_PID", QByteArray::number(::getpid()));

    // The first editor makes and saves the project, and keeps it open.
    user.newProjectLocation = f.work;
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    frame->Router().Route(32945);
    ASSERT_TRUE(QFileInfo::exists(saved + "/Demo.vz9"));

    // The second editor opens it too, and cancels its Save As.
    std::unique_ptr<QProcess> second(startSecond("open", f.work, meeting));
    const bool cancelled = waitForFile(meetingFile(meeting, "second-cancelled"), 120000);
    if (!cancelled || readFile(meetingFile(meeting, "second-cancelled")) != "ok") {
        second->kill();
        second->waitForFinished();
        FAIL() << second->readAll().constData();
    }

    // The first editor's Save while the second has the project open is a
    // Save As too; cancelled, it saves nothing.
    addPage(*frame);
    addPage(*frame);
    const QStringList first = ContentListing(saved);
    frame->m_wndOutput->List()->clear();
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_EQ(user.saveCaptions, std::vector<QString>{GetProjectText(ProjectText::SaveAsOtherEditor)});
    EXPECT_EQ(CommandsFixture::outputLines(*frame), QStringList{"> " + GetProjectText(ProjectText::SaveAsCancelled)});
    EXPECT_TRUE(openProject().m_bModified);
    EXPECT_EQ(ContentListing(saved), first);

    // The second editor ends as a crash ends it, its copy left behind; the
    // first one's Save now saves in place.
    second->kill();
    second->waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(f.work + "Demo_1.tmp/Resource/Pages/PG0001"));
    frame->m_wndOutput->List()->clear();
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_FALSE(openProject().m_bModified);
    EXPECT_EQ(count(CommandsFixture::outputLines(*frame), kSucceed), 1);
    for (const char* page : {"PG0000", "PG0001", "PG0002"})
        EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/" + page)) << page;
    const QStringList firstSaved = ContentListing(saved);
    frame->CloseProjectNoSave();

    // The second editor comes back, takes its copy back and saves it under
    // another name, as it is asked to.
    second.reset(startSecond("return", f.work, meeting));
    ASSERT_TRUE(second->waitForFinished(120000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().constData();
    EXPECT_EQ(readFile(meetingFile(meeting, "second-saved")), "ok") << second->readAll().constData();

    // Both are there: the first editor's two pages in the project, the
    // second one's page in its copy.
    EXPECT_EQ(ContentListing(saved), firstSaved);
    const QString other = f.work + "DemoB";
    EXPECT_TRUE(QFileInfo::exists(other + "/DemoB.vz9"));
    EXPECT_TRUE(QFileInfo::exists(other + "/Resource/Pages/PG0001"));
    EXPECT_FALSE(QFileInfo::exists(other + "/Resource/Pages/PG0002"));
    EXPECT_FALSE(QFileInfo::exists(f.work + "Demo_1.tmp"));
}

} // namespace two_editors_test

namespace two_editors_test {

namespace {

// The forms a left-over copy's stamp file may be found in.
enum class StampForm { AsWritten, Forged, Missing, Empty, LineTooMany, Link, Folder, Fifo };

struct StampCase {
    const char* what;
    StampForm form;
    // Read as a stamp, which the save compares; otherwise the copy's state
    // is unknown.
    bool read;
};

const StampCase kStampCases[] = {
    {"as written", StampForm::AsWritten, true},
    {"forged", StampForm::Forged, true},
    {"missing", StampForm::Missing, false},
    {"empty", StampForm::Empty, false},
    {"one line too long", StampForm::LineTooMany, false},
    {"a link", StampForm::Link, false},
    {"a folder", StampForm::Folder, false},
    {"a FIFO", StampForm::Fifo, false},
};

const QString kStampFile = QStringLiteral("/.velquin-saved-stamp");

// Puts the stamp file of `copy` in that form. The link leads to a file
// outside that holds the saved folder's present stamp, as a copy made to
// pass the check would.
bool putStamp(StampForm form, const QString& copy, const QString& saved, const QString& outside)
{
    const QString file = copy + kStampFile;
    const QByteArray written = readFile(file);
    if (form == StampForm::AsWritten)
        return written.size() == 41;
    if (form == StampForm::Forged)
        return writeFile(file, QByteArray(40, '7') + '\n');
    if (form == StampForm::LineTooMany)
        return writeFile(file, written + written);
    if (form == StampForm::Empty)
        return writeFile(file, QByteArray());
    if (!QFile::remove(file))
        return false;
    switch (form) {
    case StampForm::Link:
        return writeFile(outside, CProjectFileSync::SavedFolderStamp(saved) + '\n') && QFile::link(outside, file);
    case StampForm::Folder: return QDir().mkdir(file);
    case StampForm::Fifo: return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
    default: return true;
    }
}

} // namespace

// A second editor's copy left behind by a crash, after the first editor
// saved into the project, is taken back with its stamp file in each form
// it may be found in, and saved, the question answered each way. Only a
// stamp read as one is compared; any other leaves the copy's state unknown,
// and the save asks all the same. Yes saves the copy under another name,
// No replaces the saved project (the first editor's state stays in the
// mirror) but for the files the copy never knew of, which it keeps and
// names; Cancel saves nothing; each says only what it did.
TEST(TwoEditors, ATakenBackCopyAsksWhateverFormItsStampIsIn)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    const QString succeed = kSucceed.mid(2);
    int run = 0;
    for (const StampCase& c : kStampCases) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(c.what) + ", answer " + std::to_string(answer));
            const QString work = f.work + QString::number(run++) + '/';
            const QString saved = work + "Demo";
            const QString copy = work + "Demo_1.tmp";
            QDir().mkpath(work);

            // The first editor makes and saves the project.
            user.newProjectLocation = work;
            frame->Router().Route(32791);
            ASSERT_TRUE(openProject().m_bLoaded);
            frame->Router().Route(32945);
            // A second one opens it too, adds its own file and crashes.
            {
                CProjectManager second;
                ASSERT_EQ(second.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
                ASSERT_EQ(second.m_strWorkFolderName, "Demo_1.tmp");
                ASSERT_TRUE(writeFile(copy + "/Resource/USRBIN/second.bin", "the second editor's work"));
                second.Reset();
            }
            // The first one saves a page of its own and closes.
            addPage(*frame);
            frame->Router().Route(32945);
            ASSERT_FALSE(openProject().m_bModified);
            ASSERT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001"));
            const QStringList firstSaved = ContentListing(saved);
            QCoreApplication::processEvents(); // the lines of those saves
            frame->CloseProjectNoSave();

            // The second editor comes back and takes its copy back.
            ASSERT_TRUE(putStamp(c.form, copy, saved, work + "outside"));
            const QString changedAsk = GetProjectText(ProjectText::ChangedElsewhereAsk, saved, saved + ".bak");
            const QString unknownAsk = GetProjectText(ProjectText::StampUnknownAsk, saved, saved + ".bak");
            std::vector<QString> asked;
            user.onBox = [&](const fw::DialogRequest& r) {
                if ((r.type & 0xF) == MB_YESNO)
                    return IDYES; // the left-over copy: taken back
                if (r.text == changedAsk || r.text == unknownAsk) {
                    asked.push_back(r.text);
                    return answer;
                }
                return 0;
            };
            user.saveCaptions.clear();
            user.openPaths = {saved + "/Demo.vz9"};
            testsupport::HangWatch watch(copy + kStampFile);
            frame->Router().Route(32792);
            EXPECT_FALSE(watch.Finish()) << "the open waited on the stamp file";
            ASSERT_TRUE(openProject().m_bLoaded);
            ASSERT_EQ(openProject().m_strWorkFolderName, "Demo_1.tmp");

            OutputRecorder output;
            user.savePaths = {work + "DemoB.vz9"};
            frame->Router().Route(32945);
            QCoreApplication::processEvents();
            user.onBox = {};
            const QStringList lines = output.all();
            const QString notReplaced = c.read ? GetProjectText(ProjectText::SavedFolderChangedElsewhere, saved)
                                               : GetProjectText(ProjectText::SavedFolderStampUnknown, saved);
            EXPECT_EQ(asked, std::vector<QString>{c.read ? changedAsk : unknownAsk});
            if (answer == IDYES) {
                EXPECT_EQ(user.saveCaptions, std::vector<QString>{GetProjectText(
                                                 c.read ? ProjectText::SaveAsChangedElsewhere
                                                        : ProjectText::SaveAsStampUnknown)});
                EXPECT_EQ(lines, (QStringList{notReplaced, succeed}));
                EXPECT_EQ(ContentListing(saved), firstSaved) << "the first editor's save is kept";
                EXPECT_TRUE(QFileInfo::exists(work + "DemoB/Resource/USRBIN/second.bin"));
                EXPECT_EQ(openProject().m_strProjectName, "DemoB");
                EXPECT_FALSE(openProject().m_bModified);
            } else if (answer == IDNO) {
                EXPECT_TRUE(user.saveCaptions.empty());
                // The files of the first editor's save that this copy never
                // knew of are kept and named.
                EXPECT_EQ(lines, (QStringList{GetProjectText(ProjectText::OthersFilesKept, saved,
                                                             "Resource/Config.ini, Resource/Pages/PG0001"),
                                              succeed}));
                EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/USRBIN/second.bin"));
                EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001"));
                EXPECT_EQ(ContentListing(saved + ".bak"), firstSaved) << "the first editor's state is kept";
                EXPECT_FALSE(openProject().m_bModified);
            } else {
                EXPECT_TRUE(user.saveCaptions.empty());
                EXPECT_EQ(lines, (QStringList{notReplaced, GetProjectText(ProjectText::ProjectNotSaved)}));
                EXPECT_EQ(ContentListing(saved), firstSaved);
                EXPECT_TRUE(openProject().m_bModified) << "still to be saved";
            }
            frame->CloseProjectNoSave();
        }
    }
}

} // namespace two_editors_test

namespace two_editors_test {

// Beside another open copy of the project (another editor's, or a folder
// "<name>_temp", which counts as one) Save saves an unchanged project as
// it does alone, without a Save As; a changed one goes to Save As, whose
// dialog gives the real reason, and Cancel there keeps the changes.
TEST(TwoEditors, SaveBesideAnotherCopySaysWhyOnlyWhenThereIsSomethingToSave)
{
    const struct {
        const char* what;
        bool editor; // another editor's copy, else a "_temp" folder
    } cases[] = {{"another editor", true}, {"a _temp folder", false}};
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString work = f.work + QString::number(run++) + '/';
        const QString saved = work + "Demo";
        QDir().mkpath(work);
        user.newProjectLocation = work;
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        frame->Router().Route(32945);
        ASSERT_FALSE(openProject().m_bModified);
        QCoreApplication::processEvents();

        CProjectManager other;
        if (c.editor)
            ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        else
            ASSERT_TRUE(QDir().mkdir(work + "Demo_temp"));
        const QString why = c.editor ? GetProjectText(ProjectText::SaveAsOtherEditor)
                                     : GetProjectText(ProjectText::SaveAsTempFolder, work + "Demo_temp");
        const QStringList before = ContentListing(saved);

        user.saveCaptions.clear();
        frame->m_wndOutput->List()->clear();
        frame->Router().Route(32945);
        EXPECT_TRUE(user.saveCaptions.empty()) << "nothing to save, so no Save As";
        EXPECT_EQ(CommandsFixture::outputLines(*frame), QStringList{"> The project has been saved!"});

        addPage(*frame);
        frame->m_wndOutput->List()->clear();
        frame->Router().Route(32945);
        EXPECT_EQ(user.saveCaptions, std::vector<QString>{why});
        EXPECT_EQ(CommandsFixture::outputLines(*frame),
                  QStringList{"> " + GetProjectText(ProjectText::SaveAsCancelled)});
        EXPECT_TRUE(openProject().m_bModified);
        EXPECT_EQ(ContentListing(saved), before);
        frame->CloseProjectNoSave();
        if (c.editor)
            other.DeleteWorkingCopy();
    }
}

} // namespace two_editors_test
