#include "fw/gfx/PictureCache.h"

#include "fw/gfx/ImageIO.h"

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
};

// A few pages' pictures; the oldest go first once there are more.
constexpr int kMaxEntries = 64;
QHash<QString, Entry> g_cache;
long long g_decodes = 0;
long long g_statusReads = 0;
int g_passDepth = 0;
quint64 g_pass = 0; // the open pass, counted from 1

struct SizeEntry {
    FileStamp stamp;
    QSize size;
};
QHash<QString, SizeEntry> g_sizes;
long long g_sizeReads = 0;

FileStamp readStatus(const QString& path)
{
    ++g_statusReads;
    return ReadFileStamp(path);
}

bool inPass() { return g_passDepth > 0; }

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
        return it->picture;
    }
    const FileStamp status = readStatus(path);
    if (isFile)
        *isFile = status.isFile;
    if (it != g_cache.end() && it->status == status) {
        it->checkedPass = inPass() ? g_pass : 0;
        return it->picture;
    }
    if (g_cache.size() >= kMaxEntries)
        g_cache.clear();
    Entry entry{status, {}, inPass() ? g_pass : 0};
    if (status.isFile) {
        ++g_decodes;
        entry.picture = LoadImageFrame(path);
    }
    g_cache.insert(path, entry);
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
    if (g_sizes.size() >= 4 * kMaxEntries)
        g_sizes.clear();
    ++g_sizeReads;
    QImageReader reader(path);
    QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid())
        size = QSize();
    g_sizes.insert(path, SizeEntry{stamp, size});
    return size;
}

long long PictureSizeReads() { return g_sizeReads; }

void ClearPictureCache()
{
    g_cache.clear();
    g_sizes.clear();
}

long long PictureCacheDecodes() { return g_decodes; }

long long PictureCacheStatusReads() { return g_statusReads; }

PictureCachePass::PictureCachePass()
{
    if (g_passDepth++ > 0)
        return;
    ++g_pass;
    for (auto it = g_cache.begin(); it != g_cache.end();) {
        if (readStatus(it.key()) == it->status) {
            it->checkedPass = g_pass;
            ++it;
        } else {
            m_changed = true;
            it = g_cache.erase(it);
        }
    }
}

PictureCachePass::~PictureCachePass() { --g_passDepth; }

} // namespace fw::gfx
