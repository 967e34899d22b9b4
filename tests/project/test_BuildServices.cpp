// What the project offers the compile: the output size estimates, the
// number-text check, the option lists, the compile's picture and icon
// lists, the icon-number reservation, the turn of page pictures (checked
// against ffmpeg and ImageMagick) and the password digest (against
// sha1sum).
#include "app/core/CCorvaneApp.h"
#include "fw/gfx/ImageIO.h"
#include "project/CProjectManager.h"
#include "project/Sha1Hex.h"
#include "resources/CImageConverter.h"

#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>

#include <array>

#include <gtest/gtest.h>

namespace build_services_test {

using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Every test gets a fresh project named Demo in a temporary folder, opened in the application's
// own project manager. That manager outlives the test, so TearDown also puts back the rotation and
// display mode that tests change; a further global setting changed by a test has to be restored
// there too.
class BuildServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
        p.m_nRotation = 0;
    }
    void TearDown() override
    {
        p.DeleteWorkingCopy();
        p.Reset();
        p.m_nRotation = 0;
        p.g_VpDisplayMode = kVpDisplayHex;
    }
    // Writes one file per size, named f0.bin, f1.bin and so on. The numbering restarts with each
    // call, so a second call on the same folder overwrites files instead of adding to them.
    void makeFiles(const QString& folder, std::initializer_list<int> sizes)
    {
        int i = 0;
        for (const int size : sizes)
            ASSERT_TRUE(writeFile(folder + QStringLiteral("f%1.bin").arg(i++), QByteArray(size, 'x')));
    }

    TempFolder tmp;
    CProjectManager& p = theApp.m_projectManager;
};

struct Options : COptionPropertyTarget {
    void AddOption(const QString& text) override { texts << text; }
    QStringList texts;
};

struct Combo : COptionComboTarget {
    void AddString(const QString& text) override { items << text; }
    void SetCurSel(int index) override { selected = index; }
    QStringList items;
    int selected = -1;
};

} // namespace

// Two measures are checked: the output sizes count whole clusters of 2048 bytes plus directory
// space, also in steps of 2048, while GetFolderSize adds up the plain file lengths.
TEST_F(BuildServicesTest, OutputSizeCountsClustersAndDirectoryEntries)
{
    const QString kdrv = p.GetModuleOutputDir();
    EXPECT_EQ(p.GetModuleOutputSize(), 0u) << "empty folder";
    makeFiles(kdrv, {0});
    EXPECT_EQ(p.GetModuleOutputSize(), 2048u) << "a file of 0 bytes takes only its directory entry";
    QDir(kdrv).removeRecursively();
    // 1, 2048 and 2049 bytes take 1, 1 and 2 clusters, together 8192 bytes; one more cluster for
    // the three directory entries gives 10240.
    makeFiles(p.GetModuleOutputDir(), {1, 2048, 2049});
    EXPECT_EQ(p.GetModuleOutputSize(), 10240u);
    EXPECT_EQ(CProjectManager::GetFolderSize(kdrv), 1u + 2048 + 2049);

    const QString fonts = p.GetOutputFontDir();
    // 65 files of one byte take 65 clusters, 133120 bytes. The expected 137216 leaves 4096 for the
    // directory, so 65 entries need two clusters where three needed one.
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(writeFile(fonts + QStringLiteral("g%1.bin").arg(i), "x"));
    EXPECT_EQ(p.GetFontOutputSize(), 137216u);
    ASSERT_TRUE(QDir(fonts).mkdir("sub"));
    ASSERT_TRUE(writeFile(fonts + "sub/big.bin", QByteArray(5000, 'y')));
    EXPECT_EQ(p.GetFontOutputSize(), 137216u) << "a subfolder adds nothing";
    EXPECT_EQ(CProjectManager::GetFolderSize(fonts), 65u);
    EXPECT_EQ(CProjectManager::GetFolderSize(tmp.path() + "missing/"), 0u);
}

TEST(BuildServices, IsNumberText)
{
    // Accepted is one optional leading minus followed by ASCII digits or by nothing, so a lone
    // minus passes while the empty text does not. A plus, a space, a point, a letter or a later
    // minus makes the text fail.
    const std::pair<const char*, int> cases[] = {{"", 0},   {"0", 1},   {"123", 1},  {"-5", 1},  {"-", 1},
                                                 {"12-3", 0}, {"--1", 0}, {"+5", 0},   {" 5", 0},  {"5 ", 0},
                                                 {"1.5", 0},  {"-0", 1},  {"0x1", 0}};
    for (const auto& [text, result] : cases)
        EXPECT_EQ(CProjectManager::IsNumberText(QString::fromLatin1(text)), result) << text;
    EXPECT_EQ(CProjectManager::IsNumberText(QStringLiteral("١٢")), 0) << "digits of another script";
}

TEST_F(BuildServicesTest, OptionListsAreSortedByKeyEqualKeysKeepTheirOrder)
{
    QList<CAddress*> vps;
    // Addresses ending in 10, 02 and 04 go in and must come out as 02, 04, 10 in both display
    // modes, so the order comes from the address and not from insertion.
    CAddress a(0x080010, "0x080010 sixteen"), b(0x080002, "0x080002 two"), c(0x080004, "0x080004 four");
    vps << &a << &b << &c;
    Options hexForm;
    p.FillVpOptions(vps, hexForm);
    EXPECT_EQ(hexForm.texts, (QStringList{"0x080002 two", "0x080004 four", "0x080010 sixteen"}));
    p.g_VpDisplayMode = kVpDisplayArea;
    Options areaForm;
    p.FillVpOptions(vps, areaForm);
    EXPECT_EQ(areaForm.texts, (QStringList{b.GetDisplayName(), c.GetDisplayName(), a.GetDisplayName()}));

    // Two units share the number 1. Their order in the list passed in decides which comes first,
    // so the sort has to be stable; u1 with 5 moves from first to last.
    CUnit u1, u2, u3;
    u1.m_nId = 5, u1.m_strName = "five";
    u2.m_nId = 1, u2.m_strName = "one-first";
    u3.m_nId = 1, u3.m_strName = "one-second";
    Options units;
    p.FillUnitOptions({&u1, &u2, &u3}, units);
    EXPECT_EQ(units.texts, (QStringList{"one-first", "one-second", "five"}));
    Options none;
    p.FillUnitOptions({}, none);
    EXPECT_TRUE(none.texts.isEmpty());
}

TEST_F(BuildServicesTest, UnitNameOptionsSelectThePageOfTheCurrentText)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(p.NewPage(), i);
    // After the rename the page's name and the current text agree only in their first six
    // characters, PG0002, and that is enough for a match. The differing tails play no part.
    p.RenamePage("PG0002", "PG0002-last");
    Combo combo;
    QString current = "PG0002 whatever";
    p.FillUnitNameOptions(p.GetPageList(), combo, current);
    ASSERT_EQ(combo.items.size(), 3);
    EXPECT_EQ(combo.selected, 2);
    EXPECT_EQ(current, QStringLiteral("PG0002 whatever")) << "kept";

    Combo other;
    // No page has this number, so the first entry is selected and the caller's string is
    // overwritten with it: the text is both input and output.
    current = "PG0009";
    p.FillUnitNameOptions(p.GetPageList(), other, current);
    EXPECT_EQ(other.selected, 0);
    EXPECT_EQ(current, other.items.front()) << "the first page's name";

    Combo empty;
    current = "PG0001";
    p.FillUnitNameOptions({}, empty, current);
    EXPECT_EQ(empty.selected, -1);
    EXPECT_EQ(current, QStringLiteral("PG0001"));
}

TEST_F(BuildServicesTest, CompileListsOfPicturesAndPressedIcons)
{
    p.AddBkgImageRef({3, "DP0003-sky"});
    p.AddBkgImageRef({3, "DP0003-sky"});
    EXPECT_EQ(p.m_bkgImageRefList.size(), 2u) << "duplicates stay";
    EXPECT_EQ(p.IsBkgImageReferenced(3), 1);
    EXPECT_EQ(p.IsBkgImageReferenced(4), 0);

    p.AddIconPressInfo({12, "DP0003", CRect{10, 20, 30, 40}});
    // This rectangle differs from the first only in its bottom edge, 41 for 40, so a lookup
    // comparing less than the whole rectangle could not tell 12 from 13.
    p.AddIconPressInfo({13, "DP0003", CRect{10, 20, 30, 41}});
    EXPECT_EQ(p.FindIconPressInfo("DP0003", CRect{10, 20, 30, 40}), 12);
    EXPECT_EQ(p.FindIconPressInfo("DP0003", CRect{10, 20, 30, 41}), 13);
    EXPECT_EQ(p.FindIconPressInfo("DP0003", CRect{10, 20, 31, 40}), -1) << "one edge differs";
    EXPECT_EQ(p.FindIconPressInfo("dp0003", CRect{10, 20, 30, 40}), -1) << "names compare case-sensitively";
    p.Reset();
    EXPECT_TRUE(p.m_bkgImageRefList.empty());
    EXPECT_TRUE(p.m_iconPressList.empty());
}

// The call returns the first number of a free run of the asked length and fills the run with
// entries at once, so a later call sees what earlier ones took. The highest number is 10000, and
// -1 means nothing was reserved.
TEST_F(BuildServicesTest, ReserveIconIdRangeTakesTheFirstWideEnoughGap)
{
    CTable& compiled = p.m_iconTable.GetCompiledEntries();
    EXPECT_EQ(p.ReserveIconIdRange(0), -1);
    EXPECT_EQ(p.ReserveIconIdRange(3), 0) << "empty table";
    EXPECT_EQ(p.ReserveIconIdRange(2), 3);
    EXPECT_EQ(compiled.GetCount(), 5);

    compiled.RemoveAll();
    // Entered unsorted, so gaps must be found by number and not by position in the table. Taking
    // 0, 1, 2 and 7 leaves 3 to 6, four wide.
    for (const int id : {7, 0, 2, 1}) {
        auto* u = new CUnit;
        u->m_nId = id;
        compiled.AddEntry(u);
    }
    EXPECT_EQ(p.ReserveIconIdRange(4), 3) << "the gap 3..6";
    EXPECT_EQ(p.ReserveIconIdRange(1), 8) << "3..6 now taken";
    EXPECT_EQ(p.ReserveIconIdRange(5), 9);

    compiled.RemoveAll();
    auto* high = new CUnit;
    high->m_nId = 9998;
    compiled.AddEntry(high);
    // 0 to 9997 is exactly 9998 numbers. Above the entry 9998 only 9999 and 10000 remain, and the
    // next call takes both.
    EXPECT_EQ(p.ReserveIconIdRange(9998), 0) << "the gap below fits exactly";
    EXPECT_EQ(p.ReserveIconIdRange(2), 9999) << "up to 10000";
    const int before = compiled.GetCount();
    EXPECT_EQ(p.ReserveIconIdRange(1), -1) << "beyond 10000";
    EXPECT_EQ(compiled.GetCount(), before) << "nothing reserved";
}

TEST_F(BuildServicesTest, IconCompileRefillsTheCompiledEntries)
{
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(tmp.file("a.bmp")));
    const int first = p.AddIcon(tmp.file("a.bmp"));
    const int second = p.AddIcon(tmp.file("a.bmp"));
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(p.ReserveIconIdRange(1), 0) << "before a compile the table is empty";
    // CompileImages builds the compiled entries anew from the icon table, so ranges must be
    // reserved after it: the number handed out before, 0, now belongs to an icon.
    p.m_iconTable.CompileImages();
    EXPECT_EQ(p.m_iconTable.GetCompiledEntries().GetCount(), 2) << "refilled: the reservation is gone";
    EXPECT_EQ(p.ReserveIconIdRange(2), 2) << "after the table's icons 0 and 1";
}

namespace {

// A page picture of the screen whose pixel (x, y) holds y * w + x.
QByteArray indexPicture(int w, int h)
{
    // Two bytes per pixel, low byte first. A pixel holds its own index, so its origin can be read
    // after a turn as long as w * h stays within 65536.
    QByteArray b(w * h * 2, '\0');
    for (int i = 0; i < w * h; ++i) {
        b[2 * i] = char(i & 0xFF);
        b[2 * i + 1] = char(i >> 8);
    }
    return b;
}
int pixelAt(const QByteArray& b, int index) { return uint8_t(b[2 * index]) | uint8_t(b[2 * index + 1]) << 8; }

} // namespace

TEST_F(BuildServicesTest, RotatePageImagesTurnsEveryCompiledPagePicture)
{
    const int w = 40, h = 24;
    p.m_nScreenWidth = w;
    p.m_nScreenHeight = h;
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(tmp.file("bg.bmp")));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(p.AddBkgImage(tmp.file("bg.bmp")), i);
    const QString out = p.GetModuleOutputDir();
    struct Case {
        int rotation;
        bool upsideDown;
        // Pixels of the result (by index) and the pixel (x, y) each comes from.
        std::vector<std::array<int, 3>> from;
        bool untouched;
    };
    // With w = 40 and h = 24 a quarter turn gives rows of 24 pixels. Rotation 90 alone turns
    // counter-clockwise: result pixel 1 comes from (39, 1), value 79, and pixel 24, the start of
    // the second row, from (38, 0), value 38. Upside down adds half a turn, so 90 with it is
    // clockwise.
    const Case cases[] = {
        {0, false, {{0, 0, 0}, {1, 1, 0}}, true},
        {90, false, {{0, w - 1, 0}, {1, w - 1, 1}, {h - 1, w - 1, h - 1}, {h, w - 2, 0}}, false},
        {90, true, {{0, 0, h - 1}, {1, 0, h - 2}, {h - 1, 0, 0}, {h, 1, h - 1}}, false},
        {0, true, {{0, w - 1, h - 1}, {1, w - 2, h - 1}, {w * h - 1, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation + (c.upsideDown ? 180 : 0));
        p.m_nRotation = c.rotation;
        p.m_config.SetTopByte(false);
        p.m_config.SetTopByte(c.upsideDown);
        // Freshly converted pictures every time, as every compile makes them;
        // picture 1 was not compiled; a file of another size is left.
        ASSERT_TRUE(writeFile(out + "DP0000.bin", indexPicture(w, h)));
        QFile::remove(out + "DP0001.bin");
        ASSERT_TRUE(writeFile(out + "DP0002.bin", QByteArray(10, 'z')));
        // A missing file, or one whose length is not the 40 * 24 * 2 = 1920 bytes of a picture,
        // counts as nothing to do and not as a failure.
        EXPECT_TRUE(p.RotatePageImages());
        const QByteArray turned = readFile(out + "DP0000.bin");
        ASSERT_EQ(turned.size(), w * h * 2) << "the length stays";
        for (const auto& [index, x, y] : c.from)
            EXPECT_EQ(pixelAt(turned, index), y * w + x) << index;
        EXPECT_EQ(turned == indexPicture(w, h), c.untouched);
        EXPECT_FALSE(QFile::exists(out + "DP0001.bin")) << "a missing picture is skipped";
        EXPECT_EQ(readFile(out + "DP0002.bin"), QByteArray(10, 'z'));
    }

    // A page picture that cannot be written back fails the step; the others
    // are still turned.
    p.m_nRotation = 90;
    p.m_config.SetTopByte(false);
    ASSERT_TRUE(writeFile(out + "DP0000.bin", indexPicture(w, h)));
    ASSERT_TRUE(writeFile(out + "DP0001.bin", indexPicture(w, h)));
    // Read-only, so the turned picture cannot be written back. DP0001.bin must still be turned, so
    // one failure may not end the loop but has to show in the result.
    ASSERT_TRUE(QFile::setPermissions(out + "DP0000.bin", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(p.RotatePageImages());
    EXPECT_EQ(readFile(out + "DP0000.bin"), indexPicture(w, h)) << "left as it was";
    EXPECT_NE(readFile(out + "DP0001.bin"), indexPicture(w, h)) << "turned";
    QFile::setPermissions(out + "DP0000.bin", QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(BuildServicesTest, RotatedPagePictureMatchesImageMagick)
{
    if (!testsupport::haveProgram("ffmpeg") || !testsupport::haveProgram("convert"))
        GTEST_SKIP() << "ffmpeg and ImageMagick's convert are needed";
    const int w = 36, h = 20;
    p.m_nScreenWidth = w;
    p.m_nScreenHeight = h;
    QImage picture(w, h, QImage::Format_RGB32);
    // Red grows with x and green with y, up to 245 and 228, so neither wraps and a mirrored or
    // wrongly turned result differs from the expected one.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 7, y * 12, (x * y) % 256));
    ASSERT_TRUE(fw::gfx::SaveImage(picture, tmp.file("src.bmp"), fw::gfx::SaveFormat::Bmp));
    ASSERT_EQ(p.AddBkgImage(tmp.file("src.bmp")), 0);
    const QString bin = p.GetModuleOutputDir() + "DP0000.bin";
    struct Case {
        int rotation;
        bool upsideDown;
        const char* magick; // ImageMagick's clockwise degrees for the same turn
    };
    for (const Case& c : {Case{90, false, "270"}, Case{90, true, "90"}, Case{0, true, "180"}}) {
        SCOPED_TRACE(c.magick);
        p.m_nRotation = c.rotation;
        p.m_config.SetTopByte(false);
        p.m_config.SetTopByte(c.upsideDown);
        CImageConverter converter;
        // Converted anew for each case, because RotatePageImages turns the file in place and a
        // second turn would add to the first.
        ASSERT_EQ(converter.ConvertPicture(tmp.file("src.bmp"), bin), 1);
        p.RotatePageImages();
        // A quarter turn swaps the sides. The raw file has no header, so ffmpeg must be told 20x36
        // instead of 36x20.
        const bool swap = c.rotation != 0;
        const auto decoded = run("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgr565le", "-s",
                                            QStringLiteral("%1x%2").arg(swap ? h : w).arg(swap ? w : h), "-i", bin,
                                            "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err.constData();
        const auto expected = run("convert", {tmp.file("src.bmp"), "-rotate", c.magick, "-depth", "8", "rgb:-"});
        ASSERT_EQ(expected.exitCode, 0) << expected.err.constData();
        ASSERT_EQ(decoded.out.size(), w * h * 3);
        ASSERT_EQ(expected.out.size(), w * h * 3);
        // Compared at the module's precision: 5, 6 and 5 bits.
        for (qsizetype i = 0; i < decoded.out.size(); ++i) {
            // The output runs red, green, blue, so index 1 of each triple is green: dropping 2
            // bits leaves its 6, and dropping 3 leaves 5 for the others.
            const int shift = i % 3 == 1 ? 2 : 3;
            ASSERT_EQ(uint8_t(decoded.out[i]) >> shift, uint8_t(expected.out[i]) >> shift) << i;
        }
    }
}

TEST_F(BuildServicesTest, PasswordDigestMatchesSha1sum)
{
    const QString pwd = p.GetModuleOutputDir() + "syspwd.pwd";
    p.WriteSystemPasswordFile();
    EXPECT_FALSE(QFile::exists(pwd)) << "no password, no file";

    // The message is written without a line end, since sha1sum digests every byte. Its output
    // starts with the 40 digits; the file name after them is cut off.
    const auto digestOf = [this](const QByteArray& message) {
        writeFile(tmp.file("message"), message);
        const auto r = run("sha1sum", {tmp.file("message")});
        EXPECT_EQ(r.exitCode, 0);
        return r.out.left(40);
    };
    p.m_strSysPassword = "secret123";
    p.WriteSystemPasswordFile();
    const QByteArray first = readFile(pwd);
    ASSERT_EQ(first.size(), 41);
    EXPECT_EQ(first.back(), '\0');
    if (testsupport::haveProgram("sha1sum")) {
        EXPECT_EQ(first.left(40), digestOf("secret123"));
    }
    EXPECT_EQ(first.left(40), first.left(40).toLower());

    p.WriteSystemPasswordFile();
    EXPECT_EQ(readFile(pwd), first) << "the same password, the same file";
    p.m_strSysPassword = "secret124";
    p.WriteSystemPasswordFile();
    EXPECT_NE(readFile(pwd), first);

    // A character the code page lacks is digested as its default character.
    p.m_strSysPassword = QStringLiteral("pw\U0001F600");
    p.WriteSystemPasswordFile();
    if (testsupport::haveProgram("sha1sum")) {
        EXPECT_EQ(readFile(pwd).left(40), digestOf("pw?"));
    }

    // An empty password leaves an earlier file alone; the compile empties
    // the folder between its two calls.
    p.m_strSysPassword.clear();
    const QByteArray kept = readFile(pwd);
    p.WriteSystemPasswordFile();
    EXPECT_EQ(readFile(pwd), kept);
}

TEST(BuildServices, Sha1HexKnownDigests)
{
    char out[41];
    ASSERT_TRUE(Sha1Hex("", out));
    EXPECT_STREQ(out, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    ASSERT_TRUE(Sha1Hex("abc", out));
    EXPECT_STREQ(out, "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_FALSE(Sha1Hex(nullptr, out));
}

} // namespace build_services_test
