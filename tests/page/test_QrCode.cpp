// QR symbols: the bitmap layout the rules give, and every version and scale
// read back by an outside decoder (zbarimg).
#include "page/QrCode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include <vector>

namespace qr_code_test {

namespace {

constexpr size_t kBuffer = 0x100000;

struct Rendered {
    QrBitmap record;
    std::vector<uint8_t> bits = std::vector<uint8_t>(kBuffer, 0);
};

void render(Rendered& r, QByteArray text, int scale, int version)
{
    r.record.bits = r.bits.data();
    r.record.capacity = r.bits.size();
    text.append('\0');
    MakeQrBitmap(text.data(), int(text.size()), r.record, scale, version);
}

bool light(const Rendered& r, int x, int y)
{
    return (r.bits[size_t(y) * size_t(r.record.stride) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

// The bitmap as a picture, with a wider quiet zone and enlarged for the
// decoder's sake (the symbol's own margin is one module).
QImage toPicture(const Rendered& r, int quiet, int enlarge)
{
    const int side = (r.record.width + 2 * quiet) * enlarge;
    QImage img(side, side, QImage::Format_Grayscale8);
    img.fill(255);
    for (int y = 0; y < r.record.height; ++y)
        for (int x = 0; x < r.record.width; ++x)
            if (!light(r, x, y))
                for (int dy = 0; dy < enlarge; ++dy)
                    for (int dx = 0; dx < enlarge; ++dx)
                        img.setPixel((x + quiet) * enlarge + dx, (y + quiet) * enlarge + dy, qRgb(0, 0, 0));
    return img;
}

QByteArray textOf(int bytes)
{
    QByteArray t;
    for (int i = 0; i < bytes; ++i)
        t.append(char('A' + i % 26));
    return t;
}

} // namespace

TEST(QrCode, VersionThreeAtScaleFourLayout)
{
    Rendered r;
    render(r, "hello", 4, 3);
    EXPECT_EQ(r.record.width, 124);
    EXPECT_EQ(r.record.height, 124);
    EXPECT_EQ(r.record.stride, 16);
    // 1984 bytes of bits; nothing after them.
    for (size_t i = 16 * 124; i < 16 * 124 + 64; ++i)
        ASSERT_EQ(r.bits[i], 0) << i;
    for (int row : {0, 1, 2, 3, 120, 121, 122, 123})
        for (int b = 0; b < 16; ++b)
            ASSERT_EQ(r.bits[size_t(row * 16 + b)], 0xFF) << row << ":" << b;
    // Row 4 starts the finder pattern: margin light, then dark modules.
    EXPECT_TRUE(light(r, 3, 4));
    EXPECT_FALSE(light(r, 4, 4));
    // Padding after the 124 pixels up to 128 is light.
    for (int y = 0; y < 124; ++y)
        for (int x = 124; x < 128; ++x)
            ASSERT_TRUE(light(r, x, y));
}

TEST(QrCode, ScaleThreeDarkFirstModuleAndScaleOne)
{
    Rendered r;
    render(r, "x", 3, 3);
    // Row 3 is the first module row; the finder's dark modules clear bits
    // 4, 3 and 2 of byte 0 (the margin keeps bits 7 to 5).
    EXPECT_EQ(r.bits[size_t(3 * r.record.stride)] & 0xFC, 0xE0);
    Rendered one;
    render(one, "x", 1, 3);
    EXPECT_EQ(one.record.width, 31);
    EXPECT_EQ(one.record.stride, 4);
    EXPECT_TRUE(light(one, 0, 1));
    EXPECT_FALSE(light(one, 1, 1));
    EXPECT_TRUE(light(one, 31, 1)); // padding bit
}

TEST(QrCode, VersionTableAndTextCut)
{
    struct Case {
        int asked, used, capacity;
    };
    for (const Case c : {Case{3, 3, 53}, Case{5, 5, 106}, Case{7, 7, 154}, Case{14, 14, 458}, Case{23, 23, 1091},
                         Case{4, 7, 154}, Case{8, 7, 154}, Case{1, 7, 154}, Case{0, 7, 154}, Case{-1, 7, 154}}) {
        EXPECT_EQ(QrVersionUsed(c.asked), c.used) << c.asked;
        EXPECT_EQ(QrTextCapacity(c.asked), c.capacity) << c.asked;
    }
    QByteArray t = textOf(54);
    t.append('\0');
    Rendered r;
    r.record.bits = r.bits.data();
    r.record.capacity = r.bits.size();
    MakeQrBitmap(t.data(), int(t.size()), r.record, 2, 3);
    EXPECT_EQ(t[53], '\0');
    EXPECT_EQ(r.record.width, (29 + 2) * 2); // still fits version 3
    QByteArray exact = textOf(53);
    exact.append('\0');
    MakeQrBitmap(exact.data(), int(exact.size()), r.record, 2, 3);
    EXPECT_EQ(exact[52], 'A' + 52 % 26);
}

TEST(QrCode, OversizedBitmapIsRefused)
{
    // Version 23 (109 modules) at scale 30 would need more than 1 MiB.
    Rendered r;
    render(r, "big", 30, 23);
    EXPECT_EQ(r.record.width, 0);
    EXPECT_EQ(r.record.stride, 0);
    for (uint8_t b : r.bits)
        ASSERT_EQ(b, 0);
    // No buffer at all: untouched.
    QrBitmap none;
    QByteArray t("a");
    t.append('\0');
    MakeQrBitmap(t.data(), 2, none, 2, 3);
    EXPECT_EQ(none.width, 0);
    // An empty text encodes nothing.
    Rendered empty;
    QByteArray z(1, '\0');
    MakeQrBitmap(z.data(), 0, empty.record, 2, 3);
    EXPECT_EQ(empty.record.width, 0);
}

TEST(QrCode, EverySymbolDecodesBackToItsText)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
    testsupport::TempFolder dir;
    for (int version : {3, 5, 7, 14, 23}) {
        for (int scale : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " scale " << scale);
            // A text as long as the version holds, bytes of every kind.
            QByteArray text = textOf(QrTextCapacity(version) - 3) + "#1/";
            Rendered r;
            render(r, text, scale, version);
            ASSERT_GT(r.record.width, 0);
            const QString file = dir.file(QStringLiteral("qr_%1_%2.png").arg(version).arg(scale));
            ASSERT_TRUE(toPicture(r, 4, scale < 3 ? 4 / scale : 1).save(file));
            const testsupport::ProcessResult res = testsupport::run(zbarimg, {"--raw", "-q", file});
            ASSERT_EQ(res.exitCode, 0) << res.err.constData();
            EXPECT_EQ(res.out.trimmed(), text);
        }
    }
}

} // namespace qr_code_test
