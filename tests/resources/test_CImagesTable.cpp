/*
 * Drives a CImagesTable through importing, renaming, renumbering, replacing, compiling and
 * storing, against a fake host in a temporary folder. A test sets the host's screen size, limits
 * or folders first, then acts on the table, and checks return values, output lines, the calls the
 * host recorded and the files on disk. Icons get DI keys and land in the host's icons folder, page
 * pictures get DP keys and land in its bkg folder, and compiling writes a .bin for either kind to
 * the output folder. The output sink, language and icon limit live in the global theApp, so the
 * fixture resets them around each test.
 */
#include "resources/CImagesTable.h"

#include "app/core/CCorvaneApp.h"
#include "BitmapFixtures.h"
#include "FakeResourceHost.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace c_images_table_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {


// Each test gets a new host and a new table, but theApp outlives them both, so a test that changes
// more of theApp than the fixture resets would leak into the tests after it.
class ImagesTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds a pointer to this fixture, so the sink must not outlive it; TearDown
        // replaces it with an empty one.
        theApp.SetOutputSink([this](const QString& line) { lines << line; });
        table.SetHost(&host);
        // IconCountIsLimited lowers this limit to 3. The value found here is put back afterwards,
        // so the order in which tests run does not matter.
        savedIconLimit = theApp.m_elementLimits[kLimitResourceIcons];
        theApp.m_Multilingual.SetLanguage(0);
    }
    void TearDown() override
    {
        // This has to happen before the fixture goes: a line printed later would otherwise be
        // appended to a destroyed list.
        theApp.SetOutputSink({});
        theApp.m_elementLimits[kLimitResourceIcons] = savedIconLimit;
        theApp.m_Multilingual.SetLanguage(0);
    }
    // A picture file of that size in the test folder.
    QString picture(const QString& name, int w, int h, QColor colour = QColor(10, 200, 30))
    {
        // RGB32 has no alpha channel, so the pictures made here are opaque.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = host.dir.file(name);
        // QImage::save picks the format from the suffix, so the name decides whether a test feeds
        // the table a PNG or a BMP. A second call with the same name overwrites the first file.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Makes a GIF of three 6 x 4 frames in red, lime and blue, in that order. It needs
    // ImageMagick's convert, so callers test haveProgram first.
    QString threeFrameGif()
    {
        const QString path = host.dir.file("anim.gif");
        const auto r = testsupport::run("convert", {"-size", "6x4", "xc:red", "xc:lime", "xc:blue", path});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a QString.
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return path;
    }

    // Declared before the table, which is given its address: members are destroyed in reverse
    // order, so the host is still alive while the table goes.
    FakeHost host;
    CImagesTable table;
    // Output lines in the order they were printed. Most checks use takeLast, which also removes
    // the line, so a later check cannot be met by an earlier message.
    QStringList lines;
    uint16_t savedIconLimit = 0;
};

} // namespace

TEST_F(ImagesTableTest, IconsAreAdmittedAgainstTheScreenAndThePixelLimit)
{
    // The screen, the host's noIconLimit flag and the icon's size for one attempt, with whether
    // AddImage should take it.
    struct Case {
        int screenW, screenH, noLimit, w, h;
        bool taken;
    };
    // With noLimit at 0 both the screen's sides and the total of 131072 pixels apply: 362 x 362 is
    // the largest square that fits, as 363 x 363 would be 131769. With noLimit at 1 the total no
    // longer binds, but 801 is still refused on an 800 wide screen.
    const Case cases[] = {
        {480, 272, 0, 480, 272, true},  // 130560 pixels: the screen's own limit
        {800, 480, 0, 400, 400, false}, // 160000 > 131072
        {800, 480, 0, 362, 362, true},  // 131044
        {800, 480, 1, 400, 400, true},  // no icon pixel limit: the screen's pixels
        {800, 480, 1, 801, 10, false},  // wider than the screen
        {800, 480, 0, 10, 481, false},  // higher than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.screenW << "x" << c.screenH);
        host.width = c.screenW;
        host.height = c.screenH;
        host.noIconLimit = c.noLimit;
        // The table is not emptied between cases, so the count is compared with the one before the
        // attempt and not with a fixed number.
        const int before = table.GetEntryCount();
        const int id = table.AddImage(picture("icon.png", c.w, c.h));
        EXPECT_EQ(id >= 0, c.taken);
        EXPECT_EQ(table.GetEntryCount(), before + (c.taken ? 1 : 0));
        if (c.taken) {
            // The source is a PNG, but the table stores its own copy as a .bmp under the entry's
            // file name, and this reads that copy back.
            const QString file = host.icons + table.GetEntryFileNameById(id) + ".bmp";
            EXPECT_EQ(QImage(file).size(), QSize(c.w, c.h));
        }
    }
    EXPECT_TRUE(lines.isEmpty()); // AddImage prints nothing for a size refusal
    EXPECT_EQ(table.GetEntryNameById(0), "DI0000-icon");
}

TEST_F(ImagesTableTest, IconCountIsLimited)
{
    // Three places in all. AddImage takes the first and ImportImage the second, which leaves one
    // for the checks below.
    theApp.m_elementLimits[kLimitResourceIcons] = 3;
    const QString one = picture("one.bmp", 8, 8);
    EXPECT_EQ(table.AddImage(one), 0);
    table.ImportImage(one);
    ASSERT_EQ(table.GetEntryCount(), 2);
    EXPECT_EQ(lines.takeLast(), "SUCCESS:Import DI0001-one OK");
    // The GIF would bring the count to 2 + 3 = 5, above 3. The block is skipped without convert,
    // and the rest of the test still holds because a refused GIF leaves the count at 2.
    if (testsupport::haveProgram("convert")) {
        // Three frames do not fit in the one place left: refused as a whole.
        table.ImportImage(threeFrameGif());
        EXPECT_EQ(lines.takeLast(), "ERROR:Import failed! Maximum number of icons is 3.");
        EXPECT_EQ(table.GetEntryCount(), 2);
    }
    // A single picture still fits after the refused GIF, so that refusal used up no place: 2 + 1 =
    // 3.
    table.ImportImage(one);
    EXPECT_EQ(table.GetEntryCount(), 3);
    // AddImage signals the refusal with -1, while ImportImage reports it through the output line;
    // both print the same message.
    EXPECT_EQ(table.AddImage(one), -1);
    EXPECT_EQ(lines.takeLast(), "ERROR:Import failed! Maximum number of icons is 3.");
    // Language 1 switches the same message to Chinese. TearDown sets it back to 0.
    theApp.m_Multilingual.SetLanguage(1);
    table.ImportImage(one);
    EXPECT_EQ(lines.takeLast(), QString::fromUtf8("错误:导入失败!最大图标数为3"));
    EXPECT_EQ(table.GetEntryCount(), 3);
}

TEST_F(ImagesTableTest, ImportImageTakesEveryFrameOfAGif)
{
    if (!testsupport::haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert makes the animated GIF";
    // One call gives three entries. The frame's index is added to the base name, so frame 1
    // becomes DI0001-anim1, whereas a picture with a single frame, such as one.bmp above, keeps
    // its plain name.
    table.ImportImage(threeFrameGif());
    ASSERT_EQ(table.GetEntryCount(), 3);
    EXPECT_EQ(host.iconNodes, (QStringList{"DI0000-anim0", "DI0001-anim1", "DI0002-anim2"}));
    EXPECT_EQ(lines, (QStringList{"SUCCESS:Import DI0000-anim0 OK", "SUCCESS:Import DI0001-anim1 OK",
                                  "SUCCESS:Import DI0002-anim2 OK"}));
    // The host is told of a change and asked to flatten once per frame, not once per file.
    EXPECT_EQ(host.modified, 3);
    EXPECT_EQ(host.flattened.size(), 3);
    // Each frame's own picture: red, lime, blue.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int k = 0; k < 3; ++k) {
        const QImage saved(host.icons + table.GetEntryFileNameById(k) + ".bmp");
        ASSERT_EQ(saved.size(), QSize(6, 4));
        // The mask drops the alpha byte, so the comparison rests on colour alone. Pixel (3, 2)
        // lies inside the frame, away from its edges.
        EXPECT_EQ(saved.pixel(3, 2) & 0xFFFFFF, colours[k] & 0xFFFFFF) << k;
    }
}

TEST_F(ImagesTableTest, ImportRefusalsChangeNothing)
{
    table.ImportImage(host.dir.file("missing.png"));
    EXPECT_EQ(lines.takeLast(), "PathFileExists failed");
    writeFile(host.dir.file("junk.png"), "not a picture at all");
    // Why, as every import says it.
    const QString junk = "\"" + host.dir.file("junk.png") + "\" does not load: Unsupported image format";
    table.ImportImage(host.dir.file("junk.png"));
    EXPECT_EQ(lines.takeLast(), "ERROR:Can not import." + junk);
    QImage first;
    // LoadFirstFrame32 returns 0 when it fails and prints the same line as an import of that file.
    EXPECT_EQ(table.LoadFirstFrame32(host.dir.file("junk.png"), first), 0);
    EXPECT_EQ(lines.takeLast(), "ERROR:Can not import." + junk);
    // 900 x 10 is just 9000 pixels, far below the total allowed, so it is the width above 800 that
    // refuses it.
    const QString wide = picture("wide.png", 900, 10);
    table.ImportImage(wide);
    EXPECT_EQ(lines.takeLast(), "Image size is too large: " + wide +
                                    " is 900 x 10 pixels; at most 800 x 480 and 131072 pixels in all are taken.");

    // A bitmap whose header claims 40000 × 40000 pixels is refused from its
    // header, before anything is decoded, for the reason every picture path
    // gives.
    fixtures::BmpFields huge;
    // 40000 x 40000 is 1.6 thousand million pixels. The file itself stays tiny because bmpFile is
    // asked for no rows at all.
    huge.width = 40000;
    huge.height = 40000;
    const QString hugePath = host.dir.file("huge.bmp");
    writeFile(hugePath, fixtures::bmpFile(huge, {}, 0));
    const QString hugeRefusal = "\"" + hugePath + "\" does not load: its size 40000x40000 is out of range";
    table.ImportImage(hugePath);
    EXPECT_EQ(lines.takeLast(), "ERROR:Can not import." + hugeRefusal);
    table.ImportPicture(hugePath);
    EXPECT_EQ(lines.takeLast(), "ERROR:Can not import." + hugeRefusal);
    table.ImportPicture(host.dir.file("junk.png"));
    EXPECT_EQ(lines.takeLast(), "ERROR:Can not import." + junk);
    // The adding calls report the same refusals as -1, so a caller need not read the output lines.
    EXPECT_EQ(table.AddPicture(hugePath), -1);
    EXPECT_EQ(table.AddImage(hugePath), -1);

    EXPECT_EQ(table.GetEntryCount(), 0);
    // The identifier AddPicture took first was given back.
    EXPECT_EQ(table.GetIdFactory().GetNext(), 1);
    // The counter stays at 1 while 0 waits in the released list. Released identifiers are handed
    // out before the counter moves on, which is why the icon added below gets 0.
    EXPECT_EQ(table.GetIdFactory().GetReleased(), QList<quint32>{0});
    EXPECT_TRUE(QDir(host.icons).isEmpty());
    EXPECT_TRUE(QDir(host.bkg).isEmpty());
    // The next icon still gets identifier 0.
    EXPECT_EQ(table.AddImage(picture("ok.png", 4, 4)), 0);
}

TEST_F(ImagesTableTest, AFileCutShortAfterItsHeaderIsRefusedAsUnreadable)
{
    // Bitmaps whose header is whole but whose rows stop half-way, and a PNG
    // cut after its header chunk: each import refuses the file for the
    // reason every picture path gives (that it ends before its last row),
    // and adds nothing.
    auto cutBitmap = [&](const QString& name, int w, int h) {
        // The header promises h rows and the pixel vector holds them all, but the last argument of
        // bmpFile writes h / 2 of them: 5 of 10 for the icon, 240 of 480 for the screen picture.
        fixtures::BmpFields f;
        f.width = w;
        f.height = h;
        const QString path = host.dir.file(name);
        EXPECT_TRUE(writeFile(path, fixtures::bmpFile(f, std::vector<uint32_t>(size_t(w) * h, 0xFF102030u), h / 2)));
        return path;
    };
    const QString png = picture("whole.png", 20, 10);
    const QString cutPng = host.dir.file("cut.png");
    // A PNG starts with 8 bytes of signature and a header chunk of 25, together 33. Keeping 45
    // leaves the size readable and cuts the file 12 bytes into what follows.
    ASSERT_TRUE(writeFile(cutPng, readFile(png).left(45)));
    const auto cutRefusal = [](const QString& path) {
        return "\"" + path + "\" does not load: it ends before the last row of its pixels";
    };
    const QString pngRefusal = "ERROR:Can not import." + cutRefusal(cutPng);

    const QString icon = cutBitmap("icon.bmp", 20, 10);
    table.ImportImage(icon);
    // The whole list is compared, so a refusal must print this one line and nothing more; the list
    // is cleared before the next import for that reason.
    EXPECT_EQ(lines, QStringList{"ERROR:Can not import." + cutRefusal(icon)});
    lines.clear();
    table.ImportImage(cutPng);
    EXPECT_EQ(lines, QStringList{pngRefusal});
    lines.clear();
    // Exactly the size of the screen, so the refusal cannot come from the size rules.
    const QString screen = cutBitmap("screen.bmp", 800, 480);
    table.ImportPicture(screen);
    EXPECT_EQ(lines, QStringList{"ERROR:Can not import." + cutRefusal(screen)});
    lines.clear();
    table.ImportPicture(cutPng);
    EXPECT_EQ(lines, QStringList{pngRefusal});
    lines.clear();
    EXPECT_EQ(table.GetEntryCount(), 0);
    EXPECT_TRUE(QDir(host.icons).isEmpty());
    EXPECT_TRUE(QDir(host.bkg).isEmpty());
    EXPECT_TRUE(host.iconNodes.isEmpty());

    // In Chinese the same lines come from the text table.
    theApp.m_Multilingual.SetLanguage(1);
    // The list is empty here, so these two imports give its only lines: the cut file and then the
    // picture that is too wide.
    table.ImportImage(cutPng);
    table.ImportImage(picture("wide.png", 900, 10));
    ASSERT_EQ(lines.size(), 2);
    // The file's path goes into the translated text unchanged.
    EXPECT_EQ(lines[0], "错误:无法导入.\"" + cutPng + "\"无法载入:它在其像素的最后一行之前结束");
    EXPECT_TRUE(lines[1].startsWith("图像尺寸太大:")) << lines[1].toStdString();
}

TEST_F(ImagesTableTest, AFileTooShortForItsHeadersAndPixelsIsRefusedAsCutShort)
{
    // From the BMP tables: the file header (type, size, reserved, pixel
    // offset) and the 12-byte core header of a 20 x 10 picture of 24 bits
    // (16-bit width and height, planes, bits a pixel), then two bytes of its
    // 600; a 40-byte information header of 20 x 10 ending at byte 28; the
    // type alone.
    const QByteArray core = QByteArray::fromHex("424d1c000000000000001a0000000c00000014000a0001001800") + "\x7f\x7f";
    fixtures::BmpFields f;
    f.width = 20;
    f.height = 10;
    // 28 bytes are the 14 of the file header and the first 14 of the information header: its own
    // size, width, height and planes. The cut falls just before the bit count.
    const QByteArray shortInfo = fixtures::bmpFile(f, {}).left(28);
    // In the order of the byte arrays in the loop below. The core header is complete, so that file
    // fails on its pixels; the other two fail before they have a full header.
    const char* reasons[] = {"it ends before the last row of its pixels", "it ends within its headers",
                             "it ends within its headers"};
    int n = 0;
    for (const QByteArray& bytes : {core, shortInfo, QByteArray("BM")}) {
        const QString path = host.dir.file(QStringLiteral("short%1.bmp").arg(n));
        ASSERT_TRUE(writeFile(path, bytes));
        table.ImportImage(path);
        table.ImportPicture(path);
        // n names the file above and picks the reason here, so it may be raised only now, after
        // both uses.
        const QString refusal = "\"" + path + "\" does not load: " + reasons[n++];
        // ImportImage and ImportPicture must refuse with the very same line, one each.
        EXPECT_EQ(lines, QStringList({"ERROR:Can not import." + refusal, "ERROR:Can not import." + refusal}))
            << path.toStdString();
        lines.clear();
    }
    EXPECT_EQ(table.GetEntryCount(), 0);
    EXPECT_TRUE(QDir(host.icons).isEmpty());
    EXPECT_TRUE(QDir(host.bkg).isEmpty());
}

TEST_F(ImagesTableTest, PicturesAreStretchedToTheScreen)
{
    // 400 x 240 is exactly half the 800 x 480 screen in both directions, the edge case of the size
    // rule. AddPicture refuses it, while ImportPicture takes it and stretches it.
    const QString small = picture("small.png", 400, 240);
    EXPECT_EQ(table.AddPicture(small), -1);
    EXPECT_EQ(lines.takeLast(), "ERROR:DP0000-small too small");
    // The name DP0000 turns up again, so the refused AddPicture kept no identifier.
    table.ImportPicture(small);
    EXPECT_EQ(lines.takeLast(), "WARNING:Import DP0000-small resized");
    ASSERT_EQ(table.GetEntryCount(), 1);
    const QString saved = host.bkg + "DP0000-small.bmp";
    // Bytes 18 to 29 of a BMP hold width, height, planes and bits per pixel, low byte first:
    // 20030000 is 0x320 or 800, E0010000 is 0x1E0 or 480, and 1800 is 24.
    const QByteArray bytes = readFile(saved);
    // A 24-bit bitmap of exactly the screen's size.
    EXPECT_EQ(bytes.mid(18, 12), hex("20030000 E0010000 0100 1800"));
    // The source ends at (399, 239), so this pixel has the colour only if the picture was
    // stretched and not just placed in the corner.
    EXPECT_EQ(QImage(saved).pixel(400, 240), qRgb(10, 200, 30));
    EXPECT_EQ(host.bkgNodes, QStringList{"DP0000-small"});
    EXPECT_EQ(host.shown, QStringList{saved});

    // One pixel below half the width is too small for ImportPicture as well. The line names the
    // source file, and the next picture gets identifier 1, so this one held none.
    table.ImportPicture(picture("tiny.png", 399, 240));
    EXPECT_EQ(lines.takeLast(), "ERROR:tiny.png too small");

    EXPECT_EQ(table.AddPicture(picture("full.png", 800, 480)), 1);
    EXPECT_EQ(lines.takeLast(), "SUCCESS:Import DP0001-full OK");
    EXPECT_EQ(table.AddPicture(picture("big.png", 1024, 600)), 2);
    EXPECT_EQ(lines.takeLast(), "WARNING:Import DP0002-big resized");
    EXPECT_EQ(QImage(host.bkg + "DP0002-big.bmp").size(), QSize(800, 480));
}

// A page picture is opaque on the module: a 32-bit bitmap whose fourth
// bytes hold alpha keeps its colours where they are clear, imported or
// added, resized or not, as the decoder reads the file.
TEST_F(ImagesTableTest, APagePictureOfA32BitBitmapKeepsItsColoursWhereItsAlphaIsClear)
{
    // The first size has to be stretched to the default 800 x 480 screen, the second fits as it
    // is, so both ways of saving are covered.
    for (const QSize size : {QSize(480, 272), QSize(800, 480)}) {
        SCOPED_TRACE(size.width());
        // The left half is opaque 0xFFC8280A, which is red 200, green 40, blue 10. The right half,
        // 0x000A28C8, is red 10, green 40, blue 200 with an alpha of 0.
        std::vector<uint32_t> px(size_t(size.width() * size.height()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                px[size_t(y * size.width() + x)] = x < size.width() / 2 ? 0xFFC8280Au : 0x000A28C8u;
        fixtures::BmpFields f;
        f.width = size.width();
        f.height = size.height();
        f.bitCount = 32;
        const QString source = host.dir.file(QStringLiteral("half%1.bmp").arg(size.width()));
        ASSERT_TRUE(writeFile(source, fixtures::bmpFile(f, px)));
        // The count doubles as the next identifier here, since nothing is ever deleted in this
        // test: 0 in the first round and 2 in the second.
        const int before = table.GetEntryCount();
        table.ImportPicture(source);
        ASSERT_EQ(table.GetEntryCount(), before + 1);
        const int added = table.AddPicture(source);
        ASSERT_GE(added, 0);
        const QImage imported(host.bkg + table.GetEntryFileNameById(before) + ".bmp");
        const QImage other(host.bkg + table.GetEntryFileNameById(added) + ".bmp");
        ASSERT_EQ(imported.size(), QSize(800, 480));
        // x = 700 lies in the half with clear alpha and x = 100 in the opaque one. If alpha were
        // applied, the first would lose its colour.
        EXPECT_EQ(imported.pixel(700, 200), qRgb(10, 40, 200)) << "not black";
        EXPECT_EQ(imported.pixel(100, 200), qRgb(200, 40, 10));
        EXPECT_TRUE(imported == other) << "imported as added";
    }
}

TEST_F(ImagesTableTest, DeleteRenameAndLookups)
{
    for (int i = 0; i < 5; ++i)
        table.AddImage(picture(QStringLiteral("i%1.png").arg(i), 4, 4));
    // Only the six character key selects the entry, and the new name is given in full. Renaming
    // changes the shown name alone: the file name stays DI0004-i4, as the next checks show.
    ASSERT_TRUE(table.RenameEntry("DI0004", "DI0004-arrow"));
    EXPECT_EQ(table.GetEntryName("DI0004-anything"), "DI0004-arrow");
    EXPECT_EQ(table.GetEntryFileName("DI0004-anything"), "DI0004-i4");
    EXPECT_EQ(table.GetEntryId("DI0004"), 4);
    EXPECT_EQ(table.GetEntryId("DI0099"), -1);
    EXPECT_EQ(table.RenameEntry("DI0099", "x"), 0);

    writeFile(host.output + "DI0004.bin", "old");
    EXPECT_EQ(table.DeleteImageByName("DI0004-whatever"), 1);
    EXPECT_FALSE(QFile::exists(host.icons + "DI0004-i4.bmp"));
    EXPECT_FALSE(QFile::exists(host.output + "DI0004.bin"));
    EXPECT_EQ(table.DeleteImageByName(""), 0);
    // The entry is already gone, so a second delete finds nothing and returns 0.
    EXPECT_EQ(table.DeleteImageById(4), 0);
    // The freed identifier is the next one.
    EXPECT_EQ(table.AddImage(picture("new.png", 4, 4)), 4);
    EXPECT_EQ(table.DeleteImageById(1), 1);
    // 5 added, 1 deleted, 1 added and 1 deleted leaves 4.
    EXPECT_EQ(table.GetEntryCount(), 4);
}

TEST_F(ImagesTableTest, RenumberMovesKeyNameFilesAndCompanion)
{
    for (int i = 0; i < 5; ++i)
        table.AddImage(picture("arrow.png", 4, 4));
    writeFile(host.output + "DI0004.bin", "old");
    // This companion is named by the key alone, without the -arrow part, so renumbering has to
    // look for it separately from the bitmap.
    writeFile(host.icons + "DI0004.jpg", "jpeg");
    // Not a plain query: a number in use gives 1, but a free one gives 0 and is reserved by the
    // asking. The renumbering to 9 follows that reservation.
    EXPECT_EQ(table.IsIdInUse(3), 1);
    EXPECT_EQ(table.IsIdInUse(9), 0); // now taken in the allocator
    ASSERT_EQ(table.SetImageId(4, 9), 1);
    EXPECT_EQ(table.GetEntryNameById(9), "DI0009-arrow");
    EXPECT_EQ(table.GetEntryFileNameById(9), "DI0009-arrow");
    EXPECT_TRUE(QFile::exists(host.icons + "DI0009-arrow.bmp"));
    EXPECT_FALSE(QFile::exists(host.icons + "DI0004-arrow.bmp"));
    EXPECT_TRUE(QFile::exists(host.icons + "DI0009.jpg"));
    // The compiled file does not stay under the old key, while the bitmap and the .jpg move to the
    // new one.
    EXPECT_FALSE(QFile::exists(host.output + "DI0004.bin"));
    // 4 is free again; 5 to 8 were skipped by the reservation of 9.
    EXPECT_EQ(table.AddImage(picture("next.png", 4, 4)), 4);
    EXPECT_EQ(table.SetImageId(42, 43), 0);

    // A picture file that cannot move leaves the entry as it was.
    QFile::remove(host.icons + "DI0003-arrow.bmp");
    // The bitmap was removed just above, so the move fails. The entry must then keep its old
    // number and name.
    EXPECT_EQ(table.SetImageId(3, 12), 0);
    EXPECT_EQ(table.GetEntryNameById(3), "DI0003-arrow");

    // Page pictures the same way.
    CImagesTable pictures;
    pictures.SetHost(&host);
    pictures.ImportPicture(picture("sky.png", 800, 480));
    // As with the icons, the 0 also reserves number 7 before the picture is moved to it.
    EXPECT_EQ(pictures.IsIdInUse(7), 0);
    ASSERT_EQ(pictures.SetPictureId(0, 7), 1);
    EXPECT_TRUE(QFile::exists(host.bkg + "DP0007-sky.bmp"));
    EXPECT_EQ(pictures.GetEntryName("DP0007"), "DP0007-sky");
}

TEST_F(ImagesTableTest, PeekNextIdTakesNothing)
{
    // Asked twice, because a peek that took the identifier would give 1 the second time.
    EXPECT_EQ(table.PeekNextId(), 0);
    EXPECT_EQ(table.PeekNextId(), 0);
    // Identifiers the host lists for keyboards are passed over, so 0 is skipped although the table
    // itself has not used it.
    host.keyboardIds = {0};
    EXPECT_EQ(table.PeekNextId(), 1);
    EXPECT_EQ(table.PeekNextId(), 1);
    host.keyboardIds.clear();
    // After all the peeks the first picture still gets 0.
    EXPECT_EQ(table.AddPicture(picture("p.png", 800, 480)), 0);
}

TEST_F(ImagesTableTest, ReplaceKeepsTheEntry)
{
    table.AddImage(picture("a.png", 4, 4));
    writeFile(host.output + "DI0000.bin", "old");
    // The new content comes from b.png, but the entry and its file keep the name DI0000-a. The old
    // .bin no longer matches the picture and has to go.
    EXPECT_EQ(table.ReplaceImage("DI0000", picture("b.png", 6, 5, QColor(0, 0, 255))), 1);
    EXPECT_EQ(lines.takeLast(), "SUCCESS:Replace succeed!");
    EXPECT_EQ(QImage(host.icons + "DI0000-a.bmp").size(), QSize(6, 5));
    EXPECT_FALSE(QFile::exists(host.output + "DI0000.bin"));
    EXPECT_EQ(host.flattened.size(), 1);
    // 801 is one pixel wider than the screen. This refusal and the one for a missing file share
    // one message and leave the entry alone.
    EXPECT_EQ(table.ReplaceImage("DI0000", picture("w.png", 801, 4)), 0);
    EXPECT_EQ(lines.takeLast(), "ERROR:Replace Icon Failed!");
    EXPECT_EQ(table.ReplaceImage("DI0000", host.dir.file("none.png")), 0);
    EXPECT_EQ(lines.takeLast(), "ERROR:Replace Icon Failed!");
    EXPECT_EQ(table.ReplaceImage("DI0005", picture("c.png", 4, 4)), 0);
    EXPECT_EQ(table.GetEntryNameById(0), "DI0000-a");

    CImagesTable pictures;
    pictures.SetHost(&host);
    pictures.ImportPicture(picture("sky.png", 800, 480));
    // Half the screen in each direction is too small here too.
    EXPECT_EQ(pictures.ReplacePicture("DP0000", picture("s.png", 400, 240)), 0);
    EXPECT_EQ(lines.takeLast(), "ERROR:DP0000-sky too small,Replace failed!");
    // A picture of exactly the screen's size ends with "Save succeed"; the 640 x 480 one below has
    // to be stretched and ends with "Replace succeed!".
    EXPECT_EQ(pictures.ReplacePicture("DP0000", picture("same.png", 800, 480)), 1);
    EXPECT_EQ(lines.takeLast(), "SUCCESS:Save succeed");
    writeFile(host.output + "DP0000.bin", "old");
    EXPECT_EQ(pictures.ReplacePicture("DP0000", picture("other.png", 640, 480, QColor(1, 2, 3))), 1);
    EXPECT_EQ(lines.takeLast(), "SUCCESS:Replace succeed!");
    EXPECT_FALSE(QFile::exists(host.output + "DP0000.bin"));
    // x = 700 is beyond the 640 columns of the source, so the colour there proves the stretching.
    EXPECT_EQ(QImage(host.bkg + "DP0000-sky.bmp").pixel(700, 10), qRgb(1, 2, 3));
    EXPECT_EQ(pictures.ReplacePicture("DP0000", host.dir.file("none.png")), 0);
    EXPECT_EQ(lines.takeLast(), "ERROR:Replace failed!");
}

TEST_F(ImagesTableTest, CompileWritesEveryPictureAndSaysWhatFailed)
{
    // A screen of 4 x 2 keeps the expected output short enough to write out in full.
    host.width = 4;
    host.height = 2;
    CImagesTable pictures;
    pictures.SetHost(&host);
    pictures.ImportPicture(picture("sky.png", 4, 2, QColor(255, 255, 255)));
    pictures.ImportPicture(picture("bad.png", 4, 2));
    // The picture is spoiled after its import, so the table still lists it and the failure comes
    // up only when compiling.
    writeFile(host.bkg + "DP0001-bad.bmp", "BM broken");
    table.AddImage(picture("dot.png", 1, 1, QColor(0, 0, 255)));
    lines.clear();

    pictures.CompilePictures();
    table.CompileImages();
    // A page is stored as bare pixels of two bytes each: 4 x 2 x 2 = 16 bytes, all FF for white.
    EXPECT_EQ(readFile(host.output + "DP0000.bin"), hex("FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF"));
    // An icon has six bytes in front of its pixels; the last two, 00F8, are its single blue pixel.
    EXPECT_EQ(readFile(host.output + "DI0000.bin"), hex("0001 0001 00 01 00F8"));
    EXPECT_FALSE(QFile::exists(host.output + "DP0001.bin"));
    // One line per entry, pages first because they were compiled first. The broken picture does
    // not stop the ones after it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "DP0000-sky.bmp   OK");
    EXPECT_TRUE(lines[1].startsWith("ERROR:Failed! DP0001-bad.bmp: ")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "DI0000-dot.bmp   OK");

    // With the optimisation on, white still reaches the top values.
    host.backOptimization = 1;
    lines.clear();
    pictures.CompilePictures();
    EXPECT_EQ(readFile(host.output + "DP0000.bin"), hex("FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF"));

    // An output folder that cannot take the file is reported, not "OK".
    host.output = host.dir.file("Output/missing/");
    // The tables ask the host for the folder when they compile, so changing host.output is enough
    // to redirect them.
    lines.clear();
    table.CompileImages();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("ERROR:Failed! DI0000-dot.bmp: ")) << lines[0].toStdString();
}

TEST_F(ImagesTableTest, PicturesConvertedOnManyThreadsAreThoseOfOneThread)
{
    // A small screen that the 64 x 40 pictures fit exactly, so the same files serve as pages and
    // as icons without resizing.
    host.width = 64;
    host.height = 40;
    host.backOptimization = 1;
    CImagesTable pictures;
    pictures.SetHost(&host);
    // The colours depend on i as well as on x and y, so a result written under another picture's
    // name would show up as different bytes.
    for (int i = 0; i < 24; ++i) {
        QImage image(64, 40, QImage::Format_RGB32);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, qRgb((x * 7 + i * 13) & 255, (y * 11 + i) & 255, (x * y + i * 5) & 255));
        const QString source = host.dir.file(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(image.save(source));
        pictures.ImportPicture(source);
        table.AddImage(source);
    }
    // One broken picture among them.
    writeFile(host.bkg + pictures.GetEntryFileNameById(5) + ".bmp", "BM broken");
    // What one compile leaves behind: each output file's name with its bytes in hex, the printed
    // lines and the two return values.
    struct Run {
        QStringList files;
        QStringList lines;
        bool pictures = false;
        bool icons = false;
    };
    auto compile = [&](int threads) {
        // The thread count is a static setting shared by the tables, so it is given back as 0 once
        // both runs are done.
        CImagesTable::SetConversionThreads(threads);
        // The folder is emptied and made again, so files of the first run cannot pass for those of
        // the second.
        QDir(host.output).removeRecursively();
        QDir().mkpath(host.output);
        lines.clear();
        Run run;
        run.pictures = pictures.CompilePictures();
        run.icons = table.CompileImages();
        for (const QString& name : QDir(host.output).entryList(QDir::Files, QDir::Name))
            run.files << name + " " + QString::fromLatin1(readFile(host.output + name).toHex());
        run.lines = lines;
        return run;
    };
    const Run one = compile(1);
    const Run many = compile(8);
    CImagesTable::SetConversionThreads(0);
    EXPECT_FALSE(one.pictures) << "the broken picture fails the step";
    EXPECT_TRUE(one.icons);
    // 24 pages less the broken one, and 24 icons: 47 files.
    EXPECT_EQ(one.files.size(), 23 + 24);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.lines, one.lines) << "the lines in table order";
    EXPECT_EQ(many.pictures, one.pictures);
    EXPECT_EQ(many.icons, one.icons);
    // The broken picture prints a line too, so there are 24 + 24. Lines come in table order, which
    // puts the failure of DP0005 at index 5.
    ASSERT_EQ(one.lines.size(), 48);
    EXPECT_TRUE(one.lines[5].startsWith("ERROR:Failed! DP0005")) << one.lines[5].toStdString();
}

TEST_F(ImagesTableTest, StoredAsAllocatorThenEntries)
{
    table.AddImage(picture("a.png", 2, 2));
    table.AddImage(picture("b.png", 2, 2));
    // Deleting the first icon leaves an allocator with a released number and a table whose one
    // entry is not number 0, so both parts of the stored form have something to show.
    table.DeleteImageById(0);
    CArchive out(2018941);
    table.Serialize(out);
    // After the allocator comes a count of 1, then FFFF announcing a new class with schema 0 and a
    // name of 5 letters. Each FF FEFF 08 opens a string of 8 UTF-16 units, here DI0001-b, as name
    // and as file name.
    const QByteArray expected =
        hex("02000000 0100 00000000"                      // allocator: next 2, released {0}
            "0100 FFFF 0000 0500") +
        QByteArray("CUnit") +
        hex("01000000 FF FEFF 08 4400490030003000300031002D006200"
            "FF FEFF 08 4400490030003000300031002D006200 00000000 00000000");
    EXPECT_EQ(out.Data(), expected);

    // Reading starts from the literal bytes and not from the output above, so writer and reader
    // are checked separately.
    CArchive in(expected, 2018941);
    CImagesTable back;
    back.Serialize(in);
    ASSERT_TRUE(in.IsOk());
    EXPECT_EQ(back.GetEntryCount(), 1);
    EXPECT_EQ(back.GetEntryNameById(1), "DI0001-b");
    back.SetHost(&host);
    // The released 0 came back with the archive and is used before the counter's 2.
    EXPECT_EQ(back.AddImage(picture("c.png", 2, 2)), 0);
    back.RemoveAll();
    EXPECT_EQ(back.GetEntryCount(), 0);
    // RemoveAll resets the allocator as well as the entries, so numbering starts again at 0.
    EXPECT_EQ(back.GetIdFactory().GetNext(), 0);
}

} // namespace c_images_table_test
