// Element drawing on a page canvas without any window: every kind on one
// page, key-colour handling, icons and digits, cut-outs, QR symbols read
// back by zbarimg, and the sizes taken from pictures.
#include "CanvasTesting.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/gfx/PictureCache.h"
#include "page/CPageServices.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include "fonts/maker/CFontLibrary.h"
#include "fw/sys/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QStandardPaths>

namespace element_drawing_test {

namespace {

// COLORREF keeps red in the lowest byte, QRgb keeps blue there. Pure green fills the middle byte
// of both, so these two differ only in alpha; other colours swap ends, and COLORREF 0x0000FF is
// read back as pixel 0xFFFF0000.
constexpr COLORREF kPageGreen = 0x00FF00;
constexpr QRgb kPagePixel = 0xFF00FF00u;

// A project with an icon table ("DI%04d" files in the icons folder), an
// animation and background pictures, all in a temporary folder.
struct Project : CPageServices {
    testsupport::TempFolder dir;
    int w, h;
    bool png = false;
    QStringList output;
    QMap<QString, QString> animationFrames; // name -> first frame
    Project(int width, int height) : w(width), h(height)
    {
        QDir(dir.path()).mkpath(QStringLiteral("Icons"));
        QDir(dir.path()).mkpath(QStringLiteral("Background Images"));
        QDir(dir.path()).mkpath(QStringLiteral("Animations/ANI001"));
        // The services are global, so the ones in place before are kept for the destructor.
        // `previous` has its nullptr from the member initialiser before this body runs, so the
        // value stored here stands.
        previous = SetPageServices(this);
        // The model's lines come from the text table: English unless a
        // test says otherwise.
        theApp.m_Multilingual.SetLanguage(0);
    }
    CPageServices* previous = nullptr;
    ~Project() override
    {
        // Runs before the members go, so the services no longer point here when the temporary
        // folder is destroyed. Clearing the cache keeps this project's pictures out of the next
        // test.
        SetPageServices(previous);
        fw::gfx::ClearPictureCache();
    }
    int ScreenWidth() const override { return w; }
    int ScreenHeight() const override { return h; }
    QString GetFontNameById(uint16_t id) const override { return theApp.m_fontLibrary.GetFontNameById(id); }
    uint16_t GetFontIdByName(const QString& name) const override { return theApp.m_fontLibrary.GetFontIdByName(name); }
    // The interface method is const, so the cast is what lets the lines be collected. Tests read
    // them from `output` in the order they were printed.
    void PrintOutput(const QString& line) const override { const_cast<Project*>(this)->output.append(line); }
    QString GetIconsDir() const override { return dir.path() + QStringLiteral("Icons/"); }
    QString GetBkgImagesDir() const override { return dir.path() + QStringLiteral("Background Images/"); }
    QString GetAnimationsDir() const override { return dir.path() + QStringLiteral("Animations/"); }
    // Only the first six characters count, and the answer has no extension: "DI0010" comes back as
    // "DI0010" if Icons/DI0010.bmp exists. Other prefixes, "None" among them, and missing files
    // give an empty string.
    QString GetIconFileName(const QString& name) const override
    {
        if (!name.startsWith(QLatin1String("DI")))
            return {};
        return QFileInfo::exists(GetIconsDir() + name.left(6) + ".bmp") ? name.left(6) : QString();
    }
    // An "LDI" name gives its number without a look at the disk, "LDI0005" being 5. A "DI" name
    // needs its file in the icons folder, otherwise the id is -1.
    int GetIconIdByName(const QString&, const QString& icon) const override
    {
        if (icon.startsWith(QLatin1String("LDI")))
            return icon.mid(3, 4).toInt();
        return GetIconFileName(icon).isEmpty() ? -1 : icon.mid(2, 4).toInt();
    }
    QString GetIconFileNameById(int id) const override { return GetIconFileName(QString::asprintf("DI%04d", id)); }
    QString GetIconNameById(int id) const override { return GetIconFileName(QString::asprintf("DI%04d", id)); }
    int Language() const override { return 0; }
    QString GetIconLibraryDir() const override { return dir.path() + QStringLiteral("Library/"); }
    // Library ICO001 holds every id, stored as PNG files.
    bool FindLibraryIcon(const QString& library, int id, QString* stored) const override
    {
        // Any other library, "ICO000" included, is refused and leaves `*stored` as it was. For
        // this one the pointer must be valid, since it is written without a check.
        if (library != QLatin1String("ICO001"))
            return false;
        *stored = QString::asprintf("icons/LDI%04d.png", id);
        return true;
    }
    // Reads the picture file anew on each call and ignores the library. A file that is missing or
    // can't be read gives a default CSize.
    CSize GetIconSize(const QString& icon, const QString&) const override
    {
        const QImage img(GetIconsDir() + icon.left(6) + ".bmp");
        return img.isNull() ? CSize() : CSize(img.width(), img.height());
    }
    bool ModelSupports(const QString& feature) const override { return png && feature == QLatin1String("png"); }
    // Looked up by the first six characters of the name. An animation that the test has not
    // entered gives an empty list; the method is const, so the lookup adds no entry to the map.
    QStringList AnimationFirstFrames(const QString& name) const override
    {
        return animationFrames.contains(name.left(6)) ? QStringList{animationFrames[name.left(6)]} : QStringList{};
    }

    // A solid icon picture DI<id> of w x h in 0x00RRGGBB `colour`.
    void icon(int id, int iw, int ih, uint32_t colour)
    {
        // One value per pixel, iw * ih in all. The ASSERT that follows leaves only this helper
        // when writing fails; the calling test runs on with the failure recorded.
        std::vector<uint32_t> px(size_t(iw * ih), colour);
        ASSERT_TRUE(testsupport::writeFile(GetIconsDir() + QString::asprintf("DI%04d.bmp", id),
                                           fixtures::bmpFile(iw, ih, 24, px)));
    }
    // `colour(x, y)` returns 0x00RRGGBB, not a COLORREF, and is asked row by row.
    template <typename F>
    QString picture(const QString& path, int pw, int ph, F colour)
    {
        std::vector<uint32_t> px(size_t(pw * ph));
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                px[size_t(y * pw + x)] = colour(x, y);
        // EXPECT instead of ASSERT because a fatal assertion can only be used in a function
        // returning void, and this one returns the path.
        EXPECT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(pw, ph, 24, px)));
        return path;
    }
};

using canvastesting::Canvas;

// Member order matters: the project is built first, so its services are installed before the
// canvas and the work area exist, and it is destroyed last, after both are gone.
struct Page {
    Project project;
    Canvas canvas;
    CWorkArea area;
    explicit Page(int w = 200, int h = 120) : project(w, h)
    {
        area.m_bkgColor = kPageGreen;
        area.AttachToView(&canvas);
    }
    // Detaches while the canvas is still alive; the members are destroyed only after this body.
    ~Page() { area.DetachView(); }
    CPageElement* add(int kind, CRect rect, const QString& name = QString())
    {
        return canvastesting::addNamedElement(area, kind, rect, name);
    }
    const QImage& paint() { return canvastesting::paintPage(area); }
};

// The faint box: 48 of 255 of the element colour over the page.
bool isFaintBox(QRgb p, COLORREF elementColour)
{
    // The element colour is a COLORREF, so red comes from the low byte. The page below is taken as
    // pure green, hence 255 under green and 0 under the others: a red element gives about (48,
    // 207, 0). This only holds where nothing else lies under the box. The tolerance of 2 absorbs
    // rounding.
    const int r = int(elementColour & 0xFF), g = int(elementColour >> 8 & 0xFF), b = int(elementColour >> 16 & 0xFF);
    auto mix = [](int top, int under) { return (top * 48 + under * (255 - 48)) / 255; };
    return std::abs(qRed(p) - mix(r, 0)) <= 2 && std::abs(qGreen(p) - mix(g, 255)) <= 2 &&
           std::abs(qBlue(p) - mix(b, 0)) <= 2;
}

} // namespace

TEST(ElementDrawing, ProgressBarClampsItsValueIntoTheName)
{
    struct Case {
        const char* name;
        const char* after;
        bool full;
    };
    // A value outside 0 to 100 becomes the maximum on either side, so "-5" turns into "100" and
    // not into "0". A value within the range keeps its text.
    for (const Case c : {Case{"-5", "100", true}, Case{"150", "100", true}, Case{"40", "40", false}}) {
        SCOPED_TRACE(c.name);
        Page page;
        CPageElement* e = page.add(kTypeProgressBar, CRect(10, 10, 110, 20), c.name);
        e->m_iMinValue = 0;
        e->m_iMaxValue = 100;
        e->m_uValue = 0;
        e->m_DotWidth = 8;
        e->m_DotHeight = 0;
        // As COLORREFs these are red and blue. Red is expected in the first column, x 10, and blue
        // in the last, x 109, because the right edge 110 is exclusive. At 40 of 100 the fill does
        // not get that far.
        e->m_ColorA = 0x0000FF;
        e->m_ColorB = 0xFF0000;
        const QImage& img = page.paint();
        EXPECT_EQ(e->m_elementName, QString::fromLatin1(c.after));
        EXPECT_EQ(img.pixel(10, 15), 0xFFFF0000u);
        // The unfilled part shows the page under the element.
        EXPECT_EQ(img.pixel(109, 15), c.full ? 0xFF0000FFu : kPagePixel);
    }
}

TEST(ElementDrawing, IndexedAndBitIconsShowTheirIconOrThePlaceholder)
{
    Page page;
    page.project.icon(10, 20, 10, 0xFF0000); // the minimum's icon: red
    page.project.icon(11, 20, 10, 0x0000FF);
    // "-5" lies below the minimum 0, so painting rewrites the name to "0" and shows the first icon
    // of the range, DI0010.
    CPageElement* indexed = page.add(kTypeIndexedIcon, CRect(10, 10, 30, 20), "-5");
    indexed->m_strIcon = "DI0010";
    indexed->m_iMinValue = 0;
    indexed->m_iMaxValue = 1;
    // Text that is no number keeps its name, unlike a number out of range, but the icon drawn is
    // still DI0010.
    CPageElement* letters = page.add(kTypeIndexedIcon, CRect(40, 10, 60, 20), "abc");
    letters->m_strIcon = "DI0010";
    letters->m_iMaxValue = 1;
    // Both icons exist here, yet "2" is neither of the two bit values, so the placeholder has to
    // appear.
    CPageElement* bit2 = page.add(kTypeBitIcon, CRect(10, 40, 50, 80), "2");
    bit2->m_strIcon = "DI0011";
    bit2->m_strTitle = "DI0010";
    // The value "1" takes its picture from m_strIcon, which is not set here. The icon in
    // m_strTitle belongs to "0" and must not stand in for it.
    CPageElement* bitNone = page.add(kTypeBitIcon, CRect(60, 40, 100, 80), "1");
    bitNone->m_strTitle = "DI0010";
    CPageElement* bit1 = page.add(kTypeBitIcon, CRect(110, 40, 130, 50), "1");
    bit1->m_strIcon = "DI0011";
    const QImage& img = page.paint();
    EXPECT_EQ(indexed->m_elementName, "0");
    EXPECT_EQ(img.pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(letters->m_elementName, "abc");
    EXPECT_EQ(img.pixel(45, 15), 0xFFFF0000u);
    EXPECT_TRUE(isFaintBox(img.pixel(48, 78), bit2->m_elementColor));
    EXPECT_TRUE(isFaintBox(img.pixel(98, 78), bitNone->m_elementColor));
    EXPECT_EQ(img.pixel(120, 45), 0xFF0000FFu);
}

TEST(ElementDrawing, KeyColourOnlyForMinusOne)
{
    Page page;
    // A 10 x 10 icon: white with a black (key) centre.
    page.project.picture(page.project.GetIconsDir() + "DI0001.bmp", 10, 10, [](int x, int y) {
        return (x >= 3 && x < 7 && y >= 3 && y < 7) ? 0x000000u : 0xFFFFFFu;
    });
    // Only -1 counts as true. With 1 or 0 the black centre is drawn as black; with -1 the page
    // shows through it. The white rim is drawn in all three runs.
    for (int16_t flag : {int16_t(-1), int16_t(1), int16_t(0)}) {
        SCOPED_TRACE(flag);
        CPageElement* e = page.add(kTypeStaticIcon, CRect(20, 20, 30, 30));
        e->m_strIcon = "DI0001";
        e->m_bShowImage = 1;
        e->m_BkgColor = 0x000000;
        e->m_bTransBkg = flag;
        const QImage& img = page.paint();
        EXPECT_EQ(img.pixel(20, 20), 0xFFFFFFFFu);
        // Page pixel (25, 25) is the icon's pixel (5, 5), inside the black square that spans 3 to
        // 6 both ways.
        EXPECT_EQ(img.pixel(25, 25), flag == -1 ? kPagePixel : 0xFF000000u);
        // Taking the pointer out of the list does not delete the element, so that is done by hand.
        // Left in place, it would lie under the next run's icon and show through the keyed-out
        // centre.
        page.area.m_elementTable.GetElementList().removeAll(e);
        delete e;
    }
}

TEST(ElementDrawing, MissingStaticIconGivesUpAndShowsThePlaceholderNext)
{
    Page page;
    CPageElement* e = page.add(kTypeStaticIcon, CRect(20, 20, 60, 50));
    e->m_strIcon = "DI0042";
    e->m_bShowImage = 1;
    // This paint changes the element: no file is found for DI0042, so the flag is cleared and the
    // icon name becomes "None". The placeholder is then looked for in a second paint.
    page.paint();
    EXPECT_EQ(e->m_bShowImage, 0);
    EXPECT_EQ(e->m_strIcon, "None");
    EXPECT_TRUE(isFaintBox(page.paint().pixel(50, 45), e->m_elementColor));
}

TEST(ElementDrawing, TextInTheBackgroundColourStaysVisible)
{
    Page page;
    // The shipped system fonts draw the text. The default font's name is no
    // name of the font library: the text shows in the font it compiles to.
    fw::SetProgramFolder(QStringLiteral(VELQUIN_BIN_DIR "/"));
    CFontLibrary& fonts = theApp.m_fontLibrary;
    // The font library belongs to theApp and is shared with other tests, so it is emptied and
    // loaded again once the program folder has been set.
    fonts.ClearFontData();
    fonts.LoadFontData();
    // Puts the shared font library and program folder back however the test is left. It is
    // declared after the page and therefore runs before the page is torn down.
    struct Reset {
        ~Reset()
        {
            theApp.m_fontLibrary.Reset();
            fw::SetProgramFolder(QString());
        }
    } reset;
    CPageElement* e = page.add(kTypeStringVariable, CRect(10, 10, 150, 60), "MMMM");
    e->SetDefaultFont();
    e->ApplyFont();
    // Transparent, with the key colour equal to the font colour. Keying out black would remove the
    // text as well, so the count below wants black pixels to remain and no colour but black and
    // page green in the rectangle.
    e->m_bTransBkg = -1;
    e->m_BkgColor = 0x000000;
    e->m_FontColor = 0x000000;
    e->m_nFontSize = 40;
    const QImage& img = page.paint();
    int black = 0, other = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 150; ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == 0xFF000000u)
                ++black;
            else if (p != kPagePixel)
                ++other;
        }
    EXPECT_GT(black, 50); // the text's pixels
    EXPECT_EQ(other, 0);  // the inverted key (white) left out
    // Opaque (1 is not true): the key colour stands behind the text.
    e->m_bTransBkg = 1;
    // COLORREF red, now unlike the white text. (148, 58) lies close to the lower right corner and
    // must show this background.
    e->m_BkgColor = 0x0000FF;
    e->m_FontColor = 0xFFFFFF;
    EXPECT_EQ(page.paint().pixel(148, 58), 0xFFFF0000u);
}

TEST(ElementDrawing, PlaceholdersAndHandles)
{
    Page page;
    CPageElement* key = page.add(kTypeTouchKey, CRect(10, 10, 60, 40));
    key->m_bSelected = 1;
    // The name "abc" alone does not count as something to draw: with no title the placeholder
    // appears.
    CPageElement* text = page.add(kTypeStaticString, CRect(70, 10, 120, 40), "abc");
    text->m_bTransBkg = -1;
    text->m_strTitle = QString();
    // With an empty name there is nothing to encode, so the box is drawn in place of a symbol.
    CPageElement* qr = page.add(kTypeQrCode, CRect(130, 10, 180, 60), QString());
    const QImage& img = page.paint();
    EXPECT_TRUE(isFaintBox(img.pixel(22, 37), key->m_elementColor));
    EXPECT_EQ(img.pixel(11, 11), 0xFF000000u); // handle outline
    EXPECT_EQ(img.pixel(13, 13), 0xFFFFFFFFu); // handle inside
    EXPECT_TRUE(isFaintBox(img.pixel(118, 38), text->m_elementColor));
    EXPECT_TRUE(isFaintBox(img.pixel(175, 55), qr->m_elementColor));
}

TEST(ElementDrawing, NoneInChineseIsStoredBackAsNone)
{
    Page page;
    // Must come after the Page, whose project sets the text table to language 0 when it is built.
    theApp.m_Multilingual.SetLanguage(1);
    CPageElement* e = page.add(kTypeAnimation, CRect(10, 10, 30, 30));
    e->m_strIcon = QStringLiteral("无");
    page.paint();
    // The table is global, so it is set back before the checks.
    theApp.m_Multilingual.SetLanguage(0);
    EXPECT_EQ(e->m_strIcon, "None");
}

TEST(ElementDrawing, DecimalIconDigitsAndAlignment)
{
    struct Case {
        const char* name;
        const char* integers;
        const char* decimals;
        const char* align;
        std::vector<int> icons; // offsets from digit 0; 10 point, 11 minus
        const char* nameAfter;
        // Distance from the element's left edge to the first icon. Two icons of 4 pixels take 8 of
        // the 100, which leaves 92 in front when aligned right and 46 when centred.
        int startX;
    };
    // The last digits become decimals: "1234" with 2 decimals reads 12.34, icons 1 2 point 3 4. A
    // fixed count of integers pads with zeros, so "5" with 3 is 005, and too large a value shows
    // all nines: "12345" with 2 and 1 would be 1234.5 and becomes 99.9. A name that is no whole
    // number, such as "12.5" or "x1", is replaced by "0".
    const std::vector<Case> cases = {
        {"1234", "Auto", "2", "Left", {1, 2, 10, 3, 4}, "1234", 0},
        {"12345", "2", "1", "Left", {9, 9, 10, 9}, "12345", 0},
        {"5", "3", "0", "Left", {0, 0, 5}, "5", 0},
        {"-7", "Auto", "0", "Left", {11, 7}, "-7", 0},
        {"12.5", "Auto", "0", "Left", {0}, "0", 0},
        {"x1", "Auto", "0", "Left", {0}, "0", 0},
        {"42", "Auto", "0", "Right", {4, 2}, "42", 100 - 8},
        {"42", "Auto", "0", "Center", {4, 2}, "42", (100 - 8) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.integers << "/" << c.decimals << " " << c.align);
        Page page;
        // Digit icons DI0020..DI0031, 4 x 6, blue = 10 * offset + 5.
        for (int k = 0; k < 12; ++k)
            page.project.icon(20 + k, 4, 6, uint32_t(10 * k + 5));
        CPageElement* e = page.add(kTypeDecimalIcon, CRect(50, 50, 150, 56), c.name);
        e->m_strIcon = "DI0020";
        e->m_strNumberInteger = c.integers;
        e->m_strNumberDecimal = c.decimals;
        e->m_strAlign = c.align;
        const QImage& img = page.paint();
        // Checked after the paint, because painting is what rewrites a name that is not accepted.
        EXPECT_EQ(e->m_elementName, QString::fromLatin1(c.nameAfter));
        // The blue value tells which icon was drawn: the point, offset 10, gives 105 and the
        // minus, offset 11, gives 115. The sample is the second column of each 4 pixel cell.
        for (size_t i = 0; i < c.icons.size(); ++i)
            EXPECT_EQ(img.pixel(50 + c.startX + int(i) * 4 + 1, 52), qRgb(0, 0, 10 * c.icons[i] + 5)) << i;
        if (c.startX > 0) {
            EXPECT_EQ(img.pixel(50 + c.startX - 1, 52), kPagePixel);
        }
        // The column straight after the last icon must be page again, which catches a digit too
        // many.
        EXPECT_EQ(img.pixel(50 + c.startX + int(c.icons.size()) * 4, 52), kPagePixel);
    }
}

TEST(ElementDrawing, DecimalIconFallsBackForMissingIcons)
{
    Page page;
    // Leaves out the digit 8 and the point, the two icons whose replacements are tested.
    for (int k = 0; k < 12; ++k)
        if (k != 8 && k != 10)
            page.project.icon(20 + k, 4, 6, uint32_t(10 * k + 5));
    CPageElement* e = page.add(kTypeDecimalIcon, CRect(10, 10, 100, 16), "875");
    e->m_strIcon = "DI0020";
    e->m_strNumberInteger = "Auto";
    e->m_strNumberDecimal = "1";
    e->m_strAlign = "Right";
    const QImage& img = page.paint();
    // 8 (missing: drawn as 7), 7, the point missing: the last integer
    // digit 7 in its place, 5
    const int expected[] = {7, 7, 7, 5};
    // Aligned right: four icons of 4 pixels take 16, so the row starts at 10 + 90 - 16 = 84.
    const int start = 10 + 90 - 16;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(img.pixel(start + i * 4 + 1, 12), qRgb(0, 0, 10 * expected[i] + 5)) << i;
    // A row wider than the element starts left of it and is cut.
    e->m_elementName = "123456789";
    e->m_strNumberDecimal = "0";
    // Nine digits need 36 pixels but only 20 are left. Aligned to the right edge at 30 the row
    // would start at -6; the last digit 9 fills columns 26 to 29, and columns 9 and 30 outside the
    // element stay page.
    e->m_rect = CRect(10, 10, 30, 16);
    const QImage& cut = page.paint();
    EXPECT_EQ(cut.pixel(29, 12), qRgb(0, 0, 10 * 9 + 5));
    EXPECT_EQ(cut.pixel(9, 12), kPagePixel);
    EXPECT_EQ(cut.pixel(30, 12), kPagePixel);
}

TEST(ElementDrawing, PngIconsTakeAlphaOnlyOnModelsThatTakePng)
{
    for (bool png : {false, true}) {
        SCOPED_TRACE(png);
        Page page;
        page.project.png = png;
        // Library ICO001's icon 5 is a half-transparent red PNG.
        QImage icon(10, 10, QImage::Format_ARGB32);
        icon.fill(qRgba(255, 0, 0, 128));
        const QString folder = page.project.GetIconLibraryDir() + "ICO001/";
        // Saving an image does not create folders, so the library folder has to exist first.
        QDir().mkpath(folder);
        ASSERT_TRUE(icon.save(folder + "LDI0005.png"));
        CPageElement* e = page.add(kTypeStaticIcon, CRect(20, 20, 30, 30));
        e->m_strIconLibrary = "ICO001";
        e->m_strIcon = "LDI0005";
        e->m_bShowImage = 1;
        const QRgb p = page.paint().pixel(25, 25);
        // Without PNG support alpha is ignored and the red is solid: 255 red, 0 green. With it,
        // 128 of 255 red lies over green: 128 red and 255 * 127 / 255 = 127 green.
        EXPECT_NEAR(qRed(p), png ? 128 : 255, 3);
        EXPECT_NEAR(qGreen(p), png ? 127 : 0, 3);
        EXPECT_EQ(page.paint().pixel(31, 25), kPagePixel);
    }
}

TEST(ElementDrawing, CutOutsOfBitIconAndPipWindow)
{
    Page page;
    // A screen-size background picture whose pixel (x, y) is (x, y, 7).
    page.project.picture(page.project.GetBkgImagesDir() + "DP0003.bmp", 200, 120,
                         [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 7u; });
    // The value "0" takes its picture from m_strTitle, here a background picture of the page's
    // size. The cut-out comes from the element's own position, so page pixel (45, 35) shows
    // picture pixel (45, 35).
    CPageElement* bit = page.add(kTypeBitIcon, CRect(40, 30, 60, 50), "0");
    bit->m_strTitle = "DP0003";
    bit->m_uValue = 1;
    CPageElement* pip = page.add(kTypePipWindow, CRect(100, 60, 120, 80));
    pip->m_strTarget = "PG0001";
    pip->m_strImage = page.project.GetBkgImagesDir() + "DP0003.bmp";
    // The window shows the picture from (5, 9) on, independent of where it stands on the page: its
    // first pixel (100, 60) is (5, 9), its last (119, 79) is (5 + 19, 9 + 19) = (24, 28).
    pip->m_iMaxValue = 5; // source x
    pip->m_iMinValue = 9; // source y
    CPageElement* missing = page.add(kTypePipWindow, CRect(150, 60, 170, 80));
    missing->m_strTarget = "PG0001";
    missing->m_strImage = page.project.GetBkgImagesDir() + "none.bmp";
    missing->m_BkgColor = 0xFF0000;
    const QImage& img = page.paint();
    EXPECT_EQ(img.pixel(45, 35), qRgb(45, 35, 7));
    EXPECT_EQ(img.pixel(59, 49), qRgb(59, 49, 7));
    EXPECT_EQ(img.pixel(100, 60), qRgb(5, 9, 7));
    EXPECT_EQ(img.pixel(119, 79), qRgb(24, 28, 7));
    EXPECT_EQ(img.pixel(160, 70), 0xFF0000FFu); // the key colour
}

TEST(ElementDrawing, AnimationShowsItsFirstFrame)
{
    Page page;
    page.project.animationFrames["ANI001"] = "f0.bmp";
    page.project.picture(page.project.GetAnimationsDir() + "ANI001/f0.bmp", 10, 10,
                         [](int, int) { return 0xFF00FFu; });
    CPageElement* e = page.add(kTypeAnimation, CRect(10, 10, 30, 30));
    e->m_strIcon = "ANI001";
    // The project has no entry for ANI002 and answers with an empty list of frames.
    CPageElement* none = page.add(kTypeAnimation, CRect(50, 10, 70, 30));
    none->m_strIcon = "ANI002";
    const QImage& img = page.paint();
    EXPECT_EQ(img.pixel(15, 15), 0xFFFF00FFu);
    EXPECT_EQ(img.pixel(60, 20), kPagePixel); // nothing, not even a placeholder
}

TEST(ElementDrawing, QrCodeDecodesFromThePage)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
    Page page(300, 200);
    QString longText;
    for (int i = 0; i < 140; ++i)
        longText.append(QChar('a' + i % 26));
    // The side is the symbol's 29 modules plus 2, times 4 pixels a module: 124. In the text "##"
    // stands for one "#" and "#41" for the character with hex code 41, so the reader has to return
    // "velquin #1 A".
    CPageElement* e = page.add(kTypeQrCode, CRect(20, 20, 20 + 31 * 4, 20 + 31 * 4), "velquin ##1 #41");
    e->m_DotWidth = 29; // version 3
    e->m_uValue = 4;
    // The same rule with 45 modules of 2 pixels: (45 + 2) * 2 = 94.
    CPageElement* big = page.add(kTypeQrCode, CRect(160, 20, 160 + 47 * 2, 20 + 47 * 2), longText);
    big->m_DotWidth = 45; // version 7
    big->m_uValue = 2;
    // Held by value, since `decode` reads it through a reference and must keep seeing this paint.
    const QImage img = page.paint();
    testsupport::TempFolder dir;
    auto decode = [&](const CRect& r) {
        // Adds 20 white pixels on each side, because a reader needs a quiet zone around the symbol
        // and the page is green.
        QImage part(r.Width() + 40, r.Height() + 40, QImage::Format_RGB32);
        part.fill(Qt::white);
        QPainter p(&part);
        p.drawImage(20, 20, img.copy(r.ToQRect()));
        // The painter must be finished before the image it draws on is scaled and saved.
        p.end();
        const QString file = dir.file("qr.png");
        // Doubled without smoothing, so modules become 8 and 4 pixels wide and keep hard edges.
        EXPECT_TRUE(part.scaled(part.size() * 2).save(file));
        // "--raw" prints the content without the symbol type in front and "-q" leaves out the
        // statistics; trimming removes the line end.
        return testsupport::run(zbarimg, {"--raw", "-q", file}).out.trimmed();
    };
    EXPECT_EQ(decode(e->m_rect), QByteArray("velquin #1 A"));
    // More than 127 bytes: the first 127 are encoded.
    EXPECT_EQ(decode(big->m_rect), longText.left(127).toLatin1());
    // The rectangle beyond the symbol is white.
    e->m_rect = CRect(20, 20, 20 + 140, 20 + 140);
    e->SetPageRect(e->m_rect);
    // The symbol with its border ends at 20 + 124 = 144 while the element now reaches 160, so
    // (155, 155) lies in the added strip.
    EXPECT_EQ(page.paint().pixel(155, 155), 0xFFFFFFFFu);
}

TEST(ElementDrawing, PartlyOutsideThePage)
{
    Page page(100, 80);
    page.project.icon(1, 30, 30, 0x0000FF);
    // Only the icon's upper left 15 x 15 pixels lie on the 100 x 80 page. The page's last pixel
    // must be drawn, and the image must not grow.
    CPageElement* e = page.add(kTypeStaticIcon, CRect(85, 65, 115, 95));
    e->m_strIcon = "DI0001";
    e->m_bShowImage = 1;
    const QImage& img = page.paint();
    EXPECT_EQ(img.size(), QSize(100, 80));
    EXPECT_EQ(img.pixel(99, 79), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(84, 79), kPagePixel);
}

// An icon element without an icon keeps its size when its page is opened,
// also in the project's icons taken as a library ("ICO000"), whose icon 0
// a "None" read as a number would name.
TEST(ElementDrawing, AnElementWithoutAnIconIsNotFittedWhenItsPageOpens)
{
    for (const char* library : {"ICO000", "None"})
        for (const char* none : {"None", "\xE6\x97\xA0", ""}) {
            SCOPED_TRACE(std::string(library) + " '" + none + "'");
            Page page(480, 272);
            // 60 x 40 differs from the element's 20 x 20, so fitting to icon 0 by mistake would
            // show in the rectangle.
            page.project.icon(0, 60, 40, 0x0000FF);
            // Put together by hand so that icon and library are already set when
            // CreateElementWindow runs.
            auto* e = new CPageElement;
            e->m_elementType = kTypeStaticIcon;
            e->m_rect = CRect(40, 40, 60, 60);
            e->m_strIcon = QString::fromUtf8(none);
            e->m_strIconLibrary = QString::fromLatin1(library);
            page.area.m_elementTable.GetElementList().append(e);
            e->CreateElementWindow(&page.area);
            EXPECT_EQ(e->m_rect, CRect(40, 40, 60, 60)) << "not icon 0's size";
            EXPECT_EQ(e->m_bShowImage, 0);
            // All three spellings end up stored as "None".
            EXPECT_EQ(e->m_strIcon, "None");
        }
}

TEST(ElementDrawing, SizesFromIconsAndQrSymbols)
{
    Page page(480, 272);
    page.project.icon(1, 200, 100, 0);
    CPageElement* icon = page.add(kTypeStaticIcon, CRect(300, 200, 310, 210));
    // FitToIcon can change the name it is given, so it needs a variable. A missing icon empties
    // it.
    QString name = "DI0001";
    icon->FitToIcon(name, "ICO000");
    // The element takes the icon's 200 x 100 and is moved back onto the page: from left 300 it
    // would end at 500, so left becomes 480 - 200 = 280, and top becomes 272 - 100 = 172.
    EXPECT_EQ(icon->m_rect, CRect(280, 172, 480, 272));
    EXPECT_EQ(icon->m_bShowImage, 1);
    QString missing = "DI0099";
    icon->FitToIcon(missing, "ICO000");
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(icon->m_strIcon, "None");
    EXPECT_EQ(icon->m_bShowImage, 0);

    page.project.icon(10, 20, 30, 0);
    page.project.icon(11, 40, 10, 0);
    page.project.icon(12, 25, 25, 0);
    page.project.icon(13, 10, 10, 0);
    CPageElement* range = page.add(kTypeIndexedIcon, CRect(10, 10, 15, 15));
    range->m_strIcon = "DI0010";
    range->m_iMinValue = 0;
    range->m_iMaxValue = 3;
    // Values 0 to 3 stand for icons 10 to 13. Width and height are the largest of each on their
    // own: 40 from icon 11 and 30 from icon 10, though no icon measures 40 x 30.
    range->FitToIconRange();
    EXPECT_EQ(range->m_rect, CRect(10, 10, 50, 40));

    CPageElement* bit = page.add(kTypeBitIcon, CRect(10, 10, 17, 19));
    bit->m_strIcon = "None";
    bit->m_strTitle = "None";
    // With neither picture set the size stays 7 x 9. Once m_strTitle names DI0011, that icon's 40
    // x 10 is taken.
    bit->FitToPicture();
    EXPECT_EQ(bit->m_rect, CRect(10, 10, 17, 19));
    bit->m_strTitle = "DI0011";
    bit->FitToPicture();
    EXPECT_EQ(bit->m_rect, CRect(10, 10, 50, 20));

    CPageElement* qr = page.add(kTypeQrCode, CRect(400, 100, 410, 110), "x");
    // The symbol needs (29 + 2) * 4 = 124 pixels, and 400 + 124 is beyond 480. The check refuses
    // with 0, prints one line and leaves the rectangle alone.
    EXPECT_EQ(qr->CheckQrCodeFits(29, 4), 0);
    EXPECT_EQ(qr->m_rect, CRect(400, 100, 410, 110));
    // Stops the test before the index below could run past the list. One line in all also means
    // that the missing icon DI0099 above printed none.
    ASSERT_EQ(page.project.output.size(), 1);
    EXPECT_EQ(page.project.output[0], "WARNING:Outside the page area!");
    // Unlike the check, this moves the element to make room: left becomes 480 - 124 = 356.
    qr->FitQrCode(29, 4);
    EXPECT_EQ(qr->m_rect, CRect(356, 100, 480, 224));
    qr->SetPageRect(CRect(10, 10, 20, 20));
    // A check that succeeds also resizes the element: 10 + 124 = 134.
    EXPECT_EQ(qr->CheckQrCodeFits(29, 4), 1);
    EXPECT_EQ(qr->m_rect, CRect(10, 10, 134, 134));
}

TEST(ElementDrawing, TransparentColourFromTheCorners)
{
    struct Case {
        uint32_t c1, c2, c3, c4;
        COLORREF key;
    };
    const uint32_t red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00, white = 0xFFFFFF;
    // Corners go top left, top right, bottom left, bottom right. The colour found most often wins,
    // and when all four differ the top left one does. Pictures use 0xRRGGBB and the key is a
    // COLORREF, so red is 0xFF0000 on the left and 0x0000FF in the last column.
    const Case cases[] = {
        {red, blue, red, green, 0x0000FF},
        {red, blue, green, blue, 0xFF0000},
        {red, blue, green, white, 0x0000FF},
        {red, blue, green, green, 0x00FF00},
    };
    for (const Case& c : cases) {
        Page page;
        // Every pixel but the corners is 0x123456, so a look at any other place would give a key
        // that matches no case.
        page.project.picture(page.project.GetIconsDir() + "DI0007.bmp", 8, 6, [&](int x, int y) {
            if (y == 0)
                return x == 0 ? c.c1 : x == 7 ? c.c2 : 0x123456u;
            if (y == 5)
                return x == 0 ? c.c3 : x == 7 ? c.c4 : 0x123456u;
            return 0x123456u;
        });
        CPageElement* e = page.add(kTypeStaticIcon, CRect(0, 0, 8, 6));
        e->m_strIcon = "DI0007";
        e->DetectTransparentColor();
        EXPECT_EQ(e->m_BkgColor, c.key);
    }
}

TEST(ElementDrawing, EveryKindRendersOnOnePage)
{
    Page page(480, 272);
    page.project.icon(1, 30, 20, 0xFF8800);
    // Greys for the digit icons. The remainder keeps the factor at 7 or less; 8 * 0x202020 would
    // no longer fit in 24 bits.
    for (int k = 0; k < 12; ++k)
        page.project.icon(20 + k, 8, 12, uint32_t(0x202020 * (k % 8)));
    int x = 0, y = 0;
    for (int kind = kTypeTouchKey; kind <= kTypeChineseEnglishSwitch; ++kind) {
        // Kinds left out of the picture. The loop walks the numeric range of the kinds, so a new
        // kind within it is drawn here unless it is added to this test.
        if (kind == kTypePage || (kind >= kTypeVp32 && kind <= kTypeVpString) || kind == kTypeOldPipChineseTip)
            continue;
        CPageElement* e = page.add(kind, CRect(x, y, x + 50, y + 40), QStringLiteral("12"));
        // A decimal icon counts its digits on from its first icon and so needs the row from
        // DI0020; the others take the single picture.
        e->m_strIcon = kind == kTypeDecimalIcon ? "DI0020" : "DI0001";
        e->m_bShowImage = 1;
        // 21 modules are the smallest QR symbol. At 1 pixel a module it takes 21 + 2 = 23 pixels
        // and fits the 50 x 40 cell.
        e->m_DotWidth = 21;
        e->m_uValue = kind == kTypeQrCode ? 1 : 0;
        x += 52;
        // Nine cells fit in a row: the ninth ends at 416 + 50 = 466, a tenth would end at 518.
        if (x + 50 > 480) {
            x = 0;
            y += 42;
        }
    }
    // A copy, so that the next paint can't change what it is compared with.
    const QImage first = page.paint();
    // A paint after the first decodes no file.
    const long long decodes = fw::gfx::PictureCacheDecodes();
    const QImage& img = page.paint();
    EXPECT_EQ(fw::gfx::PictureCacheDecodes(), decodes);
    EXPECT_EQ(img, first);
    ASSERT_EQ(img.size(), QSize(480, 272));
    // Kept with the test run's screenshots in the build tree, for a look.
    const QString folder = testsupport::picturesFolder();
    QDir().mkpath(folder);
    EXPECT_TRUE(img.save(folder + "every_kind.png"));
}

TEST(ElementDrawing, UnreadablePictureShowsThePlaceholderAndOneLine)
{
    Page page;
    // Starts with the two letters of a bitmap file but has no header after them, so the file is
    // found and then fails to decode.
    ASSERT_TRUE(testsupport::writeFile(page.project.GetIconsDir() + "DI0003.bmp", QByteArray("BM not a picture")));
    CPageElement* e = page.add(kTypeIndexedIcon, CRect(10, 10, 60, 50), "0");
    e->m_strIcon = "DI0003";
    e->m_iMaxValue = 0;
    // Uses the same broken file as the icon. Two elements over two paints still have to give a
    // single line.
    CPageElement* cut = page.add(kTypePipWindow, CRect(100, 10, 120, 30));
    cut->m_strTarget = "PG0001";
    cut->m_strImage = page.project.GetIconsDir() + "DI0003.bmp";
    cut->m_BkgColor = 0xFF0000;
    page.paint();
    const QImage& img = page.paint();
    EXPECT_TRUE(isFaintBox(img.pixel(58, 48), e->m_elementColor));
    // A window whose picture can't be read is filled with m_BkgColor, COLORREF blue, and gets no
    // placeholder box.
    EXPECT_EQ(img.pixel(110, 20), 0xFF0000FFu); // the fallback colour
    ASSERT_EQ(page.project.output.size(), 1);
    EXPECT_TRUE(page.project.output[0].startsWith("WARNING:Cannot read the picture "));
    EXPECT_TRUE(page.project.output[0].endsWith("DI0003.bmp"));
}

// The page model's lines are the text table's, in the language the table
// holds, whatever language the page's services report.
TEST(ElementDrawing, TheModelsLinesFollowTheTextTable)
{
    // Restores the global table even when an ASSERT below ends the test early.
    struct TableLanguage {
        ~TableLanguage() { theApp.m_Multilingual.SetLanguage(0); }
    } restore;
    Page page;
    // Set after the Page, whose project resets the table to 0. The project's Language() still
    // answers 0, so Chinese lines can only come from the table.
    theApp.m_Multilingual.SetLanguage(1);
    CPageElement* qr = page.add(kTypeQrCode, CRect(400, 100, 410, 110), "x");
    EXPECT_EQ(qr->CheckQrCodeFits(29, 4), 0);
    ASSERT_TRUE(testsupport::writeFile(page.project.GetIconsDir() + "DI0004.bmp", QByteArray("BM cut")));
    CPageElement* e = page.add(kTypeIndexedIcon, CRect(10, 10, 60, 50), "0");
    e->m_strIcon = "DI0004";
    e->m_iMaxValue = 0;
    page.paint();
    // The QR check printed first and the paint second, which fixes the order of the two lines
    // below.
    ASSERT_EQ(page.project.output.size(), 2);
    EXPECT_EQ(page.project.output[0], QString::fromUtf8("警告:超出页面区域!"));
    EXPECT_TRUE(page.project.output[1].startsWith(QString::fromUtf8("警告:无法读取图片")))
        << page.project.output[1].toStdString();
    EXPECT_TRUE(page.project.output[1].endsWith("DI0004.bmp"));
}

} // namespace element_drawing_test
