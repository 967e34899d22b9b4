/*
 * Lets the user choose a colour, from a pop-up grid of 40 swatches or from a dialog with a
 * honeycomb page, an RGB/HSL page and a picker that reads the screen. The dialog holds the new
 * colour: a control reports a click or an edit to its page, the page works out the colour, hands
 * it to the dialog and has the other page follow. Setters called from code only repaint and never
 * report back, which keeps the two pages from calling each other in a circle. Hue, saturation and
 * luminance run from 0 to 1 inside the controls and from 0 to 255 in the number boxes. The pop-up
 * passes its choice on through onChosen and opens the dialog for other colours.
 */
#include "properties/CMyColorDialog.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/sys/ColourPortal.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/PropertyGridView.h"
#include "fw/ui/WholeSpinBox.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {
// Both conversions go channel by channel, so neither depends on how the other type packs its
// bytes.
QColor toQColor(COLORREF_C c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF_C fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

void fillSwatch(QLabel* label, COLORREF_C c)
{
    // Without this a label does not paint its Window colour and the swatch would stay invisible.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, toQColor(c));
    label->setPalette(p);
}

// The screen window of the picker: over the whole desktop, it forwards
// mouse moves and clicks to the dialog and draws nothing.
class CMyScreenWnd : public QWidget {
public:
    explicit CMyScreenWnd(CMyColorDialog* dialog)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_pDialog(dialog)
    {
        // Keeps the desktop visible under the window, so the user sees the colours being picked.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        // Move events then arrive with no button held, and the preview follows the bare pointer.
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        QRect all;
        // The union of all screens: two of 1920 x 1080 side by side give one window of 3840 x
        // 1080.
        for (QScreen* s : QGuiApplication::screens())
            all = all.united(s->geometry());
        setGeometry(all);
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override { m_pDialog->PickAt(e->globalPosition().toPoint()); }
    // A left click samples the clicked point before ending. Any other button ends the pick with
    // the colour sampled by the last move.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_pDialog->PickAt(e->globalPosition().toPoint());
            m_pDialog->EndPicking(true);
        } else {
            m_pDialog->EndPicking(true);
        }
    }
    // Escape brings back the colour from before the pick; Return and Enter keep the last one
    // sampled. The window grabs the keyboard, so these keys come here and not to the dialog.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            m_pDialog->EndPicking(false);
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            m_pDialog->EndPicking(true);
    }

private:
    // Not owned: the dialog creates this window and deletes it.
    CMyColorDialog* m_pDialog;
};
} // namespace

QString ColourClipboardText(COLORREF_C c)
{
    return QStringLiteral("RGB(%1, %2, %3)").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
}

// Gives hue, saturation and luminance from 0 to 1; the three pointers are written without a test
// and must be valid. RGB(255, 128, 0) has a largest channel of 1 and a smallest of 0, so the
// luminance is 0.5, the saturation 1 and the hue 0.502 / 6 = 0.084.
void ColourToHslF(COLORREF_C colour, double* hue, double* saturation, double* luminance)
{
    const double r = GetRValue(colour) / 255.0, g = GetGValue(colour) / 255.0, b = GetBValue(colour) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    // A grey has equal channels and keeps hue 0 and saturation 0, which also avoids dividing by a
    // zero difference.
    double h = 0.0, s = 0.0;
    if (mx > mn) {
        const double d = mx - mn;
        // Neither divisor can be zero here: the channels differ, so their sum lies strictly
        // between 0 and 2.
        s = l <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = 2.0 + (b - r) / d;
        else
            h = 4.0 + (r - g) / d;
        // The hue was counted in sixths of the circle, from red at 0 over green at 2 to blue at 4.
        // A red with more blue than green comes out negative and is moved up one full turn:
        // RGB(255, 0, 128) goes from -0.084 to 0.916.
        h /= 6.0;
        if (h < 0.0)
            h += 1.0;
    }
    *hue = h;
    *saturation = s;
    *luminance = l;
}

namespace {
// Gives one channel as a function of the hue: it rises from m1 to m2 in the first sixth, stays at
// m2 up to one half, falls back until two thirds and is m1 from there on. Callers shift the hue by
// at most a third, so adding or taking off one turn is enough.
double hueToChannel(double m1, double m2, double h)
{
    if (h < 0.0)
        h += 1.0;
    if (h > 1.0)
        h -= 1.0;
    if (6.0 * h < 1.0)
        return m1 + (m2 - m1) * h * 6.0;
    if (2.0 * h < 1.0)
        return m2;
    if (3.0 * h < 2.0)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6.0;
    return m1;
}
// Rounds to the nearest step, and the clamp catches results that fall slightly outside 0 to 1.
int toByte(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }
} // namespace

// Reverse of ColourToHslF. Out-of-range input is clamped, not refused. Hue 1/3, saturation 1 and
// luminance 0.5 give m2 = 1 and m1 = 0; green is read at 1/3 and gets m2, red at 2/3 and blue at 0
// get m1, which makes RGB(0, 255, 0).
COLORREF_C ColourFromHslF(double hue, double saturation, double luminance)
{
    hue = std::clamp(hue, 0.0, 1.0);
    saturation = std::clamp(saturation, 0.0, 1.0);
    luminance = std::clamp(luminance, 0.0, 1.0);
    if (saturation == 0.0)
        return RGB(toByte(luminance), toByte(luminance), toByte(luminance));
    // m2 is the strongest channel value and m1 the weakest; their mean is the luminance.
    const double m2 = luminance <= 0.5 ? luminance * (1.0 + saturation) : luminance + saturation - luminance * saturation;
    const double m1 = 2.0 * luminance - m2;
    return RGB(toByte(hueToChannel(m1, m2, hue + 1.0 / 3.0)), toByte(hueToChannel(m1, m2, hue)),
               toByte(hueToChannel(m1, m2, hue - 1.0 / 3.0)));
}

// Scales to 0 to 255 by cutting off the fraction, so a round trip through whole numbers can shift
// a colour. RGB(255, 128, 0) gives 21, 255, 127, and ColourFromHsl turns those into RGB(254, 126,
// 0). Code that must keep the colour uses the fractional functions.
void ColourToHsl(COLORREF_C colour, int* hue, int* saturation, int* luminance)
{
    double h = 0, s = 0, l = 0;
    ColourToHslF(colour, &h, &s, &l);
    *hue = static_cast<int>(h * 255.0);
    *saturation = static_cast<int>(s * 255.0);
    *luminance = static_cast<int>(l * 255.0);
}

COLORREF_C ColourFromHsl(int hue, int saturation, int luminance)
{
    // Values outside 0 to 255 are pulled to the nearer end before scaling.
    const auto unit = [](int v) { return std::clamp(v, 0, 255) / 255.0; };
    return ColourFromHslF(unit(hue), unit(saturation), unit(luminance));
}

// ---- Hexagon controls ----

namespace {
// The honeycomb, row by row from the top (7, 8, ... 13, ... 8, 7 cells).
constexpr int kHexRows = 13;
// The lengths add up to 127, the size of the colour table below. CellCenter finds a cell's row by
// counting through them, so both tables must change together.
constexpr int kHexRowLength[kHexRows] = {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7};
// Written as 0xRRGGBB, and in cell order: the position in this table is the cell number.
constexpr uint32_t kHexColours[127] = {
    0x003366, 0x336699, 0x3366CC, 0x003399, 0x000099, 0x0000CC, 0x000066,
    0x006666, 0x006699, 0x0099CC, 0x0066CC, 0x0033CC, 0x0000FF, 0x3333FF, 0x333399,
    0x669999, 0x009999, 0x33CCCC, 0x00CCFF, 0x0099FF, 0x0066FF, 0x3366FF, 0x3333CC, 0x666699,
    0x339966, 0x00CC99, 0x00FFCC, 0x00FFFF, 0x33CCFF, 0x3399FF, 0x6699FF, 0x6666FF, 0x6600FF, 0x6600CC,
    0x339933, 0x00CC66, 0x00FF99, 0x66FFCC, 0x66FFFF, 0x66CCFF, 0x99CCFF, 0x9999FF, 0x9966FF, 0x9933FF,
    0x9900FF,
    0x006600, 0x00CC00, 0x00FF00, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF, 0xCC33FF,
    0xCC00FF, 0x9900CC,
    0x003300, 0x009933, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF,
    0xFF00FF, 0xCC00CC, 0x660066,
    0x336600, 0x009900, 0x66FF33, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC, 0xFF33CC,
    0xCC0099, 0x993399,
    0x333300, 0x669900, 0x99FF33, 0xCCFF66, 0xFFFF99, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399, 0xCC3399,
    0x990099,
    0x666633, 0x99CC00, 0xCCFF33, 0xFFFF66, 0xFFCC66, 0xFF9966, 0xFF6666, 0xFF0066, 0xCC6699, 0x993366,
    0x999966, 0xCCCC00, 0xFFFF00, 0xFFCC00, 0xFF9933, 0xFF6600, 0xFF5050, 0xCC0066, 0x660033,
    0x996633, 0xCC9900, 0xFF9900, 0xCC6600, 0xFF3300, 0xFF0000, 0xCC0000, 0x990033,
    0x663300, 0x996600, 0xCC3300, 0x993300, 0x990000, 0x800000, 0xA50021};
// The greys: white, 15 small cells of luminance 255 - 16 k, black.
constexpr int kGreyCount = 17;
const double kSqrt3 = std::sqrt(3.0);

// A hexagon standing on a point: width w from edge to edge.
QPolygonF hexagon(QPointF c, double w)
{
    // A regular hexagon is 2 / sqrt(3) times as high as it is wide, about 18.5 for a width of 16.
    // The corners run clockwise from the top point.
    const double h = w * 2.0 / kSqrt3; // from point to point
    return QPolygonF({QPointF(c.x(), c.y() - h / 2), QPointF(c.x() + w / 2, c.y() - h / 4),
                      QPointF(c.x() + w / 2, c.y() + h / 4), QPointF(c.x(), c.y() + h / 2),
                      QPointF(c.x() - w / 2, c.y() + h / 4), QPointF(c.x() - w / 2, c.y() - h / 4)});
}
} // namespace

CHexColorCtrl::CHexColorCtrl(Type type, QWidget* parent) : QWidget(parent), m_type(type)
{
    if (type == Type::Palette) {
        // Red is in the high byte of the table values, so each one is taken apart and rebuilt with
        // RGB.
        for (uint32_t rgb : kHexColours)
            m_colours.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    } else {
        // Sixteen greys from 255 down to 15 (255 - 16 * 15). Black is added by itself, since the
        // steps do not reach 0.
        for (int k = 0; k < kGreyCount - 1; ++k)
            m_colours.push_back(ColourFromHsl(0, 0, 255 - 16 * k));
        m_colours.push_back(RGB(0, 0, 0));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize CHexColorCtrl::sizeHint() const
{
    // 13 cells of 16 pixels across.
    return m_type == Type::Palette ? QSize(210, 186) : QSize(210, 38);
}

// Takes the smaller of the widths that fit across and down, so the cells stay regular and inside
// the control.
double CHexColorCtrl::CellWidth() const
{
    // The palette is 13 cells wide and 10 cell heights tall; the greys are
    // 13 cells wide (2 + 1/2 + 8 + 1/2 + 2) and 2 cell heights tall.
    const double w = width() / 13.0;
    // Palette rows lie 3/4 of a cell height apart, so 13 rows need 12 * 0.75 + 1 = 10 heights, and
    // a height is 2 / sqrt(3) widths. At the hinted 210 x 186 the height is the limit: 16.1
    // against 16.2 pixels.
    const double byHeight = m_type == Type::Palette ? height() * kSqrt3 / 20.0 : height() * kSqrt3 / 4.0;
    // At least one pixel, so a collapsed control still has cells of some size.
    return std::max(1.0, std::min(w, byHeight));
}

// The number must be that of an existing cell, since the row search does not test for the end of
// the table.
QPointF CHexColorCtrl::CellCenter(int i) const
{
    const double w = CellWidth();
    const double h = w * 2.0 / kSqrt3;
    const QPointF mid(width() / 2.0, height() / 2.0);
    if (m_type == Type::Palette) {
        int row = 0;
        // Takes off whole rows until the rest is the place within one. Cell 20 loses 7 and 8,
        // leaving place 5 in row 2.
        while (i >= kHexRowLength[row]) {
            i -= kHexRowLength[row];
            ++row;
        }
        // Each row is centred by itself, which shifts neighbouring rows by half a cell and makes
        // them interlock. Cell 20 lies (5 - 4) = 1 width right of the middle and 4 * 0.75 = 3
        // heights above it; cell 63 is the exact middle.
        return QPointF(mid.x() + (i - (kHexRowLength[row] - 1) / 2.0) * w, mid.y() + (row - 6) * 0.75 * h);
    }
    // The strip is 13 widths long and centred. The white cell fills widths 0 to 2, the small ones
    // 2.5 to 10.5 and the black one 11 to 13.
    const double left = mid.x() - 6.5 * w;
    if (i == 0)
        return QPointF(left + w, mid.y());
    if (i == kGreyCount - 1)
        return QPointF(left + 12.0 * w, mid.y());
    // Small cells alternate between the upper and the lower row.
    const double x = left + 3.0 * w + (i - 1) * w / 2.0;
    // Cell 1 starts the upper row, so that row gets 8 of the 15 small cells and the lower one 7.
    const double y = mid.y() + ((i - 1) % 2 == 0 ? -0.375 : 0.375) * h;
    return QPointF(x, y);
}

// Painting and hit testing both use this outline, so a click always matches what is drawn.
QPolygonF CHexColorCtrl::CellPolygon(int i) const
{
    const bool large = m_type == Type::Greys && (i == 0 || i == kGreyCount - 1);
    return hexagon(CellCenter(i), large ? 2.0 * CellWidth() : CellWidth());
}

// On an edge shared by two cells the lower number wins. Outside every cell the result is -1, which
// ClickCell ignores.
int CHexColorCtrl::CellAt(QPointF p) const
{
    for (int i = 0; i < CellCount(); ++i)
        if (CellPolygon(i).containsPoint(p, Qt::OddEvenFill))
            return i;
    return -1;
}

// Marks the cell of this colour, or none when no cell has it. It does not call onClicked, so the
// pages can use it to follow each other.
void CHexColorCtrl::SelectColor(COLORREF_C colour)
{
    const auto it = std::find(m_colours.begin(), m_colours.end(), colour);
    m_nSelected = it == m_colours.end() ? -1 : static_cast<int>(it - m_colours.begin());
    update();
}

// Marks the cell before telling the page, so the control is already up to date when the page
// reacts.
void CHexColorCtrl::ClickCell(int i, bool doubleClick)
{
    if (i < 0 || i >= CellCount())
        return;
    m_nSelected = i;
    update();
    if (onClicked)
        onClicked(i, doubleClick);
}

void CHexColorCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < CellCount(); ++i) {
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(toQColor(CellColor(i)));
        p.drawPolygon(CellPolygon(i));
    }
    // Drawn after all cells, otherwise later neighbours would cover part of the outline.
    if (m_nSelected >= 0) {
        // A black and a white outline, seen on any colour.
        const QPolygonF cell = CellPolygon(m_nSelected);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 3));
        p.drawPolygon(cell);
        p.setPen(QPen(Qt::white, 1));
        p.drawPolygon(cell);
    }
}

void CHexColorCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        ClickCell(CellAt(e->position()));
}

// Qt sends an ordinary press before the double click, so the cell has already been reported once
// as a single click.
void CHexColorCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        ClickCell(CellAt(e->position()), true);
}

// ---- Colour field and luminance bar ----

CColorFieldCtrl::CColorFieldCtrl(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(64, 48);
}

// Stores and repaints without calling onClicked. The luminance is only kept for the page to read
// back; the field is always painted at 0.5.
void CColorFieldCtrl::SetHsl(double hue, double saturation, double luminance)
{
    m_hue = std::clamp(hue, 0.0, 1.0);
    m_sat = std::clamp(saturation, 0.0, 1.0);
    m_lum = std::clamp(luminance, 0.0, 1.0);
    update();
}

// Hue runs left to right, and saturation from 1 at the top to 0 at the bottom. Scaling by the size
// less one puts 0 and 1 exactly on the edge pixels; pick does the reverse.
QPoint CColorFieldCtrl::PointFor(double hue, double saturation) const
{
    const QRect r = FieldRect();
    return QPoint(r.left() + static_cast<int>(std::lround(hue * (r.width() - 1))),
                  r.top() + static_cast<int>(std::lround((1.0 - saturation) * (r.height() - 1))));
}

// Drops the cached picture, so the next paint builds it in the new size.
void CColorFieldCtrl::resizeEvent(QResizeEvent*) { m_field = QImage(); }

void CColorFieldCtrl::paintEvent(QPaintEvent*)
{
    const QRect r = FieldRect();
    // Besides having nothing to show, a size of 1 would make the divisors below zero.
    if (r.width() < 2 || r.height() < 2)
        return;
    // The picture depends on the size alone, so moving the cross reuses it and does not compute
    // every pixel again.
    if (m_field.size() != r.size()) {
        m_field = QImage(r.size(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_field.scanLine(y));
            const double s = 1.0 - static_cast<double>(y) / (r.height() - 1);
            for (int x = 0; x < r.width(); ++x) {
                const COLORREF_C c = ColourFromHslF(static_cast<double>(x) / (r.width() - 1), s, 0.5);
                line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            }
        }
    }
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawImage(r.topLeft(), m_field);
    // The cross: black arms with a gap at the point itself.
    const QPoint m = MarkerPos();
    // Keeps the arms inside the field when the marked point is near an edge.
    p.setClipRect(r);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(m.x() - 9, m.y(), m.x() - 3, m.y());
    p.drawLine(m.x() + 3, m.y(), m.x() + 9, m.y());
    p.drawLine(m.x(), m.y() - 9, m.x(), m.y() - 3);
    p.drawLine(m.x(), m.y() + 3, m.x(), m.y() + 9);
}

// Clamping lets a drag leave the field and go on along its edge. This only stores and repaints;
// the mouse handlers report the change afterwards.
void CColorFieldCtrl::pick(QPoint pt)
{
    const QRect r = FieldRect();
    const int x = std::clamp(pt.x(), r.left(), r.right());
    const int y = std::clamp(pt.y(), r.top(), r.bottom());
    m_hue = static_cast<double>(x - r.left()) / std::max(1, r.width() - 1);
    m_sat = 1.0 - static_cast<double>(y - r.top()) / std::max(1, r.height() - 1);
    update();
}

void CColorFieldCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pick(e->position().toPoint());
    if (onClicked)
        onClicked(false);
}

void CColorFieldCtrl::mouseMoveEvent(QMouseEvent* e)
{
    // A move event carries no button of its own, so the held buttons are tested.
    if (!(e->buttons() & Qt::LeftButton))
        return;
    pick(e->position().toPoint());
    if (onClicked)
        onClicked(false);
}

void CColorFieldCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pick(e->position().toPoint());
    if (onClicked)
        onClicked(true);
}

CLuminanceBarCtrl::CLuminanceBarCtrl(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The extra pixels hold the arrow, which begins 2 pixels right of the bar and is 6 wide.
    setMinimumSize(kBarWidth + 9, 48);
}

void CLuminanceBarCtrl::SetHsl(double hue, double saturation, double luminance)
{
    m_lum = std::clamp(luminance, 0.0, 1.0);
    SetHueSaturation(hue, saturation);
}

// Leaves the luminance alone, so a click in the colour field recolours the bar without moving its
// arrow.
void CLuminanceBarCtrl::SetHueSaturation(double hue, double saturation)
{
    m_hue = std::clamp(hue, 0.0, 1.0);
    m_sat = std::clamp(saturation, 0.0, 1.0);
    update();
}

// Luminance 1 is the top row and 0 the bottom one.
int CLuminanceBarCtrl::YFor(double luminance) const
{
    const QRect r = BarRect();
    return r.top() + static_cast<int>(std::lround((1.0 - luminance) * (r.height() - 1)));
}

void CLuminanceBarCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = BarRect();
    for (int y = 0; y < r.height(); ++y) {
        // One line for each pixel row, in the current hue and saturation. The max avoids dividing
        // by zero when the bar is a single row high.
        const double l = 1.0 - static_cast<double>(y) / std::max(1, r.height() - 1);
        p.setPen(toQColor(ColourFromHslF(m_hue, m_sat, l)));
        p.drawLine(r.left(), r.top() + y, r.right(), r.top() + y);
    }
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The arrow points at the luminance from the right.
    const int y = MarkerY();
    const int x = r.right() + 2;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 6, y - 4), QPoint(x + 6, y + 4)}));
}

// Clamps like the colour field, but also reports the change itself, so both mouse handlers need
// only call it.
void CLuminanceBarCtrl::pick(int y)
{
    const QRect r = BarRect();
    y = std::clamp(y, r.top(), r.bottom());
    m_lum = 1.0 - static_cast<double>(y - r.top()) / std::max(1, r.height() - 1);
    update();
    if (onClicked)
        onClicked();
}

void CLuminanceBarCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        pick(e->position().toPoint().y());
}

void CLuminanceBarCtrl::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        pick(e->position().toPoint().y());
}

// ---- Standard page ----

CMyStandardColorsPropertyPage::CMyStandardColorsPropertyPage(CMyColorDialog* dialog, bool chinese, QWidget* parent)
    : QWidget(parent), m_pDialog(dialog)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(chinese ? QString::fromUtf8("颜色:") : QStringLiteral("Colors:"), this));
    // Both controls take the page width less the margins.
    m_pHex = new CHexColorCtrl(CHexColorCtrl::Type::Palette, this);
    m_pGreys = new CHexColorCtrl(CHexColorCtrl::Type::Greys, this);
    m_pHex->setObjectName(QStringLiteral("hexagon"));
    m_pGreys->setObjectName(QStringLiteral("greys"));
    layout->addWidget(m_pHex, 1);
    layout->addWidget(m_pGreys);
    // The controls know nothing of the dialog; they reach it through these callbacks.
    m_pHex->onClicked = [this](int cell, bool dbl) { onHex(cell, dbl); };
    m_pGreys->onClicked = [this](int cell, bool dbl) { onGrey(cell, dbl); };
}

// White is a cell of both controls and is then marked in both; a colour found in neither clears
// both marks.
void CMyStandardColorsPropertyPage::SetColor(COLORREF_C colour)
{
    m_pHex->SelectColor(colour);
    m_pGreys->SelectColor(colour);
}

// The clicked control has marked itself, so only the greys and the custom page are brought into
// line. Accepting comes last, once the dialog holds the colour.
void CMyStandardColorsPropertyPage::onHex(int cell, bool doubleClick)
{
    const COLORREF_C c = m_pHex->CellColor(cell);
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageTwo(c);
    m_pGreys->SelectColor(c);
    if (doubleClick)
        m_pDialog->accept();
}

// The mirror image of onHex, with the palette as the control to bring into line.
void CMyStandardColorsPropertyPage::onGrey(int cell, bool doubleClick)
{
    const COLORREF_C c = m_pGreys->CellColor(cell);
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageTwo(c);
    m_pHex->SelectColor(c);
    if (doubleClick)
        m_pDialog->accept();
}

// ---- Custom page ----

CMyCustomColorsPropertyPage::CMyCustomColorsPropertyPage(CMyColorDialog* dialog, bool chinese, QWidget* parent)
    : QWidget(parent), m_pDialog(dialog)
{
    // The index is shared with m_edits and the two change handlers: 0 to 2 are red, green and
    // blue, 3 to 5 hue, saturation and luminance.
    static const char* const english[6] = {"Red(&R):", "Green(&G):", "Blue(&B):", "Hue(&H):", "Sat(&S):", "Lum(&L):"};
    static const char* const chinese_[6] = {"红(&R):", "绿(&G):", "蓝(&B):", "色调(&H):", "饱和度(&S):", "亮度(&L):"};
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(chinese ? QString::fromUtf8("颜色:") : QStringLiteral("Colors:"), this));
    auto* top = new QHBoxLayout;
    m_pField = new CColorFieldCtrl(this);
    m_pField->setObjectName(QStringLiteral("field"));
    m_pBar = new CLuminanceBarCtrl(this);
    m_pBar->setObjectName(QStringLiteral("luminance"));
    top->addWidget(m_pField, 1);
    top->addWidget(m_pBar);
    outer->addLayout(top, 1);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf8(chinese ? chinese_[i] : english[i]), this);
        // Up-down 0 to 255; a number typed or pasted above 255, of any
        // length, is brought down to it at once.
        auto* edit = new fw::CWholeSpinBox(this);
        edit->setRange(0, 255);
        // textEdited comes only from typing or pasting, so the setValue in here does not set it
        // off again.
        connect(edit->findChild<QLineEdit*>(), &QLineEdit::textEdited, edit, [edit](const QString& text) {
            qlonglong n = 0;
            if (fw::WholeNumber(text.trimmed(), &n) && n > edit->maximum())
                edit->setValue(edit->maximum());
        });
        edit->setObjectName(QStringLiteral("edit%1").arg(i));
        label->setBuddy(edit);
        m_edits[static_cast<size_t>(i)] = edit;
        // Hue, saturation and luminance go into the left pair of columns, red, green and blue into
        // the right one.
        const int col = i < 3 ? 2 : 0;
        grid->addWidget(label, i % 3, col);
        grid->addWidget(edit, i % 3, col + 1);
        // This signal also comes from setValue in code. The handlers tell the two apart by
        // m_bUpdating, so any code that fills the boxes has to set that flag first.
        connect(edit, &QSpinBox::valueChanged, this, [this, i] {
            if (i < 3)
                onRgbChanged();
            else
                onHslChanged();
        });
    }
    m_pField->onClicked = [this](bool dbl) { onFieldClicked(dbl); };
    m_pBar->onClicked = [this] { onBarClicked(); };
    // Set last: the change handlers do nothing until all boxes, the field and the bar exist.
    m_bInitialized = true;
}

// Fills all six boxes without setting off their handlers. The old flag is put back, not simply
// cleared, because onRgbChanged calls this with the flag already set and still relies on it.
void CMyCustomColorsPropertyPage::showValues(COLORREF_C colour, double h, double s, double l)
{
    const bool was = m_bUpdating;
    m_bUpdating = true;
    const int v[6] = {GetRValue(colour), GetGValue(colour), GetBValue(colour), static_cast<int>(h * 255.0),
                      static_cast<int>(s * 255.0), static_cast<int>(l * 255.0)};
    for (int i = 0; i < 6; ++i)
        m_edits[static_cast<size_t>(i)]->setValue(v[i]);
    m_bUpdating = was;
}

// How the dialog hands this page a colour. It does not report to the dialog, so the standard page
// can call it through SetPageTwo without an echo.
void CMyCustomColorsPropertyPage::SetColor(COLORREF_C colour)
{
    double h = 0, s = 0, l = 0;
    ColourToHslF(colour, &h, &s, &l);
    showValues(colour, h, s, l);
    m_pField->SetHsl(h, s, l);
    m_pBar->SetHsl(h, s, l);
}

// Takes the colour from the first three boxes and derives the rest. The flag is cleared before the
// dialog is told; the dialog then updates the standard page only, as this one is already right.
void CMyCustomColorsPropertyPage::onRgbChanged()
{
    if (!m_bInitialized || m_bUpdating)
        return;
    m_bUpdating = true;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = m_edits[static_cast<size_t>(i)]->value();
        if (v[i] > 255) {
            v[i] = 255;
            m_edits[static_cast<size_t>(i)]->setValue(255);
        }
    }
    const COLORREF_C c = RGB(v[0], v[1], v[2]);
    double h = 0, s = 0, l = 0;
    ColourToHslF(c, &h, &s, &l);
    showValues(c, h, s, l);
    m_pField->SetHsl(h, s, l);
    m_pBar->SetHsl(h, s, l);
    m_bUpdating = false;
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageOne(c);
}

// Works like onRgbChanged, but writes back only red, green and blue. Typed hue, saturation and
// luminance stay as they are, since deriving them from the colour would lose them: 85, 255, 0 is
// black, and black converts back to 0, 0, 0.
void CMyCustomColorsPropertyPage::onHslChanged()
{
    if (!m_bInitialized || m_bUpdating)
        return;
    m_bUpdating = true;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = m_edits[static_cast<size_t>(3 + i)]->value();
        if (v[i] > 255) {
            v[i] = 255;
            m_edits[static_cast<size_t>(3 + i)]->setValue(255);
        }
    }
    const COLORREF_C c = ColourFromHsl(v[0], v[1], v[2]);
    m_edits[0]->setValue(GetRValue(c));
    m_edits[1]->setValue(GetGValue(c));
    m_edits[2]->setValue(GetBValue(c));
    // The field and bar also get the typed values and not ones derived from the colour, so the
    // cross stays put at luminance 0.
    m_pField->SetHsl(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0);
    m_pBar->SetHsl(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0);
    m_bUpdating = false;
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageOne(c);
}

void CMyCustomColorsPropertyPage::onFieldClicked(bool doubleClick)
{
    // The field keeps the bar's luminance; the bar takes the field's hue
    // and saturation.
    m_pField->SetLuminance(m_pBar->Luminance());
    // The colour is built from the controls' fractions; the boxes only show them cut to whole
    // numbers.
    const double h = m_pField->Hue(), s = m_pField->Saturation(), l = m_pField->Luminance();
    const COLORREF_C c = ColourFromHslF(h, s, l);
    m_pBar->SetHueSaturation(h, s);
    showValues(c, h, s, l);
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageOne(c);
    if (doubleClick)
        m_pDialog->accept();
}

// Hue and saturation come from the field and not from the colour, so dragging the bar down to
// black and up again brings the same hue back.
void CMyCustomColorsPropertyPage::onBarClicked()
{
    m_pField->SetLuminance(m_pBar->Luminance());
    const double h = m_pField->Hue(), s = m_pField->Saturation(), l = m_pField->Luminance();
    const COLORREF_C c = ColourFromHslF(h, s, l);
    showValues(c, h, s, l);
    m_pDialog->SetNewColor(c);
    m_pDialog->SetPageOne(c);
}

// ---- Dialog ----

CMyColorDialog::CMyColorDialog(COLORREF_C current, int templateId, QWidget* parent, void* palette)
    : QDialog(parent), m_currentColor(current), m_newColor(current), m_bChinese(templateId == 476)
{
    (void)palette;
    // Template 476 selects the Chinese texts, any other number the English ones.
    setWindowTitle(m_bChinese ? QString::fromUtf8("颜色") : QStringLiteral("Colors"));
    auto* layout = new QGridLayout(this);
    m_pSheet = new QTabWidget(this);
    m_pStandard = new CMyStandardColorsPropertyPage(this, m_bChinese, m_pSheet);
    m_pCustom = new CMyCustomColorsPropertyPage(this, m_bChinese, m_pSheet);
    m_pSheet->addTab(m_pStandard, m_bChinese ? QString::fromUtf8("标准") : QStringLiteral("Standard"));
    m_pSheet->addTab(m_pCustom, m_bChinese ? QString::fromUtf8("自定义") : QStringLiteral("Custom"));
    layout->addWidget(m_pSheet, 0, 0, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    if (m_bChinese) {
        buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, 1);
    m_pSelect = new QPushButton(m_bChinese ? QString::fromUtf8("选择(&E)...") : QStringLiteral("Select(&E)..."), this);
    connect(m_pSelect, &QPushButton::clicked, this, [this] { OnSelect(); });
    layout->addWidget(m_pSelect, 1, 1);
    layout->addWidget(new QLabel(m_bChinese ? QString::fromUtf8("新的") : QStringLiteral("New"), this), 2, 1);
    m_pNew = new QLabel(this);
    m_pNew->setMinimumSize(60, 24);
    m_pCurrent = new QLabel(this);
    m_pCurrent->setMinimumSize(60, 24);
    auto* preview = new QVBoxLayout;
    preview->setSpacing(0);
    preview->addWidget(m_pNew);
    preview->addWidget(m_pCurrent);
    preview->addWidget(new QLabel(m_bChinese ? QString::fromUtf8("当前") : QStringLiteral("Current"), this));
    layout->addLayout(preview, 3, 1);
    // Both pages start on the current colour. These calls do not come back to the dialog, so the
    // preview is filled separately.
    m_pStandard->SetColor(current);
    m_pCustom->SetColor(current);
    updatePreview();
}

// The screen window has no parent, so Qt would not delete it along with the dialog. Outside a pick
// the pointer is null and this does nothing.
CMyColorDialog::~CMyColorDialog() { delete m_pScreenWnd; }

void CMyColorDialog::updatePreview()
{
    fillSwatch(m_pNew, m_newColor);
    fillSwatch(m_pCurrent, m_currentColor);
}

// Changes the colour and its swatch only; callers update the pages themselves, each leaving out
// the one the change came from.
void CMyColorDialog::SetNewColor(COLORREF_C colour)
{
    m_newColor = colour;
    updatePreview();
}

void CMyColorDialog::SetPageOne(COLORREF_C colour) { m_pStandard->SetColor(colour); }

void CMyColorDialog::SetPageTwo(COLORREF_C colour) { m_pCustom->SetColor(colour); }

// On these platforms the dialog reads the screen itself; on any other one, OnSelect tries the
// desktop portal.
bool CMyColorDialog::CanPickFromScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}

// Starts a pick and returns at once; the colour arrives later through Picked. False means that no
// pick was started, and the caller then tells the user.
bool CMyColorDialog::pickThroughPortal()
{
    // Created and connected once, at the first pick, so later picks do not add a second set of
    // handlers.
    if (!m_pPortal) {
        m_pPortal = new fw::CColourPortal(fw::DesktopPortalBus(), this);
        connect(m_pPortal, &fw::CColourPortal::Picked, this,
                [this](int red, int green, int blue) { takePickedColour(RGB(red, green, blue)); });
        // An end that arrives after the colour was taken finds the flag cleared and shows no
        // message.
        connect(m_pPortal, &fw::CColourPortal::Ended, this, [this](bool cancelled) {
            if (!m_bPicking)
                return;
            m_bPicking = false;
            // The user who cancelled knows why; a pick the portal ended
            // otherwise is said.
            if (!cancelled)
                fw::MessageBox(this, OutputTextOf(OutputText::ScreenPickFailed), windowTitle(),
                               MB_OK | MB_ICONINFORMATION);
        });
    }
    if (!m_pPortal->Pick())
        return false;
    m_bPicking = true;
    m_colorBeforePick = m_newColor;
    return true;
}

// A colour arriving when no pick is open is dropped. Clearing the flag here also silences a later
// Ended.
void CMyColorDialog::takePickedColour(COLORREF_C colour)
{
    if (!m_bPicking)
        return;
    m_bPicking = false;
    SetNewColor(colour);
    SetPageOne(m_newColor);
    SetPageTwo(m_newColor);
}

void CMyColorDialog::OnSelect()
{
    // A portal that has not answered (gone, or its pick lost) is asked
    // anew; the screen picker runs until it ends.
    if (m_bPicking && m_pPortal && m_pPortal->IsPicking())
        m_bPicking = false;
    // OnSelect waits in its own event loop during a screen pick, so a second call could arrive
    // meanwhile; it must not open another window.
    if (m_bPicking)
        return;
    if (!CanPickFromScreen()) {
        if (pickThroughPortal())
            return;
        fw::MessageBox(this,
                       m_bChinese ? QString::fromUtf8("此桌面不允许程序读取屏幕上的颜色，请在本对话框中选择颜色。")
                                  : QStringLiteral("This desktop does not let programs read colours from the "
                                                   "screen; please choose the colour in this dialog."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Set before the window appears, because PickAt and EndPicking ignore calls while it is false.
    m_bPicking = true;
    m_colorBeforePick = m_newColor;
    auto* screen = new CMyScreenWnd(this);
    m_pScreenWnd = screen;
    screen->show();
    // With the grabs, mouse and key events go to the screen window wherever the pointer is.
    screen->grabMouse();
    screen->grabKeyboard();
    // Keeps this call here until EndPicking clears the flag. Events are still handled, and the
    // loop sleeps while there are none.
    QEventLoop loop;
    while (m_bPicking)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    screen->releaseMouse();
    screen->releaseKeyboard();
    // Cleared before the delete, so the destructor cannot delete the window a second time.
    m_pScreenWnd = nullptr;
    delete screen;
}

// Samples one pixel and shows it as the new colour. The pages are not touched here, which keeps
// each move cheap; EndPicking updates them once.
void CMyColorDialog::PickAt(QPoint global)
{
    if (!m_bPicking)
        return;
    // Screens of different sizes leave gaps in the covering window; over a gap the last colour
    // stays.
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        return;
    // The grab counts from the corner of its own screen: global (2000, 50) on a screen starting at
    // x = 1920 becomes (80, 50).
    const QPoint local = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull())
        return;
    SetNewColor(fromQColor(QColor(pixel.pixel(0, 0))));
}

// Closes the pick once; further calls do nothing. Without keep the earlier colour is put back
// first, so the pages below get the right one. The window itself is removed by OnSelect when its
// loop ends.
void CMyColorDialog::EndPicking(bool keep)
{
    if (!m_bPicking)
        return;
    if (!keep)
        SetNewColor(m_colorBeforePick);
    m_bPicking = false;
    SetPageOne(m_newColor);
    SetPageTwo(m_newColor);
}

// Ctrl+C and Ctrl+Insert copy the new colour as text, such as RGB(255, 128, 0). The event still
// goes on to QDialog, which handles Escape and Return.
void CMyColorDialog::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert)) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(ColourClipboardText(m_newColor));
    }
    QDialog::keyPressEvent(event);
}

// ---- Pop-up ----

const std::array<COLORREF_C, 40>& CMyColorBar::StandardColours()
{
    // Built once, on first use, and shared by all pop-ups.
    static const std::array<COLORREF_C, 40> colours = [] {
        std::array<COLORREF_C, 40> c{};
        static const int rgb[40] = {
            0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
            0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
            0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
            0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
            0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
        // The list is written as 0xRRGGBB: 0x993300 becomes RGB(153, 51, 0).
        for (int i = 0; i < 40; ++i)
            c[static_cast<size_t>(i)] = RGB((rgb[i] >> 16) & 0xFF, (rgb[i] >> 8) & 0xFF, rgb[i] & 0xFF);
        return c;
    }();
    return colours;
}

// An empty autoText or otherText leaves out that button. Each choice goes out through onChosen,
// which the owner sets after construction, so it is tested at every click.
CMyColorBar::CMyColorBar(COLORREF_C selected, COLORREF_C automatic, const QString& autoText,
                         const QString& otherText, bool standardDialog, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_bStandardDialog(standardDialog)
{
    auto* layout = new QGridLayout(this);
    layout->setSpacing(2);
    int row = 0;
    if (!autoText.isEmpty()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("automatic"));
        b->setText(autoText);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, automatic] {
            if (onChosen)
                onChosen(automatic);
        });
        // Takes a row only when the button exists; the swatches then begin one row lower.
        layout->addWidget(b, row++, 0, 1, 8);
    }
    const auto& colours = StandardColours();
    for (int i = 0; i < 40; ++i) {
        auto* b = new QToolButton(this);
        QPixmap swatch(14, 14);
        swatch.fill(toQColor(colours[static_cast<size_t>(i)]));
        b->setIcon(QIcon(swatch));
        b->setCheckable(true);
        // Marks the swatch equal to the selected colour; a colour outside the 40 leaves all of
        // them unmarked.
        b->setChecked(colours[static_cast<size_t>(i)] == selected);
        const COLORREF_C c = colours[static_cast<size_t>(i)];
        // The colour is copied into the handler, which runs long after the loop variables are
        // gone.
        connect(b, &QToolButton::clicked, this, [this, c] {
            if (onChosen)
                onChosen(c);
        });
        // Eight to a row: swatch 10 goes to the second row, third column.
        layout->addWidget(b, row + i / 8, i % 8);
    }
    // 40 swatches in rows of 8 fill five rows.
    row += 5;
    if (!otherText.isEmpty()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("other"));
        b->setText(otherText);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this] {
            // onChosen is called only when the dialog is accepted. m_selected keeps its value, so
            // opening the dialog again starts from the same colour.
            COLORREF_C result = m_selected;
            if (OpenColorDialog(m_selected, result) && onChosen)
                onChosen(result);
        });
        layout->addWidget(b, row, 0, 1, 8);
    }
}

// Writes result only when it returns true; after a cancel the caller's value is unchanged.
bool CMyColorBar::OpenColorDialog(COLORREF_C colour, COLORREF_C& result)
{
    if (m_bStandardDialog) {
        QColorDialog dialog(toQColor(colour));
        if (fw::DoModal(dialog) != IDOK)
            return false;
        result = fromQColor(dialog.currentColor());
        return true;
    }
    // Language 1 takes template 476, which CMyColorDialog shows in Chinese; the others take 479
    // and get English.
    const bool chinese = theApp.m_editorState.m_nLanguage == 1;
    CMyColorDialog dialog(colour, chinese ? 476 : 479);
    if (fw::DoModal(dialog) != IDOK)
        return false;
    result = dialog.GetColor();
    return true;
}

// Wraps the colour bar in a menu, so that clicking elsewhere dismisses it as with any menu.
CMyColorPopupMenu::CMyColorPopupMenu(COLORREF_C selected, COLORREF_C automatic, const QString& autoText,
                                     const QString& otherText, bool standardDialog, QWidget* parent)
    : QMenu(parent)
{
    m_pBar = new CMyColorBar(selected, automatic, autoText, otherText, standardDialog, this);
    m_pBar->onChosen = [this](COLORREF_C c) {
        // Recorded before closing, so the choice is in place once the menu has gone. Without a
        // choice this callback does not run, and the flag tells the two cases apart.
        m_bChosen = true;
        m_chosen = c;
        close();
    };
    // A menu holds actions, not widgets, so this action carries the bar. It takes ownership of the
    // bar, and the menu owns the action.
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(m_pBar);
    addAction(action);
}
