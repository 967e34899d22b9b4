// The List tool: a table of String Variables, one per cell, each on its
// own string VP, laid into a dragged rectangle.
#include "canvas/CElementTable.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/base/RoundHalfAway.h"
#include "fw/gfx/CDC.h"
#include "page/CPageServices.h"
#include "project/CAddressFactory.h"
#include "project/VpAddressForms.h"

#include <algorithm>
#include <memory>

namespace {

// Keys into the multilingual grid texts, which refuse() looks up.
enum : int { kTextTableTooSmall = 318, kTextTableOffScreen = 319 };

// The zoom must not be zero; GenerateList replaces such a zoom by 1 first. At zoom 2, view 101
// gives 50.5, which rounds to page 51.
int toPage(int view, float zoom) { return RoundHalfAway(static_cast<float>(view) / zoom); }

CRect toPage(const CRect& view, float zoom)
{
    return CRect(toPage(view.left, zoom), toPage(view.top, zoom), toPage(view.right, zoom), toPage(view.bottom, zoom));
}

// A refusal: one output line, the arrow tool again, an empty pane.
int refuse(int text)
{
    theApp.PrintOutput(theApp.m_Multilingual.Grid(text));
    theApp.PostMainWindowMessage(WM_RESET_TOOL, 0, 0);
    theApp.ShowElementProperties(0, nullptr);
    return 0;
}

} // namespace

// Returns 1 when the table has been laid and 0 when it was refused or there is no work area. The
// refusals come before the first drawing or element, so a refused table leaves the page as it was.
int CElementTable::GenerateList(fw::gfx::CDC* dc, int left, int top, int right, int bottom, CWorkArea* area)
{
    if (!area)
        return 0;
    const ListGridSettings& s = area->GetListSettings();
    const int rows = s.m_nRows, columns = s.m_nCols;
    // Tested first because the cell sizes below divide by rows and columns.
    if (rows < 1 || columns < 1 || rows > 170 || columns > 170)
        return refuse(kTextTableTooSmall);
    float z = area->GetZoomFactor();
    // Written as a negation so that a zoom that is not a number also becomes 1.
    if (!(z > 0.0f))
        z = 1.0f;
    right += 1;
    // The font height is in page pixels; the layout works in view pixels.
    const int f = theApp.m_fontLibrary.GetFontHeightByName(s.m_strFontName);
    const int fv = RoundHalfAway(static_cast<float>(f) * z);
    const int g = static_cast<int>(static_cast<float>(s.m_nCellSpacing) * z + 0.5f);
    // Automatic height ignores the dragged bottom. Three rows of 36 view pixels with a gap of 2
    // give 3 * 36 + 4 * 2 = 116.
    if (s.m_bAutoHeight)
        bottom = top + rows * fv + (g != 0 ? (rows + 1) * g : 0);
    int W = right - left, H = bottom - top;
    int w = 0, h = 0;
    if (g == 0) {
        w = W / columns;
        h = H / rows;
    } else {
        // Two pixels are set aside for the edges, and there is one gap more than there are
        // columns. W = 100, three columns and g = 4 give (98 - 16) / 3 = 27 per cell.
        W -= 2;
        w = (W - (columns + 1) * g) / columns;
        if (!s.m_bAutoHeight) {
            H -= 2;
            h = (H - (rows + 1) * g) / rows;
        }
    }
    if (s.m_bAutoHeight)
        h = fv;
    // The rectangle shrinks to whole cells, dropping the remainder of the division: the 100 pixels
    // above become 81 + 16 + 2 = 99. W and H keep the measured space for the size test.
    if (g == 0) {
        right = left + columns * w;
        bottom = top + rows * h;
    } else {
        right = left + columns * w + (columns + 1) * g + 2;
        bottom = top + rows * h + (rows + 1) * g + 2;
    }
    // Cells of no size (a font the library does not know has no height)
    // are refused as too small.
    if (w < 1 || h < 1 || W < static_cast<int>(static_cast<float>(columns * 10 + (columns - 1) * g) * z) ||
        H < static_cast<int>(static_cast<float>(f * rows + (rows - 1) * g) * z))
        return refuse(kTextTableTooSmall);
    // The screen test in page pixels, where the screen's size is.
    const CRect fitted(left, top, right, bottom);
    const CRect P = toPage(fitted, z);
    // The frames grow outwards, so the outermost one ends border - 1 pixels past P. The sums are
    // made in 64 bits so that a huge border width cannot overflow them.
    const int64_t border = std::max(0, s.m_nBorderWidth);
    if (int64_t(PageServices().ScreenHeight()) < int64_t(P.bottom) + border - 1 ||
        int64_t(PageServices().ScreenWidth()) < int64_t(P.right) + border - 1)
        return refuse(kTextTableOffScreen);

    // The first address as its last six characters read in hexadecimal.
    const uint32_t base = static_cast<uint32_t>(CCorvaneApp::HexTextToInt(s.m_strFirstAddress.right(6)));
    CProjectManager& project = theApp.m_projectManager;

    // Without a device context or a border nothing is painted here, the background included, but
    // the elements are still made.
    const bool drawing = dc && s.m_bBorder;
    CRect outer;
    if (drawing) {
        for (int j = 0; j < s.m_nBorderWidth; ++j)
            dc->FrameRect(CRect(P.left - j, P.top - j, P.right + j, P.bottom + j), s.m_borderColor);
        if (s.m_nBorderWidth > 0) {
            // Remembers the outermost frame, which lies outside the cells, for the invalidation at
            // the end.
            const int j = s.m_nBorderWidth - 1;
            outer = CRect(P.left - j, P.top - j, P.right + j, P.bottom + j);
        }
        if (s.m_bFillBackground)
            dc->FillSolidRect(CRect(P.left + 1, P.top + 1, P.right - 1, P.bottom - 1), s.m_fillColor);
    }
    area->DeselectAllExcept(nullptr);
    // Painting stays off while the cells are made. The loop has no return; an exit added to it
    // must set the flag to 1 again.
    g_bCanvasPaintEnabled = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const CRect cell = g == 0 ? CRect(left + c * w, top + r * h, left + c * w + w, top + r * h + h)
                                      : CRect(left + g + 1 + c * (w + g), top + g + 1 + r * (h + g),
                                              left + g + 1 + c * (w + g) + w, top + g + 1 + r * (h + g) + h);
            // With 'N' the addresses run down the columns, otherwise along the rows. In 3 rows and
            // 2 columns, the cell r = 1, c = 1 gets 1 * 3 + 1 = 4 or 1 * 2 + 1 = 3.
            const int index = s.m_chAddressOrder == 'N' ? c * rows + r : r * columns + c;
            const int id = AllocateElementId(kTypeStringVariable);
            // A cell without an identifier is left out, and the others keep their addresses
            // because the index comes from the position.
            if (id < 0)
                continue;
            auto owned = std::make_unique<CPageElement>();
            CPageElement* e = owned.get();
            e->m_elementType = kTypeStringVariable;
            e->m_elementID = id;
            e->m_viewRect = cell;
            e->m_rect = CPageElement::ViewToPageRect(cell, z);
            if (drawing) {
                const CRect& pc = e->m_rect;
                // Without gaps each cell draws its right and bottom edges only, so that neighbours
                // do not draw a shared edge twice.
                if (g == 0) {
                    dc->SelectPen(s.m_borderColor, 1);
                    dc->MoveTo(pc.right - 1, pc.top);
                    dc->LineTo(pc.right - 1, pc.bottom);
                    dc->MoveTo(pc.left, pc.bottom - 1);
                    dc->LineTo(pc.right, pc.bottom - 1);
                } else {
                    dc->FrameRect(pc, s.m_borderColor);
                }
            }
            // The cell's string VP is taken only now that the cell is made.
            const uint32_t address = base + uint32_t(index) * 128u;
            // Cells lie 128 apart: base 0x1000 and index 3 give 0x1180.
            const QString text = VpHexText(address);
            // Any answer but 1 adds no record and no resource node, yet the element still carries
            // the address.
            if (project.m_addressTable.ReserveAddress(CAddressFactory::kString, int(address)) == 1) {
                project.m_addressTable.AddVpRecord(CAddressFactory::kString, int(address));
                if (CMainWindowLink* link = theApp.GetMainWindowLink())
                    link->AddResourceNode(1, text);
            }
            e->m_strAddress = text;
            e->m_uPressType = 127;
            e->m_bTransBkg = -1;
            e->m_strAlign = s.m_strAlignment;
            e->m_strFont = s.m_strFontName;
            e->m_FontColor = s.m_fontColor;
            e->CreateElementWindow(area);
            m_elements.append(owned.release());
            // Every new cell joins the selection and the tracker, so the table can be dragged as
            // one group straight away.
            e->SetSelected(1);
            area->m_multiTracker.Add(e);
            area->m_repeal.RecordCreate(e);
        }
    }
    g_bCanvasPaintEnabled = 1;
    NoteProjectModified();
    const int selected = GetSelectedCount();
    theApp.m_bMultiSelection = selected > 1 ? 1 : 0;
    theApp.m_bSingleSelection = selected == 1 ? 1 : 0;
    if (outer.Width() > 0)
        area->InvalidateView(CPageElement::PageToViewRect(outer, z));
    area->InvalidateAll();
    theApp.PostMainWindowMessage(WM_RESET_TOOL, 0, 0);
    theApp.ShowElementProperties(0, nullptr);
    return 1;
}
