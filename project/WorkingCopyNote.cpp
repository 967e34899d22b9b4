#include "project/WorkingCopyNote.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileJournal.h"
#include "fw/files/FolderNote.h"
#include "fw/files/SmallFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <mutex>

#include <sys/stat.h>

// Transient names: no copy, save or synchronisation takes them along.
const QString kWorkingCopyNoteName = QLatin1String(fw::kTransientPrefix) + QStringLiteral("in-use");
const QString kSaveNoteName = QLatin1String(fw::kTransientPrefix) + QStringLiteral("saving");

namespace {

constexpr char kFirstLine[] = "velquin working copy in use";
constexpr char kSaveFirstLine[] = "velquin save under way";
// Longer ones are no note.
constexpr qint64 kLongestNote = 4096;

// The time the disk of `folder` gives a file written now; this machine's
// where no file can be written there.
qint64 diskNow(const QString& folder)
{
    const qint64 at = fw::DiskTimeNow(folder);
    if (at >= 0)
        return at;
    return NoteClockHook() ? NoteClockHook()() : QDateTime::currentMSecsSinceEpoch();
}

QString parentOf(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.left(std::max<qsizetype>(1, clean.lastIndexOf(u'/')));
}

QByteArray noteText(const char* firstLine, const WorkingCopyNote& note)
{
    // One value a line: a name holding a line break is cut there.
    const auto line = [](const char* key, const QString& value) {
        return QByteArray(key) + '=' + value.section(u'\n', 0, 0).toUtf8() + '\n';
    };
    QByteArray text = QByteArray(firstLine) + '\n' + line("machine", note.machine) + line("user", note.user) +
                      line("process", QString::number(note.process)) + line("time", QString::number(note.time));
    if (!note.machineId.isEmpty())
        text += line("machine-id", QString::fromLatin1(note.machineId));
    if (!note.bootId.isEmpty())
        text += line("boot-id", QString::fromLatin1(note.bootId));
    return text;
}

std::optional<WorkingCopyNote> readNote(const QString& file, const char* firstLine)
{
    QByteArray text;
    if (!fw::ReadSmallRegularFile(file, kLongestNote, &text))
        return std::nullopt;
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.takeFirst() != firstLine)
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
        else if (key == "machine-id")
            note.machineId = value.trimmed();
        else if (key == "boot-id")
            note.bootId = value.trimmed();
    }
    if (note.machine.isEmpty() || !process || !time)
        return std::nullopt;
    return note;
}

// A note file as it was seen: a rewrite gives it another file, time or size.
struct Sighting {
    qulonglong device = 0;
    qulonglong inode = 0;
    qint64 timeNs = 0;
    qint64 size = 0;
    qint64 seenAt = 0; // the disk's time when it was first seen so
    bool operator==(const Sighting& o) const
    {
        return device == o.device && inode == o.inode && timeNs == o.timeNs && size == o.size;
    }
};

// When the note `note` in `file` was last written, on the clock of its disk,
// whose time now is `now`: the later of the note's time and its file's, but
// never after the moment it was first seen as it is.
qint64 writtenAt(const QString& file, const WorkingCopyNote& note, qint64 now)
{
    struct stat st;
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return note.time;
    Sighting here;
    here.device = qulonglong(st.st_dev);
    here.inode = qulonglong(st.st_ino);
    here.timeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    here.size = qint64(st.st_size);
    here.seenAt = now;
    const qint64 written = std::max(note.time, here.timeNs / 1000000);
    static std::mutex lock;
    static QHash<QString, Sighting> seen;
    std::lock_guard<std::mutex> guard(lock);
    const auto it = seen.constFind(file);
    const bool known = it != seen.constEnd() && *it == here;
    const Sighting first = known ? *it : here;
    // Those timed ahead are remembered until they are written again.
    if (known || written > now)
        seen.insert(file, first);
    else
        seen.remove(file);
    return std::min(written, first.seenAt);
}

// The note `name` of `folder` (of the form `firstLine` begins) when another
// editor that may still run wrote it.
std::optional<WorkingCopyNote> liveNote(const QString& folder, const QString& name, const char* firstLine)
{
    const QString file = folder + u'/' + name;
    const std::optional<WorkingCopyNote> note = readNote(file, firstLine);
    if (!note)
        return std::nullopt;
    // Told by the machine's id where both have one: two machines may share
    // a host name.
    const fw::MachineIds mine = fw::ThisMachineIds();
    const bool byIds = !note->machineId.isEmpty() && !mine.machine.isEmpty();
    const bool here = byIds ? note->machineId == mine.machine : note->machine == ThisMachineName();
    if (here && byIds && !note->bootId.isEmpty() && !mine.boot.isEmpty() && note->bootId != mine.boot)
        return std::nullopt; // no process of an earlier boot runs
    if (here && (note->process == QCoreApplication::applicationPid() || !fw::ProcessIsRunning(note->process)))
        return std::nullopt;
    // Both times on the clock of the disk the note lies on.
    const qint64 now = diskNow(parentOf(folder));
    if (now - writtenAt(file, *note, now) > kWorkingCopyNoteFreshness.count())
        return std::nullopt;
    return note;
}

bool keepNote(fw::KeptFolderNote& kept, const fw::FolderLock& held, const QString& name, const char* firstLine)
{
    WorkingCopyNote mine = ThisEditorsNote();
    return kept.Start(held, name,
                      [mine, firstLine]() mutable {
                          mine.time = QDateTime::currentMSecsSinceEpoch();
                          return noteText(firstLine, mine);
                      },
                      kWorkingCopyNoteRefresh);
}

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

QByteArray WorkingCopyNoteText(const WorkingCopyNote& note) { return noteText(kFirstLine, note); }

std::optional<WorkingCopyNote> ReadWorkingCopyNote(const QString& copy)
{
    return readNote(copy + u'/' + kWorkingCopyNoteName, kFirstLine);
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
    const fw::MachineIds ids = fw::ThisMachineIds();
    note.machineId = ids.machine;
    note.bootId = ids.boot;
    return note;
}

std::optional<WorkingCopyNote> LiveNoteOf(const QString& copy) { return liveNote(copy, kWorkingCopyNoteName, kFirstLine); }

bool KeepInUseNote(fw::KeptFolderNote& note, const fw::FolderLock& held)
{
    return keepNote(note, held, kWorkingCopyNoteName, kFirstLine);
}

QByteArray SaveNoteText(const WorkingCopyNote& note) { return noteText(kSaveFirstLine, note); }

std::optional<WorkingCopyNote> LiveSaveNoteOf(const QString& folder)
{
    return liveNote(QDir::cleanPath(folder), kSaveNoteName, kSaveFirstLine);
}

bool KeepSaveNote(fw::KeptFolderNote& note, const fw::FolderLock& held)
{
    return keepNote(note, held, kSaveNoteName, kSaveFirstLine);
}
