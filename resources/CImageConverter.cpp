/*
 * Converts pictures to bare 16-bit or 32-bit pixel files and icon files, and copies, joins and
 * turns such data. Strict bitmaps come through ReadAcceptedBitmap and then PlainPixels or
 * DitheredPixels; other pictures are loaded, redrawn as 32-bit and converted pixel by pixel. Pixel
 * output is built in memory and handed to writeWhole in one piece, so a failed read writes no
 * destination. The gains, the optimisation flag and the icons folder are read during the call and
 * must be set before it.
 */
#include "resources/CImageConverter.h"

#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/ImageIO.h"
#include "page/ResourceNames.h"
#include "project/ProjectTexts.h"
#include "resources/AcceptedBitmap.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Frame files and raw copies are read whole; beyond this they are refused.
constexpr qint64 kMaxWholeFile = 512LL * 1024 * 1024;

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QString reason;
    if (fw::WriteFileAtomic(path, bytes, &reason))
        return true;
    *error = OutputTextOf(OutputText::FileNotWrittenBecause, {path, reason});
    return false;
}

void putPixel(uchar* out, qsizetype index, uint16_t pixel) { qToLittleEndian<quint16>(pixel, out + index * 2); }

// The picture as the 32-bit image with alpha that the converter reads:
// drawn over a transparent picture of its own size.
QImage redrawn(const QImage& source)
{
    QImage target(source.size(), QImage::Format_ARGB32);
    if (target.isNull())
        return target;
    // A new QImage holds uninitialised pixels and the source is blended over them, so they must be
    // cleared first.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.drawImage(QPoint(0, 0), source);
    painter.end();
    return target;
}

// The first frame of a picture file, redrawn; null with a reason.
QImage loadRedrawn(const QString& source, QString* error)
{
    const QImage loaded = fw::gfx::LoadImageFrame(source, 0, error);
    if (loaded.isNull())
        return loaded;
    // The result is Format_ARGB32, which lets convertImage read its rows as QRgb whatever format
    // the file had.
    QImage image = redrawn(loaded);
    if (image.isNull())
        *error = OutputTextOf(OutputText::NoMemoryFor, {source});
    return image;
}

// One table entry: (n + 0.5) / 256 raised to the exponent and scaled back. Exponent 1 returns n
// itself; exponent 0.5 (a gain of 2) takes 100 to 159, since the root of 100.5 × 256 is about
// 160.4, less 0.5, then cut.
uint8_t gammaEntry(int n, float exponent)
{
    const float base = (float(n) + 0.5f) / 256.0f;
    const float power = float(std::pow(double(base), double(exponent)));
    // NaN fails every ordered comparison, so the negated test below sends it to 0 before it can
    // reach the integer cast.
    const float value = power * 256.0f - 0.5f;
    // Gains outside their range (a damaged settings file) must not make
    // the conversion undefined; inside it the value is always 0 to 255.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return uint8_t(int(value));
}

} // namespace

CImageConverter::CImageConverter() = default;

// Returns 0 so that callers can return its result directly. A later success does not clear the
// text, so it is meaningful only right after a failed call.
int CImageConverter::fail(const QString& reason)
{
    m_strLastError = reason;
    return 0;
}

void CImageConverter::BuildGammaTables(float redExponent, float greenExponent, float blueExponent)
{
    for (int n = 255; n >= 0; --n) {
        m_redTable[n] = gammaEntry(n, redExponent);
        m_greenTable[n] = gammaEntry(n, greenExponent);
        m_blueTable[n] = gammaEntry(n, blueExponent);
    }
}

void CImageConverter::ApplyGammaTables(uint8_t* bgr, qsizetype pixels) const
{
    for (qsizetype i = 0; i < pixels; ++i, bgr += 3) {
        bgr[0] = m_blueTable[bgr[0]];
        bgr[1] = m_greenTable[bgr[1]];
        bgr[2] = m_redTable[bgr[2]];
    }
}

namespace {

// The quantisation of the dithering, computed once from its
// single-precision definition: for a value v of 0 to kQuantValues - 1 the
// level q = truncate(v × 31/255) (or × 63/255), clamped to the top level;
// values below 0 give 0, values above the table the top level. The error
// then is v − (q × 255 div top).
constexpr int kQuantValues = 1024;

// With top 31, the value 128 gives level 15 (15.56 cut), which stands for 15 × 255 div 31 = 123,
// so the error is 5.
struct Quantiser {
    uint8_t level[kQuantValues];
    int16_t value[64]; // q × 255 div top

    Quantiser(float scale, int top)
    {
        for (int v = 0; v < kQuantValues; ++v) {
            const float t = float(v) * scale;
            level[v] = uint8_t(t <= 0.0f ? 0 : (t >= float(top) ? top : int(t)));
        }
        // With top 31 only entries 0 to 31 are filled; quantise() gives no level above top, so the
        // rest are not read.
        for (int q = 0; q <= top; ++q)
            value[q] = int16_t(q * 255 / top);
        this->top = uint8_t(top);
    }
    // Carried errors can push v below 0 or above 255, so both ends are tested before the table is
    // indexed.
    int quantise(int v) const { return v <= 0 ? 0 : v >= kQuantValues ? top : level[v]; }
    uint8_t top = 0;
};

const Quantiser& quantiser5()
{
    static const Quantiser q(0.12156863f, 31); // 31 / 255 as a float
    return q;
}

const Quantiser& quantiser6()
{
    static const Quantiser q(0.24705882f, 63); // 63 / 255 as a float
    return q;
}

// Floyd–Steinberg error diffusion into top-down module pixels, the division
// by 16 deferred to the receiving pixel, in integers: every error and every
// sum of weighted errors is a whole number, so the single-precision
// definition gives exactly these values. `row(y)` is the y-th row from the
// top as blue, green, red bytes `step` apart; each byte passes through its
// channel's table on the way in.
template <typename Row>
void ditherRows(uint16_t* out, int width, int height, int step, Row row, const uint8_t* blueTable,
                const uint8_t* greenTable, const uint8_t* redTable)
{
    if (width <= 0 || height <= 0)
        return;
    // Columns -1 to width, three accumulators each (blue, green, red);
    // column c is at (c + 1) × 3.
    const size_t columns = size_t(width) + 2;
    // The extra column at each end takes the errors that edge pixels push outside the row. No
    // pixel uses them, and the inner loop needs no edge test.
    std::vector<int32_t> rowA(columns * 3, 0);
    std::vector<int32_t> rowB(columns * 3, 0);
    int32_t* current = rowA.data();
    int32_t* next = rowB.data();
    const Quantiser& q5 = quantiser5();
    const Quantiser& q6 = quantiser6();

    for (int y = 0; y < height; ++y) {
        const uint8_t* src = row(y);
        uint16_t* dst = out + qsizetype(width) * y;
        // Only columns -1 and 0 need clearing: each later column is first written by the
        // assignments to nxt[3] to nxt[5], before anything is added to it.
        for (int i = 0; i < 6; ++i)
            next[i] = 0;
        int32_t leftB = 0, leftG = 0, leftR = 0;
        int32_t* cur = current + 3;
        int32_t* nxt = next + 3;
        for (int x = 0; x < width; ++x, src += step, cur += 3, nxt += 3) {
            // Scaling the sample by 16 keeps the weights 7, 3, 5 and 1 whole until this one
            // division, which cuts towards zero. With an error of 5 from the left and none from
            // above, 128 becomes (2048 + 35) / 16 = 130.
            const int vB = (16 * blueTable[src[0]] + leftB + cur[0]) / 16;
            const int vG = (16 * greenTable[src[1]] + leftG + cur[1]) / 16;
            const int vR = (16 * redTable[src[2]] + leftR + cur[2]) / 16;
            const int qB = q5.quantise(vB);
            const int qG = q6.quantise(vG);
            const int qR = q5.quantise(vR);
            const int32_t eB = vB - q5.value[qB];
            const int32_t eG = vG - q6.value[qG];
            const int32_t eR = vR - q5.value[qR];
            // The pixel below right has weight 1 and is assigned, not added, which wipes what the
            // reused buffer still held from earlier rows.
            nxt[3] = eB;
            nxt[4] = eG;
            nxt[5] = eR;
            nxt[-3] += 3 * eB;
            nxt[-2] += 3 * eG;
            nxt[-1] += 3 * eR;
            nxt[0] += 5 * eB;
            nxt[1] += 5 * eG;
            nxt[2] += 5 * eR;
            leftB = 7 * eB;
            leftG = 7 * eG;
            leftR = 7 * eR;
            dst[x] = qToLittleEndian<quint16>(uint16_t(qB << 11 | qG << 5 | qR));
        }
        std::swap(current, next);
    }
}

// Lets dithering without gamma run through the same loop. The table is static, so the pointer
// stays valid after the return.
const uint8_t* identityTable()
{
    static const auto table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(i);
        return t;
    }();
    return table.data();
}

} // namespace

void CImageConverter::DitherToRgb565(uint16_t* out, const uint8_t* bgr, int width, int height, qsizetype stride,
                                     int step)
{
    const uint8_t* identity = identityTable();
    ditherRows(
        out, width, height, step, [bgr, stride](int y) { return bgr + stride * y; }, identity, identity, identity);
}

// Replaces the bitmap at the given path, which must already exist: a missing bitmap is an error
// and is not created from its companion.
int CImageConverter::RestoreFromJpegCompanion(const QString& bitmapPath)
{
    if (bitmapPath.isEmpty() || !QFileInfo::exists(bitmapPath))
        return fail(OutputTextOf(OutputText::FileDoesNotExist, {bitmapPath}));
    if (m_strIconsDir.isEmpty())
        return fail(OutputTextOf(OutputText::NoIconsFolderFor, {bitmapPath}));
    // The companion is looked for in the icons folder, not beside the bitmap; a title beginning
    // "DI0012 copy" leads to "DI0012.jpg".
    const QString companion = fw::FileIn(m_strIconsDir, FileTitleFromPath(bitmapPath).left(6) + QStringLiteral(".jpg"));
    QString error;
    const QImage image = fw::gfx::LoadImageFrame(companion, 0, &error);
    if (image.isNull())
        return fail(error);
    if (!fw::gfx::SaveImage(image, bitmapPath, fw::gfx::SaveFormat::Bmp, &error))
        return fail(error);
    return 1;
}

// Shared path of the undithered bitmap conversions, with at most one restore. The result counts
// the pixel bytes alone: a 32 × 32 icon returns 2048 although its file has 2054 bytes.
int CImageConverter::writeBitmap(const QString& source, const QString& destination, Layout layout, uint8_t frameCount,
                                 bool restoreCompanion)
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(UiTexts().Output(OutputText::NoSourceOrDestination));
    AcceptedBitmap bmp;
    QString error;
    BitmapStatus status = ReadAcceptedBitmap(source, bmp, &error);
    if (status == BitmapStatus::NotAccepted && restoreCompanion) {
        // Icons of another form may have their picture kept as a JPEG
        // beside them; the bitmap is made again from it and read afresh.
        if (!RestoreFromJpegCompanion(source))
            return fail(error + QStringLiteral("; ") + m_strLastError);
        status = ReadAcceptedBitmap(source, bmp, &error);
    }
    if (status != BitmapStatus::Ok)
        return fail(error);

    const int header = layout == Layout::Icon ? 6 : 0;
    const qsizetype count = qsizetype(bmp.width) * bmp.height;
    QByteArray out(header, '\0');
    if (layout == Layout::Icon) {
        auto* o = reinterpret_cast<uchar*>(out.data());
        // The size goes high byte first, so a width of 320 (0x0140) becomes 1, 64, while the
        // pixels that follow are low byte first.
        o[0] = uchar(bmp.width >> 8);
        o[1] = uchar(bmp.width);
        o[2] = uchar(bmp.height >> 8);
        o[3] = uchar(bmp.height);
        o[4] = 0;
        o[5] = frameCount >= 2 ? frameCount : 1;
    }
    out += PlainPixels(bmp);
    if (!writeWhole(destination, out, &error))
        return fail(error);
    return int(count * 2);
}

// Each channel loses its low bits without rounding: blue 255, green 128 and red 8 become 31, 32
// and 1, packed as 0xFC01.
QByteArray CImageConverter::PlainPixels(const AcceptedBitmap& bmp)
{
    QByteArray out(qsizetype(bmp.width) * bmp.height * 2, '\0');
    auto* pixels = reinterpret_cast<uchar*>(out.data());
    const int step = bmp.BytesPerPixel();
    for (int y = 0; y < bmp.height; ++y) {
        const uchar* row = bmp.TopDownRow(y);
        for (int x = 0; x < bmp.width; ++x, row += step)
            putPixel(pixels, qsizetype(y) * bmp.width + x, PackRgb565(row[0], row[1], row[2]));
    }
    return out;
}

// The tables are rebuilt at each call, so changed gains take effect at once and tables made
// earlier with BuildGammaTables are overwritten. A gain above 1 gives an exponent below 1 and
// brightens; a gain of 0 gives an infinite exponent and a black picture.
QByteArray CImageConverter::DitheredPixels(const AcceptedBitmap& bmp)
{
    BuildGammaTables(1.0f / m_fGainRed, 1.0f / m_fGainGreen, 1.0f / m_fGainBlue);
    // The gamma step and the dithering in one pass over the rows, top down,
    // straight into the output.
    QByteArray out(qsizetype(bmp.width) * bmp.height * 2, '\0');
    ditherRows(
        reinterpret_cast<uint16_t*>(out.data()), bmp.width, bmp.height, bmp.BytesPerPixel(),
        [&bmp](int y) { return bmp.TopDownRow(y); }, m_blueTable, m_greenTable, m_redTable);
    return out;
}

int CImageConverter::WriteIconFile(const QString& source, const QString& destination, uint8_t frameCount)
{
    return writeBitmap(source, destination, Layout::Icon, frameCount, true) ? 1 : 0;
}

int CImageConverter::WriteRawFrame(const QString& source, const QString& destination)
{
    return writeBitmap(source, destination, Layout::Raw, 0, true) ? 1 : 0;
}

int CImageConverter::ConvertPicture(const QString& source, const QString& destination)
{
    // Tested here as well because the dithered route does not pass through writeBitmap.
    if (source.isEmpty() || destination.isEmpty())
        return fail(UiTexts().Output(OutputText::NoSourceOrDestination));
    if (!m_bBackOptimization) {
        // Page pictures of another form are skipped, never restored.
        return writeBitmap(source, destination, Layout::Raw, 0, false) ? 1 : 0;
    }

    AcceptedBitmap bmp;
    QString error;
    if (ReadAcceptedBitmap(source, bmp, &error) != BitmapStatus::Ok)
        return fail(error);
    const QByteArray out = DitheredPixels(bmp);
    if (!writeWhole(destination, out, &error))
        return fail(error);
    return 1;
}

// The ".bmp" route demands the accepted form and may overwrite the source from its JPEG companion;
// the other route decodes whatever the loader can read and leaves the source alone. The comparison
// is case-sensitive, so "a.BMP" takes the second route.
int CImageConverter::ConvertFileToRgb565(const QString& source, const QString& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(UiTexts().Output(OutputText::NoSourceOrDestination));
    if (source.right(4) != QLatin1String(".bmp"))
        return ConvertImageToRgb565(source, destination);
    return writeBitmap(source, destination, Layout::Raw, 0, true);
}

// `put` writes exactly one pixel of `bytesPerPixel` bytes and the loop alone moves the output on.
// The lambdas passed in capture nothing, which lets them become plain function pointers.
int CImageConverter::convertImage(const QString& source, const QString& destination, int bytesPerPixel,
                                  void (*put)(uchar* out, QRgb pixel))
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(UiTexts().Output(OutputText::NoSourceOrDestination));
    QString error;
    const QImage image = loadRedrawn(source, &error);
    if (image.isNull())
        return fail(error);
    const int w = image.width();
    const int h = image.height();
    QByteArray out(qsizetype(w) * h * bytesPerPixel, '\0');
    auto* o = reinterpret_cast<uchar*>(out.data());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x, o += bytesPerPixel)
            put(o, line[x]);
    }
    if (!writeWhole(destination, out, &error))
        return fail(error);
    return int(out.size());
}

int CImageConverter::ConvertImageToRgb565(const QString& source, const QString& destination)
{
    return convertImage(source, destination, 2, [](uchar* o, QRgb c) {
        putPixel(o, 0, PackRgb565(uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c))));
    });
}

// Storing single bytes keeps the order in the file the same on any processor.
int CImageConverter::ConvertImageToRgba8888(const QString& source, const QString& destination)
{
    return convertImage(source, destination, 4, [](uchar* o, QRgb c) {
        o[0] = uchar(qRed(c));
        o[1] = uchar(qGreen(c));
        o[2] = uchar(qBlue(c));
        o[3] = uchar(qAlpha(c));
    });
}

int CImageConverter::CopyFileRaw(const QString& source, const QString& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(UiTexts().Output(OutputText::NoSourceOrDestination));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(OutputTextOf(OutputText::FileNotRead, {source, FailureReasonText(fw::ReadFailureReason(source))}));
    // Tested before reading, so an oversized file is not loaded; the limit also keeps the returned
    // count within an int.
    if (in.size() > kMaxWholeFile)
        return fail(OutputTextOf(OutputText::FileTooLargeBytes, {source, QString::number(in.size())}));
    const QByteArray bytes = in.readAll();
    QString error;
    if (!writeWhole(destination, bytes, &error))
        return fail(error);
    return int(bytes.size());
}

int CImageConverter::RedrawImageFile(const QString& source, const QString& destination, const QString& extension)
{
    if (source.isEmpty() || destination.isEmpty())
        return fail(UiTexts().Output(OutputText::NoSourceOrDestination));
    QString error;
    const QImage image = loadRedrawn(source, &error);
    if (image.isNull())
        return fail(error);
    if (!fw::gfx::SaveImage(image, destination, fw::gfx::SaveFormatForExtension(extension), &error))
        return fail(error);
    return 1;
}

namespace {

// Reads the frame files in order; a file that cannot be opened is passed
// over. `taken` gets the files whose bytes were read whole.
int16_t gatherFrames(const QStringList& sources, qint64 already, QByteArray& bytes, QStringList& taken,
                     QString& error)
{
    for (const QString& path : sources) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const qint64 length = in.size();
        if (length == 0) {
            error = OutputTextOf(OutputText::FileIsEmpty, {path});
            return -1;
        }
        // `already` is what the destination holds before these frames, so the limit applies to the
        // finished file: 300 MiB there, 150 MiB gathered and a 100 MiB frame make 550 MiB and stop
        // with -2.
        if (already + bytes.size() + length > kMaxWholeFile) {
            error = OutputTextOf(OutputText::FramesTooLargeTogether, {path, QString::number(length)});
            return -2;
        }
        const QByteArray data = in.readAll();
        // A short read keeps the frame out of both the output and `taken`, so its file is not
        // deleted.
        if (data.size() == length) {
            bytes += data;
            taken << path;
        }
    }
    return 0;
}

} // namespace

// `bytes` is what the destination begins with: nothing for a join, its present content for an
// append. Either way the file is written anew as a whole, and an error from gathering returns
// before any write or deletion.
int16_t CImageConverter::writeFrames(const QString& destination, const QStringList& sources, QByteArray bytes)
{
    QStringList taken;
    QString error;
    QByteArray added;
    const int16_t status = gatherFrames(sources, bytes.size(), added, taken, error);
    if (status != 0) {
        fail(error);
        return status;
    }
    bytes += added;
    if (!writeWhole(destination, bytes, &error)) {
        fail(error);
        return -1;
    }
    // Only now, with the destination complete, are the frames let go.
    for (const QString& path : taken)
        QFile::remove(path);
    return 0;
}

int16_t CImageConverter::JoinFrameFiles(const QString& destination, const QStringList& sources)
{
    if (destination.isEmpty() || sources.isEmpty()) {
        fail(UiTexts().Output(OutputText::NoDestinationOrFrames));
        return -1;
    }
    return writeFrames(destination, sources, QByteArray());
}

int16_t CImageConverter::AppendFrameFiles(const QString& destination, const QStringList& sources)
{
    if (destination.isEmpty() || sources.isEmpty()) {
        fail(UiTexts().Output(OutputText::NoDestinationOrFrames));
        return -1;
    }
    QFile existing(destination);
    if (!existing.open(QIODevice::ReadOnly)) {
        fail(OutputTextOf(OutputText::FileNotOpened, {destination, FailureReasonText(fw::ReadFailureReason(destination))}));
        return -1;
    }
    if (existing.size() > kMaxWholeFile) {
        fail(OutputTextOf(OutputText::FileTooLarge, {destination}));
        return -2;
    }
    return writeFrames(destination, sources, existing.readAll());
}

// Copies each pixel to its new index in a second buffer, since working in place would overwrite
// pixels not yet read. In a 3 × 2 picture turned by 90, the top right pixel (2, 0) goes to index
// (3 - 1 - 2) × 2 + 0 = 0, the new top left; by 270 the bottom left pixel goes there.
int RotateRgb565(uint8_t* buffer, qsizetype size, uint16_t width, uint16_t height, int angle)
{
    if (!buffer || width == 0 || height == 0)
        return 0;
    const qsizetype w = width;
    const qsizetype h = height;
    if (size < w * h * 2)
        return 0;
    if (angle == 0)
        return 1;
    if (angle != 90 && angle != 180 && angle != 270)
        return 0;
    // As long as the whole buffer and zeroed, so bytes past the picture come back as 0.
    std::vector<uint8_t> turned(size_t(size), 0);
    for (qsizetype y = 0; y < h; ++y) {
        for (qsizetype x = 0; x < w; ++x) {
            qsizetype to = 0;
            if (angle == 270)
                to = x * h + (h - 1 - y);
            else if (angle == 180)
                to = (h - 1 - y) * w + (w - 1 - x);
            else
                to = (w - 1 - x) * h + y;
            std::memcpy(turned.data() + to * 2, buffer + (y * w + x) * 2, 2);
        }
    }
    std::memcpy(buffer, turned.data(), size_t(size));
    return 1;
}
