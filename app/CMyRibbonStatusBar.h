#pragma once
// The main window's status bar: text panes by identifier and the zoom slider.
#include <QStatusBar>
#include <QWidget>

#include <map>

class QLabel;
class QSlider;
class QToolButton;

// The zoom slider with its zoom-out and zoom-in buttons.
class CMyRibbonSlider : public QWidget {
public:
    explicit CMyRibbonSlider(int width, QWidget* parent = nullptr);
    void SetRange(int low, int high);
    void SetPos(int pos);
    int GetPos() const;
    void SetZoomIncrement(int step) { m_nIncrement = step; }
    QSlider* Slider() const { return m_slider; }

private:
    QSlider* m_slider;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    int m_nIncrement = 1;
};

class CMyRibbonStatusBar : public QStatusBar {
public:
    explicit CMyRibbonStatusBar(QWidget* parent = nullptr);

    // A text pane; `widthText` (when given) fixes its width.
    void AddPane(int id, const QString& text, const QString& widthText, const QString& label, bool left);
    void AddSlider(int id, int width, const QString& label);
    void AddSeparator();

    void SetPaneText(int id, const QString& text);
    QString GetPaneText(int id) const;
    bool HasPane(int id) const { return m_panes.count(id) != 0; }
    CMyRibbonSlider* Slider(int id) const;

private:
    std::map<int, QLabel*> m_panes;
    std::map<int, CMyRibbonSlider*> m_sliders;
};
