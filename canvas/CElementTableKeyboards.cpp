// Keyboards made of Touch Keys: the keys of the built-in keyboard pages
// from the project's keyboard records, and the three keyboard tools that
// lay a whole keyboard into a dragged rectangle.
#include "canvas/CElementTable.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/base/RoundHalfAway.h"
#include "fw/gfx/CDC.h"
#include "page/CPageServices.h"
#include "project/BuiltInKeyboard.h"

#include <algorithm>
#include <memory>

namespace {

// The fields a key of the given code gets (besides its kind, number and
// rectangle): its action, its title and its address.
void setKeyFields(CPageElement& e, uint16_t code)
{
    e.m_elementType = kTypeTouchKey;
    e.m_uPressType = 1;
    e.m_uValue = 127;
    e.m_strDateFormat = QStringLiteral("Signed");
    // The title holds the key code as four hexadecimal digits, for instance 0x2D2D. It is set
    // before the switch so that the clear key can empty it again.
    const QString title = QString::asprintf("0x%04X", code);
    e.m_strTitle = title;
    e.m_strAddress.clear();
    switch (code) {
    case kKeyDelete:
        e.m_strCallKey = QStringLiteral("VP := DelLastChar(VP)");
        e.m_strAddress = QStringLiteral("0x000000-BUFF");
        break;
    case kKeyCapsLock: e.m_strCallKey = QStringLiteral("CapLock"); break;
    case kKeyEnter: e.m_strCallKey = QStringLiteral("Enter"); break;
    case kKeyCursorLeft: e.m_strCallKey = QStringLiteral("Move Cursor Left"); break;
    case kKeyCursorRight: e.m_strCallKey = QStringLiteral("Move Cursor Right"); break;
    case kKeyEscape: e.m_strCallKey = QStringLiteral("Esc"); break;
    case kKeyClear:
        e.m_strCallKey = QStringLiteral("VP := Value");
        e.m_strTitle.clear();
        e.m_strAddress = QStringLiteral("0x000000-BUFF");
        break;
    // Codes without a case of their own share this action; their title is what tells them apart.
    default: e.m_strCallKey = QStringLiteral("Buf := Con(Buff,Cap/Nom(Byte0/Byte1))"); break;
    }
}

// One keyboard tool's grid: its cells row by row (0 an empty or covered
// cell), and how many cells wider or higher than one some keys are.
struct KeyboardGrid {
    int columns;
    int rows;
    // Row by row with columns * rows entries; the cell in row r and column c is at r * columns +
    // c.
    const uint16_t* cells;
    // The number of cells added to the key's own: 0 for a normal key, 1 for a key two cells wide.
    int (*extraWidth)(uint16_t code);
    bool (*tall)(uint16_t code);
};

// clang-format off
constexpr uint16_t kAlphaCells[60] = {
    0x7E60, 0x5F2D, 0x2B3D, 0x2227, 0x7B5B, 0x7D5D, kKeyCursorLeft, kKeyCursorRight, kKeyEscape, 0,
    0x2131, 0x4032, 0x2333, 0x2434, 0x2535, 0x5E36, 0x2637, 0x2A38, 0x2839, 0x2930,
    0x5171, 0x5777, 0x4565, 0x5272, 0x5474, 0x5979, 0x5575, 0x4969, 0x4F6F, 0x5070,
    0x4161, 0x5373, 0x4464, 0x4666, 0x4767, 0x4868, 0x4A6A, 0x4B6B, 0x4C6C, kKeyDelete,
    0x7C5C, 0x5A7A, 0x5878, 0x4363, 0x5676, 0x4262, 0x4E6E, 0x4D6D, 0x3F2F, 0,
    kKeyCapsLock, 0x3C2C, 0x3E2E, 0x2020, 0, 0, 0, 0x3A3B, kKeyEnter, 0,
};
// No key here is wider or higher than one cell, so there is no 0 entry and all 16 cells make a
// key.
constexpr uint16_t kPhoneCells[16] = {
    0x3131, 0x3232, 0x3333, kKeyEscape,
    0x3434, 0x3535, 0x3636, kKeyDelete,
    0x3737, 0x3838, 0x3939, 0x2D2D,
    kKeyClear, 0x3030, 0x2E2E, kKeyEnter,
};
// The single 0 is covered by the double-width key to its left, which leaves 15 keys. A wide key
// needs its covered cells set to 0, or two keys would overlap.
constexpr uint16_t kCalcCells[16] = {
    0x3737, 0x3838, 0x3939, kKeyEscape,
    0x3434, 0x3535, 0x3636, kKeyDelete,
    0x3131, 0x3232, 0x3333, 0x2D2D,
    0x3030, 0, 0x2E2E, kKeyEnter,
};
// clang-format on

int alphaExtraWidth(uint16_t code)
{
    if (code == kKeyEscape || code == kKeyEnter)
        return 1;
    // Three extra cells make this key four cells wide, over the three 0 entries that follow it in
    // the last row.
    return code == 0x2020 ? 3 : 0;
}
// The delete key reaches down into the next row, where the cell below it is 0 for that reason.
bool alphaTall(uint16_t code) { return code == kKeyDelete; }
int noExtraWidth(uint16_t) { return 0; }
int calcExtraWidth(uint16_t code) { return code == 0x3030 ? 1 : 0; }
bool neverTall(uint16_t) { return false; }

// Tool 150 takes the default branch; generateKeyboard is only called with 148, 149 and 150.
KeyboardGrid gridOfTool(int tool)
{
    switch (tool) {
    case 148: return {10, 6, kAlphaCells, alphaExtraWidth, alphaTall};
    case 149: return {4, 4, kPhoneCells, noExtraWidth, neverTall};
    default: return {4, 4, kCalcCells, calcExtraWidth, neverTall};
    }
}

// A view length in page pixels, rounded as the keyboard layout rounds.
int toPage(int view, float zoom) { return RoundHalfAway(static_cast<float>(view) / zoom); }

} // namespace

int CElementTable::buildKeyboardKeys(int keyboard)
{
    const BuiltInKeyboard& record = theApp.m_projectManager.m_keyboards[static_cast<size_t>(keyboard)];
    // The stored count is capped at the record's capacity, so a larger one cannot lead the loop
    // past the key arrays.
    const int count = std::min<int>(record.nKeyCount, BuiltInKeyboard::kMaxKeys);
    for (int i = 0; i < count; ++i) {
        const int id = AllocateElementId(kTypeTouchKey);
        // A refused key is skipped without moving the others: the code and the rectangle are both
        // read at index i.
        if (id < 0)
            continue;
        auto e = std::make_unique<CPageElement>();
        setKeyFields(*e, record.wKeyCodes[static_cast<size_t>(i)]);
        e->m_elementID = id;
        e->m_rect = record.rcKeys[static_cast<size_t>(i)];
        // View and page rectangle are equal, since these keys are laid out without a zoom.
        e->m_viewRect = e->m_rect;
        m_elements.append(e.release());
    }
    return 1;
}

int CElementTable::BuildNumberKeyboardKeys() { return buildKeyboardKeys(kKeyboardNumber); }
int CElementTable::BuildEnglishKeyboardKeys() { return buildKeyboardKeys(kKeyboardEnglish); }
int CElementTable::BuildPasswordKeyboardKeys() { return buildKeyboardKeys(kKeyboardPassword); }
int CElementTable::BuildRtcKeyboardKeys() { return buildKeyboardKeys(kKeyboardRtc); }

int CElementTable::GenerateAlphaKeyboard(fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge)
{
    return generateKeyboard(148, dc, band, area, reserveEdge);
}
int CElementTable::GeneratePhoneKeypad(fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge)
{
    return generateKeyboard(149, dc, band, area, reserveEdge);
}
int CElementTable::GenerateCalcKeypad(fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge)
{
    return generateKeyboard(150, dc, band, area, reserveEdge);
}

// Computes a uniform cell size from the band in view pixels, paints the panel if there is a device
// context, then walks the grid and makes a Touch Key for each cell that is not 0. View pixels are
// turned into page pixels only for the painting and the stored page rectangles.
int CElementTable::generateKeyboard(int tool, fw::gfx::CDC* dc, const CRect& band, CWorkArea* area, int reserveEdge)
{
    if (!area)
        return 0;
    const KeyboardGrid grid = gridOfTool(tool);
    const int C = grid.columns, R = grid.rows;
    float z = area->GetZoomFactor();
    // The negated test also catches a zoom that is not a number, which would pass a plain test for
    // zero or less.
    if (!(z > 0.0f))
        z = 1.0f;
    const int W = band.Width(), H = band.Height();
    // The gap is one page pixel at the current zoom but at least one view pixel: 2 at zoom 2, and
    // 1 at zoom 0.25, where rounding alone would give 0.
    const int g = std::max(1, static_cast<int>(1.0f * z + 0.5f));
    // Whole pixels only, so a remainder stays free at the right: a band 415 wide with 10 columns
    // and a gap of 1 gives (415 - 9) / 10 = 40 and leaves 6 pixels over.
    const int w = (W - (C - 1) * g) / C;
    const int h = (H - (R - 1) * g) / R;
    const int f = RoundHalfAway(static_cast<float>(std::min(w, h) / 2) / z);
    if (dc) {
        // The panel ends at the last cell's edge, not at the band's, so the pixels left over by
        // the division are not painted.
        CRect panel(toPage(band.left, z), toPage(band.top, z), toPage(band.left + (C - 1) * (w + g) + w, z),
                    toPage(band.top + (R - 1) * (h + g) + h, z));
        if (reserveEdge)
            panel = CRect(panel.left - 5, panel.top - 5, panel.right + 5, panel.bottom + 5);
        // The panel has to be painted before the loop, because the key faces are drawn on top of
        // it.
        dc->FillSolidRect(panel, 0x808080u);
    }
    // The smallest band allows 10 pixels per cell plus the gaps: at zoom 1 the 10 x 6 grid needs
    // 10 * 10 + 9 = 109 by 6 * 10 + 5 = 65 view pixels.
    const bool roomy = W >= static_cast<int>(static_cast<float>(C * 10 + (C - 1) * g) * z) &&
                       H >= static_cast<int>(static_cast<float>(R * 10 + (R - 1) * g) * z);
    if (roomy) {
        area->DeselectAllExcept(nullptr);
        g_bCanvasPaintEnabled = 0;
        for (int r = 0; r < R; ++r) {
            for (int c = 0; c < C; ++c) {
                const uint16_t code = grid.cells[r * C + c];
                if (code == 0)
                    continue;
                // A wide key also takes in the gaps it spans: with cells of 40 and a gap of 1, one
                // extra cell gives 40 + 41 = 81 and three give 40 + 123 = 163.
                const int width = w + grid.extraWidth(code) * (w + g);
                const int height = grid.tall(code) ? h + (h + g) : h;
                const int x = band.left + c * (w + g), y = band.top + r * (h + g);
                const int id = AllocateElementId(kTypeTouchKey);
                // The key's place stays empty when no number is left; the positions of later keys
                // depend only on their row and column.
                if (id < 0)
                    continue;
                auto owned = std::make_unique<CPageElement>();
                CPageElement* e = owned.get();
                setKeyFields(*e, code);
                e->m_elementID = id;
                e->m_viewRect = CRect(x, y, x + width, y + height);
                // Converts with the corrected zoom from above, since the key has no window yet at
                // this point.
                e->m_rect = CPageElement::ViewToPageRect(e->m_viewRect, z);
                e->CreateElementWindow(area);
                m_elements.append(owned.release());
                if (dc) {
                    if (tool == 148)
                        e->DrawKeyFace(dc, f);
                    else
                        e->DrawNumberKeyFace(dc, f);
                }
                e->SetSelected(1);
                area->m_multiTracker.Add(e);
                area->m_repeal.RecordCreate(e);
            }
        }
        g_bCanvasPaintEnabled = 1;
        // Counted from the table instead of assumed, because refused numbers can leave one key or
        // none; the two flags are then never both set.
        const int selected = GetSelectedCount();
        theApp.m_bMultiSelection = selected > 1 ? 1 : 0;
        theApp.m_bSingleSelection = selected == 1 ? 1 : 0;
        area->InvalidateAll();
    }
    NoteProjectModified();
    // The tool is reset and the properties pane emptied even when the band was too small for any
    // key.
    theApp.PostMainWindowMessage(WM_RESET_TOOL, 0, 0);
    theApp.ShowElementProperties(0, nullptr);
    return 1;
}
