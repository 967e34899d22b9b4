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
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { SetPos(GetPos() - m_nIncrement); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { SetPos(GetPos() + m_nIncrement); });
}

void CMyRibbonSlider::SetRange(int low, int high) { m_slider->setRange(low, high); }
void CMyRibbonSlider::SetPos(int pos) { m_slider->setValue(pos); }
int CMyRibbonSlider::GetPos() const { return m_slider->value(); }

CMyRibbonStatusBar::CMyRibbonStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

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

void CMyRibbonStatusBar::SetPaneText(int id, const QString& text)
{
    auto it = m_panes.find(id);
    if (it != m_panes.end())
        it->second->setText(text);
}

QString CMyRibbonStatusBar::GetPaneText(int id) const
{
    auto it = m_panes.find(id);
    return it == m_panes.end() ? QString() : it->second->text();
}

CMyRibbonSlider* CMyRibbonStatusBar::Slider(int id) const
{
    auto it = m_sliders.find(id);
    return it == m_sliders.end() ? nullptr : it->second;
}
