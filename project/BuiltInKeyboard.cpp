/*
 * Works out the geometry, key codes and background picture of a built-in keyboard for a given
 * screen size. BuildKeyboard chooses one of four layouts by keyboard kind and screen class,
 * centres it, fills the key arrays from the code tables and looks for the matching bitmap in the
 * program's folder. Key rectangles and key codes share one index, so the order of the tables
 * decides which code a key gives.
 */
#include "project/BuiltInKeyboard.h"

#include "fw/files/FolderListing.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// Only these exact sizes, in either orientation, count as small; any other size, even a smaller
// one, gets the large layout.
bool isSmallScreen(int w, int h)
{
    static constexpr CSize kSmall[] = {{480, 272}, {272, 480}, {480, 320}, {320, 480}, {320, 240}, {240, 320}};
    for (const CSize& s : kSmall)
        if (s.cx == w && s.cy == h)
            return true;
    return false;
}

// The 4 x 4 keys of the number, password and clock keyboards, row by row.
constexpr uint16_t kNumberCodes[16] = {
    0x3131, 0x3232, 0x3333, kKeyEscape,  //
    0x3434, 0x3535, 0x3636, kKeyDelete,  //
    0x3737, 0x3838, 0x3939, 0x2D2D,      //
    kKeyClear, 0x3030, 0x2E2E, kKeyEnter //
};

// One English key: its code, its row and its first and last cell.
struct EnglishKey {
    uint16_t code;
    int row;
    int firstCell;
    int lastCell;
    int lastRow; // the delete key reaches down one row
};

// Rows are ten cells wide, but wide keys use several: escape covers cells 8-9 of row 0, enter
// cells 8-9 of row 5. Row 4 has no entry for cell 9 because the delete key of row 3 reaches into
// it. The loop in BuildKeyboard relies on the count of 54.
constexpr EnglishKey kEnglishKeys[54] = {
    {0x7E60, 0, 0, 0, 0}, {0x5F2D, 0, 1, 1, 0}, {0x2B3D, 0, 2, 2, 0}, {0x2227, 0, 3, 3, 0},
    {0x7B5B, 0, 4, 4, 0}, {0x7D5D, 0, 5, 5, 0}, {kKeyCursorLeft, 0, 6, 6, 0}, {kKeyCursorRight, 0, 7, 7, 0},
    {kKeyEscape, 0, 8, 9, 0},
    {0x2131, 1, 0, 0, 1}, {0x4032, 1, 1, 1, 1}, {0x2333, 1, 2, 2, 1}, {0x2434, 1, 3, 3, 1}, {0x2535, 1, 4, 4, 1},
    {0x5E36, 1, 5, 5, 1}, {0x2637, 1, 6, 6, 1}, {0x2A38, 1, 7, 7, 1}, {0x2839, 1, 8, 8, 1}, {0x2930, 1, 9, 9, 1},
    {0x5171, 2, 0, 0, 2}, {0x5777, 2, 1, 1, 2}, {0x4565, 2, 2, 2, 2}, {0x5272, 2, 3, 3, 2}, {0x5474, 2, 4, 4, 2},
    {0x5979, 2, 5, 5, 2}, {0x5575, 2, 6, 6, 2}, {0x4969, 2, 7, 7, 2}, {0x4F6F, 2, 8, 8, 2}, {0x5070, 2, 9, 9, 2},
    {0x4161, 3, 0, 0, 3}, {0x5373, 3, 1, 1, 3}, {0x4464, 3, 2, 2, 3}, {0x4666, 3, 3, 3, 3}, {0x4767, 3, 4, 4, 3},
    {0x4868, 3, 5, 5, 3}, {0x4A6A, 3, 6, 6, 3}, {0x4B6B, 3, 7, 7, 3}, {0x4C6C, 3, 8, 8, 3},
    {kKeyDelete, 3, 9, 9, 4},
    {0x7C5C, 4, 0, 0, 4}, {0x5A7A, 4, 1, 1, 4}, {0x5878, 4, 2, 2, 4}, {0x4363, 4, 3, 3, 4}, {0x5676, 4, 4, 4, 4},
    {0x4262, 4, 5, 5, 4}, {0x4E6E, 4, 6, 6, 4}, {0x4D6D, 4, 7, 7, 4}, {0x3F2F, 4, 8, 8, 4},
    {kKeyCapsLock, 5, 0, 0, 5}, {0x3C2C, 5, 1, 1, 5}, {0x3E2E, 5, 2, 2, 5}, {0x2020, 5, 3, 6, 5},
    {0x3A3B, 5, 7, 7, 5}, {kKeyEnter, 5, 8, 9, 5},
};

struct Layout {
    // The origin is (screen width - spanX) / 2, (screen height - spanY) / 2.
    int spanX, spanY;
    CRect text;     // relative to the origin
    CRect keyboard; // relative to the origin
};

// Number-like keyboards, English keyboard; small, large.
constexpr Layout kNumberSmall = {169, 209, {3, 7, 170, 30}, {0, 0, 171, 211}};
constexpr Layout kNumberLarge = {263, 312, {6, 17, 267, 41}, {0, 0, 273, 322}};
constexpr Layout kEnglishSmall = {233, 174, {3, 6, 237, 29}, {0, 0, 233, 174}};
constexpr Layout kEnglishLarge = {480, 360, {6, 18, 479, 42}, {0, 0, 480, 340}};

// Takes the rectangle by value, so the constant layout stays unchanged.
CRect offset(CRect r, int x, int y)
{
    r.OffsetRect(x, y);
    return r;
}

// The picture beside the program, when it is a bitmap of exactly that size.
QString keyboardBitmap(const QString& programFolder, const QString& name, int w, int h)
{
    if (programFolder.isEmpty())
        return {};
    const QString path = fw::ResolvePath(programFolder, QStringLiteral("Keyboard/") + name);
    if (path.size() > BuiltInKeyboard::kMaxPathLength || !QFileInfo(path).isFile())
        return {};
    QImageReader reader(path, "bmp");
    // The layout has fixed pixel positions, so a picture of another size would not match the keys.
    // An empty path is returned instead.
    if (!reader.canRead() || reader.size() != QSize(w, h))
        return {};
    return path;
}

} // namespace

BuiltInKeyboard BuildKeyboard(int index, int width, int height, const QString& programFolder)
{
    BuiltInKeyboard k;
    const bool small = isSmallScreen(width, height);
    // Any index other than the English one gets the 16-key layout.
    const bool english = index == kKeyboardEnglish;
    const Layout& layout =
        english ? (small ? kEnglishSmall : kEnglishLarge) : (small ? kNumberSmall : kNumberLarge);
    // Screens smaller than a keyboard give negative origins: the keyboard
    // then stands partly off the screen.
    int x0 = (width - layout.spanX) / 2;
    int y0 = (height - layout.spanY) / 2;
    // The large English keyboard is shifted 5 pixels from the centre both ways: on an 800 x 480
    // screen its origin is 165, 65 instead of 160, 60.
    if (english && !small) {
        x0 += 5;
        y0 += 5;
    }
    // These two rectangles are in screen coordinates; the key rectangles below do not get x0 and
    // y0 and stay relative to the keyboard's origin.
    k.rcText = offset(layout.text, x0, y0);
    k.rcKeyboard = offset(layout.keyboard, x0, y0);

    if (english) {
        const int pitch = small ? 23 : 47;
        const int left = small ? 2 : 5;
        const int top = small ? 35 : 54;
        const int size = small ? 22 : 46;
        for (int i = 0; i < 54; ++i) {
            const EnglishKey& key = kEnglishKeys[i];
            // The pitch is one more than the key size, leaving one pixel between keys. The small
            // delete key, cell 9 and rows 3 to 4, becomes 209, 104 to 231, 149: two keys and the
            // pixel between them high.
            k.rcKeys[i] = CRect(left + pitch * key.firstCell, top + pitch * key.row,
                                left + pitch * key.lastCell + size, top + pitch * key.lastRow + size);
            k.wKeyCodes[i] = key.code;
        }
        k.nKeyCount = 54;
    } else {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                const int i = 4 * r + c;
                // Small keys are 40 x 41 at a pitch of 42, large ones 65 x 65 at a pitch of 66.
                // The second small key of the top row runs from 43, 41 to 83, 82.
                k.rcKeys[i] = small ? CRect(1 + 42 * c, 41 + 42 * r, 41 + 42 * c, 82 + 42 * r)
                                    : CRect(5 + 66 * c, 54 + 66 * r, 70 + 66 * c, 119 + 66 * r);
                k.wKeyCodes[i] = kNumberCodes[i];
            }
        }
        k.nKeyCount = 16;
    }
    // Set even when no bitmap is found; the empty path is the only sign of that.
    k.bValid = 1;
    k.nSizeClass = small ? 0 : 1;
    // The picture follows the size class, not the screen itself: a 480 x 272 screen asks for the
    // 240 x 180 English picture.
    if (english)
        k.szBitmapPath = small ? keyboardBitmap(programFolder, QStringLiteral("ABC_240x180.bmp"), 240, 180)
                               : keyboardBitmap(programFolder, QStringLiteral("ABC_480x360.bmp"), 480, 360);
    else
        k.szBitmapPath = small ? keyboardBitmap(programFolder, QStringLiteral("NUM_320x240.bmp"), 320, 240)
                               : keyboardBitmap(programFolder, QStringLiteral("NUM_800x480.bmp"), 800, 480);
    return k;
}
