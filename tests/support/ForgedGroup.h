#pragma once
// Group journals and markers written by hand in this program's form, as a
// user or another program could leave them: for the tests of what the next
// use of a folder does with them.
#include "fw/files/FileGroup.h"
#include "fw/files/FileJournal.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include <sys/stat.h>

namespace testsupport {

// What the recoveries tell (the teller of the file layer) while the object
// lives.
struct ToldGroupOutcomes {
    ToldGroupOutcomes()
    {
        list().clear();
        fw::SetFileGroupTeller([](const fw::FileGroupOutcome& o) { list().push_back(o); });
    }
    ~ToldGroupOutcomes() { fw::SetFileGroupTeller(nullptr); }
    static std::vector<fw::FileGroupOutcome>& list()
    {
        static std::vector<fw::FileGroupOutcome> told;
        return told;
    }
};

inline QString groupMarker(const QString& id) { return ".velquin-group-" + id; }
inline QString groupJournal(const QString& id) { return groupMarker(id) + ".journal"; }
inline QString groupStaged(const QString& id, int n) { return groupMarker(id) + '-' + QString::number(n); }

// "<device> <inode>" of the folder, as a journal line holds them.
inline QByteArray folderIdentity(const QString& folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return "0 0";
    return QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino));
}

// The content of a marker that names `home` as the folder of its journal
// by its path (every marker of the earlier layout; in the current one, the
// marker of a folder that is not at or below the journal's).
inline QByteArray groupMarkerOf(const QString& home) { return "home " + fw::JournalWord(home) + '\n'; }
// Markers of the current layout: the journal's folder `levels` levels
// above the marker's (0: its own folder), or elsewhere by its path.
inline QByteArray groupMarkerUp(int levels) { return "up " + QByteArray::number(levels) + '\n'; }
inline QByteArray groupMarkerAway(const QString& home) { return "away " + fw::JournalWord(home) + '\n'; }

// A journal of group `id` of the earlier layout, as the last release
// writes one: written by this user on this machine for `home` (ending in
// "/"), its folders by path and identity (each ending in "/"), then its
// entries.
inline QByteArray groupJournalOf(const QString& id, const QString& home, const QStringList& folders,
                                 const QList<QByteArray>& entries)
{
    QByteArray out = "velquin-group 1\n" + fw::JournalWriterLine() + '\n';
    out += "group " + id.toLatin1() + ' ' + folderIdentity(home) + '\n';
    for (const QString& f : folders)
        out += "folder " + folderIdentity(f) + ' ' + fw::JournalWord(f) + '\n';
    for (const QByteArray& e : entries)
        out += e + '\n';
    out += "END " + QByteArray::number(entries.size()) + '\n';
    return out;
}

// Folder lines of the current layout: a folder at or below the journal's
// by its path from there ("" the journal's own, which comes first), and any
// other by its path (ending in "/") and identity.
inline QByteArray groupBelow(const QString& below)
{
    return "below " + (below.isEmpty() ? QByteArray(".") : fw::JournalWord(below));
}
inline QByteArray groupFolder(const QString& path)
{
    return "folder " + folderIdentity(path) + ' ' + fw::JournalWord(path);
}

// A journal of group `id` of the current layout written by this user on
// this machine: its folder lines, then its entries.
inline QByteArray groupJournalBelowOf(const QString& id, const QList<QByteArray>& folders,
                                      const QList<QByteArray>& entries)
{
    QByteArray out = "velquin-group 2\n" + fw::JournalWriterLine() + '\n';
    out += "group " + id.toLatin1() + '\n';
    for (const QByteArray& f : folders)
        out += f + '\n';
    for (const QByteArray& e : entries)
        out += e + '\n';
    out += "END " + QByteArray::number(entries.size()) + '\n';
    return out;
}

// Entry lines: the staged `from` renamed over `to`, and the removal of
// `name`, in the journal's folder number `folder`.
inline QByteArray groupRename(int folder, const QString& from, const QString& to)
{
    return "R " + QByteArray::number(folder) + ' ' + fw::JournalWord(from) + ' ' + fw::JournalWord(to);
}
inline QByteArray groupRemoval(int folder, const QString& name)
{
    return "D " + QByteArray::number(folder) + ' ' + fw::JournalWord(name);
}

} // namespace testsupport
