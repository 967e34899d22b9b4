#include "app/CMyToolBar.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/CommandRouting.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr UINT kElements[] = {32780, 33189, 32781, 32986, 33044, 32990, 33161, 33162, 33094, 32991, 32925,
                              32785, 33046, 32786, 32784, 32783, 32782, 33142, 33020, 33036, 33205};
constexpr UINT kLayout[] = {32778, 33051, 33052, 33203, 33204, 32787, 32788, 32789, 32790, 33229, 33230, 33120,
                            33121, 33231, 33232, 33234, 33166, 33167, 0,     33070, 33072, 0,     33066};
constexpr UINT kStandard[] = {33021, 33013, 33014, 33047, 33050, 33059};
constexpr UINT kCompile[] = {32864, 32982};
constexpr UINT kTouchKeys[] = {32779, 33135, 33136, 33138, 33137, 33140, 33139, 33141, 32992};
constexpr UINT kKeyboards[] = {33163, 33177, 33178, 33179, 33180, 33181, 33182, 33188, 33183, 33184, 33185};

struct ButtonText {
    UINT id;
    TextArea area;
    int text;         // 0: no text of the table
    const char* tip;  // the command's own tip where the table has none
    const char* icon; // the letters drawn on the button
};

using A = TextArea;
constexpr ButtonText kButtonTexts[] = {
    {32778, A::Toolbar, ToolbarText::Arrow, "", "\xe2\x86\x96"},
    {33051, A::Toolbar, ToolbarText::Copy, "", "Cp"},
    {33052, A::Toolbar, ToolbarText::Paste, "", "Pa"},
    {33203, A::Toolbar, ToolbarText::Undo, "", "\xe2\x86\xb6"},
    {33204, A::Toolbar, ToolbarText::Redo, "", "\xe2\x86\xb7"},
    {32787, A::Toolbar, ToolbarText::AlignLeft, "", "|\xe2\x86\x90"},
    {32788, A::Toolbar, ToolbarText::AlignRight, "", "\xe2\x86\x92|"},
    {32789, A::Toolbar, ToolbarText::AlignTop, "", "\xe2\x86\x91"},
    {32790, A::Toolbar, ToolbarText::AlignBottom, "", "\xe2\x86\x93"},
    {33229, A::Toolbar, ToolbarText::AlignCentersHorizontally, "", "\xe2\x80\x95"},
    {33230, A::Toolbar, ToolbarText::AlignCentersVertically, "", "\xe2\x94\x82"},
    {33120, A::Toolbar, ToolbarText::DistributeHorizontal, "", "\xe2\x86\x94"},
    {33121, A::Toolbar, ToolbarText::DistributeVertical, "", "\xe2\x86\x95"},
    {33231, A::Toolbar, ToolbarText::SameHeight, "", "=H"},
    {33232, A::Toolbar, ToolbarText::SameWidth, "", "=W"},
    {33234, A::Toolbar, ToolbarText::SameSize, "", "=S"},
    {33166, A::ContextMenus, ContextText::MoveToTop, "", "Top"},
    {33167, A::ContextMenus, ContextText::MoveToBottom, "", "Bot"},
    {33070, A::Toolbar, ToolbarText::ShowSelectedElement, "", "Sh"},
    {33072, A::Toolbar, ToolbarText::HideSelectedElement, "", "Hi"},
    {33021, A::Toolbar, ToolbarText::NewProject, "", "New"},
    {33013, A::Toolbar, ToolbarText::OpenProject, "", "Opn"},
    {33014, A::Toolbar, ToolbarText::Save, "", "Sav"},
    {33047, A::Toolbar, ToolbarText::CloseProject, "", "Cls"},
    {33050, A::Toolbar, ToolbarText::ProjectSetting, "", "Set"},
    {33059, A::Toolbar, ToolbarText::FontSetting, "", "Fnt"},
    {32864, A::Toolbar, ToolbarText::Compile, "", "F7"},
    {32982, A::Toolbar, ToolbarText::DownloadToModule, "", "F9"},
    {32779, A::Toolbar, ToolbarText::TouchKey, "", "TK"},
    {33135, A::Toolbar, ToolbarText::Slider, "", "Sl"},
    {33136, A::Toolbar, ToolbarText::Ring, "", "Rg"},
    {33138, A::Toolbar, ToolbarText::TpkRepeat, "", "Rp"},
    {33137, A::Toolbar, ToolbarText::TpkSwitch, "", "Sw"},
    {33140, A::Toolbar, ToolbarText::SwapPage, "", "Pg"},
    {33139, A::Toolbar, ToolbarText::Slider2, "", "Sl2"},
    {33141, A::Toolbar, ToolbarText::Ring2, "", "Rg2"},
    {32992, A::Toolbar, ToolbarText::VirtualKey, "", "VK"},
    {33163, A::Toolbar, ToolbarText::TpkChen, "", "\xe4\xb8\xad/E"},
    {33177, A::Toolbar, 0, "", "Esc"},
    {33178, A::Toolbar, 0, "", "Del"},
    {33179, A::Toolbar, 0, "", "\xe2\x86\x90"},
    {33180, A::Toolbar, 0, "", "\xe2\x86\x92"},
    {33181, A::Toolbar, 0, "", "Ent"},
    {33182, A::Toolbar, 0, "", "Cap"},
    {33188, A::Toolbar, 0, "", "Buf"},
    {33183, A::Toolbar, 0, "", "4x4"},
    {33184, A::Toolbar, 0, "", "4x4"},
    {33185, A::Toolbar, 0, "", "KB"},
    {32780, A::Toolbar, ToolbarText::StringVariable, "", "Str"},
    {33189, A::Toolbar, ToolbarText::StringStroll, "", "Scr"},
    {32781, A::Toolbar, ToolbarText::NumberVariable, "", "123"},
    {32986, A::Toolbar, ToolbarText::ProgressBar, "", "Bar"},
    {33044, A::Toolbar, ToolbarText::BitIcon, "", "BI"},
    {32990, A::Toolbar, ToolbarText::IndexedIcon, "", "II"},
    {33161, A::Toolbar, ToolbarText::Tachometer, "", "Tc0"},
    {33162, A::Toolbar, ToolbarText::Tachometer, "", "Tc1"},
    {33094, A::Toolbar, ToolbarText::Tachometer, "", "Tc2"},
    {32991, A::Toolbar, ToolbarText::DecimalIcon, "", "DI"},
    {32925, A::Toolbar, ToolbarText::Graph, "", "Grf"},
    {32785, A::Toolbar, ToolbarText::Bitmap, "", "Bmp"},
    {33046, A::Toolbar, ToolbarText::QrCode, "", "QR"},
    {32786, A::Toolbar, ToolbarText::StaticString, "", "Txt"},
    {32784, A::Toolbar, ToolbarText::StaticIcon, "", "Ico"},
    {32783, A::Toolbar, ToolbarText::Animation, "", "Ani"},
    {32782, A::Toolbar, ToolbarText::RealTimeClock, "", "RTC"},
    {33142, A::Toolbar, ToolbarText::RoundClock, "", "Clk"},
    {33020, A::Toolbar, ToolbarText::Timer, "", "Tim"},
    {33036, A::Toolbar, ToolbarText::DrawPad, "", "Pad"},
    {33205, A::Toolbar, 0, "List", "Lst"},
};

const ButtonText* buttonText(UINT id)
{
    for (const ButtonText& b : kButtonTexts) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

// A plain button picture: the letters of the command on a tinted tile, the
// tint by toolbar.
QIcon buttonIcon(UINT id, QColor tint)
{
    const ButtonText* b = buttonText(id);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(tint.darker(160));
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    p.setPen(Qt::black);
    QFont f = p.font();
    const QString label = b ? QString::fromUtf8(b->icon) : QString();
    f.setPixelSize(label.size() > 2 ? 10 : 13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, label);
    p.end();
    return QIcon(pm);
}

QColor tintOf(UINT resourceId)
{
    switch (resourceId) {
    case 129: return QColor(190, 215, 250);
    case 185: return QColor(225, 225, 225);
    case 186: return QColor(250, 230, 170);
    case 408: return QColor(200, 240, 200);
    case 497: return QColor(245, 205, 205);
    default: return QColor(220, 205, 245);
    }
}

} // namespace

CMyToolBar::CMyToolBar(UINT resourceId, std::span<const UINT> buttons, fw::CCommandRouter& router,
                       QWidget* parent)
    : QToolBar(parent), m_nResourceId(resourceId)
{
    setObjectName(QStringLiteral("ToolBar%1").arg(resourceId));
    setIconSize(QSize(32, 32));
    setContentsMargins(1, 1, 1, 1);
    for (UINT id : buttons) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        QAction* a = addAction(buttonIcon(id, tintOf(resourceId)), QString());
        a->setObjectName(QStringLiteral("Command%1").arg(id));
        router.BindAction(a, id);
        if (QWidget* w = widgetForAction(a))
            w->installEventFilter(this);
    }
}

QAction* CMyToolBar::ActionOf(UINT id) const
{
    for (QAction* a : actions()) {
        if (fw::CCommandRouter::CommandOf(a) == id)
            return a;
    }
    return nullptr;
}

QString CMyToolBar::TooltipText(UINT id)
{
    const ButtonText* b = buttonText(id);
    if (!b)
        return QString();
    if (b->text != 0)
        return theApp.m_Multilingual.Text(b->area, b->text);
    return QString::fromUtf8(b->tip);
}

std::span<const UINT> CMyToolBar::Buttons(UINT resourceId)
{
    switch (resourceId) {
    case 129: return kElements;
    case 185: return kLayout;
    case 186: return kStandard;
    case 408: return kCompile;
    case 497: return kTouchKeys;
    case 499: return kKeyboards;
    default: return {};
    }
}

bool CMyToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        for (QAction* a : actions()) {
            if (widgetForAction(a) != watched)
                continue;
            const QString tip = TooltipText(fw::CCommandRouter::CommandOf(a));
            auto* help = static_cast<QHelpEvent*>(event);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
