#include "fw/gfx/PictureCache.h"

#include "fw/files/FileChangeWatch.h"
#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureEnd.h"

#include <QFile>
#include <QHash>
#include <QImageReader>

#include <sys/stat.h>

namespace fw::gfx {

namespace {

struct Entry {
    FileStamp status;
    QImage picture;
    quint64 checkedPass = 0; // the pass whose status read this is
    quint64 lastUse = 0;     // when it was asked for last
    bool watched = false;    // its changes are told without a status read
};

// The pictures of the few pages that keep their page picture (their
// backgrounds, 2.4 MB each at 1024 x 600) and icons; the ones asked for
// longest ago go first once the pictures hold more bytes than that, or the
// entries are more.
constexpr qint64 kMaxBytes = 12ll << 20;
constexpr int kMaxEntries = 256;
QHash<QString, Entry> g_cache;
qint64 g_cachedBytes = 0;
quint64 g_uses = 0;
long long g_decodes = 0;
long long g_statusReads = 0;
int g_passDepth = 0;
quint64 g_pass = 0; // the open pass, counted from 1
quint64 g_letGo = 0; // pictures the cache has let go

struct SizeEntry {
    FileStamp stamp;
    QSize size;
};
QHash<QString, SizeEntry> g_sizes;
long long g_sizeReads = 0;

// Tells the passes which files changed, so that an unchanged one on this
// machine's own disks needs no status read at each paint.
FileChangeWatch& changes()
{
    static FileChangeWatch watch;
    return watch;
}

FileStamp readStatus(const QString& path)
{
    ++g_statusReads;
    return ReadFileStamp(path);
}

bool inPass() { return g_passDepth > 0; }

qint64 bytesOf(const QImage& picture) { return picture.sizeInBytes(); }

// Lets the entry go; `keepWatch` for one replaced at once by a fresh one.
QHash<QString, Entry>::iterator forget(QHash<QString, Entry>::iterator it, bool keepWatch = false)
{
    ++g_letGo;
    g_cachedBytes -= bytesOf(it->picture);
    if (!keepWatch)
        changes().Forget(it.key());
    return g_cache.erase(it);
}

// Drops the entries asked for longest ago, but `keep`, until the cache is
// within its limits.
void trim(const QString& keep)
{
    while (g_cachedBytes > kMaxBytes || g_cache.size() > kMaxEntries) {
        auto oldest = g_cache.end();
        for (auto it = g_cache.begin(); it != g_cache.end(); ++it)
            if (it.key() != keep && (oldest == g_cache.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        if (oldest == g_cache.end())
            return;
        forget(oldest);
    }
}

} // namespace

FileStamp ReadFileStamp(const QString& path)
{
    FileStamp s;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.isFile = true;
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = quint64(st.st_ino);
    s.device = quint64(st.st_dev);
    return s;
}

QImage CachedPicture(const QString& path) { return CachedPicture(path, nullptr); }

QImage CachedPicture(const QString& path, bool* isFile)
{
    auto it = g_cache.find(path);
    if (it != g_cache.end() && inPass() && it->checkedPass == g_pass) {
        if (isFile)
            *isFile = it->status.isFile;
        it->lastUse = ++g_uses;
        return it->picture;
    }
    // A new file is watched before its status is read: a change after the
    // read is told at the next pass.
    bool watched = it == g_cache.end() ? changes().Watch(path) : it->watched;
    const FileStamp status = readStatus(path);
    if (isFile)
        *isFile = status.isFile;
    if (it != g_cache.end() && it->status == status) {
        it->checkedPass = inPass() ? g_pass : 0;
        it->lastUse = ++g_uses;
        return it->picture;
    }
    if (it != g_cache.end()) {
        // Its folder stayed watched since before the read; whether the file
        // itself can be told (a link now, say) is looked at again.
        watched = changes().Watch(path);
        forget(it, true);
    }
    Entry entry{status, {}, inPass() ? g_pass : 0, ++g_uses, watched};
    if (status.isFile) {
        ++g_decodes;
        // Pictures that go again (a page's background once the page gives
        // its picture up) give their memory back.
        entry.picture = ReleasableCopy(LoadImageFrame(path));
    }
    g_cachedBytes += bytesOf(entry.picture);
    g_cache.insert(path, entry);
    trim(path);
    return entry.picture;
}

QSize CachedPictureSize(const QString& path)
{
    const FileStamp stamp = ReadFileStamp(path);
    if (!stamp.isFile)
        return {};
    auto it = g_sizes.find(path);
    if (it != g_sizes.end() && it->stamp == stamp)
        return it->size;
    if (g_sizes.size() >= kMaxEntries)
        g_sizes.clear();
    ++g_sizeReads;
    // A bitmap's size is what its headers state (the decoder gives a
    // top-down one a negative height); one cut short has none.
    const BmpHeader bmp = ReadBmpHeader(path);
    QImageReader reader(path);
    QSize size = bmp.isBmp && (bmp.sizeStated || bmp.IsCut()) ? (bmp.fault == BmpHeader::Fault::None && reader.canRead() ? bmp.Size() : QSize())
                           : (reader.canRead() && !PictureEndsEarly(path) ? reader.size() : QSize());
    if (!size.isValid())
        size = QSize();
    g_sizes.insert(path, SizeEntry{stamp, size});
    return size;
}

long long PictureSizeReads() { return g_sizeReads; }

void ForgetCachedPicture(const QString& path)
{
    if (auto it = g_cache.find(path); it != g_cache.end())
        forget(it);
}

bool CachedPictureFileChecked(const QString& path)
{
    const auto it = g_cache.constFind(path);
    return inPass() && it != g_cache.constEnd() && it->checkedPass == g_pass && it->status.isFile;
}

bool InPictureCachePass() { return inPass(); }

quint64 PictureCacheLetGo() { return g_letGo; }

void ClearPictureCache()
{
    ++g_letGo;
    g_cache.clear();
    changes().ForgetAll();
    g_cachedBytes = 0;
    g_sizes.clear();
}

long long PictureCacheDecodes() { return g_decodes; }

long long PictureCacheStatusReads() { return g_statusReads; }

PictureCachePass::PictureCachePass()
{
    if (g_passDepth++ > 0)
        return;
    ++g_pass;
    FileChangeWatch& watch = changes();
    watch.Look();
    for (auto it = g_cache.begin(); it != g_cache.end();) {
        if (it->watched && !watch.MayHaveChanged(it.key())) {
            it->checkedPass = g_pass;
            ++it;
        } else if (readStatus(it.key()) == it->status) {
            // Told of a change that left it as it was (touched and set
            // back, say): whether it can be told is looked at again.
            if (it->watched)
                it->watched = watch.Watch(it.key());
            it->checkedPass = g_pass;
            ++it;
        } else {
            m_changed = true;
            it = forget(it);
        }
    }
}

PictureCachePass::~PictureCachePass() { --g_passDepth; }

} // namespace fw::gfx
