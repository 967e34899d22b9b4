#pragma once
// The program's colour picker: a dialog with a standard page (palette and
// grey scale) and a custom page (colour field, luminance bar, hue,
// saturation, luminance, red, green and blue), a preview of the new and
// the current colour, a picker that takes the colour of a screen pixel
// where the platform lets a program read the screen (or, where it does
// not, has the desktop portal pick one), and Ctrl+C or
// Ctrl+Insert copying "RGB(r, g, b)"; and the colour pop-up of the colour
// properties with its "Default" and "Others..." buttons.
#include <QDialog>
#include <QImage>
#include <QPolygonF>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>
#include <cstdint>

class QLabel;
class QSpinBox;
namespace fw {
class CColourPortal;
}
class QTabWidget;
class QPushButton;
class CMyColorDialog;

using COLORREF_C = uint32_t;

// 0x00BBGGRR colour helpers.
inline int GetRValue(COLORREF_C c) { return static_cast<int>(c & 0xFF); }
inline int GetGValue(COLORREF_C c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int GetBValue(COLORREF_C c) { return static_cast<int>((c >> 16) & 0xFF); }
inline COLORREF_C RGB(int r, int g, int b)
{
    return static_cast<COLORREF_C>(r & 0xFF) | (static_cast<COLORREF_C>(g & 0xFF) << 8) |
           (static_cast<COLORREF_C>(b & 0xFF) << 16);
}

// The text Ctrl+C puts on the clipboard.
QString ColourClipboardText(COLORREF_C colour);
// Hue, saturation and luminance as 0 to 255 (each the 0-to-1 value times
// 255, truncated), and back.
void ColourToHsl(COLORREF_C colour, int* hue, int* saturation, int* luminance);
COLORREF_C ColourFromHsl(int hue, int saturation, int luminance);

// Hue, saturation and luminance as 0-to-1 values, and back (the hue
// wraps: 1 is red again; a grey has hue 0).
void ColourToHslF(COLORREF_C colour, double* hue, double* saturation, double* luminance);
COLORREF_C ColourFromHslF(double hue, double saturation, double luminance);

// The colour hexagon of the standard page: 127 hexagonal cells in 13 rows
// of 7 to 13 (white in the middle), or the grey scale: a large white
// hexagon, 15 small greys in two nested rows and a large black hexagon.
// Both scale to their width and stay centred.
class CHexColorCtrl : public QWidget {
public:
    enum class Type { Palette, Greys };
    explicit CHexColorCtrl(Type type, QWidget* parent = nullptr);
    int CellCount() const { return static_cast<int>(m_colours.size()); }
    COLORREF_C CellColor(int i) const { return m_colours[static_cast<size_t>(i)]; }
    QPointF CellCenter(int i) const;
    QPolygonF CellPolygon(int i) const;
    // The cell under a point of the control, or -1.
    int CellAt(QPointF p) const;
    // Selects the first cell of that colour, or none.
    void SelectColor(COLORREF_C colour);
    int Selected() const { return m_nSelected; }
    // A click or double click on a cell, as the mouse gives it.
    void ClickCell(int i, bool doubleClick = false);
    // Width of a small cell, from edge to edge.
    double CellWidth() const;
    std::function<void(int cell, bool doubleClick)> onClicked;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Type m_type;
    std::vector<COLORREF_C> m_colours;
    int m_nSelected = -1;
};

// The custom page's colour field: hue from left (0) to right (1),
// saturation from top (1) to bottom (0), drawn at half luminance; a
// cross marks the current hue and saturation. The luminance it reports is
// the one the luminance bar gave it.
class CColorFieldCtrl : public QWidget {
public:
    explicit CColorFieldCtrl(QWidget* parent = nullptr);
    void SetHsl(double hue, double saturation, double luminance);
    double Hue() const { return m_hue; }
    double Saturation() const { return m_sat; }
    double Luminance() const { return m_lum; }
    void SetLuminance(double luminance) { m_lum = luminance; }
    COLORREF_C Color() const { return ColourFromHslF(m_hue, m_sat, m_lum); }
    // The area the colours fill, and the point of a hue and saturation.
    QRect FieldRect() const { return rect().adjusted(1, 1, -1, -1); }
    QPoint PointFor(double hue, double saturation) const;
    QPoint MarkerPos() const { return PointFor(m_hue, m_sat); }
    std::function<void(bool doubleClick)> onClicked;
    QSize sizeHint() const override { return QSize(162, 130); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pick(QPoint p);
    double m_hue = 0, m_sat = 0, m_lum = 0;
    QImage m_field;
};

// The luminance bar beside the field: 14 pixels wide, white at the top,
// black at the bottom, in the field's hue and saturation; an arrow on its
// right marks the luminance.
class CLuminanceBarCtrl : public QWidget {
public:
    static constexpr int kBarWidth = 14;
    explicit CLuminanceBarCtrl(QWidget* parent = nullptr);
    void SetHsl(double hue, double saturation, double luminance);
    void SetHueSaturation(double hue, double saturation);
    double Luminance() const { return m_lum; }
    QRect BarRect() const { return QRect(0, 4, kBarWidth, std::max(2, height() - 8)); }
    int YFor(double luminance) const;
    int MarkerY() const { return YFor(m_lum); }
    std::function<void()> onClicked;
    QSize sizeHint() const override { return QSize(kBarWidth + 9, 130); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(int y);
    double m_hue = 0, m_sat = 0, m_lum = 0;
};

class CMyStandardColorsPropertyPage : public QWidget {
public:
    explicit CMyStandardColorsPropertyPage(CMyColorDialog* dialog, bool chinese, QWidget* parent = nullptr);
    // Selects the colour in the hexagon and in the greys where it is there.
    void SetColor(COLORREF_C colour);
    CHexColorCtrl* HexControl() const { return m_pHex; }
    CHexColorCtrl* GreyControl() const { return m_pGreys; }

private:
    void onHex(int cell, bool doubleClick);
    void onGrey(int cell, bool doubleClick);
    CMyColorDialog* m_pDialog;
    CHexColorCtrl* m_pHex;
    CHexColorCtrl* m_pGreys;
};

class CMyCustomColorsPropertyPage : public QWidget {
public:
    explicit CMyCustomColorsPropertyPage(CMyColorDialog* dialog, bool chinese, QWidget* parent = nullptr);
    // Sets the six values, the field and the bar from the colour.
    void SetColor(COLORREF_C colour);
    // The edits: 0 red, 1 green, 2 blue, 3 hue, 4 saturation, 5 luminance.
    QSpinBox* Edit(int i) const { return m_edits[static_cast<size_t>(i)]; }
    CColorFieldCtrl* ColorField() const { return m_pField; }
    CLuminanceBarCtrl* LuminanceBar() const { return m_pBar; }

private:
    void onRgbChanged();
    void onHslChanged();
    void onFieldClicked(bool doubleClick);
    void onBarClicked();
    // Shows the values without running the change handlers.
    void showValues(COLORREF_C colour, double h, double s, double l);
    CMyColorDialog* m_pDialog;
    std::array<QSpinBox*, 6> m_edits{};
    CColorFieldCtrl* m_pField = nullptr;
    CLuminanceBarCtrl* m_pBar = nullptr;
    bool m_bInitialized = false;
    bool m_bUpdating = false;
};

class CMyColorDialog : public QDialog {
public:
    // Template 476 is the Chinese dialog, 479 the English one.
    CMyColorDialog(COLORREF_C current, int templateId, QWidget* parent = nullptr, void* palette = nullptr);
    ~CMyColorDialog() override;

    COLORREF_C GetColor() const { return m_newColor; }
    COLORREF_C GetCurrentColor() const { return m_currentColor; }
    void SetNewColor(COLORREF_C colour);
    // Sets both pages to the colour (as after a pick or a standard cell).
    void SetPageOne(COLORREF_C colour);
    void SetPageTwo(COLORREF_C colour);
    bool IsChinese() const { return m_bChinese; }
    CMyStandardColorsPropertyPage* StandardPage() const { return m_pStandard; }
    CMyCustomColorsPropertyPage* CustomPage() const { return m_pCustom; }
    QPushButton* SelectButton() const { return m_pSelect; }

    // "Select": picks a screen pixel until a click, Enter or Esc. Where
    // the platform gives no program the screen's pixels (Wayland) the
    // desktop portal's pick is asked for, and the colour it answers set;
    // with no portal to ask, or a pick it ends without a colour, it says
    // so and the dialog stays as it is. Select while the portal has not
    // answered asks it again.
    void OnSelect();
    bool IsPicking() const { return m_bPicking; }
    // The picker's mouse move at a global point, its click and its end.
    void PickAt(QPoint global);
    void EndPicking(bool keep);
    // Whether the platform lets the picker read screen pixels.
    static bool CanPickFromScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updatePreview();
    // Asks the desktop portal for a pick; false when there is none to ask.
    bool pickThroughPortal();
    void takePickedColour(COLORREF_C colour);
    COLORREF_C m_currentColor;
    COLORREF_C m_newColor;
    COLORREF_C m_colorBeforePick = 0;
    bool m_bChinese;
    bool m_bPicking = false;
    QTabWidget* m_pSheet = nullptr;
    CMyStandardColorsPropertyPage* m_pStandard = nullptr;
    CMyCustomColorsPropertyPage* m_pCustom = nullptr;
    QPushButton* m_pSelect = nullptr;
    QLabel* m_pNew = nullptr;
    QLabel* m_pCurrent = nullptr;
    QWidget* m_pScreenWnd = nullptr;
    fw::CColourPortal* m_pPortal = nullptr;
};

// The colour bar of the pop-up: the standard colours, the automatic
// button and the button for other colours.
class CMyColorBar : public QWidget {
public:
    CMyColorBar(COLORREF_C selected, COLORREF_C automatic, const QString& autoText, const QString& otherText,
                bool standardDialog, QWidget* parent = nullptr);
    // The "other" button: the standard dialog when asked for, else the
    // program's dialog in the UI language. True with `result` set on OK.
    bool OpenColorDialog(COLORREF_C colour, COLORREF_C& result);
    std::function<void(COLORREF_C)> onChosen;
    static const std::array<COLORREF_C, 40>& StandardColours();

private:
    COLORREF_C m_selected;
    bool m_bStandardDialog;
};

class CMyColorPopupMenu : public QMenu {
public:
    CMyColorPopupMenu(COLORREF_C selected, COLORREF_C automatic, const QString& autoText, const QString& otherText,
                      bool standardDialog, QWidget* parent = nullptr);
    CMyColorBar* GetMenuBar() const { return m_pBar; }
    bool HasChoice() const { return m_bChosen; }
    COLORREF_C GetChosenColor() const { return m_chosen; }

private:
    CMyColorBar* m_pBar;
    bool m_bChosen = false;
    COLORREF_C m_chosen = 0;
};
