#pragma once
// The note a working copy in use carries: the machine, the user and the
// process of the editor that has it open, and when it last said so. The
// editor keeps it fresh while the project is open (fw::KeptFolderNote), so
// that an editor on another machine, which the copy's lock does not reach
// (a share whose locks stay on each client, sshfs), still tells a copy in
// use from one left by an editor that did not close. A note not written
// again within its freshness period was left by an editor that is gone.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace fw {
class FolderLock;
class KeptFolderNote;
} // namespace fw

struct WorkingCopyNote {
    QString machine;
    QString user;
    qint64 process = 0;
    qint64 time = 0; // when it was written: milliseconds since 1970, UTC
};

extern const QString kWorkingCopyNoteName;
// How long a note counts as fresh after it was written; the editor writes
// it again five times as often.
constexpr std::chrono::milliseconds kWorkingCopyNoteFreshness = std::chrono::minutes(10);
constexpr std::chrono::milliseconds kWorkingCopyNoteRefresh = kWorkingCopyNoteFreshness / 5;

QByteArray WorkingCopyNoteText(const WorkingCopyNote& note);
// The note of `copy`; none when it has none that reads as one (a link, a
// FIFO, another file of that name is none).
std::optional<WorkingCopyNote> ReadWorkingCopyNote(const QString& copy);
// This editor's note, written now.
WorkingCopyNote ThisEditorsNote();
// The name of this machine, as notes name it.
QString ThisMachineName();
// The note of `copy` when it says that an editor other than this one has
// the copy open: fresh (by the time it holds, or by its file's), and from
// another machine, or from this one by another process that still runs.
std::optional<WorkingCopyNote> LiveNoteOf(const QString& copy);

// Keeps this editor's note in the folder `held` holds (a working copy, or
// one being made under a hidden name), fresh until `note` stops; false when
// it cannot be written there.
bool KeepInUseNote(fw::KeptFolderNote& note, const fw::FolderLock& held);

// For tests: the machine this editor runs on, and the clock notes are
// judged by (milliseconds since 1970, UTC).
std::function<QString()>& MachineNameHook();
std::function<qint64()>& NoteClockHook();
