// One table of BMP files, laid out from the format's tables (12-, 40-, 108-
// and 124-byte headers, 24 and 32 bits, bit fields with and without an
// alpha mask, rows top-down, files cut in their headers and in their
// pixels), through every path that takes a picture: the page's picture
// cache, the preview pane, the icon-library thumbnails, the compile's
// module picture converter, and the resolution converter as a picture and
// as a frame. Each path takes the same files at the same size with the same
// alpha, and refuses the same files for the same reason.
#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include "app/CImageViewDockable.h"
#include "app/core/CCorvaneApp.h"
#include "dialogs/CResolutionConverter.h"
#include "dialogs/CThumbnailLoader.h"
#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureCache.h"
#include "project/ProjectStamp.h"
#include "resources/ResourceTexts.h"
#include "resources/CImageConverter.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace picture_paths_test {

using fixtures::BmpFields;
using fixtures::bmpFile;
using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

constexpr int kWidth = 8, kHeight = 4;
// The left half (200, 40, 10) and opaque; the right half (10, 40, 200),
// its fourth byte 0: clear where that byte is the picture's alpha.
constexpr uint32_t kLeft = 0xFFC8280Au, kRight = 0x000A28C8u;
const QRgb kLeftColour = qRgb(200, 40, 10), kRightColour = qRgb(10, 40, 200);
// Their module pixels: blue in the top five bits, green in the middle six,
// red in the low five.
constexpr uint16_t kLeftCode = 0x0959, kRightCode = 0xC941;
// The preview's checkerboard at (6, 1): its light grey square.
const QRgb kBoard = qRgb(204, 204, 204);
const std::vector<uint32_t> kRgbMasks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};

std::vector<uint32_t> halves(bool fourthBytesZero = false)
{
    std::vector<uint32_t> px(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[size_t(y * kWidth + x)] = (x < kWidth / 2 ? kLeft : kRight) & (fourthBytesZero ? 0x00FFFFFFu : ~0u);
    return px;
}

QByteArray bmp(uint32_t headerSize, bool topDown, int bits, uint32_t compression = 0, uint32_t alphaMask = 0,
               bool fourthBytesZero = false, int rowsPresent = -1)
{
    BmpFields f;
    f.headerSize = headerSize;
    f.width = kWidth;
    f.height = topDown ? -kHeight : kHeight;
    f.bitCount = uint16_t(bits);
    f.compression = compression;
    if (compression == 3)
        f.masks = kRgbMasks;
    f.alphaMask = alphaMask;
    return bmpFile(f, halves(fourthBytesZero), rowsPresent);
}

struct Case {
    const char* what;
    QByteArray bytes;
    bool alpha;         // the right half is clear
    const char* reason; // null: a whole picture
};

const Case kCases[] = {
    {"a core header, 24 bits", bmp(12, false, 24), false, nullptr},
    {"a 40-byte header, 24 bits", bmp(40, false, 24), false, nullptr},
    {"a 40-byte header, 24 bits, top-down", bmp(40, true, 24), false, nullptr},
    {"a 40-byte header, 32 bits", bmp(40, false, 32), true, nullptr},
    {"a 40-byte header, 32 bits, every fourth byte 0", bmp(40, false, 32, 0, 0, true), false, nullptr},
    {"a 40-byte header, 32 bits, top-down", bmp(40, true, 32), true, nullptr},
    {"a 40-byte header, bit fields", bmp(40, false, 32, 3), true, nullptr},
    {"a 108-byte header, 24 bits", bmp(108, false, 24), false, nullptr},
    {"a 108-byte header, 32 bits", bmp(108, false, 32), true, nullptr},
    {"a 108-byte header, bit fields, an empty alpha mask", bmp(108, false, 32, 3), true, nullptr},
    {"a 108-byte header, bit fields and an alpha mask", bmp(108, false, 32, 3, 0xFF000000u), true, nullptr},
    {"a 124-byte header, 24 bits", bmp(124, false, 24), false, nullptr},
    {"a 124-byte header, bit fields, an empty alpha mask", bmp(124, false, 32, 3), true, nullptr},
    {"a 124-byte header, bit fields, an empty alpha mask, top-down", bmp(124, true, 32, 3), true, nullptr},
    {"a 124-byte header, bit fields and an alpha mask", bmp(124, false, 32, 3, 0xFF000000u), true, nullptr},
    {"a 124-byte header, bit fields and an alpha mask, top-down", bmp(124, true, 32, 3, 0xFF000000u), true, nullptr},
    {"a 40-byte header cut at 40 bytes", bmp(40, false, 24).left(40), false, "it ends within its headers"},
    {"a 108-byte header cut at 100 bytes", bmp(108, false, 32, 3).left(100), false, "it ends within its headers"},
    {"the masks after a 40-byte header cut", bmp(40, false, 32, 3).left(60), false, "it ends within its headers"},
    {"a core header, cut in its headers", bmp(12, false, 24).left(20), false, "it ends within its headers"},
    {"a 24-bit file one byte short", bmp(40, false, 24).chopped(1), false,
     "it ends before the last row of its pixels"},
    {"a 124-byte header, bit fields, a row short", bmp(124, false, 32, 3, 0, false, 3), false,
     "it ends before the last row of its pixels"},
    {"a top-down file a row short", bmp(40, true, 32, 0, 0, false, 3), false,
     "it ends before the last row of its pixels"},
    {"a core header, a row short", bmp(12, false, 24, 0, 0, false, 3), false,
     "it ends before the last row of its pixels"},
};

QRgb rgbOf(QRgb pixel) { return pixel | 0xFF000000u; }

uint16_t codeAt(const QByteArray& modulePixels, int index)
{
    return uint16_t(uint8_t(modulePixels[2 * index]) | uint8_t(modulePixels[2 * index + 1]) << 8);
}

CResolutionConverter sameSize()
{
    ResolutionConversionPlan plan;
    plan.projectVersion = plan.newProjectVersion = stamp::kCurrent;
    return CResolutionConverter(plan);
}

// What the editor shows of a picture file: its size, the colour of its top
// left pixel, and the alpha of its clear half.
void expectShownAsTheSource(const QString& path, bool alpha)
{
    QString why;
    const QImage shown = CImageViewDockable::LoadPicture(path, &why);
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight)) << why.toStdString();
    EXPECT_EQ(shown.pixel(0, 0), kLeftColour);
    EXPECT_EQ(rgbOf(shown.pixel(kWidth - 1, kHeight - 1)), kRightColour);
    EXPECT_EQ(qAlpha(shown.pixel(kWidth - 1, kHeight - 1)), alpha ? 0 : 255);
}

// An outside reader's size and colours of a picture file, as "w h r,g,b
// r,g,b" of its top left and bottom right pixels (their colour channels as
// stored: the outside reader's alpha of 32-bit bitmaps is a guess of its
// own).
QString outsideReading(const QString& path)
{
    const QString channel = QStringLiteral("%[fx:int(255*p{%1}.%2+0.5)]");
    QString format = QStringLiteral("%w %h");
    for (const char* at : {"0,0", "7,3"})
        format += QStringLiteral(" ") + channel.arg(at, "r") + ',' + channel.arg(at, "g") + ',' + channel.arg(at, "b");
    const auto r = run("convert", {path, "-alpha", "off", "-format", format, "info:"});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QString::fromUtf8(r.err);
}

} // namespace

TEST(PicturePaths, EveryPathTakesTheSameBitmapsAndRefusesTheSameForTheSameReason)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    const bool magick = haveProgram("convert");
    TempFolder dir;
    // The preview shows a whole picture first: a refused one leaves the
    // last picture shown.
    CImageViewDockable pane(QStringLiteral("Preview"));
    const QString shownFirst = dir.file("first.bmp");
    ASSERT_TRUE(writeFile(shownFirst, bmp(40, false, 24)));
    pane.ShowImage(shownFirst);
    ASSERT_EQ(pane.ComposedImage().size(), QSize(kWidth, kHeight));

    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new name for each, as the pictures' caches know them by path.
        const QString path = dir.file(QStringLiteral("DI%1-picture.bmp").arg(++n, 4, 10, QChar('0')));
        ASSERT_TRUE(writeFile(path, c.bytes));
        const QString icon = dir.file(QStringLiteral("icon%1.bin").arg(n));
        const QString page = dir.file(QStringLiteral("page%1.bin").arg(n));
        const QString asPicture = dir.file(QStringLiteral("picture%1.bmp").arg(n));
        const QString asFrame = dir.file(QStringLiteral("frame%1.bmp").arg(n));
        CImageConverter compile;
        QString pageWhy, previewWhy, thumbnailWhy, pictureWhy, frameWhy;
        QSize thumbnailOf;
        const QImage cached = fw::gfx::CachedPicture(path);
        fw::gfx::LoadImageFrame(path, 0, &pageWhy);
        const QImage shownBefore = pane.ComposedImage();
        pane.ShowImage(path);
        const QImage preview = CImageViewDockable::LoadPicture(path, &previewWhy);
        const QImage thumbnail = CThumbnailLoader::MakeThumbnail(path, &thumbnailOf, &thumbnailWhy);
        const int iconWritten = compile.WriteIconFile(path, icon, 0);
        const QString iconWhy = compile.LastError();
        const int pageWritten = compile.ConvertPicture(path, page);
        const QString pagePictureWhy = compile.LastError();
        const bool picture = sameSize().ConvertPicture(path, asPicture, QSize(), false, &pictureWhy);
        const bool frame = sameSize().ConvertPicture(path, asFrame, QSize(), true, &frameWhy);

        if (c.reason) {
            const QString refusal = "\"" + path + "\" does not load: " + c.reason;
            EXPECT_TRUE(cached.isNull());
            EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
            EXPECT_EQ(pageWhy, refusal);
            EXPECT_TRUE(pane.ComposedImage() == shownBefore) << "the preview keeps its last picture";
            EXPECT_TRUE(preview.isNull());
            EXPECT_EQ(previewWhy, refusal);
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_EQ(thumbnailWhy, refusal);
            EXPECT_EQ(iconWritten, 0);
            EXPECT_EQ(iconWhy, refusal);
            EXPECT_EQ(pageWritten, 0);
            EXPECT_EQ(pagePictureWhy, refusal);
            EXPECT_FALSE(picture);
            EXPECT_EQ(pictureWhy, refusal);
            EXPECT_FALSE(frame);
            EXPECT_EQ(frameWhy, refusal);
            for (const QString& made : {icon, page, asPicture, asFrame})
                EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
            continue;
        }

        // An outside reader takes the fixture for what it is.
        if (magick)
            EXPECT_EQ(outsideReading(path), "8 4 200,40,10 10,40,200");

        // The page: the picture's colours (the module shows no alpha of a
        // bitmap) and its size, for the drawing and for the element's size.
        ASSERT_EQ(cached.size(), QSize(kWidth, kHeight)) << pageWhy.toStdString();
        EXPECT_EQ(rgbOf(cached.pixel(0, 0)), kLeftColour);
        EXPECT_EQ(rgbOf(cached.pixel(kWidth - 1, kHeight - 1)), kRightColour);
        EXPECT_EQ(fw::gfx::CachedPictureSize(path), QSize(kWidth, kHeight));

        // The preview: the clear half shows the checkerboard.
        const QImage composed = pane.ComposedImage();
        ASSERT_EQ(composed.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(composed.pixel(1, 1), kLeftColour);
        EXPECT_EQ(composed.pixel(6, 1), c.alpha ? kBoard : kRightColour);
        expectShownAsTheSource(path, c.alpha);

        // The thumbnail: the picture's size, its clear half clear.
        ASSERT_FALSE(thumbnail.isNull()) << thumbnailWhy.toStdString();
        EXPECT_EQ(thumbnailOf, QSize(kWidth, kHeight));
        EXPECT_EQ(qAlpha(thumbnail.pixel(10, 17)), 255);
        EXPECT_EQ(qAlpha(thumbnail.pixel(60, 17)), c.alpha ? 0 : 255);

        // The compile: the icon file's size and the module pixels of the
        // colours, rows from the top; the page picture the same pixels.
        ASSERT_EQ(iconWritten, 1) << iconWhy.toStdString();
        const QByteArray iconFile = readFile(icon);
        ASSERT_EQ(iconFile.size(), 6 + kWidth * kHeight * 2);
        EXPECT_EQ(iconFile.left(6), QByteArray("\x00\x08\x00\x04\x00\x01", 6));
        EXPECT_EQ(codeAt(iconFile.mid(6), 0), kLeftCode);
        EXPECT_EQ(codeAt(iconFile.mid(6), kWidth * kHeight - 1), kRightCode);
        ASSERT_EQ(pageWritten, 1) << pagePictureWhy.toStdString();
        EXPECT_EQ(readFile(page), iconFile.mid(6));

        // The resolution converter, as a picture and as a frame: the editor
        // shows the copy as it showed the source, an outside reader reads
        // the same, and the compile makes the same module pixels of it.
        ASSERT_TRUE(picture) << pictureWhy.toStdString();
        ASSERT_TRUE(frame) << frameWhy.toStdString();
        for (const QString& copy : {asPicture, asFrame}) {
            SCOPED_TRACE(copy.toStdString());
            expectShownAsTheSource(copy, c.alpha);
            if (magick)
                EXPECT_EQ(outsideReading(copy), "8 4 200,40,10 10,40,200");
            CImageConverter again;
            const QString recompiled = dir.file("again.bin");
            ASSERT_EQ(again.WriteIconFile(copy, recompiled, 0), 1) << again.LastError().toStdString();
            EXPECT_EQ(readFile(recompiled), iconFile);
            // Written bottom-up, as the module picture converter reads it.
            EXPECT_FALSE(fw::gfx::ReadBmpHeader(copy).topDown);
        }
    }
}

// A JPEG or GIF cut in its pixel data is decoded with made-up rows for what
// it lacks: every path refuses it, as a bitmap cut short, for the same
// reason (the page, the preview, the thumbnails, the importers and the
// resolution converter); a whole one is taken at its size. The files are an
// outside encoder's: baseline and progressive JPEG, a GIF of one frame and
// one of two.
TEST(PicturePaths, AJpegOrGifCutShortIsRefusedOnEveryPathForTheSameReason)
{
    if (!haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    TempFolder dir;
    QByteArray baseline, progressive;
    for (auto [interlace, bytes] : {std::pair{"none", &baseline}, std::pair{"JPEG", &progressive}}) {
        const QString made = dir.file(QStringLiteral("made-%1.jpg").arg(interlace));
        const auto r = run("convert", {"-seed", "7", "-size", "64x32", "plasma:fractal", "-quality", "90",
                                       "-interlace", interlace, made});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        *bytes = readFile(made);
        ASSERT_GT(bytes->size(), 1500) << "most of it the scans' data";
    }
    QByteArray gif, animated;
    for (auto [frames, bytes] : {std::pair{1, &gif}, std::pair{2, &animated}}) {
        const QString made = dir.file(QStringLiteral("made-%1.gif").arg(frames));
        QStringList arguments{"-seed", "7", "-size", "64x32", "plasma:fractal"};
        if (frames == 2)
            arguments << "-size" << "64x32" << "plasma:fractal" << "-delay" << "10";
        const auto r = run("convert", arguments << made);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        *bytes = readFile(made);
        ASSERT_GT(bytes->size(), 1500) << "most of it the image's data";
        ASSERT_TRUE(bytes->endsWith(';')) << "the trailer";
    }
    const QString cutPixels = "it ends before the last row of its pixels";
    const struct {
        const char* what;
        QByteArray bytes;
        bool cut;
        const char* extension = "jpg";
    } cases[] = {
        {"a whole baseline JPEG", baseline, false},
        {"a whole progressive JPEG", progressive, false},
        {"a whole JPEG with bytes after its end", baseline + QByteArray(16, '\0'), false},
        {"a baseline JPEG cut in its scan", baseline.left(baseline.size() * 3 / 4), true},
        {"a progressive JPEG cut in its scans", progressive.left(progressive.size() * 3 / 4), true},
        {"a JPEG without its end marker", baseline.chopped(2), true},
        {"a whole GIF", gif, false, "gif"},
        {"a whole GIF of two frames", animated, false, "gif"},
        {"a GIF without its trailer", gif.chopped(1), false, "gif"},
        {"a GIF cut in its image's data", gif.left(gif.size() * 3 / 4), true, "gif"},
        {"a GIF of two frames cut in the second", animated.left(animated.size() * 7 / 8), true, "gif"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            dir.file(QStringLiteral("DI%1-picture.%2").arg(++n, 4, 10, QChar('0')).arg(c.extension));
        ASSERT_TRUE(writeFile(path, c.bytes));
        QString pageWhy, previewWhy, thumbnailWhy;
        QSize thumbnailOf;
        const QImage page = fw::gfx::LoadImageFrame(path, 0, &pageWhy);
        const QImage cached = fw::gfx::CachedPicture(path);
        const QImage preview = CImageViewDockable::LoadPicture(path, &previewWhy);
        const QImage thumbnail = CThumbnailLoader::MakeThumbnail(path, &thumbnailOf, &thumbnailWhy);
        fw::gfx::ImageFrameReader reader(path);
        const QImage first = reader.Next();
        const QString converted = dir.file(QStringLiteral("converted%1.jpg").arg(n));
        QString convertedWhy;
        const bool convertedOk =
            sameSize().ConvertPicture(path, converted, QSize(), false, &convertedWhy, fw::gfx::SaveFormat::Jpeg);
        if (c.cut) {
            const QString refusal = "\"" + path + "\" does not load: " + cutPixels;
            EXPECT_TRUE(page.isNull());
            EXPECT_EQ(pageWhy, refusal);
            EXPECT_TRUE(cached.isNull());
            EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
            EXPECT_TRUE(preview.isNull());
            EXPECT_EQ(previewWhy, refusal);
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_EQ(thumbnailWhy, refusal);
            EXPECT_TRUE(IsCutShortPicture(path, first)) << "the importers refuse it";
            EXPECT_FALSE(convertedOk);
            EXPECT_EQ(convertedWhy, refusal);
            EXPECT_FALSE(QFileInfo::exists(converted));
            continue;
        }
        EXPECT_EQ(page.size(), QSize(64, 32)) << pageWhy.toStdString();
        EXPECT_EQ(cached.size(), QSize(64, 32));
        EXPECT_EQ(fw::gfx::CachedPictureSize(path), QSize(64, 32));
        EXPECT_EQ(preview.size(), QSize(64, 32)) << previewWhy.toStdString();
        EXPECT_FALSE(thumbnail.isNull()) << thumbnailWhy.toStdString();
        EXPECT_EQ(thumbnailOf, QSize(64, 32));
        EXPECT_FALSE(IsCutShortPicture(path, first));
        ASSERT_TRUE(convertedOk) << convertedWhy.toStdString();
        EXPECT_EQ(fw::gfx::LoadImageFrame(converted, 0).size(), QSize(64, 32));
    }
}

} // namespace picture_paths_test
