/*
 * Edits a first and a last page so that 0 <= first <= last <= highest holds after each change. The
 * two public members hold the values; a spin box change is written to its member, and applyBounds
 * then derives both boxes' limits from the members. The members follow the edits at once and
 * Cancel does not restore them, so a caller has to go by the dialog's result.
 */
#include "dialogs/CDlgSetPageRange.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeSpinBox.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
enum : int { kTextOk = 7, kTextCancel = 8, kTextSetPageRange = 256, kTextStartPage = 257, kTextEndPage = 258 };
}

CDlgSetPageRange::CDlgSetPageRange(int first, int last, int highestPage, QWidget* parent)
    : QDialog(parent), m_nHighestPage(std::max(highestPage, 0)), m_wndFirst(new fw::CWholeSpinBox(this)),
      m_wndLast(new fw::CWholeSpinBox(this))
{
    setObjectName(QStringLiteral("SetPageRange"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextSetPageRange));
    // A stored range beyond today's pages is brought inside the bounds.
    m_nLastPage = std::clamp(last, 0, m_nHighestPage);
    // The last page is clamped first, because it is the upper bound for the first. With 5 to 9
    // stored and 3 as the highest page, the last becomes 3 and then the first 3 as well. Raising
    // the highest page to at least 0 in the initialiser keeps the bounds valid when there are no
    // pages.
    m_nFirstPage = std::clamp(first, 0, m_nLastPage);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(t.Dialog(kTextStartPage), m_wndFirst);
    form->addRow(t.Dialog(kTextEndPage), m_wndLast);
    layout->addLayout(form);
    applyBounds();
    connect(m_wndFirst, &QSpinBox::valueChanged, this, [this](int v) {
        m_nFirstPage = v;
        applyBounds();
    });
    connect(m_wndLast, &QSpinBox::valueChanged, this, [this](int v) {
        m_nLastPage = v;
        applyBounds();
    });
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    connect(ok, &QPushButton::clicked, this, [this]() { done(IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
}

void CDlgSetPageRange::applyBounds()
{
    // Blocked so that values set here do not come back through the valueChanged handlers, which
    // call this method.
    const QSignalBlocker a(m_wndFirst), b(m_wndLast);
    // Each range is set before its value, since a spin box forces a value into the range in force.
    // With 2 to 5 and 9 as the highest page, the first box takes 0 to 5 and the last box 2 to 9.
    m_wndFirst->setRange(0, m_nLastPage);
    m_wndFirst->setValue(m_nFirstPage);
    m_wndLast->setRange(m_nFirstPage, m_nHighestPage);
    m_wndLast->setValue(m_nLastPage);
}
