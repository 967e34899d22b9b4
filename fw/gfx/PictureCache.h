#pragma once
// Decoded pictures by path, kept while the file's modification time and
// size stay the same, so that repainting a page reads no file again.
#include <QImage>
#include <QString>

namespace fw::gfx {

// The first frame of the file, or a null image when it is missing or
// cannot be decoded. User-interface thread only.
QImage CachedPicture(const QString& path);
// Forgets every picture.
void ClearPictureCache();
// How many files the cache has decoded since the program started.
long long PictureCacheDecodes();

} // namespace fw::gfx
