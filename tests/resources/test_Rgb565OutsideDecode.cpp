// The module pixels checked by tools no one here wrote: ffmpeg decodes the
// raw 5-6-5 data (blue in the top bits, little-endian: its "bgr565le"), and
// ImageMagick decodes and turns the source bitmaps.
#include "resources/CImageConverter.h"

#include "BitmapFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace rgb565_outside_decode_test {

using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Red, green, blue bytes, rows top-down.
QByteArray ffmpegDecode565(const QString& raw, int w, int h)
{
    // Raw data has no header, so the pixel format and size must be given before -i, where they
    // apply to the input; the final "-" sends the pixels to standard output.
    const auto r = run("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgr565le", "-s",
                                  QStringLiteral("%1x%2").arg(w).arg(h), "-i", raw, "-f", "rawvideo", "-pix_fmt",
                                  "rgb24", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out;
}

// The operations go after the picture and before the output, so they act on the decoded image;
// with none, the result is the plain picture at three bytes a pixel.
QByteArray magickRgb(const QString& picture, const QStringList& operations)
{
    QStringList args{picture};
    args << operations << "-depth" << "8" << "rgb:-";
    const auto r = run("convert", args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out;
}

// 8-bit channels cut to the 5, 6, 5 bits the module keeps.
QByteArray quantize(const QByteArray& rgb)
{
    QByteArray q(rgb.size(), '\0');
    // Index 1 of each triple is green and loses two bits, red and blue lose three: 255 becomes 63
    // in green and 31 in the others. Applied to both sides, this drops the low bits that the 5-6-5
    // form cannot hold.
    for (qsizetype i = 0; i < rgb.size(); ++i)
        q[i] = char(uchar(rgb[i]) >> (i % 3 == 1 ? 2 : 3));
    return q;
}

bool haveTools()
{
    return testsupport::haveProgram("ffmpeg") && testsupport::haveProgram("convert");
}

} // namespace

TEST(Rgb565OutsideDecode, PlainConversionMatchesAnIndependentDecode)
{
    if (!haveTools())
        GTEST_SKIP() << "ffmpeg and ImageMagick's convert are needed";
    struct Case {
        int w, h, bits;
    };
    // BMP rows are padded to four bytes: 37 pixels at 24 bits take 111 bytes plus one, while 64
    // pixels at 24 bits or 37 at 32 bits need none.
    const Case cases[] = {{1, 1, 24}, {3, 5, 24}, {37, 23, 24}, {37, 23, 32}, {64, 16, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2x%3").arg(c.w).arg(c.h).arg(c.bits).toStdString());
        TempFolder dir;
        writeFile(dir.file("src.bmp"), fixtures::bmpFile(c.w, c.h, c.bits, fixtures::gradient(c.w, c.h)));
        CImageConverter conv;
        ASSERT_EQ(conv.ConvertPicture(dir.file("src.bmp"), dir.file("DP0000.bin")), 1);
        const QByteArray decoded = ffmpegDecode565(dir.file("DP0000.bin"), c.w, c.h);
        const QByteArray source = magickRgb(dir.file("src.bmp"), {});
        ASSERT_EQ(decoded.size(), c.w * c.h * 3);
        ASSERT_EQ(source.size(), c.w * c.h * 3);
        EXPECT_EQ(quantize(decoded), quantize(source));
    }
}

TEST(Rgb565OutsideDecode, RotationMatchesImageMagick)
{
    if (!haveTools())
        GTEST_SKIP() << "ffmpeg and ImageMagick's convert are needed";
    // Unequal sides make a quarter turn change the picture's shape.
    const int w = 37;
    const int h = 23;
    TempFolder dir;
    writeFile(dir.file("src.bmp"), fixtures::bmpFile(w, h, 24, fixtures::gradient(w, h)));
    CImageConverter conv;
    ASSERT_EQ(conv.ConvertPicture(dir.file("src.bmp"), dir.file("DP0000.bin")), 1);
    const QByteArray pixels = readFile(dir.file("DP0000.bin"));
    struct Case {
        int angle;         // ours
        const char* magick; // ImageMagick's clockwise degrees for the same turn
    };
    // Each pair adds up to 360, so the module's angles run counter-clockwise.
    const Case cases[] = {{270, "90"}, {180, "180"}, {90, "270"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The rotation works in place, so each case starts from a fresh copy of the unturned
        // pixels.
        QByteArray turned = pixels;
        ASSERT_EQ(RotateRgb565(reinterpret_cast<uint8_t*>(turned.data()), turned.size(), w, h, c.angle), 1);
        writeFile(dir.file("turned.bin"), turned);
        // A quarter turn makes 37x23 into 23x37. The byte count is the same either way, so only
        // the pixel comparison would show a wrong order here.
        const bool swap = c.angle != 180;
        const QByteArray decoded = ffmpegDecode565(dir.file("turned.bin"), swap ? h : w, swap ? w : h);
        const QByteArray expected = magickRgb(dir.file("src.bmp"), {"-rotate", c.magick});
        ASSERT_EQ(expected.size(), w * h * 3);
        EXPECT_EQ(quantize(decoded), quantize(expected));
    }
}

} // namespace rgb565_outside_decode_test
