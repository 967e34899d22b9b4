// The frames of animated GIFs whose images are disposed, as the frame reader
// gives them, against ImageMagick's coalesced frames of the same file, pixel
// by pixel: in each disposal mode (0 to 3), with and without a transparent
// colour, for GIFs written here from the format's tables (a full first
// image, then smaller ones) and for GIFs ImageMagick makes of pictures.
#include "fw/gfx/ImageIO.h"

#include "../resources/GifFixtures.h"
#include "TestSupport.h"

#include <QImage>

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace gif_frames_test {

using testsupport::haveProgram;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

constexpr int kW = 12, kH = 8;
constexpr int kClear = 3; // the transparent colour's index, where one is named
constexpr int kBackground = 1;

// A global colour table of four entries: black, red (the background
// colour), blue and green.
const std::array<QRgb, 4> kPalette{qRgb(0, 0, 0), qRgb(200, 40, 10), qRgb(10, 40, 200), qRgb(0, 255, 0)};

struct Image {
    int x, y, w, h;
    std::vector<int> indices;
};

// The first image covers the screen: black and green by turns, a clear
// (or green) column every third; then two of 3 x 3 in blue with a clear (or
// green) middle, one at the top left, one further down and right.
std::vector<Image> images()
{
    Image first{0, 0, kW, kH, {}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            first.indices.push_back(x % 3 == 2 ? kClear : (x + y) % 2 ? 0 : 2);
    const std::vector<int> block{2, 2, 2, 2, kClear, 2, 2, 2, 2};
    return {first, {1, 1, 3, 3, block}, {6, 3, 3, 3, block}};
}

void le16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8 & 0xFF));
}

// LZW with a minimum code size of 2 (clear code 4, end code 5, codes of 3
// bits); a clear code before every index keeps the table empty.
QByteArray lzw(const std::vector<int>& indices)
{
    std::vector<int> codes;
    for (int i : indices)
        codes.insert(codes.end(), {4, i});
    codes.push_back(5);
    return fixtures::packGifCodes(codes, 3);
}

// GIF89a: the screen with its global colour table and background index,
// then per image a graphic control extension (disposal in bits 2 to 4, the
// transparent colour flag, a delay, the transparent index), its
// descriptor (no local table, not interlaced) and data; the trailer.
QByteArray handWritten(int disposal, bool transparent)
{
    QByteArray g("GIF89a");
    le16(g, kW);
    le16(g, kH);
    g.append(char(0x81)); // a global colour table of 2^(1 + 1) entries
    g.append(char(kBackground));
    g.append('\0');
    for (QRgb c : kPalette)
        for (int channel : {qRed(c), qGreen(c), qBlue(c)})
            g.append(char(channel));
    for (const Image& image : images()) {
        for (int byte : {0x21, 0xF9, 4, disposal << 2 | (transparent ? 1 : 0), 10, 0, kClear, 0})
            g.append(char(byte));
        g.append('\x2C');
        le16(g, image.x);
        le16(g, image.y);
        le16(g, image.w);
        le16(g, image.h);
        g.append('\0');
        g.append('\x02');
        const QByteArray data = lzw(image.indices);
        g.append(char(data.size()));
        g += data;
        g.append('\0');
    }
    g.append('\x3B');
    return g;
}

// The pictures ImageMagick is given: an opaque first one, then two clear
// but for a 4 x 4 block each (opaque all over where `transparent` is false:
// the block on white).
std::vector<QImage> pictures(bool transparent)
{
    QImage first(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            first.setPixel(x, y, kPalette[size_t((x + 2 * y) % 3)]);
    std::vector<QImage> result{first};
    for (const QPoint at : {QPoint(1, 1), QPoint(7, 3)}) {
        QImage p(kW, kH, QImage::Format_ARGB32);
        p.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.setPixel(at.x() + x, at.y() + y, kPalette[2]);
        result.push_back(p);
    }
    return result;
}

const char* const kDisposeNames[] = {"Undefined", "None", "Background", "Previous"};

} // namespace

TEST(GifFrames, DisposedFramesAreWhatImageMagickCoalescesInEveryMode)
{
    if (!haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    TempFolder dir;
    int checked = 0;
    for (const bool byMagick : {false, true})
        for (int disposal = 0; disposal < 4; ++disposal)
            for (const bool transparent : {false, true}) {
                const std::string what = std::string(byMagick ? "made by ImageMagick" : "written by hand") +
                                         ", disposal " + std::to_string(disposal) +
                                         (transparent ? ", transparent" : ", opaque");
                const QString name = QStringLiteral("%1%2%3").arg(byMagick ? "m" : "h").arg(disposal).arg(transparent);
                const QString gif = dir.file(name + ".gif");
                if (byMagick) {
                    // convert -delay 10 f0.png -dispose <mode> f1.png f2.png out.gif
                    QStringList args{"-delay", "10"};
                    const std::vector<QImage> frames = pictures(transparent);
                    for (size_t k = 0; k < frames.size(); ++k) {
                        const QString png = dir.file(QStringLiteral("%1-%2.png").arg(name).arg(k));
                        ASSERT_TRUE(frames[k].save(png)) << what;
                        if (k == 1)
                            args << "-dispose" << kDisposeNames[disposal];
                        args << png;
                    }
                    args << gif;
                    const auto made = run("convert", args);
                    ASSERT_EQ(made.exitCode, 0) << what << ": " << made.err.toStdString();
                } else {
                    ASSERT_TRUE(writeFile(gif, handWritten(disposal, transparent))) << what;
                }
                const auto r = run("convert", {gif, "-coalesce", "rgba:-"});
                ASSERT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
                ASSERT_EQ(r.out.size(), 3 * kW * kH * 4) << what;

                fw::gfx::ImageFrameReader reader(gif);
                ASSERT_TRUE(reader.IsOk()) << what << ": " << reader.Error().toStdString();
                ASSERT_EQ(reader.FrameCount(), 3) << what;
                for (int k = 0; k < 3; ++k) {
                    const QImage frame = reader.Next().convertToFormat(QImage::Format_ARGB32);
                    ASSERT_EQ(frame.size(), QSize(kW, kH)) << what << ", frame " << k;
                    int wrong = 0;
                    std::string first;
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) {
                            const auto* px =
                                reinterpret_cast<const uchar*>(r.out.constData()) + ((k * kH + y) * kW + x) * 4;
                            const QRgb ours = frame.pixel(x, y);
                            // A clear pixel has no colour to compare.
                            const bool same = qAlpha(ours) == px[3] &&
                                              (px[3] == 0 || qRgb(qRed(ours), qGreen(ours), qBlue(ours)) ==
                                                                 qRgb(px[0], px[1], px[2]));
                            if (!same && wrong++ == 0)
                                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") ours " +
                                        QString::number(ours, 16).toStdString() + ", ImageMagick's rgba " +
                                        std::to_string(px[0]) + " " + std::to_string(px[1]) + " " +
                                        std::to_string(px[2]) + " " + std::to_string(px[3]);
                        }
                    EXPECT_EQ(wrong, 0) << what << ", frame " << k << ": first at " << first;
                }
                ++checked;
            }
    EXPECT_EQ(checked, 16);
}

} // namespace gif_frames_test
