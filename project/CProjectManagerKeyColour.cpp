// Transparent pictures made opaque for the module: their clear pixels take
// a key colour that their opaque pixels do not use, and the bitmap file
// records it (BitmapKeyMark.h), so that the element showing the picture
// leaves that colour out. The frames of one animation share one key, the
// one its first frame records, since the element carries only that one.
#include "project/CProjectManager.h"

#include "fw/files/AtomicFile.h"
#include "fw/gfx/ImageIO.h"
#include "project/BitmapKeyMark.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <optional>
#include <vector>

namespace {

// Bits per pixel as the file stores them: a BMP file's header says; other
// files count 32 with an alpha channel and 24 for opaque true colour.
int storedBitsPerPixel(const QString& path, const QImage& image)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(30) : QByteArray();
    if (head.size() >= 30 && head.startsWith("BM"))
        return uint8_t(head[28]) | uint8_t(head[29]) << 8;
    if (image.hasAlphaChannel())
        return 32;
    return image.depth() == 32 ? 24 : image.depth();
}

// The module's 5-6-5 code of a colour: blue in the top five bits, green in
// the middle six, red in the low five.
inline uint16_t colourCode(QRgb p)
{
    return uint16_t((qBlue(p) >> 3) << 11 | (qGreen(p) >> 2) << 5 | (qRed(p) >> 3));
}

// The colour a key code stands for, as its mark records it (0x00BBGGRR).
uint32_t markOf(uint16_t key)
{
    const uint32_t red = (key & 0x1F) << 3;
    const uint32_t green = ((key >> 5) & 0x3F) << 2;
    const uint32_t blue = uint32_t(key >> 11) << 3;
    return red | green << 8 | blue << 16;
}

QRgb rgbOfMark(uint32_t mark) { return qRgb(int(mark & 0xFF), int((mark >> 8) & 0xFF), int((mark >> 16) & 0xFF)); }

// One picture file as it is flattened.
struct Picture {
    QString path;
    QImage image;                  // ARGB32: clear pixels alpha 0, the others 255
    std::optional<uint32_t> mark;  // the key its file records
    bool bitmap = false;           // a ".bmp" file: its header holds the mark
    bool clearByAlpha = false;     // pixels its alpha makes wholly clear
    bool clearByKey = false;       // pixels of the key it records
};

// The picture of a file: a 32-bit one with its alpha (a partly clear
// pixel counts as clear), pixels of the key its file records clear; the
// codes its pixels take go into `used` (clear pixels too, but for those of
// its key, so that a picture flattened alone keeps the key it always got).
std::optional<Picture> readPicture(const QString& path, std::array<uint8_t, 8192>& used)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QImage loaded = fw::gfx::LoadImageFrame(path);
    if (loaded.isNull())
        return std::nullopt;
    Picture p;
    p.path = path;
    p.bitmap = fw::gfx::SaveFormatForExtension(QLatin1Char('.') + QFileInfo(path).suffix().toLower()) ==
               fw::gfx::SaveFormat::Bmp;
    QFile file(path);
    uint32_t mark = 0;
    if (p.bitmap && file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(bmpmark::kHeaderSize);
        if (head.startsWith("BM") && bmpmark::ReadKeyColour(head, &mark))
            p.mark = mark;
    }
    const bool alpha = storedBitsPerPixel(path, loaded) == 32;
    if (alpha)
        fw::gfx::ApplyStoredBitmapAlpha(path, loaded); // the alpha bytes its decoder drops
    p.image = loaded.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = p.mark ? rgbOfMark(*p.mark) & 0xFFFFFF : 0;
    for (int y = 0; y < p.image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.image.scanLine(y));
        for (int x = 0; x < p.image.width(); ++x) {
            if (p.mark && (row[x] & 0xFFFFFF) == keyRgb && qAlpha(row[x]) == 255) {
                row[x] &= 0x00FFFFFF;
                p.clearByKey = true;
                continue;
            }
            // A partly clear pixel is clear once the picture is flattened,
            // which a wholly clear one makes it.
            if (!alpha || qAlpha(row[x]) == 255) {
                row[x] |= 0xFF000000u;
            } else {
                p.clearByAlpha = p.clearByAlpha || qAlpha(row[x]) == 0;
                row[x] &= 0x00FFFFFF;
            }
            const uint16_t code = colourCode(row[x]);
            used[code >> 3] |= uint8_t(1u << (code & 7));
        }
    }
    return p;
}

// The lowest code no pixel takes; 0 when every code is taken.
uint16_t lowestFreeCode(const std::array<uint8_t, 8192>& used)
{
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i] != 0xFF) {
            int bit = 0;
            while (used[i] & (1u << bit))
                ++bit;
            return uint16_t(i * 8 + bit);
        }
    }
    return 0;
}

} // namespace

void CProjectManager::FlattenTransparentImage(const QString& path) { FlattenTransparentFrames({path}); }

void CProjectManager::FlattenTransparentFrames(const QStringList& paths)
{
    std::array<uint8_t, 8192> used{};
    std::vector<Picture> pictures;
    bool transparent = false;
    for (const QString& path : paths) {
        std::optional<Picture> p = readPicture(path, used);
        if (!p)
            continue;
        transparent = transparent || p->clearByAlpha || p->clearByKey;
        pictures.push_back(std::move(*p));
    }
    if (!transparent)
        return; // nothing clear: every picture stays as it is
    // The key the first picture records, which the element showing them
    // carries; else the lowest code none of them takes.
    const bool firstMarked = !pictures.empty() && pictures.front().path == paths.front() && pictures.front().mark;
    const uint16_t key = firstMarked ? colourCode(rgbOfMark(*pictures.front().mark)) : lowestFreeCode(used);
    const uint32_t mark = markOf(key);
    const QRgb keyColour = rgbOfMark(mark) | 0xFF000000u;

    for (Picture& p : pictures) {
        // Opaque pixels of the key's code would be clear on the module: they
        // take the next green level, which no eye tells from theirs.
        bool recoloured = false;
        for (int y = 0; y < p.image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.image.scanLine(y));
            for (int x = 0; x < p.image.width(); ++x) {
                if (qAlpha(row[x]) == 0) {
                    row[x] = keyColour;
                } else if (colourCode(row[x]) == key) {
                    const int g = qGreen(row[x]);
                    row[x] = qRgb(qRed(row[x]), g >= 4 ? g - 4 : g + 4, qBlue(row[x]));
                    recoloured = true;
                }
            }
        }
        const bool clear = p.clearByAlpha || p.clearByKey;
        if (!p.bitmap) {
            // Only a bitmap file header has room for the key colour.
            if (clear || recoloured)
                fw::gfx::SaveImage(p.image, p.path, fw::gfx::SaveFormatForExtension(QLatin1Char('.') +
                                                                                    QFileInfo(p.path).suffix().toLower()));
            continue;
        }
        if (p.mark == mark && !p.clearByAlpha && !recoloured)
            continue; // already so
        if (!clear && !recoloured) {
            // An opaque frame beside clear ones: its pixels stay, its header
            // records the key the others use.
            QFile file(p.path);
            QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.close();
            if (bmpmark::WriteKeyColour(bytes, mark))
                fw::WriteFileAtomic(p.path, bytes);
            continue;
        }
        QByteArray bytes = fw::gfx::EncodeBmp(p.image);
        if (bmpmark::WriteKeyColour(bytes, mark))
            fw::WriteFileAtomic(p.path, bytes);
    }
}
