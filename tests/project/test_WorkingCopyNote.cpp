// The note of a working copy in use: which notes say that another editor
// has the copy open, by the forms a note may be found in.
#include "project/WorkingCopyNote.h"

#include "fw/files/FolderNote.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace working_copy_note_test {

using testsupport::TempFolder;

namespace {

constexpr qint64 kMinute = 60 * 1000;

enum class Form { None, AsWritten, OtherFirstLine, NoProcess, NoTime, Link, Folder, TooLong };

struct Case {
    const char* what;
    Form form;
    const char* machine;
    qint64 process;       // 0: this process; -1: the parent; -2: one that has ended
    qint64 noteAge;       // how long ago the note says it was written
    qint64 fileAge;       // how long ago its file was changed
    bool live;
};

const qint64 kStale = kWorkingCopyNoteFreshness.count() + kMinute;

const Case kCases[] = {
    {"no note", Form::None, "there", -1, 0, 0, false},
    {"another machine's, fresh", Form::AsWritten, "there", -1, kMinute, kMinute, true},
    {"another machine's, stale", Form::AsWritten, "there", -1, kStale, kStale, false},
    {"another machine's, its clock behind, its file fresh", Form::AsWritten, "there", -1, kStale, kMinute, true},
    {"another machine's, its file old, its time fresh", Form::AsWritten, "there", -1, kMinute, kStale, true},
    {"this machine's, a process that runs", Form::AsWritten, "here", -1, kMinute, kMinute, true},
    {"this machine's, a process that ended", Form::AsWritten, "here", -2, kMinute, kMinute, false},
    {"this machine's, this very process", Form::AsWritten, "here", 0, kMinute, kMinute, false},
    {"another first line", Form::OtherFirstLine, "there", -1, kMinute, kMinute, false},
    {"no process", Form::NoProcess, "there", -1, kMinute, kMinute, false},
    {"no time", Form::NoTime, "there", -1, kMinute, kMinute, false},
    {"a link to a note", Form::Link, "there", -1, kMinute, kMinute, false},
    {"a folder", Form::Folder, "there", -1, kMinute, kMinute, false},
    {"too long", Form::TooLong, "there", -1, kMinute, kMinute, false},
};

qint64 endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

bool setFileAge(const QString& path, qint64 now, qint64 age)
{
    const qint64 at = now - age;
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(at / 1000);
    times[0].tv_usec = times[1].tv_usec = suseconds_t((at % 1000) * 1000);
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(WorkingCopyNote, OnlyAFreshNoteOfAnotherEditorSaysTheCopyIsInUse)
{
    TempFolder tmp;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    MachineNameHook() = [] { return QStringLiteral("here"); };
    NoteClockHook() = [now] { return now; };
    const qint64 ended = endedProcess();
    int run = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString copy = tmp.path() + "Demo_" + QString::number(run++) + ".tmp";
        ASSERT_TRUE(QDir().mkpath(copy));
        const QString file = copy + '/' + kWorkingCopyNoteName;
        WorkingCopyNote note;
        note.machine = c.machine;
        note.user = "someone";
        note.process = c.process == 0 ? QCoreApplication::applicationPid() : c.process == -1 ? ::getppid() : ended;
        note.time = now - c.noteAge;
        QByteArray text = WorkingCopyNoteText(note);
        switch (c.form) {
        case Form::None: break;
        case Form::AsWritten: ASSERT_TRUE(write(file, text)); break;
        case Form::OtherFirstLine: ASSERT_TRUE(write(file, "another note\n" + text.mid(text.indexOf('\n') + 1))); break;
        case Form::NoProcess: ASSERT_TRUE(write(file, text.replace("process=", "proc="))); break;
        case Form::NoTime: ASSERT_TRUE(write(file, text.replace("time=", "when="))); break;
        case Form::Link:
            ASSERT_TRUE(write(tmp.path() + "outside", text));
            ASSERT_TRUE(QFile::link(tmp.path() + "outside", file));
            break;
        case Form::Folder: ASSERT_TRUE(QDir().mkdir(file)); break;
        case Form::TooLong: ASSERT_TRUE(write(file, text + QByteArray(5000, 'x'))); break;
        }
        if (c.form != Form::None)
            ASSERT_TRUE(setFileAge(file, now, c.fileAge));
        const std::optional<WorkingCopyNote> live = LiveNoteOf(copy);
        EXPECT_EQ(live.has_value(), c.live);
        if (live && c.live) {
            EXPECT_EQ(live->machine, c.machine);
            EXPECT_EQ(live->user, "someone");
            EXPECT_EQ(live->process, note.process);
        }
    }
    MachineNameHook() = {};
    NoteClockHook() = {};
}

namespace {

// This machine and the clocks, for the object's life: the machine's own
// clock and the disk's, each as the test sets it.
struct Machines {
    qint64 ours = 0;
    qint64 disk = 0;
    Machines()
    {
        MachineNameHook() = [] { return QStringLiteral("lab"); };
        fw::MachineIdsHook() = [] { return fw::MachineIds{"id-here", "boot-now"}; };
        NoteClockHook() = [this] { return ours; };
        fw::DiskTimeHook() = [this](const QString&) { return disk; };
    }
    ~Machines()
    {
        MachineNameHook() = {};
        fw::MachineIdsHook() = {};
        NoteClockHook() = {};
        fw::DiskTimeHook() = {};
    }
};

// The note of another editor in `copy`, and its file, as of `at`.
bool writeNote(const QString& copy, WorkingCopyNote note, qint64 at)
{
    note.time = at;
    const QString file = copy + '/' + kWorkingCopyNoteName;
    return write(file, WorkingCopyNoteText(note)) && setFileAge(file, at, 0);
}

struct MachineCase {
    const char* what;
    const char* machineId; // empty: a note of an editor that writes none
    const char* bootId;
    qint64 process; // -1: one that runs here; -2: one that has ended
    bool live;
};

const MachineCase kMachineCases[] = {
    {"another machine of this host name, a process number that ended here", "id-there", "boot-there", -2, true},
    {"another machine of this host name, a process number that runs here", "id-there", "boot-there", -1, true},
    {"this machine, an earlier boot, a process number that runs now", "id-here", "boot-before", -1, false},
    {"this machine, this boot, a process that runs", "id-here", "boot-now", -1, true},
    {"this machine, this boot, a process that ended", "id-here", "boot-now", -2, false},
    {"this machine, no boot said, a process that runs", "id-here", "", -1, true},
    {"no ids, this host name, a process that runs", "", "", -1, true},
    {"no ids, this host name, a process that ended", "", "", -2, false},
};

} // namespace

// Two machines of one host name (clones, stock installs): a fresh note is
// told by the machine's id, and one of this machine from an earlier boot
// is a left-over however fresh; a note without ids is told as before.
TEST(WorkingCopyNote, MachinesAreToldByTheirIdsAndBoots)
{
    TempFolder tmp;
    Machines machines;
    machines.ours = machines.disk = QDateTime::currentMSecsSinceEpoch();
    const qint64 ended = endedProcess();
    int run = 0;
    for (const MachineCase& c : kMachineCases) {
        SCOPED_TRACE(c.what);
        const QString copy = tmp.path() + "Demo_" + QString::number(run++) + ".tmp";
        ASSERT_TRUE(QDir().mkpath(copy));
        WorkingCopyNote note;
        note.machine = "lab";
        note.user = "someone";
        note.process = c.process == -1 ? ::getppid() : ended;
        note.machineId = c.machineId;
        note.bootId = c.bootId;
        ASSERT_TRUE(writeNote(copy, note, machines.disk - kMinute));
        const std::optional<WorkingCopyNote> read = ReadWorkingCopyNote(copy);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->machineId, note.machineId);
        EXPECT_EQ(read->bootId, note.bootId);
        const std::optional<WorkingCopyNote> live = LiveNoteOf(copy);
        EXPECT_EQ(live.has_value(), c.live);
        if (live)
            EXPECT_EQ(live->machine, "lab") << "the host name, as the texts show it";
    }
}

// A note is judged on the clock of the disk it lies on: rewritten every 2
// minutes on a disk whose clock lags this machine's by 15 minutes, it is in
// use at every look; timed ahead of the disk's clock (15 minutes, a year)
// by an editor that is gone, it counts as written when first seen, and is
// a left-over once the freshness has passed since.
TEST(WorkingCopyNote, FreshnessIsJudgedOnTheDisksClock)
{
    TempFolder tmp;
    Machines machines;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    WorkingCopyNote note;
    note.machine = "there";
    note.user = "someone";
    note.process = endedProcess();
    note.machineId = "id-there";
    note.bootId = "boot-there";
    {
        SCOPED_TRACE("a disk 15 minutes behind");
        const QString copy = tmp.path() + "Lags_0.tmp";
        ASSERT_TRUE(QDir().mkpath(copy));
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            machines.ours = start + 2 * k * kMinute;
            machines.disk = machines.ours - 15 * kMinute;
            ASSERT_TRUE(writeNote(copy, note, machines.disk));
            // A look between two rewrites.
            machines.ours += kMinute;
            machines.disk += kMinute;
            EXPECT_TRUE(LiveNoteOf(copy).has_value());
        }
        // Not rewritten again.
        machines.ours += kWorkingCopyNoteFreshness.count();
        machines.disk += kWorkingCopyNoteFreshness.count();
        EXPECT_FALSE(LiveNoteOf(copy).has_value());
    }
    const qint64 kYear = 365LL * 24 * 60 * kMinute;
    for (const qint64 ahead : {15 * kMinute, kYear}) {
        SCOPED_TRACE(ahead == kYear ? "a year ahead" : "15 minutes ahead");
        const QString copy = tmp.path() + "Ahead_" + QString::number(ahead) + ".tmp";
        ASSERT_TRUE(QDir().mkpath(copy));
        machines.ours = machines.disk = start;
        ASSERT_TRUE(writeNote(copy, note, start + ahead));
        EXPECT_TRUE(LiveNoteOf(copy).has_value()) << "written now";
        machines.ours = machines.disk = start + kWorkingCopyNoteFreshness.count() - kMinute;
        EXPECT_TRUE(LiveNoteOf(copy).has_value()) << "within the freshness of the first look";
        machines.ours = machines.disk = start + kWorkingCopyNoteFreshness.count() + kMinute;
        EXPECT_FALSE(LiveNoteOf(copy).has_value()) << "not written since";
        // Written again (ahead as before): fresh from the look that sees it.
        ASSERT_TRUE(writeNote(copy, note, machines.disk + ahead + kMinute));
        EXPECT_TRUE(LiveNoteOf(copy).has_value()) << "written again";
    }
}

} // namespace working_copy_note_test
