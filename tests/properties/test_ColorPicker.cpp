// The colour dialog's painted controls (offscreen): a click on a hexagon,
// a grey, the colour field or the luminance bar gives its colour, and the
// edits, the field, the bar and the other page follow each other.
#include "properties/CMyColorDialog.h"

#include "KeyboardSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>

namespace color_picker_test {

namespace {

void click(QWidget* w, QPointF p, bool doubleClick = false)
{
    QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, p, w->mapToGlobal(p),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

COLORREF_C rgb(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

std::array<int, 6> edits(CMyColorDialog& d)
{
    std::array<int, 6> v{};
    for (int i = 0; i < 6; ++i)
        v[static_cast<size_t>(i)] = d.CustomPage()->Edit(i)->value();
    return v;
}

const double kSqrt3 = std::sqrt(3.0);

} // namespace

TEST(ColourPicker, HexagonCellsGiveTheirColour)
{
    CMyColorDialog dialog(RGB(1, 2, 3), 479);
    CHexColorCtrl* hex = dialog.StandardPage()->HexControl();
    hex->resize(260, 230);
    // Cells of 13 rows of 7..13, pointed top and bottom, centred in the
    // control: width w = min(260 / 13, 230 * sqrt(3) / 20), rows 3/4 of
    // the point-to-point height apart.
    const double w = std::min(260.0 / 13, 230.0 * kSqrt3 / 20);
    const double h = 2 * w / kSqrt3;
    const int lengths[13] = {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7};
    struct Case {
        int row, col;
        uint32_t colour;
    };
    const Case cases[] = {{0, 0, 0x003366}, {0, 6, 0x000066}, {3, 3, 0x00FFFF}, {6, 0, 0x003300},
                          {6, 6, 0xFFFFFF}, {6, 12, 0x660066}, {11, 5, 0xFF0000}, {12, 6, 0xA50021}};
    for (const Case& c : cases) {
        const double x = 130 + (c.col - (lengths[c.row] - 1) / 2.0) * w;
        const double y = 115 + (c.row - 6) * 0.75 * h;
        // Off the centre, still inside the cell: near its left edge.
        click(hex, QPointF(x - 0.4 * w, y + 0.1 * h));
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        const COLORREF_C expected = rgb(c.colour);
        EXPECT_EQ(dialog.GetColor(), expected);
        const auto v = edits(dialog);
        EXPECT_EQ(v[0], GetRValue(expected));
        EXPECT_EQ(v[1], GetGValue(expected));
        EXPECT_EQ(v[2], GetBValue(expected));
        // The greys select white only.
        EXPECT_EQ(dialog.StandardPage()->GreyControl()->Selected(), c.colour == 0xFFFFFF ? 0 : -1);
    }
    // A corner outside every hexagon changes nothing.
    const COLORREF_C before = dialog.GetColor();
    click(hex, QPointF(1, 1));
    EXPECT_EQ(dialog.GetColor(), before);
    EXPECT_EQ(dialog.GetCurrentColor(), RGB(1, 2, 3));
    // A double click picks and ends the dialog with OK.
    click(hex, QPointF(130, 115), true);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetColor(), RGB(255, 255, 255));
}

TEST(ColourPicker, GreysGiveTheirLuminance)
{
    CMyColorDialog dialog(RGB(10, 200, 30), 476);
    CHexColorCtrl* greys = dialog.StandardPage()->GreyControl();
    CHexColorCtrl* hex = dialog.StandardPage()->HexControl();
    greys->resize(260, 40);
    ASSERT_EQ(greys->CellCount(), 17);
    // 13 cell widths across: a large white hexagon (2 wide), half a gap,
    // the small greys alternating upper and lower row by half a cell, half
    // a gap, a large black hexagon.
    const double w = std::min(260.0 / 13, 40.0 * kSqrt3 / 4);
    const double h = 2 * w / kSqrt3;
    const double left = 130 - 6.5 * w;
    struct Case {
        QPointF at;
        int grey;
    };
    const Case cases[] = {{{left + w, 20}, 255},
                          {{left + 3 * w, 20 - 0.375 * h}, 239},
                          {{left + 3.5 * w, 20 + 0.375 * h}, 223},
                          {{left + 10 * w, 20 - 0.375 * h}, 15},
                          {{left + 12 * w, 20 + 0.3 * h}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        click(greys, c.at);
        EXPECT_EQ(dialog.GetColor(), RGB(c.grey, c.grey, c.grey));
        EXPECT_EQ(edits(dialog)[5], c.grey);
        EXPECT_EQ(edits(dialog)[4], 0);
        // The hexagon selects its white cell, nothing for other greys.
        EXPECT_EQ(hex->Selected() >= 0 ? hex->CellColor(hex->Selected()) : 1u,
                  c.grey == 255 ? RGB(255, 255, 255) : 1u);
    }
}

TEST(ColourPicker, FieldAndBarPickTheColour)
{
    CMyColorDialog dialog(RGB(255, 0, 0), 479);
    CColorFieldCtrl* field = dialog.CustomPage()->ColorField();
    CLuminanceBarCtrl* bar = dialog.CustomPage()->LuminanceBar();
    field->resize(162, 130); // colours at x 1..160, y 1..128
    bar->resize(23, 130);    // bar x 0..13, y 4..125
    EXPECT_EQ(bar->BarRect().width(), 14);
    struct Case {
        QPoint at;
        COLORREF_C colour;
        int hue, sat;
    };
    // Luminance one half (pure red): hue runs left to right, saturation
    // from top to bottom.
    const Case cases[] = {{{1, 1}, RGB(255, 0, 0), 0, 255},
                          {{1 + 53, 1}, RGB(0, 255, 0), 85, 255},
                          {{1 + 106, 1}, RGB(0, 0, 255), 170, 255},
                          {{1 + 159, 1}, RGB(255, 0, 0), 255, 255},
                          {{1 + 80, 128}, RGB(128, 128, 128), -1, 0},
                          {{-20, 500}, RGB(128, 128, 128), 0, 0}}; // clamped to the field
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        click(field, c.at);
        EXPECT_EQ(dialog.GetColor(), c.colour);
        const auto v = edits(dialog);
        EXPECT_EQ(RGB(v[0], v[1], v[2]), c.colour);
        if (c.hue >= 0) {
            EXPECT_NEAR(v[3], c.hue, 1);
        }
        EXPECT_EQ(v[4], c.sat);
        EXPECT_EQ(v[5], 127);
        EXPECT_EQ(field->MarkerPos(), QPoint(std::clamp(c.at.x(), 1, 160), std::clamp(c.at.y(), 1, 128)));
    }
    // Back to full saturation of blue, then the bar: top white, bottom
    // black, between a shade of blue.
    click(field, QPoint(1 + 106, 1));
    click(bar, QPoint(5, 4));
    EXPECT_EQ(dialog.GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(edits(dialog)[5], 255);
    click(bar, QPoint(5, 125));
    EXPECT_EQ(dialog.GetColor(), RGB(0, 0, 0));
    click(bar, QPoint(5, 4 + 91)); // luminance 1 - 91/121
    EXPECT_EQ(dialog.GetColor(), RGB(0, 0, std::lround(2 * (30.0 / 121) * 255)));
    EXPECT_DOUBLE_EQ(field->Luminance(), 30.0 / 121);
    EXPECT_EQ(bar->MarkerY(), 95);
    // The field keeps the bar's luminance for its next click.
    click(field, QPoint(1, 1));
    EXPECT_EQ(dialog.GetColor(), RGB(std::lround(2 * (30.0 / 121) * 255), 0, 0));
    // A double click on the field ends the dialog with OK.
    click(field, QPoint(1 + 53, 1), true);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GetGValue(dialog.GetColor()), std::lround(2 * (30.0 / 121) * 255));
}

TEST(ColourPicker, TypedValuesMoveTheMarkers)
{
    CMyColorDialog dialog(RGB(0, 0, 0), 479);
    CMyCustomColorsPropertyPage* page = dialog.CustomPage();
    page->ColorField()->resize(162, 130);
    page->LuminanceBar()->resize(23, 130);
    CHexColorCtrl* hex = dialog.StandardPage()->HexControl();
    struct Case {
        bool hsl;
        int a, b, c;
        QPoint marker;
        int barY;
        COLORREF_C colour;
        bool inHexagon;
    };
    const Case cases[] = {
        {false, 0, 0, 255, {1 + 106, 1}, 4 + 61, RGB(0, 0, 255), true},       // blue: hue 2/3, half luminance
        {false, 255, 255, 255, {1, 128}, 4, RGB(255, 255, 255), true},        // white: no saturation, top
        {true, 128, 255, 64, {1 + 80, 1}, 4 + 91, RGB(0, 126, 128), false},   // 128/255 of the turn
        {true, 0, 0, 0, {1, 128}, 125, RGB(0, 0, 0), false},                  // black: bottom of the bar
        {true, 300, 255, 127, {1 + 159, 1}, 4 + 61, RGB(254, 0, 0), false}};  // 300 is brought to 255
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        const int first = c.hsl ? 3 : 0;
        page->Edit(first)->setValue(c.a);
        page->Edit(first + 1)->setValue(c.b);
        page->Edit(first + 2)->setValue(c.c);
        EXPECT_EQ(page->ColorField()->MarkerPos(), c.marker);
        EXPECT_EQ(page->LuminanceBar()->MarkerY(), c.barY);
        EXPECT_EQ(dialog.GetColor(), c.colour);
        // The standard page follows: the cell of that colour, or none.
        ASSERT_EQ(hex->Selected() >= 0, c.inHexagon);
        if (c.inHexagon) {
            EXPECT_EQ(hex->CellColor(hex->Selected()), c.colour);
        }
    }
    EXPECT_EQ(page->Edit(3)->value(), 255);
    // A colour set from outside (the picker, the other page) moves them too.
    dialog.SetPageTwo(RGB(0, 255, 0));
    EXPECT_EQ(page->ColorField()->MarkerPos(), QPoint(1 + 53, 1));
    EXPECT_EQ(page->LuminanceBar()->MarkerY(), 4 + 61);
    EXPECT_EQ(page->Edit(3)->value(), 85);
}

// A number typed or pasted into an edit is read whole: one above 255 shows
// 255 at once and gives that value, however many digits it has, never the
// digits before the one that took it past three.
TEST(ColourPicker, ATypedNumberAbove255Gives255)
{
    struct Case {
        int edit;
        const char* typed;
        bool paste;
        int shown;
        COLORREF_C colour;
    };
    const Case cases[] = {
        {0, "300", false, 255, RGB(255, 0, 0)},   {0, "1234", false, 255, RGB(255, 0, 0)},
        {0, "1234", true, 255, RGB(255, 0, 0)},   {2, "99999", true, 255, RGB(0, 0, 255)},
        {1, "2550", false, 255, RGB(0, 255, 0)},  {1, "128", false, 128, RGB(0, 128, 0)},
        {5, "1000", false, 255, RGB(255, 255, 255)}, {5, "1000", true, 255, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edit " << c.edit << ", " << c.typed << (c.paste ? " pasted" : ""));
        CMyColorDialog dialog(RGB(0, 0, 0), 479);
        QSpinBox* edit = dialog.CustomPage()->Edit(c.edit);
        QLineEdit* line = edit->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        testsupport::enterText(line, QLatin1String(c.typed), c.paste, edit);
        EXPECT_EQ(edit->text(), QString::number(c.shown));
        EXPECT_EQ(edit->value(), c.shown);
        EXPECT_EQ(dialog.GetColor(), c.colour);
    }
}

TEST(ColourPicker, HslArithmetic)
{
    struct Case {
        COLORREF_C colour;
        int h, s, l;
    };
    const Case cases[] = {{RGB(255, 0, 0), 0, 255, 127},   {RGB(0, 0, 0), 0, 0, 0},
                          {RGB(255, 255, 255), 0, 0, 255}, {RGB(128, 128, 128), 0, 0, 128},
                          {RGB(153, 102, 51), 21, 127, 102}, {RGB(0, 128, 128), 127, 255, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        int h = -1, s = -1, l = -1;
        ColourToHsl(c.colour, &h, &s, &l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.l);
        double hf = 0, sf = 0, lf = 0;
        ColourToHslF(c.colour, &hf, &sf, &lf);
        EXPECT_EQ(ColourFromHslF(hf, sf, lf), c.colour);
    }
    // Hue 255 is a full turn: red again.
    EXPECT_EQ(ColourFromHsl(255, 255, 127), RGB(254, 0, 0));
}

} // namespace color_picker_test
