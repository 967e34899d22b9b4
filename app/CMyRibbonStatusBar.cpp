/*
 * Provides a status bar with text panes and zoom sliders, both found by id, and the conversion
 * between zoom factors and slider positions. A user action on a slider moves the thumb, records
 * which part was used and calls the owner's callback. The owner then asks for the snapped
 * position, which depends on that part, and turns it into a factor. Snapping and conversion share
 * one table of stops, so a position must be snapped before it is converted.
 */
#include "app/CMyRibbonStatusBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

CMyRibbonSlider::CMyRibbonSlider(int width, QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_zoomOut(new QToolButton(this)),
      m_zoomIn(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_zoomOut->setText(QStringLiteral("-"));
    m_zoomIn->setText(QStringLiteral("+"));
    m_zoomOut->setAutoRaise(true);
    m_zoomIn->setAutoRaise(true);
    m_slider->setFixedWidth(width);
    layout->addWidget(m_zoomOut);
    layout->addWidget(m_slider);
    layout->addWidget(m_zoomIn);
    // The step only pushes the thumb off its stop; GetSnappedPos() then carries it on in the same
    // direction. With an increment of 1, 50 becomes 49 and snaps down to 32.
    connect(m_zoomOut, &QToolButton::clicked, this, [this] {
        SetPos(GetPos() - m_nIncrement);
        userChanged(kZoomOut);
    });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] {
        SetPos(GetPos() + m_nIncrement);
        userChanged(kZoomIn);
    });
    // A click on the track pages the thumb, a drag moves it; either lands
    // on a stop once the thumb is let go.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Qt sends this signal before valueChanged, so the flag is ready when the new value
        // arrives. A drag does not set it and is reported on release instead.
        if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub ||
            action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderSingleStepSub)
            m_bTrackStep = true;
    });
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        // Positions set from code and the moves of a drag end here.
        if (!m_bTrackStep)
            return;
        // Cleared before the callback, which may move the slider again and come back to this
        // handler.
        m_bTrackStep = false;
        userChanged(kTrack);
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { userChanged(kThumb); });
}

namespace {

// The zoom stops: factor and slider position.
struct ZoomStop {
    float factor;
    int pos;
};
// Must stay in ascending order, as SnapUp() and SnapDown() rely on it. Positions are not
// proportional to factors: 1.0 sits in the middle at 50, with wider gaps below it than above.
constexpr ZoomStop kStops[] = {{0.25f, 0},  {0.5f, 16},  {0.75f, 32}, {1.0f, 50},  {1.25f, 56}, {1.5f, 62},
                               {1.75f, 68}, {2.0f, 74},  {2.25f, 80}, {2.5f, 86},  {2.75f, 92}, {3.0f, 100}};

} // namespace

// Takes the first stop at or above the position: 51 gives 56, while 56 stays. Positions of 0 or
// less and beyond the last stop come back unchanged.
int CMyRibbonSlider::SnapUp(int pos)
{
    if (pos <= 0)
        return pos;
    for (const ZoomStop& s : kStops)
        if (pos <= s.pos)
            return s.pos;
    return pos;
}

// Keeps the last stop that is not above the position, so 49 gives 32.
int CMyRibbonSlider::SnapDown(int pos)
{
    if (pos >= 100)
        return pos;
    int snapped = pos;
    for (const ZoomStop& s : kStops)
        if (s.pos <= pos)
            snapped = s.pos;
    return snapped;
}

// Takes the first reach that includes the position: 39 still gives 32, 40 gives 50 and 53 gives
// 56. Anything above 100 is returned as it is.
int CMyRibbonSlider::SnapNearest(int pos)
{
    // The upper bound of each stop's reach.
    static constexpr std::pair<int, int> kReach[] = {{7, 0},   {23, 16}, {39, 32}, {52, 50}, {58, 56}, {64, 62},
                                                     {70, 68}, {76, 74}, {82, 80}, {88, 86}, {94, 92}, {100, 100}};
    for (const auto& [last, stop] : kReach)
        if (pos <= last)
            return stop;
    return pos;
}

// Snaps in the direction of the part used last and also moves the thumb there, so this is more
// than a query. Before any user action the position may be returned unsnapped.
int CMyRibbonSlider::GetSnappedPos()
{
    const int pos = GetPos();
    int snapped = pos;
    switch (m_nLastPart) {
    case kZoomOut: snapped = SnapDown(pos); break;
    case kZoomIn: snapped = SnapUp(pos); break;
    case kThumb:
    case kTrack: snapped = SnapNearest(pos); break;
    default: break;
    }
    if (snapped != pos) {
        // Keeps valueChanged silent while the thumb is corrected, so the correction is not taken
        // for a new change.
        const QSignalBlocker block(m_slider);
        SetPos(snapped);
        m_slider->update();
    }
    return snapped;
}

void CMyRibbonSlider::userChanged(int part)
{
    // Has to be stored before the callback, because GetSnappedPos() reads it from there.
    m_nLastPart = part;
    if (m_onChange)
        m_onChange();
}

// Allows a deviation of 0.05, far less than the 0.25 between stops, so at most one stop matches:
// 1.23 gives 56. A factor such as 1.1 matches none and gets 50, the position of 1.0.
int CMyRibbonStatusBar::ZoomToSliderPos(float factor)
{
    for (const ZoomStop& s : kStops)
        if (static_cast<double>(factor) > static_cast<double>(s.factor) - 0.05 &&
            static_cast<double>(factor) < static_cast<double>(s.factor) + 0.05)
            return s.pos;
    return 50;
}

// Needs an exact stop; 51, for example, falls through to 1.0.
float CMyRibbonStatusBar::SliderPosToZoom(int pos)
{
    for (const ZoomStop& s : kStops)
        if (s.pos == pos)
            return s.factor;
    return 1.0f;
}

// Until this is called the QSlider has Qt's default range of 0 to 99, which does not reach the
// last stop at 100.
void CMyRibbonSlider::SetRange(int low, int high) { m_slider->setRange(low, high); }
void CMyRibbonSlider::SetPos(int pos) { m_slider->setValue(pos); }
int CMyRibbonSlider::GetPos() const { return m_slider->value(); }

CMyRibbonStatusBar::CMyRibbonStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

// widthText is a sample that is measured for the minimum width and never shown. A left pane
// stretches, the others are permanent widgets at the right. Using an id again makes later lookups
// find the new pane, while the old label stays in the bar.
void CMyRibbonStatusBar::AddPane(int id, const QString& text, const QString& widthText, const QString& label,
                                 bool left)
{
    auto* pane = new QLabel(text, this);
    pane->setObjectName(QStringLiteral("StatusPane%1").arg(id));
    pane->setAccessibleName(label);
    if (!widthText.isEmpty())
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(widthText));
    if (left)
        addWidget(pane, 1);
    else
        addPermanentWidget(pane);
    m_panes[id] = pane;
}

void CMyRibbonStatusBar::AddSlider(int id, int width, const QString& label)
{
    auto* slider = new CMyRibbonSlider(width, this);
    slider->setObjectName(QStringLiteral("StatusSlider%1").arg(id));
    slider->setAccessibleName(label);
    addPermanentWidget(slider);
    m_sliders[id] = slider;
}

void CMyRibbonStatusBar::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    addPermanentWidget(line);
}

// An unknown id is ignored, so callers need not check whether the pane was added.
void CMyRibbonStatusBar::SetPaneText(int id, const QString& text)
{
    auto it = m_panes.find(id);
    if (it != m_panes.end())
        it->second->setText(text);
}

// An unknown id gives the same empty string as a pane without text.
QString CMyRibbonStatusBar::GetPaneText(int id) const
{
    auto it = m_panes.find(id);
    return it == m_panes.end() ? QString() : it->second->text();
}

// Null for an id that was never added, so callers must check.
CMyRibbonSlider* CMyRibbonStatusBar::Slider(int id) const
{
    auto it = m_sliders.find(id);
    return it == m_sliders.end() ? nullptr : it->second;
}
