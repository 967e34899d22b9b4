// The four built-in keyboards laid out for the screen, and the keyboard
// colours of "kb_color.ini".
#include "app/core/CCorvaneApp.h"
#include "fw/sys/ProgramFolder.h"
#include "project/BuiltInKeyboard.h"
#include "project/CProjectManager.h"

#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace built_in_keyboard_test {

using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Rectangles are left, top, right, bottom. Keyboard and text are in screen coordinates, keys in
// the keyboard's own: the first number key is {5, 54, 70, 119} on 800x480 and on 160x320 alike,
// while the other two rectangles move.
struct LayoutCase {
    int index, width, height;
    int sizeClass;
    CRect keyboard;
    CRect text;
    CRect firstKey;
};

// The size class does not simply grow with the screen: 160x320 gets class 1, 480x320 class 0. The
// class 1 number keyboard is 273 by 322, so on a width of 160 it runs from -51 to 222, neither
// shrunk nor clipped.
const LayoutCase kLayouts[] = {
    {kKeyboardNumber, 800, 480, 1, {268, 84, 541, 406}, {274, 101, 535, 125}, {5, 54, 70, 119}},
    {kKeyboardEnglish, 800, 480, 1, {165, 65, 645, 405}, {171, 83, 644, 107}, {5, 54, 51, 100}},
    {kKeyboardNumber, 480, 272, 0, {155, 31, 326, 242}, {158, 38, 325, 61}, {1, 41, 41, 82}},
    {kKeyboardPassword, 480, 320, 0, {155, 55, 326, 266}, {158, 62, 325, 85}, {1, 41, 41, 82}},
    {kKeyboardRtc, 480, 320, 0, {155, 55, 326, 266}, {158, 62, 325, 85}, {1, 41, 41, 82}},
    {kKeyboardEnglish, 480, 320, 0, {123, 73, 356, 247}, {126, 79, 360, 102}, {2, 35, 24, 57}},
    // Screens smaller than the keyboard put it partly off the screen.
    {kKeyboardNumber, 160, 320, 1, {-51, 4, 222, 326}, {-45, 21, 216, 45}, {5, 54, 70, 119}},
};

} // namespace

TEST(BuiltInKeyboard, LaidOutForTheScreen)
{
    for (const LayoutCase& c : kLayouts) {
        const BuiltInKeyboard k = BuildKeyboard(c.index, c.width, c.height, QString());
        SCOPED_TRACE(testing::Message() << "keyboard " << c.index << " on " << c.width << "x" << c.height);
        EXPECT_EQ(k.bValid, 1);
        EXPECT_EQ(k.nSizeClass, c.sizeClass);
        EXPECT_EQ(k.rcKeyboard, c.keyboard);
        EXPECT_EQ(k.rcText, c.text);
        EXPECT_EQ(k.rcKeys[0], c.firstKey);
        EXPECT_EQ(k.nKeyCount, c.index == kKeyboardEnglish ? 54 : 16);
        EXPECT_EQ(k.wPageId, 0xFFFF);
        EXPECT_EQ(k.wPictureId, 0xFFFF);
        EXPECT_EQ(k.bUsed, 0);
        EXPECT_TRUE(k.szBitmapPath.isEmpty());
    }
}

TEST(BuiltInKeyboard, NumberKeys)
{
    const BuiltInKeyboard k = BuildKeyboard(kKeyboardNumber, 800, 480, QString());
    // A character key holds its ASCII code in both bytes, 0x3131 for 1. The index is row * 4 +
    // column, so key 15 sits in row 3, column 3, shifted by 3 * 66 = 198 both ways from key 0.
    const uint16_t codes[16] = {0x3131, 0x3232, 0x3333, 6, 0x3434, 0x3535, 0x3636, 1,
                                0x3737, 0x3838, 0x3939, 0x2D2D, 7, 0x3030, 0x2E2E, 3};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(k.wKeyCodes[i], codes[i]) << i;
    EXPECT_EQ(k.rcKeys[15], CRect(5 + 66 * 3, 54 + 66 * 3, 70 + 66 * 3, 119 + 66 * 3));
    const BuiltInKeyboard small = BuildKeyboard(kKeyboardNumber, 320, 240, QString());
    EXPECT_EQ(small.rcKeys[5], CRect(43, 83, 83, 124)) << "row 1, column 1 on the 42-pixel pitch";
}

TEST(BuiltInKeyboard, EnglishKeysSpanTheirCells)
{
    const BuiltInKeyboard k = BuildKeyboard(kKeyboardEnglish, 480, 272, QString());
    // (index, code, rectangle) on the small grid: cells at 2 + 23k, rows at
    // 35 + 23r, 22 pixels.
    const struct {
        int index;
        // For a character key the high byte is the shifted character and the low byte the plain
        // one, in ASCII: 0x2131 is ! over 1, 0x5070 is P over p.
        uint16_t code;
        // A key over several cells runs from the left of its first cell to the right of its last:
        // escape on cells 8 and 9 goes from 186 to 231.
        CRect rect;
    } keys[] = {
        {0, 0x7E60, {2, 35, 24, 57}},
        {8, 6, {2 + 23 * 8, 35, 2 + 23 * 9 + 22, 57}},            // escape over two cells
        {9, 0x2131, {2, 58, 24, 80}},                             // 1
        {28, 0x5070, {2 + 23 * 9, 81, 2 + 23 * 9 + 22, 103}},     // p
        {38, 1, {2 + 23 * 9, 104, 2 + 23 * 9 + 22, 127 + 22}},    // delete over rows 3 and 4
        {39, 0x7C5C, {2, 127, 24, 149}},                          // backslash before z
        {47, 0x3F2F, {2 + 23 * 8, 127, 2 + 23 * 8 + 22, 149}},    // slash after m
        {48, 2, {2, 150, 24, 172}},                               // caps lock
        {51, 0x2020, {2 + 23 * 3, 150, 2 + 23 * 6 + 22, 172}},    // space over four cells
        {52, 0x3A3B, {2 + 23 * 7, 150, 2 + 23 * 7 + 22, 172}},
        {53, 3, {2 + 23 * 8, 150, 2 + 23 * 9 + 22, 172}},         // enter
    };
    for (const auto& key : keys) {
        EXPECT_EQ(k.wKeyCodes[key.index], key.code) << key.index;
        EXPECT_EQ(k.rcKeys[key.index], key.rect) << key.index;
    }
    const BuiltInKeyboard large = BuildKeyboard(kKeyboardEnglish, 1024, 600, QString());
    EXPECT_EQ(large.rcKeys[53], CRect(5 + 47 * 8, 54 + 47 * 5, 5 + 47 * 9 + 46, 54 + 47 * 5 + 46));
}

TEST(BuiltInKeyboard, PictureOnlyOfTheRightSize)
{
    TempFolder program;
    QDir().mkpath(program.file("Keyboard"));
    QImage right(800, 480, QImage::Format_RGB32);
    right.fill(Qt::gray);
    ASSERT_TRUE(right.save(program.file("Keyboard/NUM_800x480.bmp"), "BMP"));
    // The real size differs from the one in the file's name, and the next file is no image at all;
    // neither may be returned as a picture path.
    QImage wrong(240, 181, QImage::Format_RGB32);
    wrong.fill(Qt::gray);
    ASSERT_TRUE(wrong.save(program.file("Keyboard/ABC_480x360.bmp"), "BMP"));
    ASSERT_TRUE(writeFile(program.file("Keyboard/NUM_320x240.bmp"), "not a bitmap"));

    EXPECT_EQ(BuildKeyboard(kKeyboardNumber, 800, 480, program.path()).szBitmapPath,
              program.file("Keyboard/NUM_800x480.bmp"));
    EXPECT_EQ(BuildKeyboard(kKeyboardEnglish, 800, 480, program.path()).szBitmapPath, QString());
    EXPECT_EQ(BuildKeyboard(kKeyboardRtc, 480, 272, program.path()).szBitmapPath, QString());

    // The project rebuilds all four from the program's folder.
    fw::SetProgramFolder(program.path());
    CProjectManager p;
    p.m_nScreenWidth = 800;
    p.m_nScreenHeight = 480;
    p.m_keyboards[kKeyboardPassword].bUsed = 1;
    p.RebuildKeyboards();
    // The program folder is a global setting, so it is cleared before the temporary folder it
    // names goes away.
    fw::SetProgramFolder(QString());
    EXPECT_EQ(p.m_keyboards[kKeyboardPassword].szBitmapPath, program.file("Keyboard/NUM_800x480.bmp"));
    EXPECT_EQ(p.m_keyboards[kKeyboardPassword].bUsed, 0) << "rebuilt from scratch";
}

namespace {

class KbColorTest : public testing::Test {
protected:
    void SetUp() override
    {
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        p.GetResourceDir();
        // No file in these tests contains this value, so a colour the reader left alone can be
        // told from one it set.
        for (uint32_t& c : p.m_config.m_crKbUp)
            c = 0x123456;
        p.m_config.m_crKbBackground = 0x123456;
        p.m_config.m_crKbInputWindow = 0x123456;
    }
    void write(const QByteArray& text)
    {
        ASSERT_TRUE(writeFile(p.GetResourceDir() + "kb_color.ini", text));
    }
    TempFolder tmp;
    CProjectManager p;
};

} // namespace

TEST_F(KbColorTest, ColoursAreTurnedIntoBlueGreenRed)
{
    // The file gives red, green, blue and the result holds red in the lowest byte: 123ABC becomes
    // 0xBC3A12. A 0x prefix is allowed, and the lines XX and U are passed over without failing the
    // read.
    write("[KB_SKIN]\r\nUA=FF0000\r\nDT=0x00FF80\r\nBKG=00FF00\r\nIWIN=123ABC\r\nXX=FFFFFF\r\nU\r\n");
    EXPECT_NE(p.m_config.ReadKbColorIni(), 0);
    EXPECT_EQ(p.m_config.m_crKbUp[0], 0x0000FFu) << "pure red";
    EXPECT_EQ(p.m_config.m_crKbDown[7], 0x80FF00u);
    EXPECT_EQ(p.m_config.m_crKbBackground, 0x00FF00u);
    EXPECT_EQ(p.m_config.m_crKbInputWindow, 0xBC3A12u);
    EXPECT_EQ(p.m_config.m_crKbUp[1], 0x123456u) << "colours not named keep their values";
}

TEST_F(KbColorTest, ABackgroundLineWithOneLetterLosesTheFirstDigit)
{
    // The value is taken from the fifth character on, where it begins after BKG=. Here that skips
    // the first F and leaves F0000, that is 0x0F0000, and swapping red and blue gives 0x00000F.
    write("[KB_SKIN]\nBK=FF0000\n");
    EXPECT_NE(p.m_config.ReadKbColorIni(), 0);
    EXPECT_EQ(p.m_config.m_crKbBackground, 0x00000Fu) << "read from \"F0000\"";
}

TEST_F(KbColorTest, FilesWithoutTheSectionFirstGiveNothing)
{
    // The section must be the very first bytes of the file, in capitals: a blank line or byte
    // order mark before it, or small letters, make the read return 0 and change no colour.
    for (const QByteArray& text : {QByteArray("\r\n[KB_SKIN]\r\nUA=FF0000\r\n"),
                                   QByteArray("\xEF\xBB\xBF[KB_SKIN]\r\nUA=FF0000\r\n"),
                                   QByteArray("[kb_skin]\r\nUA=FF0000\r\n"), QByteArray()}) {
        write(text);
        EXPECT_EQ(p.m_config.ReadKbColorIni(), 0) << text.toStdString();
        EXPECT_EQ(p.m_config.m_crKbUp[0], 0x123456u);
    }
    QFile::remove(p.GetResourceDir() + "kb_color.ini");
    EXPECT_EQ(p.m_config.ReadKbColorIni(), 0);
    EXPECT_FALSE(QFileInfo::exists(p.GetResourceDir() + "kb_color.ini")) << "never created";
    // The result tells whether the section was found, not whether a colour was read; a missing
    // line end does not matter.
    write("[KB_SKIN]");
    EXPECT_NE(p.m_config.ReadKbColorIni(), 0) << "the section alone";
}

} // namespace built_in_keyboard_test
