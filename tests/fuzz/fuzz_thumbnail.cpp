// Feeds arbitrary bytes, as a picture file, to the two places that show a
// picture the user points at: the thumbnails of the icon-library dialogs
// and the "Preview" pane (with the alpha bytes a 32-bit bitmap keeps and
// its checkerboard composition). The first byte picks the file's extension
// (bits 0-2) and the reader (bit 3). Any crash, overflow or leak is a
// finding, and so is a thumbnail of another size than the picture's
// thumbnail size, or a preview of another size than the picture.
#include "FuzzSupport.h"
#include "app/CImageViewDockable.h"
#include "dialogs/CThumbnailLoader.h"
#include "fw/gfx/ImageIO.h"

#include <QFile>

#include <cstdlib>

namespace {

constexpr const char* kExtensions[] = {".bmp", ".png", ".gif", ".jpg", ".ico", ".jpeg", ".BMP", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    fuzz::Setup();
    static const QString folder = fuzz::FreshFolder();
    // The pane lives as long as the process, as the main window's does.
    static CImageViewDockable* pane = new CImageViewDockable(QStringLiteral("Preview"));
    const QString path = folder + QStringLiteral("picture") + QLatin1String(kExtensions[data[0] & 7]);
    fuzz::WriteFile(path, fuzz::Bytes(data + 1, size - 1));

    if (data[0] & 8) {
        QSize picture;
        const QImage thumb = CThumbnailLoader::MakeThumbnail(path, &picture);
        if (!thumb.isNull()) {
            const QSize expected = CThumbnailLoader::ThumbnailSize(picture.width(), picture.height()).expandedTo({1, 1});
            if (thumb.size() != expected || thumb.width() > CThumbnailLoader::kThumbnailSide ||
                thumb.height() > CThumbnailLoader::kThumbnailSide)
                abort();
        }
    } else {
        const QImage before = pane->ComposedImage();
        pane->ShowImage(path);
        if (pane->ImagePath() != path)
            abort();
        const QImage& shown = pane->ComposedImage();
        if (shown.cacheKey() != before.cacheKey()) {
            // A new picture: the size of the file's picture, as every path
            // reads it.
            QImage picture;
            fw::gfx::PictureDecoder(path).Read(&picture);
            if (shown.size() != picture.size())
                abort();
        }
    }
    QFile::remove(path);
    return 0;
}
