#pragma once
// Replacing a group of files as a whole: files that only make sense
// together (a font's glyph files and its settings, a script and its export,
// a rename carried into many page files) take their new contents all at
// once, so that a kill or a power loss at any instant leaves the whole old
// group or the whole new one, after the next recovery.
//
//   1. stage: every new file is written beside its target under a staged
//      name (".velquin-group-<id>-<n>"); each folder the group touches holds
//      a marker (".velquin-group-<id>"), locked while the group lives, that
//      names the folder of the group's journal;
//   2. commit: the staged files and their folders are made durable, then
//      the journal (".velquin-group-<id>.journal", in the journal folder)
//      lists every rename and removal, and is made durable: from here on
//      the group is the new one;
//   3. apply: the renames and removals are carried out and the folders made
//      durable; then the journal goes, and the markers last.
//
// RecoverFileGroups, at the next use of a folder or the next open, finishes
// a group whose journal is there (roll forward) and removes what a group
// without one staged (roll back), for groups whose markers no running
// program holds. The journal names the folders at or below its own by
// their path from there, so that a group moved, renamed or copied with its
// folder is finished where it now is, and any other folder by its path and
// identity. It carries its writer: one written by another user or machine,
// one that others could have changed, one that names a folder outside those
// the use names (FileGroupScope) or would put anything but a plain file of
// this user's in place is never carried out; nor one on a disk that keeps
// no permissions (a stick anyone may write) that names a folder other than
// its own folder there and those below it. One that cannot be carried out
// is told of once; when it was carried out in part before the kill, it is
// kept aside with the new contents not yet in place, and the line names the
// files that are new.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "fw/files/FolderIdentity.h"

namespace fw {

class FileGroup {
public:
    // `journalFolder`: where the journal goes (a folder that holds, or lies
    // above, the group's files, such as the project's working copy); empty:
    // the folder of the first file staged.
    explicit FileGroup(const QString& journalFolder = QString());
    // Abandons a group not committed: what it staged goes.
    ~FileGroup();
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    // Stages `bytes` as the next content of `target`. False, with the
    // reason, when the target cannot be replaced (a folder, a read-only
    // file, a folder that takes no files) or the bytes cannot be written.
    bool Write(const QString& target, const QByteArray& bytes, QString* error = nullptr);
    // Stages a copy of the file `source` as the next content of `target`.
    bool Copy(const QString& source, const QString& target, QString* error = nullptr);
    // Stages what `writer` writes into the path it is given (a new file
    // beside `target`) as the next content of `target`; `writer` returns
    // whether it wrote the whole file.
    bool Produce(const QString& target, const std::function<bool(const QString& path)>& writer,
                 QString* error = nullptr);
    // The file `target` goes with the commit (nothing happens when it is
    // not there then).
    bool Remove(const QString& target, QString* error = nullptr);

    bool IsEmpty() const { return m_entries.isEmpty(); }
    // The targets staged or removed, in order.
    QStringList Targets() const;

    // Puts the whole group in place. False, with the reason, when it could
    // not be: before the journal was written nothing changed (the staged
    // files are gone); after it, the group is finished by the next
    // recovery of its folders.
    bool Commit(QString* error = nullptr);
    // Removes what was staged; the targets stay as they are.
    void Abandon();

private:
    struct Folder {
        QString path; // ending in "/"
        int lock = -1; // the marker, open and locked
        FolderIdentity identity; // as staged into: the commit finds it still there

        bool isBelow = false; // at or below the journal's folder, at `below` from there
        QString below;
    };
    struct Entry {
        int folder = 0;
        QString staged; // empty for a removal
        QString target; // the name in its folder
    };
    // The folder of `target` (made part of the group), and its name in it;
    // -1 with the reason when it cannot take part.
    int folderFor(const QString& target, QString* name, QString* error);
    int addFolder(const QString& path, QString* error);
    bool stageChecked(const QString& target, int* folder, QString* name, QString* staged, QString* error);
    void release();

    QString m_journalFolder;
    QString m_id;
    QList<Folder> m_folders;
    QList<Entry> m_entries;
    int m_nextStaged = 0;
    bool m_journalWritten = false;
};

// The folders a group found at a folder's use may touch: the folder of
// its journal, every folder its journal names and, for a marker, the folder
// of the group's journal must each be one of these, or lie below one given
// as a tree through no link. A journal that names any other folder is not
// carried out; a group whose journal lies in another folder is left to the
// use of that folder.
class FileGroupScope {
public:
    // `folders`: each the folder itself.
    explicit FileGroupScope(const QStringList& folders = {});
    // `root` and every folder below it.
    FileGroupScope& AddTree(const QString& root);
    FileGroupScope& AddFolder(const QString& folder);
    // Whether the folder `path` (which is there) is one of the scope's.
    bool Contains(const QString& path) const;

private:
    struct Root {
        QString path;
        bool tree = false;
    };
    QList<Root> m_roots;
};

// Why a journal was not carried out.
enum class FileGroupRefusal {
    NotWhole,       // cut, damaged, or not of this program's form
    OtherFolder,    // written by another user or machine
    FolderOutside,  // names a folder the group may not touch (`name`)
    NotPlainFile,   // would put in place an entry that is no plain file (`name`)
    FolderGone,     // names a folder that is not there as it was (`name`)
    NoPlainJournal, // the journal `name` is a link, a folder or a device
    OtherUsersFile, // the journal or a staged file (`name`) is another user's
    OtherNames,     // the journal or a staged file (`name`) has other names
    OthersCanWrite, // others may write the journal or a staged file (`name`)
    OffItsFolder,   // on a disk that keeps no permissions, names a folder (`name`) that is not at or
                    // below its own folder there
};

// What a recovery did with one group, for the user to be told.
struct FileGroupOutcome {
    enum class What {
        Finished, // carried out; `folder` held its journal
        SetAside, // could not be carried out: `name` could not be put in
                  // place (its new content stays as `staged`), and the
                  // journal is kept as `journal`, never tried again
        Refused,  // not carried out and removed: `journal`, `why`, `name`;
                  // nothing of it had been carried out
        CutShort, // not carried out (`why`, `name`), though it had been in
                  // part: the folder `folder` holds the change cut short,
                  // `newFiles` are new, the journal is kept as `journal`
                  // and the new contents not yet in place beside their
                  // files, never tried again
    };
    What what = What::Finished;
    QString folder;
    QString journal;
    QString name;
    QString staged;
    FileGroupRefusal why = FileGroupRefusal::NotWhole;
    QStringList newFiles;
};

// Where recoveries tell what they did: the program installs a function
// that prints each outcome; without one nothing is told.
using FileGroupTeller = void (*)(const FileGroupOutcome& outcome);
void SetFileGroupTeller(FileGroupTeller teller);

// Finishes or undoes, in `folder`, every group that no running program
// holds and that lies within `scope` (by default the folder alone): a group
// whose journal is whole and this program's is finished in all its
// folders, and what a group without one staged is removed. Only entries in
// the exact form this program makes them are touched: a marker whose
// content is the program's, the staged files and journal of its group.
// False when something could not be done.
bool RecoverFileGroups(const QString& folder);
bool RecoverFileGroups(const QString& folder, const FileGroupScope& scope);

// RecoverFileGroups, then removes what runs of this program that were
// killed left in `folder`: temporary files of a write cut short, font files
// staged by an older run, and the staging folders of a copy, an open, a
// close or a conversion, each only under the exact name this program gives
// it and only when no running program holds it. Other entries (the project
// save's journal and staged files, which its own recovery handles, and
// anything of the user's) stay. False when something could not be removed.
bool SweepAbandonedEntries(const QString& folder);
bool SweepAbandonedEntries(const QString& folder, const FileGroupScope& scope);

// Whether `name` is that of a folder this program stages in a project's
// location or beside a folder it makes (a copy, an open, a close, a Save As,
// a conversion), in the exact form it gives it.
bool IsAbandonedStagingFolderName(const QString& name);

// For tests, which stop a commit as a kill would: told after each step of
// a commit ("staged", "journal", "applied", "done").
using FileGroupStepHook = void (*)(const char* step);
void SetFileGroupStepHook(FileGroupStepHook hook);

} // namespace fw
