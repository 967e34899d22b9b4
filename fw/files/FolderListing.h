#pragma once
// Folder listings in the order the original's file system gave them, and
// lookups of names that were written with another case: projects come from
// a file system that ignores case.
#include <QString>
#include <QList>
#include <QStringList>

namespace fw {

// Orders file names as the original's file system listed a folder: the
// names compared code unit by code unit after upper-casing each unit (so
// "_" sorts after the letters, and "a" and "A" before "B"); names equal in
// that order are then ordered by their own code units ("ABC" before "abc").
// Returns <0, 0 or >0.
int CompareFileNames(const QString& a, const QString& b);

// True when two names are the same name for that file system.
bool SameFileName(const QString& a, const QString& b);

enum ListFilter { ListFiles = 1, ListFolders = 2, ListAll = ListFiles | ListFolders };

// The names (without folder) of the folder's entries in CompareFileNames
// order, hidden entries included, "." and ".." left out. A link counts as
// what it points to. A folder that cannot be read gives an empty list.
QStringList ListFolder(const QString& folder, ListFilter filter = ListAll);
// The same without symbolic links: each link of the folder (whatever it
// points to, if anything) is put in *links instead, in the same order.
QStringList ListFolderWithoutLinks(const QString& folder, ListFilter filter, QStringList* links);

// The path of an existing entry for `path`: each component is taken as
// written when it exists, else the first entry of its folder (in
// CompareFileNames order) whose name is the same name ignoring case and
// Unicode form (composed or decomposed). On a
// file system that ignores case (FAT, exFAT, also through FUSE), where a
// name is found in any case, a component takes the name its folder lists.
// From the first component that matches nothing on, the rest stays as
// written and *found (when given) is false. Relative paths are taken from
// the current folder and stay relative. A path there as written on a file
// system that keeps case costs one look at it: what each file system does
// with case is asked once per device and kept until a disk is mounted or
// unmounted.
QString ResolvePath(const QString& path, bool* found = nullptr);

// The same below a folder that is known to exist as written: only the
// components of `relative` are looked up. Returns `base` + "/" + the
// resolved relative part.
QString ResolvePath(const QString& base, const QString& relative, bool* found = nullptr);

// The file `name` of `folder` (which ends in "/" or not) as ResolvePath
// finds it: the name to read it under and to write it back under, so that
// a file found in another case is never doubled by one under the recorded
// name. As written when the folder holds no such name.
QString FileIn(const QString& folder, const QString& name);

// For tests: how many lookups ResolvePath (so also FileIn) has made since
// the start, and how many times a file system was asked what it does with
// the case of names (its kind, or a name looked up in another case).
long long PathLookups();
long long FileSystemQueries();

// While one lives (on any thread), the lookups of ResolvePath, FileIn and
// FolderIgnoresCase read the names of each folder once and keep them: an
// open, a save or a compile looks up thousands of names in a few folders.
// A kept name that is gone has the folder read again; a name made there
// meanwhile is found as written, in another case only once the scope has
// ended (what an operation makes it makes under the name it asks for).
// Scopes nest; the names go with the last one.
class FolderLookupScope {
public:
    FolderLookupScope();
    ~FolderLookupScope();
    FolderLookupScope(const FolderLookupScope&) = delete;
    FolderLookupScope& operator=(const FolderLookupScope&) = delete;
};

// The names of one folder below `root` (its own included, links not
// entered) that a file system ignoring case takes for one name: each group
// as paths relative to `root`, in CompareFileNames order, groups in walk
// order. Folders named like one of `skip` (in any case) are not entered.
QList<QStringList> FindCaseTwins(const QString& root, const QStringList& skip = {});

// Whether the file system of the existing folder `folder` takes names that
// differ only in case for one name (FAT, exFAT, a folder made to ignore
// case): told by an entry of the folder found under its name in another
// case that the folder does not list (a mount through FUSE gives each
// spelling an inode number of its own), or, in a folder without one, by a
// hidden probe file made there and one of the same name in upper case made
// beside it, which a file system ignoring case refuses; both removed at
// once.
bool FolderIgnoresCase(const QString& folder);
// Folders (and all below them) that FolderIgnoresCase takes as ignoring
// case, for tests on a machine that cannot mount such a file system; empty
// for none.
void TreatFoldersAsIgnoringCaseForTests(const QStringList& folders);

} // namespace fw
