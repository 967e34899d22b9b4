#pragma once
// The names and the journal of a group of files (FileGroup), as the commit
// writes them and the recovery reads them; for those two alone.
#include <QByteArray>
#include <QList>
#include <QString>

namespace fw::file_group {

inline const QString kPrefix = QStringLiteral(".velquin-group-");
inline const QString kJournalSuffix = QStringLiteral(".journal");
inline const QByteArray kJournalHead = "velquin-group 1";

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
    QString path; // ending in "/"
    qulonglong device = 0;
    qulonglong inode = 0;
};
struct JournalEntry {
    int folder = 0;
    QString staged; // empty for a removal
    QString target;
};

QByteArray journalBytes(const QString& id, qulonglong device, qulonglong inode, const QList<JournalFolder>& folders,
                        const QList<JournalEntry>& entries);

// Carries out the entries (those renamed before a kill are passed over)
// and makes the folders durable. Only a plain file is put in place; a
// folder that is another one now is not entered. False, with the reason
// and the first entry not done (*failed: its index), when any could not be.
bool applyEntries(const QList<JournalFolder>& folders, const QList<JournalEntry>& entries, QString* error,
                  qsizetype* failed = nullptr);

} // namespace fw::file_group
