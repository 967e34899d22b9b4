#pragma once
// The stamp of a saved project folder (CProjectFileSync::SavedFolderStamp),
// also as a synchronisation that has staged its entries will leave the
// folder, so that a save can tell its working copy the state it is saving
// before the folder changes.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <sys/stat.h>

// Whether a synchronisation at `depth` of a project folder enters the
// subfolder `name`.
bool PassesSyncFilter(const QString& name, int depth);

// What a synchronisation's journal does to its destination: paths are
// relative to the destination's root, as the journal holds them.
class StampOverlay {
public:
    // The staged entry `stagedName` (beside the target) takes the name `target`.
    void Rename(const QByteArray& target, const QByteArray& stagedName);
    // The file `target` goes.
    void Delete(const QByteArray& target) { m_deleted.insert(target); }

    const QByteArray* StagedFor(const QByteArray& target) const;
    bool Deletes(const QByteArray& target) const { return m_deleted.contains(target); }
    // The names that renames bring into the folder `prefix` ("" for the
    // root, else ending in "/").
    QList<QByteArray> NamesAddedTo(const QByteArray& prefix) const { return m_added.value(prefix); }

private:
    QHash<QByteArray, QByteArray> m_staged;
    QHash<QByteArray, QList<QByteArray>> m_added;
    QSet<QByteArray> m_deleted;
};

// The stamp of `folder`, or with `overlay` of the folder once the journal
// has been carried out.
QByteArray StampOfFolder(const QString& folder, const StampOverlay* overlay = nullptr);

// The files of a project folder that a synchronisation takes part in, as
// the stamp sees them: each relative path with what tells a change of it
// (its kind, size, time and inode).
using FolderEntries = QHash<QString, QByteArray>;
FolderEntries EntriesOfFolder(const QString& folder);
// What an entry of FolderEntries holds for a file of that status.
QByteArray StampEntryState(const struct stat& st);
// The stamp of `folder` and its entries, from one walk; with `overlay`, as
// they will be once its journal has been carried out.
QByteArray StampAndEntriesOfFolder(const QString& folder, FolderEntries* entries,
                                   const StampOverlay* overlay = nullptr);
