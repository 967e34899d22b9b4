/*
 * Two small forms ask for pixel sizes and stay open until the numbers fit the open project's
 * screen. Both build their boxes with sizeSpin, check them with sizeRefusal and route keys through
 * handleKey, so a change to one of these helpers affects both dialogs. The upper limits are read
 * from theApp.m_projectManager at the moment of Ok. The chosen numbers stay in the public fields,
 * to be relied on only after IDOK.
 */
#include "dialogs/CDlgAllocImage.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeSpinBox.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace {

enum : int {
    kTextOk = 7, kTextCancel = 8, kTextAllocBitmap = 12, kTextWidth = 13, kTextHeight = 14, kTextHeightSmall = 164,
    kTextHeightLarge = 165, kTextWidthSmall = 166, kTextWidthLarge = 167, kTextAllocGraph = 87,
};

QSpinBox* sizeSpin(QWidget* parent, int value)
{
    auto* spin = new fw::CWholeSpinBox(parent);
    // The range is wider than what Ok accepts, so a number such as 3 reaches sizeRefusal and gets
    // a message instead of being clamped. It is set before the value because QSpinBox clamps
    // setValue to the current range.
    spin->setRange(0, 99999);
    spin->setValue(value);
    return spin;
}

// The refusal of a width (or height) against the screen's; empty when it
// passes.
QString sizeRefusal(int value, int screen, int smallText, int largeText)
{
    const CMultilingual& t = theApp.m_Multilingual;
    // With a screen of 480, the values 7 and 481 are refused while 8 and 480 pass.
    if (value <= 7)
        return t.Dialog(smallText);
    if (value > screen)
        return t.Dialog(largeText);
    return QString();
}

// Enter or Space runs Ok, Escape cancels.
bool handleKey(QDialog* dialog, QKeyEvent* event, const std::function<void()>& ok)
{
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space: ok(); return true;
    case Qt::Key_Escape: dialog->done(IDCANCEL); return true;
    default: return false;
    }
}

} // namespace

// The spin boxes start from m_nWidth and m_nHeight, which works because the header declares those
// fields, with their defaults, ahead of the pointers.
CDlgAllocImage::CDlgAllocImage(QWidget* parent)
    : QDialog(parent), m_wndWidth(sizeSpin(this, m_nWidth)), m_wndHeight(sizeSpin(this, m_nHeight))
{
    setObjectName(QStringLiteral("AllocImage326"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextAllocBitmap));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextWidth), m_wndWidth);
    form->addRow(t.Dialog(kTextHeight), m_wndHeight);
    layout->addLayout(form);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgAllocImage::OnOk);
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

void CDlgAllocImage::OnOk()
{
    // The fields take the numbers before the checks, so after a refusal they hold the refused
    // values.
    m_nWidth = m_wndWidth->value();
    m_nHeight = m_wndHeight->value();
    const CProjectManager& p = theApp.m_projectManager;
    // Both numbers are checked before a message appears: 5 high and 2000 wide on an 800 by 480
    // screen gives two messages, one after the other.
    const QString height = sizeRefusal(m_nHeight, p.m_nScreenHeight, kTextHeightSmall, kTextHeightLarge);
    const QString width = sizeRefusal(m_nWidth, p.m_nScreenWidth, kTextWidthSmall, kTextWidthLarge);
    if (!height.isEmpty())
        fw::MessageBox(this, height);
    if (!width.isEmpty())
        fw::MessageBox(this, width);
    if (height.isEmpty() && width.isEmpty())
        done(IDOK);
}

void CDlgAllocImage::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(this, event, [this]() { OnOk(); }))
        QDialog::keyPressEvent(event);
}

CDlgGraphAlloc::CDlgGraphAlloc(QWidget* parent) : QDialog(parent), m_wndWidth(sizeSpin(this, m_nWidth))
{
    setObjectName(QStringLiteral("GraphAlloc335"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextAllocGraph));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextWidth), m_wndWidth);
    layout->addLayout(form);
    auto* ok = new QPushButton(t.Dialog(kTextOk), this);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &CDlgGraphAlloc::OnOk);
}

void CDlgGraphAlloc::OnOk()
{
    m_nWidth = m_wndWidth->value();
    const QString refusal =
        sizeRefusal(m_nWidth, theApp.m_projectManager.m_nScreenWidth, kTextWidthSmall, kTextWidthLarge);
    if (!refusal.isEmpty()) {
        fw::MessageBox(this, refusal);
        return;
    }
    done(IDOK);
}

void CDlgGraphAlloc::keyPressEvent(QKeyEvent* event)
{
    // Keys that handleKey takes must not reach QDialog as well, whose own Enter and Escape
    // handling would act a second time.
    if (!handleKey(this, event, [this]() { OnOk(); }))
        QDialog::keyPressEvent(event);
}
