/*
 * Asks a yes or no question and writes the answer straight into an editor settings object, leaving
 * the compile itself to whoever opened the dialog. Each answer updates the settings first and
 * calls done last, so they are already current when the dialog ends.
 */
#include "dialogs/CDlgCompileSaveTips.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
enum : int { kTextCaption = 15, kTextQuestion = 16, kTextYes = 17, kTextNo = 18, kTextRemember = 19 };
}

// m_state is a reference, so a passed object must outlive the dialog; null selects theApp's
// settings. The box starts unticked whatever m_bRememberSaveChoice holds.
CDlgCompileSaveTips::CDlgCompileSaveTips(QWidget* parent, EditorStateData* state)
    : QDialog(parent), m_state(state ? *state : theApp.m_editorState), m_wndRemember(new QCheckBox(this))
{
    setObjectName(QStringLiteral("CompileSaveTips434"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(t.Dialog(kTextQuestion), this));
    m_wndRemember->setObjectName(QStringLiteral("Remember1135"));
    m_wndRemember->setText(t.Dialog(kTextRemember));
    layout->addWidget(m_wndRemember);
    std::tie(m_wndYes, m_wndNo) = AddButtonRow(this, layout, t.Dialog(kTextYes), t.Dialog(kTextNo));
    m_wndYes->setObjectName(QStringLiteral("Yes1074"));
    m_wndNo->setObjectName(QStringLiteral("No1075"));
    connect(m_wndYes, &QPushButton::clicked, this, [this]() { OnBnClickedYes(); });
    connect(m_wndNo, &QPushButton::clicked, this, [this]() { OnBnClickedNo(); });
}

void CDlgCompileSaveTips::OnBnClickedYes()
{
    m_state.m_bRememberSaveChoice = m_wndRemember->isChecked() ? 1 : 0;
    done(IDOK);
}

void CDlgCompileSaveTips::OnBnClickedNo()
{
    const bool remember = m_wndRemember->isChecked();
    m_state.m_bRememberSaveChoice = remember ? 1 : 0;
    // A ticked No stores 1 and 0 in the two settings; an unticked No stores 0 in the first and
    // leaves m_bSaveBeforeCompile as it was.
    if (remember)
        m_state.m_bSaveBeforeCompile = 0;
    done(IDCANCEL);
}
