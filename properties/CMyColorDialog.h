#pragma once
// The program's colour picker: a dialog with a standard page (palette and
// grey scale) and a custom page (colour field, luminance bar, hue,
// saturation, luminance, red, green and blue), a preview of the new and
// the current colour, a picker that takes the colour of a screen pixel
// where the platform lets a program read the screen, and Ctrl+C or
// Ctrl+Insert copying "RGB(r, g, b)"; and the colour pop-up of the colour
// properties with its "Default" and "Others..." buttons.
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <array>
#include <functional>
#include <cstdint>

class QLabel;
class QSpinBox;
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

class CMyStandardColorsPropertyPage : public QWidget {
public:
    explicit CMyStandardColorsPropertyPage(CMyColorDialog* dialog, QWidget* parent = nullptr);
    void SetColor(COLORREF_C colour);
    // The palette cells (for tests and the hexagon's keyboard use).
    int CellCount() const { return static_cast<int>(m_cells.size()); }
    COLORREF_C CellColor(int i) const { return m_cells[static_cast<size_t>(i)]; }
    void ClickCell(int i, bool doubleClick = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int cellAt(QPoint p) const;
    QRect cellRect(int i) const;
    CMyColorDialog* m_pDialog;
    std::array<COLORREF_C, 64> m_cells{};
    int m_nSelected = -1;
};

class CMyCustomColorsPropertyPage : public QWidget {
public:
    explicit CMyCustomColorsPropertyPage(CMyColorDialog* dialog, bool chinese, QWidget* parent = nullptr);
    // Sets the six values and the field from the colour.
    void SetColor(COLORREF_C colour);
    // The edits: 0 red, 1 green, 2 blue, 3 hue, 4 saturation, 5 luminance.
    QSpinBox* Edit(int i) const { return m_edits[static_cast<size_t>(i)]; }

private:
    void onRgbChanged();
    void onHslChanged();
    void setValues(COLORREF_C colour);
    CMyColorDialog* m_pDialog;
    std::array<QSpinBox*, 6> m_edits{};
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
    // the platform gives no program the screen's pixels (Wayland) it says
    // so and the dialog stays as it is.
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
