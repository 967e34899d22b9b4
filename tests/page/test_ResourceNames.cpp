/*
 * Checks the conversions from resource names to numbers, and from colours to 16-bit values,
 * against fixed results. The name look-ups take no project argument: a test makes a
 * FakePageServices, points its output folder at a temporary one, and the look-ups then answer from
 * the .bin files put there. The file title, icon limit and colour tests are plain calculations and
 * set up no project.
 */
#include "page/Color565.h"
#include "page/ResourceNames.h"
#include "resources/CResourceHost.h"

#include "FakePageServices.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace resource_names_test {

using testsupport::TempFolder;
using testsupport::writeFile;

TEST(ResourceNames, NumbersAndTheCompiledFileTest)
{
    FakePageServices project;
    TempFolder output;
    project.outputDir = output.path();
    for (const char* f : {"DP0003.bin", "ldi001.bin", "ICO005.bin", "ANI002.bin", "DI0012.BIN"})
        ASSERT_TRUE(writeFile(output.file(f), "x"));

    EXPECT_EQ(ImageIdFromName("DP0003"), 3);
    EXPECT_EQ(ImageIdFromName("DP0003-sky"), 3);
    EXPECT_EQ(ImageIdFromName("DP0004"), -1);
    EXPECT_EQ(ImageIdFromName("DP03"), -1);
    // The only ldi file made is ldi001.bin, whose stem is the first six characters of this name,
    // yet the number comes from all four digits.
    EXPECT_EQ(IconIdFromName("ldi0012"), 12);
    EXPECT_EQ(IconIdFromName("DI0012"), 12); // found as DI0012.BIN
    EXPECT_EQ(IconIdFromName("DI0013"), -1);
    // No LDI0042.bin was made, so a library icon's number comes from the name alone.
    EXPECT_EQ(LibraryIconIdFromName("LDI0042"), 42);
    EXPECT_EQ(LibraryIconIdFromName("LDI04"), -1);
    EXPECT_EQ(IconLibraryIdFromName("ICO005"), 5);
    // A missing icon library gives 0, where the other kinds give -1.
    EXPECT_EQ(IconLibraryIdFromName("ICO05"), 0);
    EXPECT_EQ(IconLibraryIdFromName("ICO006"), 0);
    EXPECT_EQ(AnimationIdFromName("ANI002"), 2);
    EXPECT_EQ(AnimationIdFromName("ANI003"), -1);
    EXPECT_EQ(CompiledFileExists("ANI002-walk"), 1);
    EXPECT_EQ(CompiledFileExists("ANI009"), 0);

    EXPECT_EQ(HexIdFromName("0x080010"), 0x80010);
    EXPECT_EQ(HexIdFromName("0x080010-speed"), 0x80010);
    EXPECT_EQ(HexIdFromName("0x0800"), -1);
    EXPECT_EQ(HexIdFromName("0x08001"), -1);
    // Ten characters pass the length test that seven fail, and the digits are read up to the g:
    // 0x08001 is 0x8001.
    EXPECT_EQ(HexIdFromName("0x08001g00"), 0x8001);

    // No project, no output folder: no compiled files.
    project.outputDir.clear();
    EXPECT_EQ(ImageIdFromName("DP0003"), -1);
}

// The look-up without regard to case keeps the folder's names between
// calls; a file made, renamed or removed right after a look-up (within the
// same tick of the clock) is seen by the next one.
TEST(ResourceNames, TheCompiledFileTestSeesEveryChangeAtOnce)
{
    FakePageServices project;
    TempFolder output;
    project.outputDir = output.path();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(IconIdFromName("DI0007"), -1);
        // The file's case differs from the name asked for, so an exact match alone would not find
        // it on a case-sensitive file system.
        ASSERT_TRUE(writeFile(output.file("di0007.bin"), "x"));
        EXPECT_EQ(IconIdFromName("DI0007"), 7);
        ASSERT_TRUE(QFile::rename(output.file("di0007.bin"), output.file("dI0008.BIN")));
        EXPECT_EQ(IconIdFromName("DI0007"), -1);
        EXPECT_EQ(IconIdFromName("DI0008"), 8);
        ASSERT_TRUE(QFile::remove(output.file("dI0008.BIN")));
        EXPECT_EQ(IconIdFromName("DI0008"), -1);
    }
    // A folder by the name is no compiled file.
    ASSERT_TRUE(QDir().mkpath(output.file("dp0001.bin")));
    EXPECT_EQ(ImageIdFromName("DP0001"), -1);
}

TEST(ResourceNames, FileTitleAndIconLimit)
{
    EXPECT_EQ(FileTitleFromPath("C:\\a\\b.c.bmp"), "b.c");
    // Without an extension the title is empty, not the whole name.
    EXPECT_EQ(FileTitleFromPath("C:\\a\\README"), "");
    EXPECT_EQ(FileTitleFromPath("/home/u/pic.png"), "pic");
    EXPECT_EQ(FileTitleFromPath(""), "");
    EXPECT_EQ(IconPixelLimit(320 * 240), 76800);
    EXPECT_EQ(IconPixelLimit(480 * 272), 130560);
    // 800 x 480 is 384000 pixels, so the cap of 131072 applies; the two smaller screens stay below
    // it and keep their full area.
    EXPECT_EQ(IconPixelLimit(800 * 480), 131072);
}

TEST(Color565, Conversions)
{
    // The input holds red in its lowest byte, so 0x0000FF is pure red and fills the top five bits.
    EXPECT_EQ(ColorToRgb565(0x0000FF), 0xF800);
    EXPECT_EQ(ColorToBgr565(0x0000FF), 0x001F);
    EXPECT_EQ(ColorToRgb565(0x00FF00), 0x07E0);
    EXPECT_EQ(ColorToBgr565(0xFF0000), 0xF800);
    EXPECT_EQ(ColorToRgb565(0x070307), 0x0000); // below one step
    // Widening only shifts back: 31 becomes 0xF8 and 63 becomes 0xFC, so white does not return as
    // 0xFFFFFF.
    EXPECT_EQ(Rgb565ToColor(0xFFFF), 0xF8FCF8u);
    EXPECT_EQ(Rgb565ToColor(0xF800), 0x0000F8u);
    EXPECT_EQ(Rgb565ToColor(0x001F), 0xF80000u);
}

} // namespace resource_names_test
