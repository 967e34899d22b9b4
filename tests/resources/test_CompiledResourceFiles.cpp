// The compiled animation, icon-library and icon-pack files and the
// ".Licon" package, checked against layouts written out from their tables.
#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/files/FolderListing.h"
#include "project/ProjectTexts.h"
#include "resources/CAnimationTable.h"
#include "resources/CImagesTable.h"
#include "resources/ClibIconTable.h"
#include "resources/IconPack.h"
#include "resources/ResourceTexts.h"

#include "BitmapFixtures.h"
#include "FakeResourceHost.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

namespace compiled_resource_files_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The uchar casts keep bytes of 0x80 and above from being sign-extended into the result. The
// caller must make sure that at + 1 lies inside the array, which is why the tests assert a file's
// size first.
uint32_t le16At(const QByteArray& b, qsizetype at) { return uchar(b[at]) | uchar(b[at + 1]) << 8; }
uint32_t le32At(const QByteArray& b, qsizetype at) { return le16At(b, at) | le16At(b, at + 2) << 16; }
// Copies the value as it lies in memory, so the bytes come out lowest first on a little-endian
// machine.
QByteArray le32(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// Collects the program's output lines while it lives. The sink belongs to the global theApp and
// holds a pointer to this object, so a test keeps one at a time, and the destructor must take the
// sink out before the list goes away.
struct Lines {
    Lines() { theApp.SetOutputSink([this](const QString& line) { all << line; }); }
    ~Lines() { theApp.SetOutputSink({}); }
    QStringList all;
};

// A 24-bit bitmap of one colour, given as 0xAARRGGBB. With every pixel alike, a test can check any
// position in the compiled data against one value.
QByteArray bmp(int w, int h, uint32_t colour = 0xFF336699)
{
    return fixtures::bmpFile(w, h, 24, std::vector<uint32_t>(size_t(w) * h, colour));
}

} // namespace

TEST(AnimationBuild, FramesJoinedBehindTheFirstFramesHeader)
{
    FakeHost host;
    Lines lines;
    CAnimationTable table;
    table.SetHost(&host);
    // The number returned is the one in the name: 0 is ANI000. Creating the animation also makes
    // its folder, into which the frames are written below.
    ASSERT_EQ(table.CreateAnimation(), 0);
    CAniPackage* p = table.FindAnimation("ANI000");
    const QString folder = host.GetAnimationsDir() + "ANI000/";
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        ASSERT_TRUE(writeFile(folder + name, bmp(100, 50)));
        p->AddFrame(name);
    }
    table.CompileAll();
    const QByteArray file = readFile(host.output + "ANI000.bin");
    // A 6-byte header, then three frames of 100 x 50 pixels at 2 bytes each: 30006 bytes. The
    // frames have no headers of their own in between.
    ASSERT_EQ(file.size(), 6 + 3 * 100 * 50 * 2);
    EXPECT_EQ(file.left(6).toHex(), "006400320003") << "width, height big-endian, 0, three frames";
    // 0x336699 in 5-6-5 with blue on top: b 0x99>>3, g 0x66>>2, r 0x33>>3.
    const uint16_t pixel = uint16_t((0x99 >> 3) << 11 | (0x66 >> 2) << 5 | (0x33 >> 3));
    // Pixels are stored low byte first, unlike the big-endian sizes in the header. For 0x336699
    // the value is 19 << 11 | 25 << 5 | 6, or 0x9B26. Checking the first and the last pixel covers
    // both ends of the joined frames.
    EXPECT_EQ(le16At(file, 6), pixel);
    EXPECT_EQ(le16At(file, file.size() - 2), pixel);
    EXPECT_EQ(lines.all, QStringList{"ANI000   OK"});
    EXPECT_TRUE(QDir(host.GetAnimationTempDir()).isEmpty()) << "the frame parts are let go";
}

// The header counts the frames in one byte: 255 is the most a file holds,
// and an animation of more is refused with a line, never cut to its count
// modulo 256.
TEST(AnimationBuild, MoreFramesThanTheHeaderCountsAreRefused)
{
    // The expected lines below are English, so the language is fixed before anything is reported.
    theApp.m_Multilingual.SetLanguage(0);
    FakeHost host;
    Lines lines;
    CAnimationTable table;
    table.SetHost(&host);
    // The counts become ANI000 to ANI003 in this order: none, the largest that fits the count
    // byte, one more, and one well beyond it.
    for (const int frames : {0, 255, 256, 300}) {
        table.CreateAnimation();
        CAniPackage* p = table.GetList().back();
        const QString folder = host.GetAnimationsDir() + p->GetName() + "/";
        const QByteArray frame = bmp(2, 2);
        for (int i = 0; i < frames; ++i) {
            const QString name = QString("f%1.bmp").arg(i);
            ASSERT_TRUE(writeFile(folder + name, frame));
            p->AddFrame(name);
        }
    }
    // One refused animation makes the whole call return false, yet the others are still built. The
    // animation without frames counts as done, though it gets no file.
    EXPECT_FALSE(table.CompileAll());
    EXPECT_FALSE(QFileInfo::exists(host.output + "ANI000.bin")) << "no frames";
    const QByteArray file = readFile(host.output + "ANI001.bin");
    ASSERT_EQ(file.size(), 6 + 255 * 2 * 2 * 2);
    EXPECT_EQ(uchar(file[5]), 255);
    EXPECT_FALSE(QFileInfo::exists(host.output + "ANI002.bin"));
    EXPECT_FALSE(QFileInfo::exists(host.output + "ANI003.bin"));
    // A refused animation gives two lines, the reason and then the failure with its name. That
    // ANI003 is reported too shows that the run goes on after ANI002.
    EXPECT_EQ(lines.all, (QStringList{"ANI000   OK", "ANI001   OK",
                                      "ERROR:The animation ANI002 has 256 frames; its module file holds at most 255",
                                      "ERROR:Failed!ANI002",
                                      "ERROR:The animation ANI003 has 300 frames; its module file holds at most 255",
                                      "ERROR:Failed!ANI003"}));
}

TEST(AnimationBuild, AFrameThatCannotBeConvertedBuildsNothing)
{
    FakeHost host;
    Lines lines;
    CAnimationTable table;
    table.SetHost(&host);
    table.CreateAnimation();
    CAniPackage* p = table.GetList().back();
    const QString folder = host.GetAnimationsDir() + "ANI000/";
    ASSERT_TRUE(writeFile(folder + "a.bmp", bmp(4, 4)));
    // Stands for the result of an earlier build, so that the test can tell whether a failed build
    // touches it.
    ASSERT_TRUE(writeFile(host.output + "ANI000.bin", "old"));
    p->AddFrame("a.bmp");
    // The second frame is recorded but has no file. The first one converts, so the failure comes
    // when there is already a converted part to clear away.
    p->AddFrame("missing.bmp");
    EXPECT_FALSE(table.CompileAll());
    EXPECT_EQ(readFile(host.output + "ANI000.bin"), "old") << "the earlier file stays as it was";
    // Never reported as done; the line names the frame and why.
    ASSERT_EQ(lines.all.size(), 1) << lines.all.join('\n').toStdString();
    EXPECT_TRUE(lines.all[0].startsWith(ResourceText(kTextFailed) + "ANI000: ")) << lines.all[0].toStdString();
    EXPECT_TRUE(lines.all[0].contains(folder + "missing.bmp")) << lines.all[0].toStdString();
    EXPECT_TRUE(lines.all[0].contains(FailureReasonText(ENOENT))) << lines.all[0].toStdString();
    EXPECT_TRUE(QDir(host.GetAnimationTempDir()).isEmpty()) << "the converted frames are let go";
    // Hidden files are listed as well, so a partly written file left beside the old one would be
    // noticed.
    EXPECT_EQ(QDir(host.output).entryList(QDir::Files | QDir::Hidden), QStringList{"ANI000.bin"});
}

// The animation's folder and its frames in another case than the project
// records them (a project from a system whose names ignore case): each
// frame is found and the file is built; a frame gone in every case names
// itself and the reason.
TEST(AnimationBuild, FramesAndFoldersInAnotherCaseAreFound)
{
    // The project records ANI000, f0.bmp and f1.bmp in every case; just the names on disk vary.
    // The last case has f9.bmp on disk, which differs in more than case and must not be taken for
    // f1.bmp.
    const struct {
        const char* what;
        const char* folder; // the animation's folder as it is on disk
        const char* frame;  // its second frame's file as it is on disk
        bool built;
    } cases[] = {
        {"as recorded", "ANI000", "f1.bmp", true},
        {"a frame in upper case", "ANI000", "F1.BMP", true},
        {"a frame's extension", "ANI000", "f1.BMP", true},
        {"the folder in lower case", "ani000", "f1.bmp", true},
        {"both", "Ani000", "F1.Bmp", true},
        {"a frame in no case", "ani000", "f9.bmp", false},
    };
    theApp.m_Multilingual.SetLanguage(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        Lines lines;
        CAnimationTable table;
        table.SetHost(&host);
        ASSERT_EQ(table.CreateAnimation(), 0);
        CAniPackage* p = table.FindAnimation("ANI000");
        const QString folder = host.GetAnimationsDir() + c.folder + "/";
        // CreateAnimation has made the folder as ANI000, so another spelling is reached by
        // renaming it.
        if (QString(c.folder) != "ANI000")
            ASSERT_TRUE(QDir().rename(host.GetAnimationsDir() + "ANI000", folder));
        // Blue for the first frame and green for the second, so that the pixels read back show
        // which frame came from which file and in what order.
        ASSERT_TRUE(writeFile(folder + "f0.bmp", bmp(10, 8, 0xFF0000FF)));
        ASSERT_TRUE(writeFile(folder + c.frame, bmp(10, 8, 0xFF00FF00)));
        p->AddFrame("f0.bmp");
        p->AddFrame("f1.bmp");
        EXPECT_EQ(table.CompileAll(), c.built);
        if (c.built) {
            const QByteArray file = readFile(host.output + "ANI000.bin");
            ASSERT_EQ(file.size(), 6 + 2 * 10 * 8 * 2);
            // Full blue is 31 << 11 = 0xF800 and full green 63 << 5 = 0x07E0. One frame takes 10 x
            // 8 x 2 = 160 bytes, so the second starts at byte 166.
            EXPECT_EQ(le16At(file, 6), 0xF800) << "the first frame's blue, on top";
            EXPECT_EQ(le16At(file, 6 + 10 * 8 * 2), 0x07E0) << "the second frame's green";
            EXPECT_EQ(lines.all, QStringList{"ANI000   OK"});
        } else {
            EXPECT_FALSE(QFileInfo::exists(host.output + "ANI000.bin"));
            ASSERT_EQ(lines.all.size(), 1);
            // The message joins the folder as found on disk with the frame as recorded: here
            // ani000/ and f1.bmp.
            EXPECT_EQ(lines.all[0], ResourceText(kTextFailed) + "ANI000: " +
                                        OutputTextOf(OutputText::FileNotRead,
                                                     {folder + "f1.bmp", FailureReasonText(ENOENT)}));
        }
        // The animation's folder goes with it, in whatever case it has.
        EXPECT_EQ(table.DeleteAnimation("ANI000"), 1);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST(AnimationBuild, AFileThatCannotBeWrittenLeavesTheOldOneAndFails)
{
    FakeHost host;
    Lines lines;
    CAnimationTable table;
    table.SetHost(&host);
    table.CreateAnimation();
    ASSERT_TRUE(writeFile(host.GetAnimationsDir() + "ANI000/a.bmp", bmp(4, 4)));
    table.GetList().back()->AddFrame("a.bmp");
    EXPECT_TRUE(table.CompileAll());
    const QByteArray good = readFile(host.output + "ANI000.bin");
    // A folder in the file's place cannot be replaced by the file.
    QFile::remove(host.output + "ANI000.bin");
    // The folder x inside keeps ANI000.bin from being empty and lets the test see that its
    // contents survive the failed build.
    ASSERT_TRUE(QDir().mkpath(host.output + "ANI000.bin/x"));
    // Drops the OK line of the first build, so that the count below covers the failing one alone.
    lines.all.clear();
    EXPECT_FALSE(table.CompileAll());
    EXPECT_TRUE(QFileInfo(host.output + "ANI000.bin/x").isDir());
    ASSERT_EQ(lines.all.size(), 2);
    EXPECT_EQ(lines.all.back(), ResourceText(kTextFailed) + "ANI000");
    // Only files are listed, so the folder named ANI000.bin does not count, while a temporary part
    // file would.
    EXPECT_EQ(QDir(host.output).entryList(QDir::Files | QDir::Hidden), QStringList{}) << "no part left";
    EXPECT_FALSE(good.isEmpty());
}

TEST(IconLibraryIds, FreeNumbersAndRuns)
{
    struct Case {
        QList<int> used;
        int firstFree;
        // The start of the first free run of 2, 3 and 5 numbers. With 0, 1, 4 and 9 used, 2 and 3
        // make a run of two, 5 to 8 hold three but not five, so five start at 10. With 3 alone
        // used, runs are expected from 4, not from the gap 0 to 2 below it, though FirstFreeId
        // does return 0.
        int run2, run3, run5;
    } const cases[] = {
        {{0, 1, 2}, 3, 3, 3, 3},
        {{0, 2}, 1, 3, 3, 3},
        {{0, 1, 4, 9}, 2, 2, 5, 10},
        {{3}, 0, 4, 4, 4},
    };
    for (const Case& c : cases) {
        CIDFactory ids;
        for (int id : c.used)
            ids.Insert(id);
        EXPECT_EQ(ids.FirstFreeId(), c.firstFree);
        EXPECT_EQ(ids.FirstFreeRun(2), c.run2);
        EXPECT_EQ(ids.FirstFreeRun(3), c.run3);
        EXPECT_EQ(ids.FirstFreeRun(5), c.run5);
    }
}

TEST(IconLibraryBuild, IndexWithAGapAndTheDataBehindIt)
{
    FakeHost host;
    Lines lines;
    ClibIconTable table;
    table.SetHost(&host);
    // Library numbers start at 1, unlike animation numbers; number 0 is the one the project's own
    // icon pack carries.
    ASSERT_EQ(table.CreateLibrary(), 1);
    ClibIconPackage* library = table.FindLibrary("ICO001");
    const QString folder = host.GetIconLibraryDir() + "ICO001/";
    // Number 2 is left out on purpose, to see what the index holds for a number without an icon.
    for (int id : {0, 1, 3}) {
        const QString path = folder + QString::asprintf("LDI%04d.bmp", id);
        ASSERT_TRUE(writeFile(path, bmp(16, 16, 0xFF000000u | uint32_t(id) * 0x101010u)));
        library->AddIcon(id, 16, 16, path);
        // The used numbers are kept apart from the icon list, so the test enters each one itself
        // after AddIcon.
        library->GetUsedIds().Insert(id);
    }
    table.CompileAll();
    EXPECT_EQ(lines.all, QStringList{"ICO001   OK"});
    const QByteArray file = readFile(host.output + "ICO001.bin");
    // 8 bytes of header, four entries of 16 and three icons of 16 x 16 x 2 = 512 bytes make 1608.
    ASSERT_EQ(file.size(), 1608);
    EXPECT_EQ(le16At(file, 0), 1u) << "library identifier";
    // The highest number plus one, not the count of icons: the three icons 0, 1 and 3 need four
    // entries, so that an icon's number is its place in the index.
    EXPECT_EQ(le16At(file, 2), 4u) << "M";
    EXPECT_EQ(le32At(file, 4), 1608u) << "total";
    // Entries: format, width, height, 0, offset, length.
    const QByteArray entries = file.mid(8, 64);
    // Offsets count from the start of the file: 0x48 is 72, just behind the index, then 0x248
    // (584) and 0x448 (1096), each 0x200 (512) further. The unused number 2 keeps an entry of
    // zeros and takes no room in the data.
    EXPECT_EQ(entries.toHex(), (hex("0000 1000 1000 0000 48000000 00020000"
                                    "0000 1000 1000 0000 48020000 00020000"
                                    "00000000000000000000000000000000"
                                    "0000 1000 1000 0000 48040000 00020000"))
                                   .toHex());
    EXPECT_EQ(le32At(file, 8 + 16 * 3 + 8), 1096u) << "icon 3 at 8 + 64 + 512 + 512";
    const uint16_t grey3 = uint16_t((0x30 >> 3) << 11 | (0x30 >> 2) << 5 | (0x30 >> 3)); // 0x303030
    EXPECT_EQ(le16At(file, 1096), grey3);
    EXPECT_TRUE(QDir(host.GetIconLibraryTempDir()).isEmpty());
}

TEST(IconLibraryBuild, EmptyLibrariesAndPngIconsByModel)
{
    FakeHost host;
    Lines lines;
    ClibIconTable table;
    table.SetHost(&host);
    table.CreateLibrary();
    table.CreateLibrary();
    ClibIconPackage* library = table.FindLibrary("ICO002");
    const QString png = host.GetIconLibraryDir() + "ICO002/LDI0000.png";
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 128));
    ASSERT_TRUE(image.save(png, "PNG"));
    library->AddIcon(0, 3, 2, png);
    // The stored bytes depend on this format and on the host's modelPng together; the three builds
    // below go through the combinations, each replacing the file of the one before.
    library->GetIcons()[0]->m_nFormat = CIconLibraryPic::kFormatCompressed;

    host.modelPng = 1;
    table.CompileAll();
    EXPECT_EQ(lines.all, (QStringList{"ICO001   OK", "ICO002   OK"}));
    // A library without icons is the bare 8-byte header, all zero, so even its own number is not
    // written there.
    EXPECT_EQ(readFile(host.output + "ICO001.bin"), QByteArray(8, '\0'));
    const QByteArray asIs = readFile(host.output + "ICO002.bin");
    const QByteArray pngBytes = readFile(png);
    EXPECT_EQ(le16At(asIs, 8), 1u) << "PNG as is";
    EXPECT_EQ(le32At(asIs, 8 + 12), uint32_t(pngBytes.size()));
    // With one icon the data starts at 8 + 16 = 24, and the PNG file is copied there byte for
    // byte.
    EXPECT_EQ(asIs.mid(24), pngBytes);

    library->GetIcons()[0]->m_nFormat = CIconLibraryPic::kFormatNormal;
    table.CompileAll();
    const QByteArray rgba = readFile(host.output + "ICO002.bin");
    // Format 2 stores four bytes a pixel, so 3 x 2 pixels take 24 bytes and the file 48.
    EXPECT_EQ(le16At(rgba, 8), 2u);
    EXPECT_EQ(rgba.size(), 24 + 3 * 2 * 4);

    host.modelPng = 0;
    // The icon asks for the compressed format again, but the model decides: the pixels are
    // converted to two bytes each, 12 bytes behind the 24 of header and entry.
    library->GetIcons()[0]->m_nFormat = CIconLibraryPic::kFormatCompressed;
    table.CompileAll();
    const QByteArray pixels = readFile(host.output + "ICO002.bin");
    EXPECT_EQ(le16At(pixels, 8), 0u) << "RGB565 on a model without PNG";
    EXPECT_EQ(pixels.size(), 24 + 3 * 2 * 2);
}

TEST(IconLibraryBuild, DuplicateNumbersAndMissingPicturesAreErrors)
{
    FakeHost host;
    Lines lines;
    ClibIconTable table;
    table.SetHost(&host);
    table.CreateLibrary();
    ClibIconPackage* library = table.FindLibrary("ICO001");
    const QString path = host.GetIconLibraryDir() + "ICO001/LDI0000.bmp";
    ASSERT_TRUE(writeFile(path, bmp(2, 2)));
    library->AddIcon(0, 2, 2, path);
    // AddIcon accepts a number that is already there; the clash is found when the library is
    // compiled.
    library->AddIcon(0, 2, 2, path);
    ASSERT_TRUE(writeFile(host.output + "ICO001.bin", "good"));
    table.CompileAll();
    // Empties the library for the second case. The name is set again afterwards, since the output
    // file and the reported lines depend on it.
    library->Reset();
    library->SetName("ICO001");
    // The icon is recorded but its picture is never written, so compiling has to fail on the
    // picture itself.
    library->AddIcon(1, 2, 2, host.GetIconLibraryDir() + "ICO001/LDI0001.bmp");
    table.CompileAll();
    // The second names the picture it lacks (the text table's Chinese, the
    // language of a program that has not read its settings).
    EXPECT_EQ(lines.all, (QStringList{QString::fromUtf8("ICO001  ERROR: 其中两个图标的编号都是0"),
                                      QString::fromUtf8("ICO001  ERROR: 图标1缺少图片LDI0001.bmp")}));
    EXPECT_EQ(readFile(host.output + "ICO001.bin"), "good") << "no half-built file in its place";
}

// A library that is not compiled says why on its ERROR line, and leaves
// the file it had.
TEST(IconLibraryBuild, EveryLibraryNotCompiledSaysWhy)
{
    theApp.m_Multilingual.SetLanguage(0);
    const struct {
        const char* what;
        // Sets up ICO001 (its folder given) and its output.
        std::function<void(ClibIconPackage&, const QString& folder, const QString& output)> setUp;
        // Part of the expected line; %1 stands for the library's folder, known once the host
        // exists.
        const char* reason;
    } cases[] = {
        {"two icons of one number",
         [](ClibIconPackage& l, const QString& folder, const QString&) {
             ASSERT_TRUE(writeFile(folder + "LDI0004.bmp", bmp(2, 2)));
             l.AddIcon(4, 2, 2, folder + "LDI0004.bmp");
             l.AddIcon(4, 2, 2, folder + "LDI0004.bmp");
         },
         "two of its icons have the number 4"},
        {"a picture replaced by one of another size",
         [](ClibIconPackage& l, const QString& folder, const QString&) {
             // The icon is recorded as 2 x 2 while the file written next is 3 x 2, as if the
             // picture had been exchanged after it was added.
             l.AddIcon(0, 2, 2, folder + "LDI0000.bmp");
             ASSERT_TRUE(writeFile(folder + "LDI0000.bmp", bmp(3, 2)));
         },
         "the picture %1LDI0000.bmp of its icon 0 is no longer the size it had when it was added (2 x 2 pixels)"},
        {"a folder in the place of the library's file, the library empty",
         [](ClibIconPackage&, const QString&, const QString& output) { ASSERT_TRUE(QDir().mkpath(output + "/x")); },
         "Is a directory"},
        {"a folder in the place of the library's file",
         [](ClibIconPackage& l, const QString& folder, const QString& output) {
             ASSERT_TRUE(writeFile(folder + "LDI0000.bmp", bmp(2, 2)));
             l.AddIcon(0, 2, 2, folder + "LDI0000.bmp");
             ASSERT_TRUE(QDir().mkpath(output + "/x"));
         },
         "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        ClibIconTable table;
        table.SetHost(&host);
        table.CreateLibrary();
        const QString folder = host.GetIconLibraryDir() + "ICO001/";
        const QString output = host.output + "ICO001.bin";
        // An ASSERT inside the setup returns from that lambda alone, so without this wrapper the
        // test would go on with a half-prepared library.
        ASSERT_NO_FATAL_FAILURE(c.setUp(*table.FindLibrary("ICO001"), folder, output));
        Lines lines;
        EXPECT_FALSE(table.CompileAll());
        ASSERT_FALSE(lines.all.isEmpty());
        // The last line is taken rather than the only one, so lines reported before the ERROR line
        // do not matter.
        const QString line = lines.all.back();
        EXPECT_TRUE(line.startsWith("ICO001  ERROR: ")) << line.toStdString();
        EXPECT_TRUE(line.contains(QString(c.reason).replace("%1", folder))) << line.toStdString();
        EXPECT_FALSE(QFileInfo(output).isFile()) << "no file put in its place";
    }
}

TEST(Licon, ExportWritesTheRecordsHighestFirstAndImportRecreatesThem)
{
    FakeHost host;
    ClibIconTable table;
    table.SetHost(&host);
    table.CreateLibrary();
    ClibIconPackage* library = table.FindLibrary("ICO001");
    const QString folder = host.GetIconLibraryDir() + "ICO001/";
    const QByteArray five = bmp(2, 1);
    // Just the PNG signature followed by plain text. The size of 300 x 100 comes from AddIcon, and
    // the bytes pass through the package without being decoded as a picture.
    QByteArray nine = hex("89504E470D0A1A0A") + "rest of a png";
    ASSERT_TRUE(writeFile(folder + "LDI0005.bmp", five));
    ASSERT_TRUE(writeFile(folder + "LDI0009.png", nine));
    library->AddIcon(5, 2, 1, folder + "LDI0005.bmp");
    library->AddIcon(9, 300, 100, folder + "LDI0009.png");
    library->GetIcons()[1]->m_nFormat = CIconLibraryPic::kFormatCompressed;
    const QString package = host.dir.file("arrows.Licon");
    // The library is found although text follows its name in the argument.
    ASSERT_EQ(table.ExportLibrary(package, "ICO001 arrows"), 1);

    // A 16-bit count, then for each icon its number, width and height in 16 bits, the length in 32
    // bits and the picture file itself, all low byte first: 2C01 is 300 and 6400 is 100.
    QByteArray expected = hex("0200");
    expected += hex("0900 2C01 6400") + le32(uint32_t(nine.size())) + nine; // 9, 300 x 100
    expected += hex("0500 0200 0100") + le32(uint32_t(five.size())) + five;  // 5, 2 x 1
    EXPECT_EQ(readFile(package).toHex(), expected.toHex());

    // The return value is the number of the new library, the next one after ICO001.
    EXPECT_EQ(table.ImportLibrary(package), 2);
    ClibIconPackage* copy = table.FindLibrary("ICO002");
    ASSERT_EQ(copy->GetIcons().size(), 2);
    // The package has icon 9 first, yet the new library lists 5 before 9, so importing restores
    // the ascending order.
    EXPECT_EQ(copy->GetIcons()[0]->m_nId, 5);
    EXPECT_EQ(copy->GetIcons()[1]->m_nId, 9);
    EXPECT_EQ(copy->GetIcons()[1]->m_nWidth, 300);
    EXPECT_EQ(copy->GetIcons()[1]->m_nFormat, CIconLibraryPic::kFormatNormal) << "the package has no format";
    EXPECT_EQ(copy->GetUsedIds().GetIds(), (QList<int>{5, 9}));
    const QString copied = host.GetIconLibraryDir() + "ICO002/";
    // The package holds no file names or extensions, so .bmp and .png here have to come from the
    // picture bytes.
    EXPECT_EQ(readFile(copied + "LDI0005.bmp"), five);
    EXPECT_EQ(readFile(copied + "LDI0009.png"), nine);
    EXPECT_EQ(table.ExportLibrary(package, "ICO007"), 0);
}

// Folders and files a table makes where the project holds one of that name
// in another case (a project from a system whose names ignore case, left
// with an animation's or a library's folder): the table takes that one,
// and nothing is made beside it.
TEST(NamesInAnotherCase, FoldersAndPicturesAreMadeUnderTheNamesFound)
{
    FakeHost host;
    const QString animations = host.GetAnimationsDir();
    const QString libraries = host.GetIconLibraryDir();
    ASSERT_TRUE(QDir().mkpath(animations + "ani000"));
    ASSERT_TRUE(QDir().mkpath(libraries + "ico001"));
    ASSERT_TRUE(QDir().mkpath(libraries + "Ico002"));
    // Imported icon 5 needs a picture of this name, so the import below meets a file that differs
    // in case and has other contents.
    ASSERT_TRUE(writeFile(libraries + "Ico002/ldi0005.BMP", "an earlier picture"));

    CAnimationTable animationTable;
    animationTable.SetHost(&host);
    ASSERT_EQ(animationTable.CreateAnimation(), 0);
    EXPECT_EQ(QDir(animations).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"ani000"});

    ClibIconTable libraryTable;
    libraryTable.SetHost(&host);
    ASSERT_EQ(libraryTable.CreateLibrary(), 1);
    ClibIconPackage* library = libraryTable.FindLibrary("ICO001");
    ASSERT_TRUE(library);
    // The library reports the folder as it is spelled on disk, and the picture paths below are
    // built from that.
    EXPECT_EQ(library->GetFolder(), libraries + "ico001/");
    const QByteArray five = bmp(2, 1);
    ASSERT_TRUE(writeFile(library->GetFolder() + "LDI0005.bmp", five));
    library->AddIcon(5, 2, 1, library->GetFolder() + "LDI0005.bmp");
    const QString package = host.dir.file("one.Licon");
    ASSERT_EQ(libraryTable.ExportLibrary(package, "ICO001"), 1);
    // Library 2 is created during the import and has to take over the folder Ico002 and the
    // picture in it.
    ASSERT_EQ(libraryTable.ImportLibrary(package), 2);
    EXPECT_EQ(fw::ListFolder(libraries, fw::ListFolders), (QStringList{"ico001", "Ico002"}));
    EXPECT_EQ(QDir(libraries + "Ico002").entryList(QDir::Files), QStringList{"ldi0005.BMP"});
    // The earlier picture is overwritten under its existing name, and the icon's path below
    // records that same spelling.
    EXPECT_EQ(readFile(libraries + "Ico002/ldi0005.BMP"), five);
    ASSERT_EQ(libraryTable.FindLibrary("ICO002")->GetIcons().size(), 1);
    EXPECT_EQ(libraryTable.FindLibrary("ICO002")->GetIcons()[0]->m_strPath, libraries + "Ico002/ldi0005.BMP");

    // An icon's JPEG companion goes with its new number.
    CImagesTable icons;
    icons.SetHost(&host);
    ASSERT_TRUE(writeFile(host.dir.file("dot.bmp"), bmp(4, 4)));
    ASSERT_EQ(icons.AddImage(host.dir.file("dot.bmp")), 0);
    // The companion is found in spite of its upper-case extension; after the icon moves from 0 to
    // 7 it carries the new number and a lower-case .jpg.
    ASSERT_TRUE(writeFile(host.icons + "di0000.JPG", "companion"));
    ASSERT_EQ(icons.SetImageId(0, 7), 1);
    EXPECT_EQ(fw::ListFolder(host.icons, fw::ListFiles), (QStringList{"DI0007-dot.bmp", "DI0007.jpg"}));
}

TEST(Licon, BrokenPackagesAreRefusedNamingTheFile)
{
    FakeHost host;
    Lines lines;
    theApp.m_Multilingual.SetLanguage(0);
    // Read low byte first, FFFFFF7F is a length of 0x7FFFFFFF and 1027 is 0x2710, or 10000, one
    // above the highest number allowed. The last case holds two complete records that share the
    // number 1.
    struct Case {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"no count", hex("01")},
        {"a record cut short", hex("0100 0000 0100 0100")},
        {"a length beyond the file", hex("0100 0000 0100 0100 FFFFFF7F 424D")},
        {"a number above 9999", hex("0100 1027 0100 0100 02000000 424D")},
        {"a number twice", hex("0200 0100 0100 0100 01000000 42 0100 0100 0100 01000000 42")},
    };
    for (const Case& c : cases) {
        ClibIconTable table;
        table.SetHost(&host);
        const QString path = host.dir.file("bad.Licon");
        ASSERT_TRUE(writeFile(path, c.bytes));
        lines.all.clear();
        EXPECT_EQ(table.ImportLibrary(path), 0) << c.what;
        ASSERT_EQ(lines.all.size(), 1) << c.what;
        EXPECT_TRUE(lines.all[0].startsWith("ERROR:Import failed!")) << lines.all[0].toStdString();
        EXPECT_TRUE(lines.all[0].contains(path)) << c.what;
        // The library is created for the import and remains, without icons, when the package is
        // refused.
        ASSERT_EQ(table.GetList().size(), 1) << "the new library stays";
        QList<LiconRecord> partial;
        QString why;
        EXPECT_FALSE(ParseLicon(c.bytes, &partial, &why)) << c.what;
        // In the last case the first record is complete when the second one fails, so this also
        // checks that records already read are not handed out.
        EXPECT_TRUE(partial.isEmpty()) << "no records from a broken package: " << c.what;
        EXPECT_TRUE(table.GetList()[0]->GetIcons().isEmpty()) << c.what;
        // The host is shared by all cases, so the library has to go before the next case makes its
        // own ICO001.
        table.DeleteLibrary("ICO001");
    }
    QList<LiconRecord> records;
    QString error;
    // A count of 0 is a valid package without records, not an error.
    EXPECT_TRUE(ParseLicon(hex("0000"), &records, &error));
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(DetectImageType(hex("FFD8FFE000104A464946 00")), ".jpg");
    EXPECT_EQ(DetectImageType(hex("FFD8FFE1")), "");
}

TEST(IconPack, ProjectIconsPackedAsLibraryZero)
{
    FakeHost host;
    // Builds a compiled icon file: width and height high byte first, two more bytes, then two
    // bytes a pixel. A 10 x 10 icon has 6 + 200 bytes.
    auto icon = [](int w, int h, char fill) {
        return QByteArray(1, char(w >> 8)) + char(w) + char(h >> 8) + char(h) + hex("00 01") +
               QByteArray(w * h * 2, fill);
    };
    ASSERT_TRUE(writeFile(host.output + "DI0000.bin", icon(10, 10, 'a')));
    ASSERT_TRUE(writeFile(host.output + "DI0002.bin", icon(4, 2, 'b')));
    // A file with another prefix, which must neither enter the pack nor be removed.
    ASSERT_TRUE(writeFile(host.output + "DP0000.bin", "page"));
    ASSERT_EQ(BuildIconLibraryBin(host.output), 1);
    const QByteArray file = readFile(host.output + "ICO000.bin");
    // 8 bytes of header, entries for 0, 1 and 2 at 16 bytes each, then 200 and 16 bytes of pixels:
    // 272, which the header holds as 0x110.
    ASSERT_EQ(file.size(), 272);
    // The sizes move from each icon's own header into its entry, now low byte first. The data
    // starts at 0x38 (56) and 0x100 (256), and the absent icon 1 has an entry of zeros.
    EXPECT_EQ(file.left(56).toHex(), (hex("0000 0300 10010000"
                                          "0000 0A00 0A00 0000 38000000 C8000000"
                                          "00000000000000000000000000000000"
                                          "0000 0400 0200 0000 00010000 10000000"))
                                         .toHex());
    // The pixels follow each other directly; the six header bytes of each icon file are not
    // copied.
    EXPECT_EQ(file.mid(56, 200), QByteArray(200, 'a'));
    EXPECT_EQ(file.mid(256), QByteArray(16, 'b'));
    EXPECT_FALSE(QFileInfo::exists(host.output + "DI0000.bin"));
    EXPECT_FALSE(QFileInfo::exists(host.output + "DI0002.bin"));
    EXPECT_TRUE(QFileInfo::exists(host.output + "DP0000.bin"));

    testsupport::TempFolder empty;
    ASSERT_EQ(BuildIconLibraryBin(empty.path()), 1);
    // Without icons the pack still has one blank entry, so it is 24 (0x18) bytes long, unlike an
    // empty library's 8.
    EXPECT_EQ(readFile(empty.file("ICO000.bin")).toHex(), hex("0000 0100 18000000 00000000000000000000000000000000").toHex());
}

TEST(IconPack, AnUnwritablePackKeepsEveryIconFile)
{
    FakeHost host;
    ASSERT_TRUE(writeFile(host.output + "DI0001.bin", hex("0001 0001 0001 1234")));
    // The pack cannot take the place of a folder. The icon files hold the sole copy of the
    // compiled icons at that point, so they may be removed only once the pack is written.
    ASSERT_TRUE(QDir().mkpath(host.output + "ICO000.bin")); // a folder in the pack's place
    EXPECT_EQ(BuildIconLibraryBin(host.output), 0);
    EXPECT_TRUE(QFileInfo::exists(host.output + "DI0001.bin"));
}

} // namespace compiled_resource_files_test
