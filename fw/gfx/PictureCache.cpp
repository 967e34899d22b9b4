#include "fw/gfx/PictureCache.h"

#include "fw/gfx/ImageIO.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace fw::gfx {

namespace {

struct Entry {
    QDateTime modified;
    qint64 size = -1;
    QImage picture;
};

// A few pages' pictures; the oldest go first once there are more.
constexpr int kMaxEntries = 64;
QHash<QString, Entry> g_cache;
long long g_decodes = 0;

} // namespace

QImage CachedPicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    auto it = g_cache.find(path);
    if (it != g_cache.end() && it->modified == info.lastModified() && it->size == info.size())
        return it->picture;
    if (g_cache.size() >= kMaxEntries)
        g_cache.clear();
    ++g_decodes;
    Entry entry{info.lastModified(), info.size(), LoadImageFrame(path)};
    g_cache.insert(path, entry);
    return entry.picture;
}

void ClearPictureCache() { g_cache.clear(); }

long long PictureCacheDecodes() { return g_decodes; }

} // namespace fw::gfx
