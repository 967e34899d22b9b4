// The disk-image step of a compile: "Project_Image.img" built by the real
// library and checked by fsck.fat and mtools, and the checksum list
// "project.chk" checked line by line against the table of its layout.
#include "MainWindowTesting.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace project_image_test {

using namespace testsupport;

namespace {

// The checksum of a file as its table defines it: the bytes padded with
// zeros to whole 32-bit words, read little-endian, added modulo 2^32.
uint32_t sumOf(const QByteArray& bytes)
{
    QByteArray padded = bytes;
    // "abc" gets one zero and becomes the bytes 61 62 63 00, read as 0x00636261. An empty file has
    // no words and sums to 0.
    while (padded.size() % 4)
        padded.append('\0');
    uint32_t sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(padded.constData() + i);
        // Each byte is widened to uint32_t before its shift; a plain byte would be promoted to
        // int, and a high byte of 0x80 or more shifted by 24 would not fit there. The unsigned sum
        // drops its carries, which is the modulo 2^32.
        sum += uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return sum;
}

// Always eight digits, with leading zeros and capital letters, as the list writes them; the size
// check on the end of the list counts on that width.
QString hex8(uint32_t v) { return QString::asprintf("%08X", v); }

// The order of the members matters: the frame is opened from f, and closer refers to the frame.
// They are destroyed in reverse, so closer goes while the frame still exists, and the frame before
// the user and the fixture.
struct ImageFrame {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    TempFolder program;
    QString output;
    QString img;

    // The location must be set before command 32791 makes the new project, and the output folders
    // are asked for after it. Two small files then give the list one known checksum, 00636261, and
    // one of zero.
    ImageFrame()
    {
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        output = openProject().GetOutputDir();
        img = output + "IMG/";
        writeFile(openProject().GetModuleOutputDir() + "abc.bin", "abc");
        writeFile(openProject().GetOutputFontDir() + "empty.bin", "");
        theApp.m_editorState.m_bOutputImageFile = 1;
    }
    // The program folder and the setting are shared by the whole process, so they are put back for
    // the tests that follow. This body runs before the members are destroyed.
    ~ImageFrame()
    {
        fw::SetProgramFolder(QString());
        theApp.m_editorState.m_bOutputImageFile = 0;
    }
    // The program folder holds the built library, or none.
    void useLibrary(bool present)
    {
        fw::SetProgramFolder(program.path());
        if (present)
            ASSERT_TRUE(QFile::copy(QString(VELQUIN_BIN_DIR) + "/libsectorpress.so", program.file("libsectorpress.so")));
    }
    // Runs the two steps by hand, without a real compile. The flag must be 1 first, or
    // MakeProjectImage makes nothing. The image comes before the list because the list holds the
    // image's checksum.
    void compile()
    {
        frame->m_bCompiling = 1;
        frame->MakeProjectImage();
        frame->WriteProjectChk();
    }
    // Equal counts of LF and CR LF mean that no LF stands alone. The split leaves an empty piece
    // after the last CR LF, which SkipEmptyParts drops, so last() is the last real line.
    QStringList chkLines() const
    {
        const QByteArray bytes = readFile(img + "project.chk");
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends in CR LF";
        return QString::fromLatin1(bytes).split("\r\n", Qt::SkipEmptyParts);
    }
};

TEST(ProjectImage, TheImageHoldsTheOutputAndTheListItsChecksums)
{
    ImageFrame w;
    ASSERT_TRUE(openProject().m_bLoaded);
    w.useLibrary(true);
    w.compile();
    EXPECT_EQ(w.frame->m_bMakingImage, 0);
    EXPECT_EQ(w.frame->m_bCompiling, 0);
    EXPECT_EQ(w.frame->m_hImageWriter, nullptr);
    EXPECT_TRUE(CommandsFixture::outputLines(*w.frame).contains("> SUCCESS:Output project image file done"))
        << CommandsFixture::outputLines(*w.frame).join("|").toStdString();

    const QString imagePath = w.img + "Project_Image.img";
    const QByteArray image = readFile(imagePath);
    ASSERT_GT(image.size(), 0);
    EXPECT_EQ(image.size() % 4096, 0);

    // The list: its sections in order, the image named IMG_CHK.
    const QStringList lines = w.chkLines();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], "[IMG_CHK]");
    EXPECT_EQ(lines[1], "IMG_CHK," + hex8(sumOf(image)));
    EXPECT_EQ(lines[2], "[KDRV]");
    EXPECT_TRUE(lines.contains("abc.bin,00636261"));
    const qsizetype font = lines.indexOf("[Font]");
    // This also stops the test when indexOf finds no such section and gives -1, before the index
    // is used below.
    ASSERT_GT(font, 2);
    EXPECT_EQ(lines[font + 1], "empty.bin,00000000");
    EXPECT_EQ(lines[lines.size() - 2], "[SELF_CHECK]");
    // The last line's digits are the checksum of everything before them.
    const QByteArray bytes = readFile(w.img + "project.chk");
    // "SELF_CHK," has nine characters, so this is the offset of the first digit after the comma.
    // The digits cannot be part of their own sum, which therefore ends with the comma.
    const qsizetype comma = bytes.lastIndexOf("SELF_CHK,") + 9;
    EXPECT_EQ(lines.last(), "SELF_CHK," + hex8(sumOf(bytes.left(comma))));
    // Eight digits and CR LF make ten bytes, so nothing follows the last line.
    EXPECT_EQ(bytes.size(), comma + 10);

    // The disk as the module gets it, checked by tools no one here wrote.
    if (!haveProgram("fsck.fat") || !haveProgram("mcopy"))
        GTEST_SKIP() << "fsck.fat and mtools are needed";
    const auto* sector0 = reinterpret_cast<const uint8_t*>(image.constData());
    // A FAT boot sector carries its type text at byte 54 (FAT12 and FAT16) or 82 (FAT32). With
    // neither, sector 0 is taken as a partition table, whose first entry begins at byte 446 and
    // holds its start sector from byte 454: the bytes 00 08 00 give sector 2048.
    const bool partitioned = std::memcmp(sector0 + 54, "FAT", 3) != 0 && std::memcmp(sector0 + 82, "FAT", 3) != 0;
    const uint32_t start =
        partitioned ? uint32_t(sector0[454]) | uint32_t(sector0[455]) << 8 | uint32_t(sector0[456]) << 16 : 0;
    const auto* boot = sector0 + uint64_t(start) * 512;
    // The boot sector keeps its sector count in 16 bits at byte 19; a volume of 65536 sectors or
    // more has 0 there and its count in the 32 bits at byte 32.
    const uint32_t total16 = uint32_t(boot[19]) | uint32_t(boot[20]) << 8;
    const uint32_t total32 = uint32_t(boot[32]) | uint32_t(boot[33]) << 8 | uint32_t(boot[34]) << 16 |
                             uint32_t(boot[35]) << 24;
    const uint64_t volumeBytes = uint64_t(total16 ? total16 : total32) * 512;
    const QString volume = w.program.file("volume.img");
    {
        // The tools get the volume alone, from its boot sector on, at exactly the size it states:
        // resize cuts off what follows or fills up with zeros. The block closes the file, so its
        // bytes are written out before fsck.fat reads it.
        QFile v(volume);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write(image.mid(qsizetype(start) * 512));
        ASSERT_TRUE(v.resize(qint64(volumeBytes)));
    }
    const ProcessResult fsck = run("fsck.fat", {"-n", volume});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out.toStdString() << fsck.err.toStdString();
    const ProcessResult listing = run("mdir", {"-/", "-b", "-a", "-i", volume, "::"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    EXPECT_TRUE(listing.out.contains("::/KDRV/ABC.BIN")) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains("::/FONT/EMPTY.BIN")) << listing.out.toStdString();
    EXPECT_FALSE(listing.out.contains("IMG")) << "the image folder stays out of the image";
    const QString copied = w.program.file("abc.bin");
    const ProcessResult copy = run("mcopy", {"-n", "-i", volume, "::/KDRV/ABC.BIN", copied});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    EXPECT_EQ(readFile(copied), "abc");
}

TEST(ProjectImage, NamesEndingInChkAndAnOlderListAreLeftOut)
{
    ImageFrame w;
    w.useLibrary(false);
    w.compile();
    // Without the library no image and no line, but the list is written.
    EXPECT_FALSE(QFileInfo::exists(w.img + "Project_Image.img"));
    EXPECT_FALSE(hasLineStartingWith(CommandsFixture::outputLines(*w.frame), "> SUCCESS:Output project image"));
    EXPECT_EQ(w.frame->m_bMakingImage, 0);
    EXPECT_EQ(w.frame->m_bCompiling, 0);
    QStringList lines = w.chkLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "[IMG_CHK]");
    // With no image, the first section stays empty and the next heading follows at once.
    EXPECT_EQ(lines[1], "[KDRV]");

    // Names ending in "chk" (in that case) are left out of the image
    // section; an older, longer list leaves nothing behind.
    writeFile(w.img + "other.chk", "x");
    writeFile(w.img + "OTHER.CHK", "abc");
    // Far longer than the new list, so a rewrite that did not shorten the file would leave some of
    // the z's behind.
    writeFile(w.img + "project.chk", QByteArray(100000, 'z'));
    w.frame->WriteProjectChk();
    lines = w.chkLines();
    EXPECT_EQ(lines[1], "OTHER.CHK,00636261");
    EXPECT_EQ(lines[2], "[KDRV]");
    EXPECT_FALSE(readFile(w.img + "project.chk").contains('z'));
    EXPECT_TRUE(lines.last().startsWith("SELF_CHK,"));
}

TEST(ProjectImage, OutputOver249MBGivesTheBoxAndNoImage)
{
    ImageFrame w;
    w.useLibrary(true);
    // A sparse file is large without taking room.
    const QString big = openProject().GetOutputFontDir() + "big.bin";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 0xF900000 is 249 times 1048576, so this file alone is 8192 bytes past 249 MB.
        ASSERT_TRUE(f.resize(qint64(0xF902000)));
    }
    w.frame->m_bCompiling = 1;
    w.frame->MakeProjectImage();
    EXPECT_TRUE(std::count(w.user.log.begin(), w.user.log.end(), "box:ERROR: Output files over 249MByte.") == 1);
    EXPECT_FALSE(QFileInfo::exists(w.img + "Project_Image.img"));
    EXPECT_EQ(w.frame->m_bMakingImage, 0);
    EXPECT_EQ(w.frame->m_bCompiling, 0);
    // With the big file gone, size can no longer be why no image is made below; the flag, and then
    // the setting, must be the reason.
    QFile::remove(big);

    // Only a compile that runs makes an image.
    w.user.log.clear();
    w.frame->MakeProjectImage();
    EXPECT_FALSE(QFileInfo::exists(w.img + "Project_Image.img"));
    theApp.m_editorState.m_bOutputImageFile = 0;
    w.frame->m_bCompiling = 1;
    w.frame->MakeProjectImage();
    EXPECT_FALSE(QFileInfo::exists(w.img + "Project_Image.img"));
    EXPECT_EQ(w.frame->m_bCompiling, 1) << "untouched when the setting is off";
    // With the setting off the call left the flag at 1, so it is cleared by hand before the frame
    // closes.
    w.frame->m_bCompiling = 0;
}

TEST(ProjectImage, ChkLinesOfFiles)
{
    TempFolder dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* line;
    };
    // The third row spills into a second word: 1 + 0xFF = 0x100. The fourth wraps: 0xFFFFFFFF + 2
    // = 1. Byte arrays with zeros inside need their length given. The image gets a fixed name, and
    // the list itself gets its digits with no name or comma. These lines end in a bare LF, unlike
    // those of the written list.
    const Case cases[] = {
        {"abc.bin", "abc", "abc.bin,00636261\n"},
        {"empty.bin", "", "empty.bin,00000000\n"},
        {"five.bin", QByteArray("\x01\x00\x00\x00\xFF", 5), "five.bin,00000100\n"},
        {"wrap.bin", QByteArray("\xFF\xFF\xFF\xFF\x02\x00\x00\x00", 8), "wrap.bin,00000001\n"},
        {"Project_Image.img", "abcd", "IMG_CHK,64636261\n"},
        {"project.chk", "abc", "00636261\n"},
    };
    for (const Case& c : cases) {
        writeFile(dir.file(c.name), c.bytes);
        EXPECT_EQ(CMainFrame::MakeChkLine(dir.file(c.name)), c.line);
    }
    // A file that is not there gives the same zero sum as an empty one.
    EXPECT_EQ(CMainFrame::MakeChkLine(dir.file("missing.bin")), "missing.bin,00000000\n");
}

} // namespace

namespace {

// F7 with "Output Project Image File" on: the compile ends with the image
// and the list made from its output.
TEST(ProjectImage, ACompileMakesTheImageWhenAsked)
{
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    // The program's own files and library, as the build lays them out.
    fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
    user.newProjectLocation = f.work;
    frame->Router().Route(32791);
    CProjectManager& p = openProject();
    ASSERT_TRUE(p.m_bLoaded);
    p.m_config.m_strDeviceModel = "LM800x480-12";
    EditorStateData& s = theApp.m_editorState;
    s.m_bSaveBeforeCompile = 0;
    s.m_bOpenOutputFolder = 0;
    s.m_bOutputImageFile = 1;
    frame->Router().Route(33058);
    // Put back before the checks, since a failed ASSERT below would leave the test and skip it.
    s.m_bOutputImageFile = 0;
    fw::SetProgramFolder(QString());

    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_TRUE(lines.contains("> SUCCESS:Output project image file done")) << lines.join('\n').toStdString();
    const QString img = p.GetProjectDir() + "Output/IMG/";
    const QByteArray image = readFile(img + "Project_Image.img");
    ASSERT_GT(image.size(), 0);
    const QByteArray chk = readFile(img + "project.chk");
    // The sum is taken again from the image on disk, so a list made before the image was finished
    // would not match.
    EXPECT_TRUE(chk.startsWith("[IMG_CHK]\r\nIMG_CHK," + hex8(sumOf(image)).toLatin1() + "\r\n[KDRV]\r\n"));
    EXPECT_TRUE(chk.contains("PAGES.BIN,")) << chk.constData();
    EXPECT_EQ(frame->m_bCompiling, 0);
    EXPECT_EQ(frame->m_bMakingImage, 0);
}

} // namespace

} // namespace project_image_test
