#include "fw/gfx/GifFrames.h"

#include "fw/gfx/PictureEnd.h"

#include <QBuffer>
#include <QImageReader>

namespace fw::gfx {

namespace {

constexpr int kToBackground = 2;
constexpr int kToPrevious = 3;

int le16(const uchar* p) { return p[0] | p[1] << 8; }

// 3 x 2^(n + 1) bytes of a colour table its packed field announces.
qsizetype tableBytes(uchar flags) { return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : 0; }

} // namespace

bool GifFrameComposer::Open(const QByteArray& file)
{
    m_images.clear();
    if (!file.startsWith("GIF8") || file.size() < 13)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    m_screen = QSize(le16(p + 6), le16(p + 8));
    m_globalFlags = p[10];
    m_globalTable = tableBytes(m_globalFlags);
    qsizetype at = 13 + m_globalTable;
    const auto skipSubBlocks = [&] { return SkipGifSubBlocks(p, size, at); };
    Image next;
    bool needed = false;
    while (at < size) {
        const uchar block = p[at++];
        if (block == 0x3B)
            break;
        if (block == 0x21) {
            if (at >= size)
                return false;
            const uchar label = p[at++];
            // A graphic control extension: 4 data bytes, packed field first.
            if (label == 0xF9 && at + 5 <= size && p[at] >= 4) {
                next.extension = at + 1;
                next.disposal = (p[at + 1] >> 2) & 7;
                next.transparent = p[at + 1] & 1;
            }
            if (!skipSubBlocks())
                return false;
            continue;
        }
        if (block != 0x2C || at + 9 > size)
            return false;
        next.descriptor = at;
        next.rect = QRect(le16(p + at), le16(p + at + 2), le16(p + at + 4), le16(p + at + 6));
        at += 9 + tableBytes(p[at + 8]) + 1; // the descriptor, its colour table, the LZW code size
        if (at > size || !skipSubBlocks())
            return false;
        next.end = at;
        m_images.append(next);
        next = Image{};
    }
    // Any image disposed before another: the decoder fills the place of one
    // disposed to background with the background colour (white or black,
    // where other decoders clear it), and puts back black for the first
    // one disposed to previous.
    for (qsizetype k = 0; k + 1 < m_images.size(); ++k)
        needed = needed || m_images[k].disposal == kToBackground || m_images[k].disposal == kToPrevious;
    if (!needed || m_screen.isEmpty()) {
        m_images.clear();
        return false;
    }
    m_file = file;
    return true;
}

QRgb GifFrameComposer::screenBefore() const
{
    // The background colour of the global table, as other decoders start
    // the screen: clear where the first image names a transparent colour.
    const int index = uchar(m_file.at(11));
    if (m_images.isEmpty() || m_images[0].transparent || 13 + 3 * qsizetype(index) + 3 > 13 + m_globalTable)
        return 0;
    const qsizetype at = 13 + 3 * qsizetype(index);
    return qRgb(uchar(m_file.at(at)), uchar(m_file.at(at + 1)), uchar(m_file.at(at + 2)));
}

QImage GifFrameComposer::decodeAlone(const Image& image) const
{
    // Header and screen without a global colour table (so no background
    // colour: the screen starts clear), the image's control extension
    // without its disposal, the image with the global table as its own.
    QByteArray gif = m_file.left(10);
    gif.append(char(m_globalFlags & 0x70));
    gif.append('\0');
    gif.append(m_file.at(12));
    if (image.extension >= 0) {
        gif += QByteArray("\x21\xF9\x04", 3);
        gif.append(char(uchar(m_file.at(image.extension)) & ~0x1C));
        gif += m_file.mid(image.extension + 1, 3);
        gif.append('\0');
    }
    gif.append('\x2C');
    QByteArray descriptor = m_file.mid(image.descriptor, 9);
    const bool ownTable = uchar(descriptor.at(8)) & 0x80;
    if (!ownTable && m_globalTable > 0)
        descriptor[8] = char((uchar(descriptor.at(8)) & 0x78) | 0x80 | (m_globalFlags & 7));
    gif += descriptor;
    if (!ownTable)
        gif += m_file.mid(13, m_globalTable);
    gif += m_file.mid(image.descriptor + 9, image.end - image.descriptor - 9);
    gif.append('\x3B');
    QBuffer buffer(&gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage alone;
    if (!reader.read(&alone) || alone.size() != m_screen)
        return QImage();
    return alone.convertToFormat(QImage::Format_ARGB32);
}

QImage GifFrameComposer::Compose(int k, const QImage& decoded)
{
    if (k < 0 || k >= m_images.size() || decoded.isNull() || decoded.size() != m_screen)
        return decoded;
    if (k == 0) {
        // Later frames are clear where an image was disposed: every frame
        // of the file has alpha.
        m_canvas = decoded.convertToFormat(QImage::Format_ARGB32);
        m_restore = QImage();
        if (m_images[0].disposal == kToPrevious) {
            m_restore = QImage(m_screen, QImage::Format_ARGB32);
            m_restore.fill(screenBefore());
        }
        return m_canvas;
    }
    const QImage alone = decodeAlone(m_images[k]);
    if (alone.isNull() || m_canvas.isNull())
        return decoded;
    // The last image's disposal, then this image's pixels over the rest.
    const Image& last = m_images[k - 1];
    if (last.disposal == kToBackground) {
        const QRect place = last.rect & m_canvas.rect();
        for (int y = place.top(); y <= place.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_canvas.scanLine(y));
            for (int x = place.left(); x <= place.right(); ++x)
                line[x] = 0;
        }
    } else if (last.disposal == kToPrevious && !m_restore.isNull()) {
        m_canvas = m_restore;
    }
    const Image& image = m_images[k];
    m_restore = image.disposal == kToPrevious ? m_canvas.copy() : QImage();
    const QRect place = image.rect & m_canvas.rect();
    for (int y = place.top(); y <= place.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_canvas.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
        for (int x = place.left(); x <= place.right(); ++x)
            if (!image.transparent || qAlpha(from[x]) == 255)
                line[x] = from[x] | 0xFF000000u;
    }
    return m_canvas;
}

} // namespace fw::gfx
