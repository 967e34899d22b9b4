/*
 * Asks what to do about a taken icon number and leaves the answer in public members for the
 * caller. Each button goes through Choose, which copies the boxes before the dialog ends, so the
 * caller reads the members and not the widgets.
 */
#include "dialogs/CLibIconIDOccupiedDlg.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Texts of the resource tree area, and the dialog area's "Import Icon".
enum : int {
    // Entry 24 is skipped, so kTextConsecutive needs its explicit 25.
    kTextOccupied = 20, kTextCover = 21, kTextAutoAllocation = 22, kTextConcel = 23, kTextConsecutive = 25,
    kTextRemember = 26,
};
constexpr int kTextImportIcon = 16; // context menus
} // namespace

CLibIconIDOccupiedDlg::CLibIconIDOccupiedDlg(int id, QWidget* parent)
    : QDialog(parent), m_nId(id), m_wndConsecutive(new QCheckBox(this)), m_wndRemember(new QCheckBox(this))
{
    setObjectName(QStringLiteral("LibIconIDOccupied561"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Context(kTextImportIcon));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(FillTextMarkers(t.Tree(kTextOccupied), {QString::number(id)}), this));
    m_wndConsecutive->setText(t.Tree(kTextConsecutive));
    // The boxes start from the members, both 1 by default, so both open ticked.
    m_wndConsecutive->setChecked(m_bConsecutive != 0);
    m_wndRemember->setText(t.Tree(kTextRemember));
    m_wndRemember->setChecked(m_bRemember != 0);
    layout->addWidget(m_wndConsecutive);
    layout->addWidget(m_wndRemember);
    auto* buttons = new QHBoxLayout;
    auto* cover = new QPushButton(t.Tree(kTextCover), this);
    auto* allocate = new QPushButton(t.Tree(kTextAutoAllocation), this);
    auto* cancel = new QPushButton(t.Tree(kTextConcel), this);
    // Enter therefore means replacing the existing icon.
    cover->setDefault(true);
    buttons->addWidget(cover);
    buttons->addWidget(allocate);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cover, &QPushButton::clicked, this, [this]() { Choose(1); });
    connect(allocate, &QPushButton::clicked, this, [this]() { Choose(2); });
    connect(cancel, &QPushButton::clicked, this, [this]() { Choose(0); });
}

// The boxes are read for a cancel too. Escape does not pass through here, but m_nChoice is then
// still its initial 0, the same answer as the cancel button.
void CLibIconIDOccupiedDlg::Choose(int choice)
{
    m_bConsecutive = m_wndConsecutive->isChecked() ? 1 : 0;
    m_bRemember = m_wndRemember->isChecked() ? 1 : 0;
    m_nChoice = choice;
    done(choice == 0 ? IDCANCEL : IDOK);
}
