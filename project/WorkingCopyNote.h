#pragma once
// The note a working copy in use carries: the machine, the user and the
// process of the editor that has it open, and when it last said so. The
// editor keeps it fresh while the project is open (fw::KeptFolderNote), so
// that an editor on another machine, which the copy's lock does not reach
// (a share whose locks stay on each client, sshfs), still tells a copy in
// use from one left by an editor that did not close. A note not written
// again within its freshness period was left by an editor that is gone.
// Freshness is judged on the clock of the disk the note lies on, which may
// differ from this machine's. A save keeps a note of the same form in the
// folder it saves into, for as long as it runs.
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
    QString machine; // the host name, as the texts show it
    QString user;
    qint64 process = 0;
    qint64 time = 0; // when it was written: milliseconds since 1970, UTC, by the writer's clock
    // The machine's and the boot's ids (fw::MachineIds); empty in the notes
    // of editors that wrote none.
    QByteArray machineId;
    QByteArray bootId;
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
// the copy open: from another machine (by its id, or by its name in a note
// without one) and fresh, or from this machine's current boot by another
// process that still runs. Fresh: written, by the time it holds or by its
// file's, within the freshness period before the time the same disk gives
// a file written now; a note timed ahead of that counts as written when
// this editor first saw it as it is. A note of this machine from an earlier
// boot is never live.
std::optional<WorkingCopyNote> LiveNoteOf(const QString& copy);

// The name of the note a save keeps in the folder it saves into.
extern const QString kSaveNoteName;
// The text of a save note.
QByteArray SaveNoteText(const WorkingCopyNote& note);
// The note of the save under way in `folder` when another editor writes
// it, judged as LiveNoteOf judges a working copy's: a save that may still
// be running, whose staged files and journal no one else may touch.
std::optional<WorkingCopyNote> LiveSaveNoteOf(const QString& folder);
// Keeps this editor's save note in the folder `held` holds while `note`
// runs; false when it cannot be written there.
bool KeepSaveNote(fw::KeptFolderNote& note, const fw::FolderLock& held);

// Keeps this editor's note in the folder `held` holds (a working copy, or
// one being made under a hidden name), fresh until `note` stops; false when
// it cannot be written there.
bool KeepInUseNote(fw::KeptFolderNote& note, const fw::FolderLock& held);

// For tests: the machine this editor runs on, and its clock (milliseconds
// since 1970, UTC), by which notes are judged where no file can be written
// on their disk to tell its time (fw::DiskTimeHook stands for that).
std::function<QString()>& MachineNameHook();
std::function<qint64()>& NoteClockHook();
