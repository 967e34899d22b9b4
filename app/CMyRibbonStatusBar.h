#pragma once
// The main window's status bar: text panes by identifier and the zoom slider.
#include <QStatusBar>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QSlider;
class QToolButton;

// The zoom slider with its zoom-out and zoom-in buttons. Each change the
// user makes lands on one of the zoom stops.
class CMyRibbonSlider : public QWidget {
public:
    // The parts of the slider the user can operate.
    enum Part : int { kThumb = 0, kTrack = 1, kZoomIn = 2, kZoomOut = 3 };

    explicit CMyRibbonSlider(int width, QWidget* parent = nullptr);
    void SetRange(int low, int high);
    void SetPos(int pos);
    int GetPos() const;
    void SetZoomIncrement(int step) { m_nIncrement = step; }
    QSlider* Slider() const { return m_slider; }
    QToolButton* ZoomInButton() const { return m_zoomIn; }
    QToolButton* ZoomOutButton() const { return m_zoomOut; }

    // The stop a position snaps to going up, going down, or the nearest.
    static int SnapUp(int pos);
    static int SnapDown(int pos);
    static int SnapNearest(int pos);
    // Snaps the position by the part last operated and moves the slider
    // there; the snapped position.
    int GetSnappedPos();
    int LastPart() const { return m_nLastPart; }
    // Runs after every change the user makes.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    void userChanged(int part);
    QSlider* m_slider;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    int m_nIncrement = 1;
    int m_nLastPart = kThumb;
    bool m_bTrackStep = false; // a step of the track is under way
    std::function<void()> m_onChange;
};

class CMyRibbonStatusBar : public QStatusBar {
public:
    explicit CMyRibbonStatusBar(QWidget* parent = nullptr);

    // The slider position of the zoom stop within 0.05 of the factor (50
    // for any other factor), and the factor of the stop at a position (1.0
    // for any other position).
    static int ZoomToSliderPos(float factor);
    static float SliderPosToZoom(int pos);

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
