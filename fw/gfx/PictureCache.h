#pragma once
// Decoded pictures by path, kept while the file's status (modification
// time, change time, size, inode) stays the same, so that repainting a page
// reads no file again.
#include <QImage>
#include <QString>

namespace fw::gfx {

// What tells a changed file: a replaced file has another inode or change
// time even when its size and modification time are the same.
struct FileStamp {
    bool isFile = false; // false for a path that names no regular file
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp ReadFileStamp(const QString& path);

// The first frame of the file, or a null image when it is missing or
// cannot be decoded. Outside a pass the file's status is read at every
// call; inside one, at most once per pass. User-interface thread only.
QImage CachedPicture(const QString& path);
// The same, with whether the path names a file (true also for a file that
// cannot be decoded), from the same status read.
QImage CachedPicture(const QString& path, bool* isFile);
// The width and height of a picture file, read from its header once for
// each stamp of the file; an empty size for a missing or unreadable file.
QSize CachedPictureSize(const QString& path);
// How many picture headers the size cache has read since the start.
long long PictureSizeReads();
// Forgets the picture of that path, when the cache holds it.
void ForgetCachedPicture(const QString& path);
// Whether, within a pass, the cache holds `path` as a file whose status it
// read in this pass: the path still names a file.
bool CachedPictureFileChecked(const QString& path);
// Whether a pass is open.
bool InPictureCachePass();
// A count that grows whenever the cache lets a picture go (changed on
// disk, forgotten, dropped for room, cleared). Every picture the cache
// holds had its file's status read in the open pass; so within a pass, a
// picture CachedPicture gave for a path that names a file is still the
// one the cache gives for it, and the path still names that file, while
// the count stays the same.
quint64 PictureCacheLetGo();
// Forgets every picture and size.
void ClearPictureCache();
// How many files the cache has decoded since the program started.
long long PictureCacheDecodes();
// How many times the cache has read a file's status since the program
// started.
long long PictureCacheStatusReads();

// One paint: opening the outermost pass reads the status of every file the
// cache knows (pictures and missing files) once and forgets those that
// changed; until it closes, CachedPicture trusts what it has read.
class PictureCachePass {
public:
    PictureCachePass();
    ~PictureCachePass();
    PictureCachePass(const PictureCachePass&) = delete;
    PictureCachePass& operator=(const PictureCachePass&) = delete;
    // A known file changed, appeared or went away since the last look.
    bool FilesChanged() const { return m_changed; }

private:
    bool m_changed = false;
};

} // namespace fw::gfx
