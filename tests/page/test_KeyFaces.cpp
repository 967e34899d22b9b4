// The faces the keyboard tools paint for each key: which label a key
// shows, the frame, fill and corner colours, where the label sits and the
// arrow pictures of the cursor keys.
#include "fw/gfx/CDC.h"
#include "page/CPageElement.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace key_faces_test {

namespace {

constexpr QRgb kPage = 0xFF334455u;

std::unique_ptr<CPageElement> keyOf(const char* action, const QString& title = QString(), const char* address = "None")
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = kTypeTouchKey;
    e->m_strCallKey = QString::fromLatin1(action);
    e->m_strTitle = title;
    e->m_strAddress = QString::fromLatin1(address);
    return e;
}

QImage facePicture(CPageElement& key, bool numberPad, int fontHeight, int w = 480, int h = 272)
{
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(kPage);
    fw::gfx::CDC dc(page);
    EXPECT_EQ(numberPad ? key.DrawNumberKeyFace(&dc, fontHeight) : key.DrawKeyFace(&dc, fontHeight), 1);
    return page;
}

QRgb rgb(uint32_t colourref) { return 0xFF000000u | ((colourref & 0xFF) << 16) | (colourref & 0xFF00) | ((colourref >> 16) & 0xFF); }

// The first and last rows and columns of `r` (inside the frame) whose
// pixels are not the fill; (-1, ...) when there are none.
CRect inkBox(const QImage& img, const CRect& r, QRgb fill)
{
    CRect box(-1, -1, -1, -1);
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x) {
            if (img.pixel(x, y) == fill)
                continue;
            if (box.left < 0) {
                box = CRect(x, y, x, y);
                continue;
            }
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

} // namespace

TEST(KeyFaces, LabelsOfTheAlphanumericKeyboardAndTheNumberPads)
{
    struct Case {
        const char* action;
        const char* title;
        const char* address;
        bool pad;
        const char* upper;
        const char* lower;
        int arrow;
        bool function;
    };
    const char* const buf = "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))";
    const char* const value = "VP := Value";
    const Case cases[] = {
        {buf, "0x2131", "None", false, "!", "1", 0, false},
        {buf, "0x5171", "None", false, "Q", "", 0, false}, // a capital: the letter only
        {buf, "0x2020", "None", false, "Space", "", 0, false},
        {buf, "0x5F2D", "None", false, "_", "-", 0, false},
        {buf, "8241", "None", false, " ", "1", 0, false}, // decimal 0x2031
        {buf, "junk", "None", false, "", "", 0, false},
        {buf, "0x3737", "None", true, "7", "", 0, false},
        {buf, "0x2D2D", "None", true, "-", "", 0, false},
        {buf, "0x2E2E", "None", true, ".", "", 0, false},
        {buf, "0x2F2F", "None", true, "", "", 0, false}, // '/' has no label on a pad
        {"Esc", "", "None", false, "Close", "", 0, true},
        {"Esc", "", "None", true, "ESC", "", 0, true},
        {"VP := DelLastChar(VP)", "", "None", true, "DEL", "", 0, true},
        {"Move Cursor Left", "", "None", false, "", "", 517, true},
        {"Move Cursor Right", "", "None", false, "", "", 518, true},
        {"Move Cursor Left", "", "None", true, "\u2190", "", 0, true},
        {"Move Cursor Right", "", "None", true, "\u2192", "", 0, true},
        {"Enter", "", "None", false, "OK", "", 0, true},
        {"CapLock", "", "None", false, "Cap", "", 0, true},
        {"CapLock", "", "None", true, "CAP", "", 0, true},
        {value, "0", "0x000000-BUFF", false, "C", "", 0, false},
        {value, "", "0x000000-BUFF", false, "C", "", 0, false},
        {value, "0", "0x000000-BUFF", true, "", "", 0, false}, // a pad: only an empty title
        {value, "", "0x000000-BUFF", true, "C", "", 0, false},
        {value, "", "0x100000", false, "", "", 0, false},
        {"Page Jump", "", "None", false, "", "", 0, false},
    };
    for (const Case& c : cases) {
        const auto key = keyOf(c.action, QString::fromLatin1(c.title), c.address);
        const CPageElement::KeyFaceLabel label = key->KeyFaceLabelOf(c.pad);
        const QString what = QString("%1 %2 pad %3").arg(c.action, c.title).arg(c.pad);
        EXPECT_EQ(label.upper, QString::fromUtf8(c.upper)) << qPrintable(what);
        EXPECT_EQ(label.lower, QString::fromUtf8(c.lower)) << qPrintable(what);
        EXPECT_EQ(label.arrow, c.arrow) << qPrintable(what);
        EXPECT_EQ(label.function, c.function) << qPrintable(what);
    }
}

TEST(KeyFaces, FrameFillCornersAndTheLabelsPlace)
{
    // A key 50 wide with font height 24 and "OK": the label starts at
    // left + (50 - 24 * 2 / 2) / 2 = left + 13.
    auto enter = keyOf("Enter");
    enter->m_rect = CRect(10, 10, 60, 50);
    const QImage a = facePicture(*enter, false, 24);
    const CRect r = enter->m_rect;
    EXPECT_EQ(a.pixel(r.left, r.top), rgb(0x808080));
    EXPECT_EQ(a.pixel(r.right - 1, r.top), rgb(0x808080));
    EXPECT_EQ(a.pixel(r.left, r.bottom - 1), rgb(0x808080));
    EXPECT_EQ(a.pixel(r.right - 1, r.bottom - 1), rgb(0x808080));
    EXPECT_EQ(a.pixel(r.left + 20, r.top), rgb(0));
    EXPECT_EQ(a.pixel(r.left, r.top + 20), rgb(0));
    EXPECT_EQ(a.pixel(r.right - 1, r.top + 20), rgb(0));
    EXPECT_EQ(a.pixel(r.left + 2, r.top + 2), rgb(0xA0A0A0)) << "a function key is darker";
    EXPECT_EQ(a.pixel(r.right, r.top), kPage) << "nothing outside the key";
    EXPECT_EQ(a.pixel(r.left - 1, r.top + 5), kPage);
    const CRect ink = inkBox(a, r, rgb(0xA0A0A0));
    ASSERT_GE(ink.left, 0) << "a label is drawn";
    EXPECT_GE(ink.left, r.left + 13);
    EXPECT_LE(ink.left, r.left + 13 + 4);
    // Within the cell of height 24 at top + (40 - 24) / 2, with the black
    // copy one pixel lower.
    EXPECT_GE(ink.top, r.top + 8);
    EXPECT_LE(ink.bottom, r.top + 8 + 24 + 1);
    bool white = false, black = false;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x) {
            white = white || a.pixel(x, y) == rgb(0xFFFFFF);
            black = black || a.pixel(x, y) == rgb(0);
        }
    EXPECT_TRUE(white && black) << "white and its black copy";

    // A character key has the light fill; two labels reach above and below
    // the middle.
    auto one = keyOf("Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "0x2131");
    one->m_rect = CRect(100, 100, 140, 160);
    const QImage b = facePicture(*one, false, 16);
    EXPECT_EQ(b.pixel(102, 102), rgb(0xE0E0E0));
    const CRect two = inkBox(b, one->m_rect, rgb(0xE0E0E0));
    // A capital shows its letter alone, centred as one label: the pair
    // reaches half a font height higher and lower.
    auto q = keyOf("Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "0x5171");
    q->m_rect = one->m_rect;
    const CRect single = inkBox(facePicture(*q, false, 16), q->m_rect, rgb(0xE0E0E0));
    ASSERT_GE(single.top, 0);
    EXPECT_LE(two.top, single.top - 6);
    EXPECT_GE(two.bottom, single.bottom + 4);
    EXPECT_GE(single.top, 100 + (60 - 16) / 2);
    EXPECT_LE(single.bottom, 100 + (60 - 16) / 2 + 16 + 1);

    // A key with no label is only the face.
    auto none = keyOf("Page Jump");
    none->m_rect = CRect(0, 0, 30, 30);
    EXPECT_EQ(inkBox(facePicture(*none, true, 16), none->m_rect, rgb(0xE0E0E0)).left, -1);
    // A null context draws nothing.
    EXPECT_EQ(none->DrawKeyFace(nullptr, 16), 0);
    EXPECT_EQ(none->DrawNumberKeyFace(nullptr, 16), 0);
}

TEST(KeyFaces, CursorKeysShowTheirArrowCentredInTheKey)
{
    const QImage left = CPageElement::KeyArrowBitmap(517);
    const QImage right = CPageElement::KeyArrowBitmap(518);
    ASSERT_EQ(left.size(), QSize(32, 15));
    EXPECT_EQ(right, left.mirrored(true, false));
    EXPECT_TRUE(CPageElement::KeyArrowBitmap(519).isNull());
    // The head of the left arrow is on its left.
    EXPECT_EQ(left.pixel(3, 7), 0xFF000000u);
    EXPECT_EQ(right.pixel(28, 7), 0xFF000000u);

    // 60 wide, 40 high: 42 x 18 at (9, 11).
    auto key = keyOf("Move Cursor Left");
    key->m_rect = CRect(0, 0, 60, 40);
    const QImage face = facePicture(*key, false, 16);
    const CRect ink = inkBox(face, key->m_rect, rgb(0xA0A0A0));
    ASSERT_GE(ink.left, 0);
    EXPECT_GE(ink.left, 9);
    EXPECT_GE(ink.top, 11);
    EXPECT_LE(ink.right, 9 + 42 - 1);
    EXPECT_LE(ink.bottom, 11 + 18 - 1);
    EXPECT_LT(ink.left, 9 + 6) << "the head reaches the picture's left";
}

} // namespace key_faces_test
