// The built-in keyboard pages of a build: the keys built from the
// project's keyboard records, the keyboard picture "DP%04d.bin" (from the
// program's own bitmaps or a bitmap file, turned for a rotated screen), and
// the keyboard page's records, once for the keyboards that share a page.
#include "RecordFixture.h"

#include "fw/gfx/ImageIO.h"
#include "project/KeyboardBitmaps.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace keyboard_pages_test {

using namespace pagesbin_test;

namespace {

// Adds a fresh keyboard table and an empty record builder to the shared fixture. A test marks a
// keyboard by its call-key text, which gives it a page and a picture id, then runs that keyboard's
// BuildKeyboardImage step, which writes the DP file and adds the page's records to
// p.m_compiledPage. writeProject() turns those records into PAGES.BIN and decodes it. Marking has
// to come first, because an unmarked keyboard's step does nothing.
class KeyboardPagesTest : public PageRecordBuilderTest {
protected:
    void SetUp() override
    {
        PageRecordBuilderTest::SetUp();
        // Marks change the used flags and the ids in p.m_keyboards, and built pages leave records
        // behind, so each test starts from a rebuilt table and an emptied builder.
        p.RebuildKeyboards();
        p.m_compiledPage.Reset();
    }
    void TearDown() override
    {
        p.m_compiledPage.Reset();
        PageRecordBuilderTest::TearDown();
    }
    // The checks in here are EXPECT and not ASSERT because a fatal gtest assertion can only stand
    // in a function that returns void. A file that fails to decode is therefore reported and still
    // handed back.
    pagesbin::File writeProject()
    {
        EXPECT_EQ(p.m_compiledPage.WritePagesBin(p.GetModuleOutputDir()), 1);
        bytes = readFile(p.GetModuleOutputDir() + "PAGES.BIN");
        pagesbin::File f = pagesbin::decode(bytes);
        EXPECT_TRUE(f.ok) << f.error.toStdString();
        return f;
    }
    // The id is padded to four digits, so picture 0 is read from "DP0000.bin".
    QByteArray picture(int id) { return readFile(p.GetModuleOutputDir() + QString::asprintf("DP%04d.bin", id)); }
    // The index counts pixels, not bytes: row * width + column. The low byte comes first, so the
    // bytes 1F 00 read as 0x001F. The casts to uint8_t matter where char is signed: a byte of 0xF8
    // would otherwise be extended to a negative int and spoil the upper half.
    static uint16_t pixel(const QByteArray& b, qsizetype index)
    {
        return uint16_t(uint8_t(b[index * 2]) | uint8_t(b[index * 2 + 1]) << 8);
    }
    // Counts over the whole file, whichever page a record belongs to; a test that mixes pages has
    // to filter by page() itself.
    static int count(const pagesbin::File& f, uint16_t type)
    {
        int n = 0;
        for (const pagesbin::Record& r : f.records)
            n += r.type() == type;
        return n;
    }
};

} // namespace

TEST_F(KeyboardPagesTest, KeyBuildersFollowTheRecords)
{
    struct Case {
        // A pointer to a member function, so that one loop can run all four builders on the table
        // of a page.
        int (CElementTable::*build)();
        int keys;
        CRect first;
        const char* firstTitle;
    };
    // 800 x 480: the large layouts.
    const Case cases[] = {
        {&CElementTable::BuildNumberKeyboardKeys, 16, {5, 54, 70, 119}, "0x3131"},
        {&CElementTable::BuildEnglishKeyboardKeys, 54, {5, 54, 51, 100}, "0x7E60"},
        {&CElementTable::BuildPasswordKeyboardKeys, 16, {5, 54, 70, 119}, "0x3131"},
        {&CElementTable::BuildRtcKeyboardKeys, 16, {5, 54, 70, 119}, "0x3131"},
    };
    for (const Case& c : cases) {
        // A page of its own for every case keeps the key count to what that one builder added.
        CWorkArea& area = page();
        EXPECT_EQ((area.m_elementTable.*c.build)(), 1);
        const QList<CPageElement*>& keys = area.m_elementTable.GetElementList();
        // Fatal on a wrong count, since front() below must not be called on an empty list.
        ASSERT_EQ(keys.size(), c.keys);
        EXPECT_EQ(keys.front()->m_rect, c.first);
        EXPECT_EQ(keys.front()->m_viewRect, c.first);
        EXPECT_EQ(keys.front()->m_strTitle, QString::fromLatin1(c.firstTitle));
        EXPECT_EQ(area.m_repeal.CountRecords(), 0) << "no undo step";
        for (const CPageElement* e : keys) {
            EXPECT_EQ(e->m_elementType, kTypeTouchKey);
            EXPECT_EQ(e->m_strDateFormat, "Signed");
            EXPECT_EQ(e->m_uPressType, 1);
            EXPECT_EQ(e->m_bSelected, 0);
            EXPECT_EQ(e->GetParentArea(), nullptr) << "no window";
            // Only the delete and clear keys carry the buffer's address.
            const bool buffer = e->m_strCallKey == QLatin1String("VP := DelLastChar(VP)") ||
                                e->m_strCallKey == QLatin1String("VP := Value");
            // QString() compares equal to an empty string, so this also checks that the other keys
            // carry no address at all.
            EXPECT_EQ(e->m_strAddress, buffer ? QStringLiteral("0x000000-BUFF") : QString());
        }
    }
    // The number pad: clear (7) at the start of the last row, enter last.
    const QList<CPageElement*>& pad = areas.front()->m_elementTable.GetElementList();
    // areas.front() is the page of the first case, the number keyboard. Of its 16 keys, index 12
    // starts the last row and index 15 ends it.
    EXPECT_EQ(pad[12]->m_strCallKey, "VP := Value");
    EXPECT_TRUE(pad[12]->m_strTitle.isEmpty());
    EXPECT_EQ(pad[15]->m_strCallKey, "Enter");
    EXPECT_EQ(pad[3]->m_strCallKey, "Esc");
}

// The table stops at 256 elements. With 250 keys already there, only 6 of the English keyboard's
// 54 keys fit; without the limit the list would grow to 304.
TEST_F(KeyboardPagesTest, AKeyLimitLeavesKeysOut)
{
    CWorkArea& area = page();
    for (int i = 0; i < 250; ++i)
        area.m_elementTable.GetElementList().append([&] {
            auto* e = new CPageElement;
            e->m_elementType = kTypeTouchKey;
            e->m_elementID = area.m_elementTable.AllocateElementId(kTypeTouchKey);
            return e;
        }());
    area.m_elementTable.BuildEnglishKeyboardKeys();
    EXPECT_EQ(area.m_elementTable.GetElementList().size(), 256);
}

TEST_F(KeyboardPagesTest, TheEnglishKeyboardGetsAPageAndAPictureOfItsOwn)
{
    // Returns the keyboard's index, and gives the keyboard the page and picture ids that the rest
    // of the test reads.
    ASSERT_EQ(p.m_compiledPage.MarkBuiltInKeyboard("Keyboard English(PIP)"), kKeyboardEnglish);
    const BuiltInKeyboard& k = p.m_keyboards[kKeyboardEnglish];
    EXPECT_EQ(k.wPageId, 6) << "the next free page";
    EXPECT_EQ(k.wPictureId, 0) << "the next free picture";
    EXPECT_TRUE(p.BuildKeyboardImage2());
    const QByteArray pic = picture(k.wPictureId);
    // Two bytes for each pixel of the whole 800 x 480 screen, 768000 bytes, although the keyboard
    // covers only part of it.
    ASSERT_EQ(pic.size(), 800 * 480 * 2);
    // The keyboard lies at the top-left corner; black around it.
    EXPECT_NE(pixel(pic, 1 * 800 + 1), 0) << "the keyboard's panel";
    EXPECT_EQ(pixel(pic, 479 * 800 + 799), 0);
    // Row 10, column 600: the same height as the keyboard but past its right edge.
    EXPECT_EQ(pixel(pic, 10 * 800 + 600), 0) << "right of the 480-pixel keyboard";
    const pagesbin::File f = writeProject();
    EXPECT_EQ(count(f, PRT_TOUCH_KEY), 54);
    ASSERT_EQ(count(f, PRT_PAGE), 1);
    for (const pagesbin::Record& r : f.records) {
        EXPECT_EQ(r.page(), 6);
        if (r.type() == PRT_PAGE) {
            // The word at offset 16 of a page record is its picture number, which ties the page to
            // the DP file read above.
            EXPECT_EQ(r.u16(16), k.wPictureId);
        }
    }
    EXPECT_EQ(QDir(p.GetModuleOutputDir()).entryList({"DP*.bin"}, QDir::Files).size(), 1);
}

TEST_F(KeyboardPagesTest, KeyboardsSharingAPageBuildItOnce)
{
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard Number(PIP)");
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard RTC(PIP)");
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard Password(PIP)");
    const auto& k = p.m_keyboards;
    // The three number-pad keyboards were marked one after another, and the later marks take over
    // the ids of the first instead of using up new ones.
    EXPECT_EQ(k[kKeyboardRtc].wPageId, k[kKeyboardNumber].wPageId);
    EXPECT_EQ(k[kKeyboardRtc].wPictureId, k[kKeyboardNumber].wPictureId);
    // The compile runs the step of every keyboard a page called.
    EXPECT_TRUE(p.BuildKeyboardImage1());
    // A step with nothing left to build still returns true. The steps of the three keyboards
    // together must leave one page, 16 keys and not 48, and a single picture file.
    EXPECT_TRUE(p.BuildKeyboardImage3());
    EXPECT_TRUE(p.BuildKeyboardImage4());
    EXPECT_TRUE(p.BuildKeyboardImage2()); // not called: nothing
    const pagesbin::File f = writeProject();
    EXPECT_EQ(count(f, PRT_PAGE), 1);
    EXPECT_EQ(count(f, PRT_TOUCH_KEY), 16);
    EXPECT_EQ(QDir(p.GetModuleOutputDir()).entryList({"DP*.bin"}, QDir::Files).size(), 1);
    // Only the clock keyboard: its own step builds the shared page.
    p.m_compiledPage.Reset();
    // Without a new table the marks of the number and password keyboards would still stand, and
    // the clock keyboard would not be the only one in use.
    p.RebuildKeyboards();
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard RTC(PIP)");
    p.BuildKeyboardImage4();
    EXPECT_EQ(count(writeProject(), PRT_TOUCH_KEY), 16);
}

// The whole file is red, yet only the keyboard's own block may be copied from it. Column 5 lies
// inside the 273-pixel block and comes out red; column 300 is red in the file as well, but must be
// black in the picture.
TEST_F(KeyboardPagesTest, ABitmapFileReplacesTheBuiltInOne)
{
    QImage red(800, 480, QImage::Format_RGB888);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(fw::gfx::SaveImage(red, tmp.file("NUM_800x480.bmp"), fw::gfx::SaveFormat::Bmp));
    p.m_keyboards[kKeyboardNumber].szBitmapPath = tmp.file("NUM_800x480.bmp");
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard Number(PIP)");
    p.BuildKeyboardImage1();
    const QByteArray pic = picture(p.m_keyboards[kKeyboardNumber].wPictureId);
    ASSERT_EQ(pic.size(), 800 * 480 * 2);
    // Pure red fills the low five bits here: the pictures keep red at the bottom of the word,
    // while a page record's colour keeps it at the top (0xF800).
    EXPECT_EQ(pixel(pic, 5 * 800 + 5), 0x001F) << "red, inside the keyboard's block";
    EXPECT_EQ(pixel(pic, 5 * 800 + 300), 0) << "the block is the keyboard's 273 pixels";
}

// A keyboard's page picture is converted as every page picture is: with
// the project's background picture optimisation (dithered, through the
// Editor Setting's gammas) when it is on, plainly when it is off. The
// picture the keyboard step writes equals the one the page pictures'
// compile writes for the same picture (black, the keyboard's block of its
// bitmap at the top-left corner).
TEST_F(KeyboardPagesTest, TheKeyboardPictureIsConvertedAsAPagePicture)
{
    // A bitmap of many colours, so that the gammas and the dithering show.
    QImage art(800, 480, QImage::Format_RGB888);
    // Red runs from 0 to 255 across the width and green down the height. Blue wraps around through
    // the mask: at x = 100, y = 0 it is 700 & 0xFF = 188, which gives sharp steps next to the
    // smooth ones.
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            art.setPixel(x, y, qRgb(x * 255 / 799, y * 255 / 479, (x * 7 + y * 3) & 0xFF));
    ASSERT_TRUE(fw::gfx::SaveImage(art, tmp.file("NUM_800x480.bmp"), fw::gfx::SaveFormat::Bmp));
    p.m_keyboards[kKeyboardNumber].szBitmapPath = tmp.file("NUM_800x480.bmp");
    const BuiltInKeyboard k = p.m_keyboards[kKeyboardNumber];
    QImage page(800, 480, QImage::Format_RGB888);
    page.fill(Qt::black);
    // Builds the expected page by hand: the block is read from and written to the same position,
    // and everything around it stays black.
    for (int y = 0; y < k.rcKeyboard.Height(); ++y)
        for (int x = 0; x < k.rcKeyboard.Width(); ++x)
            page.setPixel(k.nSrcX + x, k.nSrcY + y, art.pixel(k.nSrcX + x, k.nSrcY + y));
    ASSERT_TRUE(fw::gfx::SaveImage(page, tmp.file("page.bmp"), fw::gfx::SaveFormat::Bmp));
    // The number returned is also the one in the name of the DP file that CompilePictures()
    // writes, so picture(pageId) finds it later.
    const int pageId = p.m_bkgImageTable.AddPicture(tmp.file("page.bmp"));
    ASSERT_GE(pageId, 0);

    EditorStateData& editor = theApp.m_editorState;
    const float gammas[3] = {editor.m_fGammaRed, editor.m_fGammaGreen, editor.m_fGammaBlue};
    // The gammas belong to the global application object and outlive this test. The guard puts
    // them back even when an ASSERT leaves the function early.
    const auto restore = qScopeGuard([&] {
        editor.m_fGammaRed = gammas[0];
        editor.m_fGammaGreen = gammas[1];
        editor.m_fGammaBlue = gammas[2];
    });
    struct Case {
        int optimisation;
        float red, green, blue;
    };
    // Equal gammas below, at and above 1, then a different one for each channel, which would
    // reveal swapped channels. The last case repeats those with the optimisation off and supplies
    // the plain picture for the final check.
    const Case cases[] = {{1, 0.5f, 0.5f, 0.5f}, {1, 1.0f, 1.0f, 1.0f}, {1, 1.5f, 1.5f, 1.5f},
                          {1, 0.5f, 1.0f, 1.5f}, {0, 0.5f, 1.0f, 1.5f}};
    QByteArray plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "optimisation " << c.optimisation << ", gammas " << c.red << " "
                                        << c.green << " " << c.blue);
        p.m_config.m_nBackOptimization = c.optimisation;
        editor.m_fGammaRed = c.red;
        editor.m_fGammaGreen = c.green;
        editor.m_fGammaBlue = c.blue;
        ASSERT_TRUE(p.m_bkgImageTable.CompilePictures());
        const QByteArray expected = picture(pageId);
        ASSERT_EQ(expected.size(), 800 * 480 * 2);

        p.m_compiledPage.Reset();
        p.RebuildKeyboards();
        // The path has to be set again in every round, after RebuildKeyboards() has made the table
        // anew and before the step reads it.
        p.m_keyboards[kKeyboardNumber].szBitmapPath = tmp.file("NUM_800x480.bmp");
        p.m_compiledPage.MarkBuiltInKeyboard("Keyboard Number(PIP)");
        // With equal ids both steps would write the same file, and the comparison would hold the
        // picture against itself.
        ASSERT_NE(p.m_keyboards[kKeyboardNumber].wPictureId, pageId);
        ASSERT_TRUE(p.BuildKeyboardImage1());
        const QByteArray keyboard = picture(p.m_keyboards[kKeyboardNumber].wPictureId);
        ASSERT_EQ(keyboard.size(), expected.size());
        // Differing bytes are counted, so a failure prints one number instead of two arrays of
        // 768000 bytes.
        qsizetype differ = 0;
        for (qsizetype i = 0; i < keyboard.size(); ++i)
            differ += keyboard[i] != expected[i];
        EXPECT_EQ(differ, 0) << "bytes of the keyboard picture that differ from the page picture's";
        if (c.optimisation == 0)
            plain = keyboard;
    }
    // The optimisation changed the picture: the comparison above saw it.
    p.m_config.m_nBackOptimization = 1;
    // A gamma of 1 leaves the colours as they are, so a difference from the plain picture comes
    // from the optimisation itself and not from the gammas.
    editor.m_fGammaRed = editor.m_fGammaGreen = editor.m_fGammaBlue = 1.0f;
    ASSERT_TRUE(p.m_bkgImageTable.CompilePictures());
    EXPECT_NE(picture(pageId), plain);
}

TEST_F(KeyboardPagesTest, ARotatedScreenGetsATurnedPicture)
{
    p.m_nRotation = 90;
    ASSERT_EQ(p.m_config.GetScreenAngle(), 90);
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard Number(PIP)");
    p.BuildKeyboardImage1();
    const QByteArray pic = picture(p.m_keyboards[kKeyboardNumber].wPictureId);
    // 480 x 800 has as many bytes as 800 x 480, so the size cannot show the turn; only the two
    // pixels below do.
    ASSERT_EQ(pic.size(), 800 * 480 * 2);
    // Pixel (x, y) went to row 799 - x of 480 pixels, column y.
    EXPECT_NE(pixel(pic, (799 - 2) * 480 + 2), 0) << "the keyboard's corner, now bottom-left";
    // Row 0, column 2 holds the source pixel (799, 2), while the check above reads the source
    // pixel (2, 2) in row 797.
    EXPECT_EQ(pixel(pic, 0 * 480 + 2), 0) << "the picture's right edge, now the first row";
}

// The file name can be formed only after the mark, which sets the picture id. The step must report
// the failure and leave the earlier contents as they were.
TEST_F(KeyboardPagesTest, APictureThatCannotBeWrittenFailsTheStep)
{
    p.m_compiledPage.MarkBuiltInKeyboard("Keyboard Number(PIP)");
    const QString target =
        p.GetModuleOutputDir() + QString::asprintf("DP%04d.bin", p.m_keyboards[kKeyboardNumber].wPictureId);
    // A read-only file is never replaced.
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(p.BuildKeyboardImage1());
    EXPECT_EQ(readFile(target), "old");
    // Write access is given back so that the temporary folder can be cleared on platforms that
    // refuse to delete a read-only file.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(KeyboardBitmaps, SizesOfTheFourBitmaps)
{
    const std::pair<int, QSize> cases[] = {{513, {800, 480}}, {514, {320, 240}}, {515, {480, 360}}, {516, {240, 180}}};
    for (const auto& [id, size] : cases) {
        const QImage image = BuiltInKeyboardBitmap(id);
        EXPECT_EQ(image.size(), size) << id;
        EXPECT_EQ(image.depth(), 24) << id;
        // A 24-bit image reports an alpha of 255 for every pixel, so black reads as 0xFF000000.
        // The mask leaves the colour alone to be compared with 0.
        EXPECT_NE(image.pixel(2, 2) & 0xFFFFFF, 0u) << "the keyboard at the top-left corner";
        EXPECT_EQ(image.pixel(size.width() - 1, size.height() - 1) & 0xFFFFFF, 0u);
    }
    // An id outside 513 to 516 gives a null image, not a substitute bitmap.
    EXPECT_TRUE(BuiltInKeyboardBitmap(517).isNull());
}

// A page whose key calls the English keyboard, compiled as the build does
// it: the key's pop-up window names the keyboard page, and that page holds
// the keyboard's 54 keys on its own picture.
TEST_F(KeyboardPagesTest, APageCallingTheEnglishKeyboardAndItsKeyboardPage)
{
    // Cleared first, so that the flag checked below can only come from BuildPage().
    for (BuiltInKeyboard& k : p.m_keyboards)
        k.bUsed = 0;
    CWorkArea& area = page();
    add(area, kTypeTouchKey, 1).m_strCallKey = "Keyboard English(PIP)";
    // Compiling the key marks the keyboard and gives it its ids; that is why the keyboard's step
    // comes after this call.
    p.m_compiledPage.BuildPage(&area, 2);
    const BuiltInKeyboard& k = p.m_keyboards[kKeyboardEnglish];
    ASSERT_EQ(k.bUsed, 1);
    p.BuildKeyboardImage2();
    const pagesbin::File f = writeProject();
    int window = 0, keyboardKeys = 0, keyboardPages = 0;
    for (const pagesbin::Record& r : f.records) {
        if (r.type() == PRT_POPUP_WINDOW) {
            ++window;
            EXPECT_EQ(r.page(), 2);
            EXPECT_EQ(r.u16(32), k.wPageId);
        }
        // Page 2 has a touch key and a page record of its own, so only records on the keyboard's
        // page are counted here.
        if (r.page() == k.wPageId) {
            keyboardKeys += r.type() == PRT_TOUCH_KEY;
            keyboardPages += r.type() == PRT_PAGE;
        }
    }
    EXPECT_EQ(window, 1);
    EXPECT_EQ(keyboardKeys, 54);
    EXPECT_EQ(keyboardPages, 1);
    EXPECT_TRUE(QFileInfo::exists(p.GetModuleOutputDir() + QString::asprintf("DP%04d.bin", k.wPictureId)));
    EXPECT_EQ(area.m_elementTable.GetElementList().front()->m_strCallKey, "Keyboard English(PIP)")
        << "the page's key is not changed";
}

} // namespace keyboard_pages_test
