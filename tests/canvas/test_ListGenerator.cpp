// The List tool on a page of a project: the cells' layout with and without
// spacing and with the font's height, the two address orders, string VPs
// taken only for the cells made, the refusals with their output lines, the
// border drawn into the page picture, and undo one cell at a time.
#include "CanvasTesting.h"

#include "../project/ProjectFolderSupport.h"
#include "TestSupport.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/AppState.h"
#include "build/CPageRecordBuilder.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "dialogs/CVirtualListCtrlDlg.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/ImageIO.h"
#include "project/CAddress.h"

#include "KeyboardSupport.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

namespace list_generator_test {

namespace {

using testsupport::TempFolder;

using MainWindow = canvastesting::MainWindow;

struct Canvas : canvastesting::Canvas {
    int answer = IDOK;
    ListGridSettings settings;
    // The user's answer in the dialog itself, when set.
    std::function<int(ListGridSettings&)> dialog;
    int RunListDialog(ListGridSettings& s) override
    {
        if (dialog)
            return dialog(s);
        if (answer == IDOK)
            s = settings;
        return answer;
    }
};

ListGridSettings table(int rows, int columns, char order = 'Z', const char* first = "0x000000")
{
    ListGridSettings s;
    s.m_nRows = rows;
    s.m_nCols = columns;
    s.m_chAddressOrder = order;
    s.m_strFirstAddress = QString::fromLatin1(first);
    s.m_bAutoHeight = 0;
    s.m_strFontName = QStringLiteral("16_ASCII_Sys"); // 16 pixels high
    s.m_strAlignment = QStringLiteral("Left");
    s.m_fontColor = 0x0000FF;
    return s;
}

struct ListPage {
    TempFolder tmp;
    CProjectManager& p = theApp.m_projectManager;
    MainWindow main;
    Canvas canvas;
    OutputRecorder output;
    CWorkArea area;
    ListPage()
    {
        EXPECT_TRUE(MakeNewProject(p, tmp.path(), "Lists", 480, 272));
        EXPECT_EQ(p.NewPage(), 0);
        theApp.m_fontLibrary.FillSystemFonts();
        theApp.m_Multilingual.SetLanguage(0);
        initialVps = stringVps();
        area.ResetPage();
        area.m_strPageName = QStringLiteral("PG0000");
        area.AttachToView(&canvas);
        p.g_CurrentWorkArea = &area;
    }
    ~ListPage()
    {
        p.g_CurrentWorkArea = nullptr;
        area.DetachView();
        p.DeleteWorkingCopy();
        p.Reset();
    }
    QList<CPageElement*>& list() { return area.m_elementTable.GetElementList(); }
    int generate(const ListGridSettings& s, CRect band, fw::gfx::CDC* dc = nullptr)
    {
        area.SetListSettings(s);
        return area.m_elementTable.GenerateList(dc, band.left, band.top, band.right, band.bottom, &area);
    }
    void drag(CRect band)
    {
        p.g_CurrentTool = 119;
        area.OnLButtonDown(MK_LBUTTON, CPoint(band.left, band.top));
        area.OnMouseMove(MK_LBUTTON, CPoint(band.right, band.bottom));
        area.OnLButtonUp(0, CPoint(band.right, band.bottom));
    }
    // The string VPs a new project has (the input buffer).
    QStringList initialVps;
    QStringList newVps() const { return stringVps().mid(initialVps.size()); }
    QStringList stringVps() const
    {
        QStringList out;
        for (const CAddress* a : p.GetVpStringList())
            out << a->GetName();
        return out;
    }
};

} // namespace

TEST(ListGenerator, BothAddressOrders)
{
    struct Case {
        char order;
        std::vector<uint32_t> offsets; // per cell, rows from the top, cells from the left, in units of 128
    };
    const Case cases[] = {{'Z', {0, 1, 2, 3, 4, 5}}, {'N', {0, 2, 4, 1, 3, 5}}};
    for (const Case& c : cases) {
        ListPage page;
        ASSERT_EQ(page.generate(table(2, 3, c.order, "0x000400"), {10, 10, 309, 110}), 1);
        ASSERT_EQ(page.list().size(), 6);
        for (int i = 0; i < 6; ++i) {
            const CPageElement* e = page.list()[i];
            EXPECT_EQ(e->m_strAddress, QString::asprintf("0x%06X", 0x400u + c.offsets[size_t(i)] * 128u))
                << c.order << " cell " << i;
            EXPECT_EQ(e->m_elementType, kTypeStringVariable);
            EXPECT_EQ(e->m_uPressType, 127);
            EXPECT_EQ(e->m_bTransBkg, -1);
            EXPECT_EQ(e->m_strAlign, "Left");
            EXPECT_EQ(e->m_strFont, "16_ASCII_Sys");
            EXPECT_EQ(e->m_FontColor, 0x0000FFu);
        }
        EXPECT_EQ(page.newVps().size(), 6);
        EXPECT_TRUE(page.newVps().contains("0x000680"));
        EXPECT_EQ(page.main.nodes.size(), 6u);
        EXPECT_EQ(page.main.nodes.front().first, 1) << "string VP nodes";
    }
}

TEST(ListGenerator, CellLayouts)
{
    struct Case {
        const char* what;
        int rows, columns, spacing, autoHeight;
        CRect band;
        CRect first, last; // the first and the last cell
    };
    const Case cases[] = {
        // The band's width counts one pixel more: 301 / 3 = 100.
        {"no spacing", 2, 3, 0, 0, {0, 0, 300, 100}, {0, 0, 100, 50}, {200, 50, 300, 100}},
        // Auto height: rows of the font's 16 pixels, whatever was dragged.
        {"auto height", 4, 2, 0, 1, {0, 0, 199, 30}, {0, 0, 100, 16}, {100, 48, 200, 64}},
        // Spacing 4: W = 301 - 2, w = (299 - 16) / 3 = 94; H = 98, h = (98 - 12) / 2 = 43.
        {"spacing", 2, 3, 4, 0, {0, 0, 300, 100}, {5, 5, 99, 48}, {201, 52, 295, 95}},
        // Spacing with auto height: h is the font's height.
        {"spacing, auto height", 2, 2, 2, 1, {0, 0, 99, 10}, {3, 3, 49, 19}, {51, 21, 97, 37}},
    };
    for (const Case& c : cases) {
        ListPage page;
        ListGridSettings s = table(c.rows, c.columns);
        s.m_nCellSpacing = c.spacing;
        s.m_bAutoHeight = c.autoHeight;
        ASSERT_EQ(page.generate(s, c.band), 1) << c.what;
        ASSERT_EQ(page.list().size(), c.rows * c.columns) << c.what;
        EXPECT_EQ(page.list().front()->m_rect, c.first) << c.what;
        EXPECT_EQ(page.list().back()->m_rect, c.last) << c.what;
    }
}

TEST(ListGenerator, RefusalsWriteOneLineAndMakeNothing)
{
    struct Case {
        const char* line;
        ListGridSettings settings;
        CRect band;
    };
    ListGridSettings unknownFont = table(2, 2);
    unknownFont.m_bAutoHeight = 1;
    unknownFont.m_strFontName = QStringLiteral("no such font");
    const Case cases[] = {
        {"Table Size Is Too Small", table(2, 3), {0, 0, 28, 100}},  // 29 < 3 x 10 + 0
        {"Table Size Is Too Small", table(3, 2), {0, 0, 100, 40}},  // 40 < 16 x 3
        {"Table Size Is Too Small", unknownFont, {0, 0, 100, 100}}, // a font of no height
        {"Cannot Create Full Table At Current Location", table(2, 2), {400, 200, 499, 260}},
        {"Cannot Create Full Table At Current Location", table(2, 2), {300, 240, 399, 300}},
    };
    for (const Case& c : cases) {
        ListPage page;
        EXPECT_EQ(page.generate(c.settings, c.band), 0) << c.line;
        EXPECT_TRUE(page.list().isEmpty());
        EXPECT_TRUE(page.newVps().isEmpty()) << "no VP";
        EXPECT_EQ(page.output.all(), QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(page.main.posted.back(), UINT(WM_RESET_TOOL));
        EXPECT_EQ(page.main.shown.back().first, 0);
    }
}

TEST(ListGenerator, VpsOnlyForTheCellsMade)
{
    ListPage page;
    // Room for two String Variables only (the default limit is 128).
    for (int i = 0; i < 126; ++i)
        canvastesting::addNumberedElement(page.area, kTypeStringVariable, CRect(0, 0, 5, 5));
    // 0x000180 is taken already: its cell keeps the text, no second VP.
    ASSERT_EQ(page.p.m_addressTable.ReserveAddress(1, 0x180), 1);
    page.p.m_addressTable.AddVpRecord(1, 0x180);
    ASSERT_EQ(page.generate(table(2, 2, 'Z', "0x000100"), {0, 0, 199, 99}), 1);
    ASSERT_EQ(page.list().size(), 128);
    EXPECT_EQ(page.list()[126]->m_strAddress, "0x000100");
    EXPECT_EQ(page.list()[127]->m_strAddress, "0x000180");
    EXPECT_EQ(page.newVps(), (QStringList{"0x000180", "0x000100"})) << "none for the cells left out";
    EXPECT_EQ(page.main.nodes.size(), 1u);
}

// The first address as people enter it into "Create Table": a Chinese
// input method's full-width forms (typed, committed at once or one by
// one), an address pasted with spaces and its line end: the cells and
// their string VPs take the address typed. Any other text is refused whole
// with one line, the field keeping the address it proposed, which the
// cells then take; an address of more than 24 bits, or none, is refused by
// OK with a box, and no cell is made.
TEST(ListGenerator, TheFirstAddressAsPeopleEnterItIsTheVpOfTheFirstCell)
{
    using testsupport::Entry;
    const QString refusal =
        QStringLiteral("WARNING:The text \"%1\" is refused: a VP address is typed in hexadecimal digits (0-9, A-F)");
    const struct {
        const char* text;
        Entry how;
        uint32_t first; // 0: refused while entered (the proposal 0x000080 stays); 1: refused by OK
    } cases[] = {
        {"０ｘ０００４００", Entry::Typed, 0x400},
        {"０Ｘ０００Ａ００", Entry::Committed, 0xA00},
        {"0x０００ａ００", Entry::CommittedKeyByKey, 0xA00},
        {" 0x000400\r\n", Entry::Pasted, 0x400},
        {"\u3000０ｘ０００６００\n", Entry::Pasted, 0x600},
        {"000400", Entry::Pasted, 0x400},
        {"0x0000000400", Entry::Pasted, 0x400},
        {"0:0x0200", Entry::Pasted, 0},
        {"0x000400-Name", Entry::Pasted, 0},
        {"0x00040G", Entry::Committed, 0},
        {"0x 000400", Entry::Pasted, 0},
        {"ｇ", Entry::Typed, 0},
        {"0x1000400", Entry::Pasted, 1},
        {"0x", Entry::Typed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" entered as " << int(c.how));
        ListPage page;
        DialogRecorder boxes;
        const QString text = QString::fromUtf8(c.text);
        QString shown;
        page.canvas.dialog = [&](ListGridSettings& s) {
            CVirtualListCtrlDlg dlg;
            dlg.show();
            QApplication::processEvents();
            for (QLineEdit* count : {dlg.m_wndRows, dlg.m_wndColumns})
                testsupport::enterAs(count, count == dlg.m_wndRows ? "1" : "2", Entry::Typed);
            EXPECT_EQ(dlg.m_wndFirstAddress->text(), "0x000080") << "the proposal";
            testsupport::enterAs(dlg.m_wndFirstAddress, text, c.how);
            shown = dlg.m_wndFirstAddress->text();
            dlg.OnOK();
            if (dlg.result() != IDOK)
                return IDCANCEL;
            s = dlg.m_settings;
            return IDOK;
        };
        page.drag({0, 0, 299, 150});
        const uint32_t first = c.first > 1 ? c.first : 0x80;
        if (c.first == 1) {
            EXPECT_EQ(boxes.texts, QStringList{"Please enter a correct first address!"});
            EXPECT_TRUE(page.list().isEmpty());
            EXPECT_TRUE(page.newVps().isEmpty());
            continue;
        }
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        if (c.first == 0) {
            EXPECT_EQ(shown, "0x000080") << "the field keeps the address it proposed";
            const QString said = c.how == Entry::Typed ? text.left(1) : text.trimmed();
            EXPECT_EQ(page.output.all(), QStringList{refusal.arg(said)});
        } else {
            EXPECT_TRUE(page.output.all().isEmpty()) << page.output.all().join('\n').toStdString();
        }
        ASSERT_EQ(page.list().size(), 2);
        EXPECT_EQ(page.newVps(), (QStringList{VpHexText(first), VpHexText(first + 128)}));
        // The cells as the page file holds them, and their VPs in PAGES.BIN
        // (+28 of a String Variable's record).
        CWorkArea read;
        ASSERT_TRUE(LoadPageBytes(StorePageBytes(page.area, kFileVersionStamp), kFileVersionStamp, read));
        ASSERT_EQ(read.m_elementTable.GetElementList().size(), 2);
        for (int i = 0; i < 2; ++i) {
            const CPageElement* cell = read.m_elementTable.GetElementList()[i];
            EXPECT_EQ(cell->m_strAddress, VpHexText(first + 128 * uint32_t(i)));
            const QByteArray r = CPageRecordBuilder().BuildStringVariableRecord(*cell);
            ASSERT_GE(r.size(), 32);
            EXPECT_EQ(qFromLittleEndian<uint32_t>(r.constData() + 28), first + 128 * uint32_t(i));
        }
    }
}

TEST(ListGenerator, TheDialogAndThePicture)
{
    {
        // Cancel: the arrow tool, nothing made.
        ListPage page;
        page.canvas.answer = IDCANCEL;
        page.drag({0, 0, 100, 100});
        EXPECT_TRUE(page.list().isEmpty());
        EXPECT_EQ(page.main.posted.back(), UINT(WM_RESET_TOOL));
        EXPECT_EQ(page.p.g_CurrentTool, 0);
    }
    {
        // Without "Border && Background" no picture is touched.
        ListPage page;
        page.canvas.settings = table(3, 3);
        page.drag({0, 0, 299, 150});
        EXPECT_EQ(page.list().size(), 9);
        EXPECT_TRUE(page.p.GetBkgImageList().isEmpty());
        EXPECT_EQ(page.area.m_bShowImage, 0);
        // Every cell is its own undo step.
        page.area.Undo();
        EXPECT_EQ(page.list().size(), 8);
        EXPECT_EQ(page.newVps().size(), 8) << "the VPs stay (0x000000 is the buffer's)";
    }
    {
        // With it: a 2-pixel blue border, black grid, fill inside, in a
        // new page picture "DP%04d-List".
        ListPage page;
        ListGridSettings s = table(2, 2);
        s.m_bBorder = 1;
        s.m_nBorderWidth = 2;
        s.m_borderColor = 0xFF0000; // blue
        s.m_bFillBackground = 1;
        s.m_fillColor = 0x00FF00;
        page.canvas.settings = s;
        page.drag({100, 100, 299, 200}); // cells 100 x 50, table (100,100)-(300,200)
        ASSERT_EQ(page.list().size(), 4);
        ASSERT_EQ(page.p.GetBkgImageList().size(), 1);
        EXPECT_TRUE(page.area.m_strBkgImage.endsWith("-List"));
        const QImage pic = fw::gfx::LoadImageFrame(page.area.m_strBkgImagePath);
        ASSERT_EQ(pic.size(), QSize(480, 272));
        auto at = [&](int x, int y) { return pic.pixel(x, y) & 0xFFFFFF; };
        EXPECT_EQ(at(100, 150), 0x0000FFu) << "outer frame";
        EXPECT_EQ(at(99, 150), 0x0000FFu) << "grown by one";
        EXPECT_EQ(at(98, 150), 0xFFFFFFu);
        EXPECT_EQ(at(120, 120), 0x00FF00u) << "fill";
        EXPECT_EQ(at(199, 120), 0x0000FFu) << "grid line at the cell's right - 1";
        EXPECT_EQ(at(120, 149), 0x0000FFu) << "grid line at the cell's bottom - 1";
    }
}

} // namespace list_generator_test
