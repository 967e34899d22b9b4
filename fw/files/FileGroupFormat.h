#pragma once
// The names and the journal of a group of files (FileGroup), as the commit
// writes them and the recovery reads them; for those two alone.
#include "fw/files/FileJournal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

namespace fw::file_group {

inline const QString kPrefix = QStringLiteral(".velquin-group-");
inline const QString kJournalSuffix = QStringLiteral(".journal");
// A journal names the folders at or below its own folder by their path
// from there, so that a group moved or copied with its folder is finished
// where it now is, and any other folder by its path and identity.
inline const QByteArray kJournalHead = "velquin-group 2";
// The earlier layout, read still: every folder by its path and identity,
// and the identity of the journal's own folder.
inline const QByteArray kAbsoluteJournalHead = "velquin-group 1";

inline QString markerName(const QString& id) { return kPrefix + id; }
inline QString journalName(const QString& id) { return kPrefix + id + kJournalSuffix; }
inline QString stagedPrefix(const QString& id) { return kPrefix + id + u'-'; }

QString withSlash(const QString& path);

// What an entry of a folder is to the groups, by its name: the marker,
// journal or a staged file of group *id, in the exact form the commit
// names them (the id: lower-case letters and digits; a staged file: the
// marker's name, "-" and a number).
enum class GroupName { None, Marker, Journal, Staged };
GroupName classify(const QString& name, QString* id);

// A name that may stand in a journal line: one plain entry of a folder.
bool plainName(const QString& name);

bool identityOf(const QString& folder, qulonglong* device, qulonglong* inode);

struct JournalFolder {
    QString path; // where it is now, ending in "/"
    // A folder at or below the journal's folder: its path from there (""
    // for that folder itself, else ending in "/"), by which it is reached;
    // any other folder is reached by its path while it has its identity.
    bool isBelow = false;
    QString below;
    qulonglong device = 0;
    qulonglong inode = 0;
};
struct JournalEntry {
    int folder = 0;
    QString staged; // empty for a removal
    QString target;
};

// The journal of group `id`; its first folder is its own.
QByteArray journalBytes(const QString& id, const QList<JournalFolder>& folders, const QList<JournalEntry>& entries);

// The content of a marker: for a folder at or below the journal's, how
// many levels up the journal's folder is ("up <n>"); for any other, the
// journal's folder by its path ("away <path>"). The earlier layout wrote
// every marker as "home <path>".
QByteArray markerBytes(const JournalFolder& folder, const QString& journalFolder);

// A path below a folder as a journal or a marker gives it: plain names,
// each followed by "/" (none for the folder itself).
bool plainBelowPath(const QString& below);

// Opens the folder `below` of the open folder `fd` through no link; -1
// otherwise.
int openFolderBelow(int fd, const QString& below);

// Whether a staged file (its status, never through a link) may be put in
// place: a plain file of this user with one name that not all may write.
OwnFileProblem stagedFileProblem(const struct stat& st);

// Carries out the entries (those renamed before a kill are passed over)
// and makes the folders durable. Only a staged file that may be put in
// place is; a folder that is another one now is not entered. False, with
// the reason and the first entry not done (*failed: its index), when any
// could not be.
bool applyEntries(const QList<JournalFolder>& folders, const QList<JournalEntry>& entries, QString* error,
                  qsizetype* failed = nullptr);

} // namespace fw::file_group
