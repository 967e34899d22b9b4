// The note of a working copy in use: which notes say that another editor
// has the copy open, by the forms a note may be found in.
#include "project/WorkingCopyNote.h"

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

} // namespace working_copy_note_test
