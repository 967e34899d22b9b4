#include "project/WorkingCopyNote.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileJournal.h"
#include "fw/files/FolderNote.h"
#include "fw/files/SmallFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>

// A transient name: no copy, save or synchronisation takes it along.
const QString kWorkingCopyNoteName = QLatin1String(fw::kTransientPrefix) + QStringLiteral("in-use");

namespace {

constexpr char kFirstLine[] = "velquin working copy in use";
// Longer ones are no note.
constexpr qint64 kLongestNote = 4096;

qint64 now() { return NoteClockHook() ? NoteClockHook()() : QDateTime::currentMSecsSinceEpoch(); }

} // namespace

std::function<QString()>& MachineNameHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<qint64()>& NoteClockHook()
{
    static std::function<qint64()> hook;
    return hook;
}

QString ThisMachineName() { return MachineNameHook() ? MachineNameHook()() : QSysInfo::machineHostName(); }

QByteArray WorkingCopyNoteText(const WorkingCopyNote& note)
{
    // One value a line: a name holding a line break is cut there.
    const auto line = [](const char* key, const QString& value) {
        return QByteArray(key) + '=' + value.section(u'\n', 0, 0).toUtf8() + '\n';
    };
    return QByteArray(kFirstLine) + '\n' + line("machine", note.machine) + line("user", note.user) +
           line("process", QString::number(note.process)) + line("time", QString::number(note.time));
}

std::optional<WorkingCopyNote> ReadWorkingCopyNote(const QString& copy)
{
    QByteArray text;
    if (!fw::ReadSmallRegularFile(copy + u'/' + kWorkingCopyNoteName, kLongestNote, &text))
        return std::nullopt;
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.takeFirst() != kFirstLine)
        return std::nullopt;
    WorkingCopyNote note;
    bool process = false, time = false;
    for (const QByteArray& l : lines) {
        const qsizetype equals = l.indexOf('=');
        const QByteArray key = l.left(equals);
        const QByteArray value = l.mid(equals + 1);
        if (equals < 0)
            continue;
        if (key == "machine")
            note.machine = QString::fromUtf8(value);
        else if (key == "user")
            note.user = QString::fromUtf8(value);
        else if (key == "process")
            note.process = value.toLongLong(&process);
        else if (key == "time")
            note.time = value.toLongLong(&time);
    }
    if (note.machine.isEmpty() || !process || !time)
        return std::nullopt;
    return note;
}

WorkingCopyNote ThisEditorsNote()
{
    WorkingCopyNote note;
    note.machine = ThisMachineName();
    const qint64 user = fw::ThisUsersNumber();
    note.user = fw::UserName(user);
    if (note.user.isEmpty())
        note.user = QString::number(user);
    note.process = QCoreApplication::applicationPid();
    note.time = QDateTime::currentMSecsSinceEpoch();
    return note;
}

std::optional<WorkingCopyNote> LiveNoteOf(const QString& copy)
{
    const std::optional<WorkingCopyNote> note = ReadWorkingCopyNote(copy);
    if (!note)
        return std::nullopt;
    // The clocks of two machines may differ: the later of the note's own
    // time and its file's (which the share may set) counts.
    const QDateTime written = QFileInfo(copy + u'/' + kWorkingCopyNoteName).lastModified();
    const qint64 last = std::max(note->time, written.isValid() ? written.toMSecsSinceEpoch() : 0);
    if (now() - last > kWorkingCopyNoteFreshness.count())
        return std::nullopt;
    if (note->machine == ThisMachineName() &&
        (note->process == QCoreApplication::applicationPid() || !fw::ProcessIsRunning(note->process)))
        return std::nullopt;
    return note;
}

bool KeepInUseNote(fw::KeptFolderNote& note, const fw::FolderLock& held)
{
    WorkingCopyNote mine = ThisEditorsNote();
    return note.Start(held, kWorkingCopyNoteName,
                      [mine]() mutable {
                          mine.time = QDateTime::currentMSecsSinceEpoch();
                          return WorkingCopyNoteText(mine);
                      },
                      kWorkingCopyNoteRefresh);
}
