// A project on a share opened by editors on two machines, whose locks do
// not reach each other: this test's main window is the editor on the
// first machine, a project object of its own the editor on the second.
// Locks are made to stay on each side (every lock is taken, none is seen)
// and the machine the editor runs on is named by the test, so only the
// note a working copy in use carries tells one editor of the other.
#include "ScriptedUser.h"

#include "SavedProjectTesting.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderNote.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"
#include "project/WorkingCopyNote.h"

#include "../project/ProjectFolderSupport.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace share_two_machines_test {

using namespace savedproject;

namespace {

// Locks that stay on each side, the machine the editor runs on (its host
// name and its ids: each machine its own, unless `sameIds`) and the clocks
// of the machine and the share moved on by `clockShift`, for the object's
// life.
struct TwoMachines {
    QString machine = "lab-a";
    QString host; // the host name, when not the machine's
    bool sameIds = false;
    qint64 clockShift = 0;
    TwoMachines()
    {
        fw::FolderLock::LocksStayLocalHook() = [](const QString&) { return true; };
        MachineNameHook() = [this] { return host.isEmpty() ? machine : host; };
        fw::MachineIdsHook() = [this] {
            const QByteArray id = sameIds ? QByteArray("one") : machine.toUtf8();
            return fw::MachineIds{"id-" + id, "boot-" + id};
        };
        NoteClockHook() = [this] { return QDateTime::currentMSecsSinceEpoch() + clockShift; };
        fw::DiskTimeHook() = [this](const QString&) { return QDateTime::currentMSecsSinceEpoch() + clockShift; };
    }
    ~TwoMachines()
    {
        fw::FolderLock::LocksStayLocalHook() = {};
        MachineNameHook() = {};
        fw::MachineIdsHook() = {};
        NoteClockHook() = {};
        fw::DiskTimeHook() = {};
    }
};

QString thisUser()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

const QString kSucceed = QStringLiteral("SUCCESS:Save succeed");

} // namespace

// The first machine's editor has the project open; the second machine's is
// told so (on which machine, by whom), and neither its Cancel nor its OK
// takes, renames or deletes the first one's copy, which saves. Once the
// note has not been written for longer than its freshness, the copy is a
// left-over as any other, and No sets it aside; the first editor then
// saves what it holds with Save As, from where its copy went, and says so.
TEST(ShareFromTwoMachines, ACopyInUseOnAnotherMachineIsNeverTakenAndItsEditorSaves)
{
    CommandsFixture f;
    ScriptedUser user;
    TwoMachines machines;
    auto frame = f.openFrame();
    const QString saved = f.work + "Demo";
    const QString firstCopy = f.work + "Demo_0.tmp";
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    ASSERT_TRUE(QFileInfo::exists(saved + "/Demo.vz9"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const std::optional<WorkingCopyNote> note = ReadWorkingCopyNote(firstCopy);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->machine, "lab-a");
    EXPECT_EQ(note->user, thisUser());
    EXPECT_EQ(note->process, QCoreApplication::applicationPid());

    // The second machine.
    machines.machine = "lab-b";
    const QString told = GetProjectText(
        ProjectText::OpenInAnotherEditor,
        {saved, firstCopy,
         GetProjectText(ProjectText::HeldOnMachine,
                        {"lab-a", thisUser(), QString::number(QCoreApplication::applicationPid())})});
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        QStringList asked;
        user.onBox = [&](const fw::DialogRequest& r) {
            asked << r.text;
            return answer;
        };
        CProjectManager second;
        EXPECT_EQ(second.OpenWorkingCopy(saved + "/Demo.vz9"), answer == IDOK ? 1 : 0);
        EXPECT_EQ(asked, QStringList{told});
        if (answer == IDOK)
            EXPECT_EQ(second.m_strWorkFolderName, "Demo_1.tmp") << "a copy of its own";
        else
            EXPECT_FALSE(QFileInfo::exists(f.work + "Demo_1.tmp"));
        EXPECT_TRUE(QFileInfo::exists(firstCopy + "/Demo.vz9")) << "the first one's copy, where it was";
        second.DeleteWorkingCopy();
        second.Reset();
    }
    user.onBox = {};

    // The first machine saves.
    machines.machine = "lab-a";
    QCoreApplication::processEvents(); // the line of the first save
    OutputRecorder output;
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_FALSE(openProject().m_bModified);
    EXPECT_EQ(output.all().count(kSucceed), 1) << output.all().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));

    // A note older than its freshness: the second machine finds a
    // left-over, and No sets it aside; its own copy takes the first name.
    machines.machine = "lab-b";
    machines.clockShift = 2 * kWorkingCopyNoteFreshness.count();
    QString asked;
    user.onBox = [&](const fw::DialogRequest& r) {
        asked = r.text;
        return (r.type & 0xF) == MB_YESNO ? IDNO : IDOK;
    };
    CProjectManager second;
    ASSERT_EQ(second.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(asked, FillTextMarkers(theApp.m_Multilingual.Dialog(DialogText::LeftOverCopyFound), {firstCopy}));
    const QStringList aside = CProjectManager::SetAsideWorkingCopies(QDir::cleanPath(f.work), "Demo");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(second.m_strWorkFolderName, "Demo_0.tmp") << "another folder at the first one's place";
    user.onBox = {};

    // The first machine's Save cannot save into the place its copy left,
    // and says where the copy is; Save As saves from there.
    machines.machine = "lab-a";
    machines.clockShift = 0;
    output.lines.clear();
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_TRUE(openProject().m_bModified);
    EXPECT_TRUE(std::any_of(output.lines.begin(), output.lines.end(), [&](const QString& l) {
        return l.endsWith(GetProjectText(ProjectText::WorkingCopyNowAt, aside[0]));
    })) << output.all().join('\n').toStdString();

    output.lines.clear();
    user.savePaths = {f.work + "Rescued.vz9"};
    frame->Router().Route(32793);
    QCoreApplication::processEvents();
    const QStringList lines = output.all();
    EXPECT_TRUE(lines.contains(
        GetProjectText(ProjectText::SaveAsFromMovedCopy, {firstCopy, aside[0], f.work + "Rescued"})))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count(kSucceed), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(openProject().m_strProjectName, "Rescued");
    EXPECT_FALSE(openProject().m_bModified);
    for (const char* page : {"PG0000", "PG0001", "PG0002"})
        EXPECT_TRUE(QFileInfo::exists(f.work + "Rescued/Resource/Pages/" + page)) << page;
    EXPECT_FALSE(QFileInfo::exists(firstCopy + "/Rescued.vz9")) << "nothing written into the other folder";
    EXPECT_FALSE(QFileInfo::exists(firstCopy + "/Resource/Pages/PG0002"));
    EXPECT_TRUE(QFileInfo::exists(aside[0] + "/Demo.vz9")) << "the moved copy stays";
    frame->CloseProjectNoSave();
    second.DeleteWorkingCopy();
}

// Two machines of one host name (clones of one image): the second is told
// that the project is open in another editor on that host, and its copy
// stays where it is; the first saves.
TEST(ShareFromTwoMachines, AMachineOfTheSameHostNameIsAnotherMachine)
{
    CommandsFixture f;
    ScriptedUser user;
    TwoMachines machines;
    machines.host = "lab";
    auto frame = f.openFrame();
    const QString saved = f.work + "Demo";
    const QString firstCopy = f.work + "Demo_0.tmp";
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));

    machines.machine = "lab-b";
    QStringList asked;
    user.onBox = [&](const fw::DialogRequest& r) {
        asked << r.text;
        return IDCANCEL;
    };
    {
        CProjectManager second;
        EXPECT_EQ(second.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
        second.Reset();
    }
    user.onBox = {};
    EXPECT_EQ(asked, QStringList{GetProjectText(
                         ProjectText::OpenInAnotherEditor,
                         {saved, firstCopy,
                          GetProjectText(ProjectText::HeldOnMachine,
                                         {"lab", thisUser(), QString::number(QCoreApplication::applicationPid())})})});
    EXPECT_TRUE(QFileInfo::exists(firstCopy + "/Demo.vz9")) << "the first one's copy, where it was";

    machines.machine = "lab-a";
    QCoreApplication::processEvents(); // the line of the first save
    OutputRecorder output;
    frame->Router().Route(32945);
    QCoreApplication::processEvents();
    EXPECT_EQ(output.all().count(kSucceed), 1) << output.all().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved + "/Resource/Pages/PG0001"));
    frame->CloseProjectNoSave();
}

// The second machine opens the project at each step of the first one's
// save into the saved folder (the mirror is brought up to date before):
// it leaves that save alone, opens what the saved folder holds, whole, and
// says a save is under way there; the first says "Save succeed", and the
// saved folder and the mirror hold their states whole. Where an editor that
// keeps no note of its saves takes the staged files meanwhile, the first
// says its save failed, and the saved folder keeps its old state whole.
TEST(ShareFromTwoMachines, AnOpenLeavesAnotherMachinesSaveAlone)
{
    using Step = CProjectFileSync::Step;
    struct Case {
        const char* what;
        Step step;
        bool noteless; // the staged files taken by an editor that keeps no note
    };
    const Case cases[] = {
        {"staged", Step::Staged, false},
        {"journal written", Step::JournalWritten, false},
        {"half applied", Step::Renamed, false},
        {"journal removed", Step::JournalRemoved, false},
        {"all staged, then taken by an editor without notes", Step::StagingDone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandsFixture f;
        ScriptedUser user;
        TwoMachines machines;
        auto frame = f.openFrame();
        const QString saved = f.work + "Demo";
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        QCoreApplication::processEvents();

        // The mirror's synchronisation ends with its journal removed; the
        // saved folder's comes after it.
        int syncsEnded = 0;
        bool opened = false;
        QStringList asked, secondFiles, secondLines;
        OutputRecorder output;
        const auto openOnSecondMachine = [&] {
            machines.machine = "lab-b";
            user.onBox = [&](const fw::DialogRequest& r) {
                asked << r.text;
                return IDOK;
            };
            const qsizetype from = output.all().size();
            CProjectManager second;
            EXPECT_EQ(second.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
            const QString copy = f.work + second.m_strWorkFolderName;
            for (const char* file : {"Demo.vz9", "Demo.xml", "Resource/Pages/PG0000"})
                if (QFileInfo::exists(copy + "/" + file))
                    secondFiles << file;
            secondLines = output.all().mid(from);
            second.DeleteWorkingCopy();
            second.Reset();
            user.onBox = {};
            machines.machine = "lab-a";
        };
        theApp.m_fileSync.m_stepHook = [&](Step s, int) {
            if (syncsEnded == 1 && s == c.step && !opened) {
                opened = true;
                if (c.noteless) {
                    EXPECT_TRUE(QFile::remove(saved + "/" + kSaveNoteName));
                    EXPECT_TRUE(CProjectFileSync::RecoverFolder(saved));
                } else {
                    openOnSecondMachine();
                }
            }
            if (s == Step::JournalRemoved)
                ++syncsEnded;
            return true;
        };
        frame->Router().Route(32945);
        theApp.m_fileSync.m_stepHook = {};
        QCoreApplication::processEvents();
        ASSERT_TRUE(opened);
        EXPECT_EQ(syncsEnded, c.noteless ? 1 : 2);
        const QStringList lines = output.all();
        const bool held = QFileInfo::exists(saved + "/Resource/Pages/PG0001") &&
                          QFileInfo::exists(saved + "/Resource/Pages/PG0002");
        EXPECT_EQ(lines.count(kSucceed), c.noteless ? 0 : 1) << lines.join('\n').toStdString();
        EXPECT_EQ(held, !c.noteless) << "the saved folder holds the save exactly when it said so";
        EXPECT_EQ(openProject().m_bModified, c.noteless);
        for (const char* file : {"Demo.vz9", "Demo.xml", "Resource/Pages/PG0000"}) {
            EXPECT_TRUE(QFileInfo::exists(saved + "/" + file)) << file;
            EXPECT_TRUE(QFileInfo::exists(saved + ".bak/" + file)) << file;
        }
        if (!c.noteless) {
            EXPECT_EQ(secondFiles, (QStringList{"Demo.vz9", "Demo.xml", "Resource/Pages/PG0000"}))
                << "the second machine's copy, whole";
            const QString who = GetProjectText(ProjectText::HeldOnMachine,
                                               {"lab-a", thisUser(), QString::number(QCoreApplication::applicationPid())});
            EXPECT_TRUE(secondLines.contains(GetProjectText(ProjectText::SaveUnderWayOpened, saved, who)))
                << secondLines.join('\n').toStdString();
        }
        QStringList leftBehind;
        QDirIterator it(saved, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().startsWith(".velquin-") && it.fileName() != ".velquin-last-save" &&
                !it.fileName().startsWith(".velquin-trash"))
                leftBehind << path;
        }
        EXPECT_TRUE(leftBehind.isEmpty()) << leftBehind.join('\n').toStdString();
        frame->CloseProjectNoSave();
    }
}

// A hidden folder that another machine's open is copying the project into
// (its lock out of reach) is left be while its note is fresh; once stale,
// it is what a kill left, and the next open removes it.
TEST(ShareFromTwoMachines, AnotherMachinesCopyBeingMadeIsLeftBe)
{
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "stale" : "fresh");
        CommandsFixture f;
        ScriptedUser user;
        TwoMachines machines;
        auto frame = f.openFrame();
        ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));
        const QString making = f.work + ".velquin-open-Ab12Cd";
        ASSERT_TRUE(QDir().mkpath(making + "/Resource"));
        fw::FolderLock held;
        ASSERT_TRUE(held.TryLock(making));
        fw::KeptFolderNote note;
        ASSERT_TRUE(KeepInUseNote(note, held));

        machines.machine = "lab-b";
        machines.clockShift = stale ? 2 * kWorkingCopyNoteFreshness.count() : 0;
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
        EXPECT_EQ(QFileInfo::exists(making + "/Resource"), !stale);
        frame->CloseProjectNoSave();
        note.Stop(false);
    }
}

// A working copy gone while its editor had it open (taken by another
// editor that closed it, deleted): Save As saves what the editor holds
// (the project file, the tree and the open pages) over the project's last
// save, or alone when it was never saved, and says so.
TEST(ShareFromTwoMachines, SaveAsSavesWhatTheEditorHoldsWhenItsCopyIsGone)
{
    for (const bool savedBefore : {true, false}) {
        SCOPED_TRACE(savedBefore ? "saved before" : "never saved");
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        const QString copy = f.work + "Demo_0.tmp";
        if (savedBefore) {
            ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
        } else {
            user.newProjectLocation = f.work;
            frame->Router().Route(32791);
            ASSERT_TRUE(openProject().m_bLoaded);
        }
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        frame->m_wndFileView->OpenPageDocument(openProject().GetPagesDir() + "PG0001", "PG0001", nullptr);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QDir(copy).removeRecursively());

        OutputRecorder output;
        user.savePaths = {f.work + "Rescued.vz9"};
        frame->Router().Route(32793);
        QCoreApplication::processEvents();
        const QStringList lines = output.all();
        const QString reason = FailureReasonText(ENOENT);
        EXPECT_TRUE(lines.contains(GetProjectText(
            savedBefore ? ProjectText::SaveAsFromWhatIsHeld : ProjectText::SaveAsFromWhatIsHeldAlone,
            {copy, reason, f.work + "Rescued", f.work + "Demo"})))
            << lines.join('\n').toStdString();
        EXPECT_EQ(lines.count(kSucceed), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(openProject().m_strProjectName, "Rescued");
        EXPECT_FALSE(openProject().m_bModified);
        for (const char* file : {"Rescued.vz9", "Rescued.xml", "Resource/Pages/PG0000", "Resource/Pages/PG0001"})
            EXPECT_TRUE(QFileInfo::exists(f.work + "Rescued/" + file)) << file;
        EXPECT_FALSE(QFileInfo::exists(copy)) << "nothing made at the old place";
        frame->CloseProjectNoSave();
    }
}

// The left-over copy's question says whether the project was saved since
// the copy was made, when and by whom: a copy left before a save of the
// project, and one left after it.
TEST(ShareFromTwoMachines, TheLeftOverQuestionSaysTheProjectWasSavedSince)
{
    for (const bool savedSince : {true, false}) {
        SCOPED_TRACE(savedSince ? "saved since" : "not saved since");
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        const QString saved = f.work + "Demo";
        const QString copy = f.work + "Demo_1.tmp";
        ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
        if (!savedSince) {
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            frame->Router().Route(32945);
            ASSERT_FALSE(openProject().m_bModified);
        }
        // Another editor opens it and ends without closing.
        {
            CProjectManager second;
            ASSERT_EQ(second.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
            ASSERT_EQ(second.m_strWorkFolderName, "Demo_1.tmp");
            second.Reset();
        }
        if (savedSince) {
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            frame->Router().Route(32945);
            ASSERT_FALSE(openProject().m_bModified);
        }
        QCoreApplication::processEvents();
        frame->CloseProjectNoSave();

        QStringList asked;
        user.onBox = [&](const fw::DialogRequest& r) {
            if ((r.type & 0xF) != MB_YESNO)
                return 0;
            asked << r.text;
            return IDYES;
        };
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
        EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_1.tmp");
        const QString when =
            QFileInfo(saved + "/.velquin-last-save").lastModified().toString("yyyy-MM-dd HH:mm:ss");
        const QString since =
            savedSince ? "\n\n" + GetProjectText(ProjectText::LeftOverCopySavedSince, when,
                                                 GetProjectText(ProjectText::SavedByUser, thisUser()))
                       : QString();
        EXPECT_EQ(asked,
                  QStringList{FillTextMarkers(theApp.m_Multilingual.Dialog(DialogText::LeftOverCopyFound), {copy + since})});
        frame->CloseProjectNoSave();
    }
}

} // namespace share_two_machines_test
