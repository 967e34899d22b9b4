/*
 * Offers the font files that match one kind and cell size and keeps the picked name for the
 * caller. Showing the dialog resets the result and fills the list, so kind and size must be set
 * before that. The Select button and a double click both store the name and close with IDOK, while
 * Cancel closes with the result still empty.
 */
#include "dialogs/CDlgFontChoice.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/ui/DialogHook.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : int {
    kTextTitle = 35,  // "Font" (dialog texts)
    kTextCancel = 8,  // "Cancel" (dialog texts)
    kTextSelect = 21, // "Select" (context-menu texts)
};

} // namespace

CDlgFontChoice::CDlgFontChoice(QWidget* parent)
    : QDialog(parent), m_wndList(new QListWidget(this)), m_wndSelect(new QPushButton(this)),
      m_wndCancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("FontChoice365"));
    m_wndList->setObjectName(QStringLiteral("FontList1035"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndList);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_wndSelect);
    row->addWidget(m_wndCancel);
    layout->addLayout(row);
    // The Enter key then works as Select.
    m_wndSelect->setDefault(true);
    resize(360, 320);
    connect(m_wndSelect, &QPushButton::clicked, this, &CDlgFontChoice::OnBnClickedSelect);
    connect(m_wndCancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
    connect(m_wndList, &QListWidget::itemDoubleClicked, this, [this]() { OnLbnDblclkFontList(); });
}

void CDlgFontChoice::SetFontSize(int width, int height)
{
    // The size is cut to 16 bits, so 65536 becomes 0, which FillFontList treats as no size.
    m_nWidth = uint16_t(width);
    m_nHeight = uint16_t(height);
}

void CDlgFontChoice::showEvent(QShowEvent* event)
{
    // Running this at each showing, before the base class handles the event, means that a dialog
    // used twice does not hand out its earlier choice.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgFontChoice::OnInitDialog()
{
    m_strFontName.clear();
    FillFontList();
    if (m_wndList->count() > 0)
        m_wndList->setCurrentRow(0);
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextTitle));
    m_wndSelect->setText(t.Context(kTextSelect));
    m_wndCancel->setText(t.Dialog(kTextCancel));
}

void CDlgFontChoice::FillFontList()
{
    m_wndList->clear();
    // Without a full size there is nothing to match, so the list stays empty.
    if (m_nWidth == 0 || m_nHeight == 0)
        return;
    // The shipped fonts first, then those the user imported, then the
    // project's; a name is listed once.
    QStringList names;
    const CFontLibrary& library = theApp.m_fontLibrary;
    for (const QString& folder :
         {CFontLibrary::GetProgramFontFolder(), CFontLibrary::GetUserFontFolder(), library.GetProjectFontFolder()}) {
        QStringList found;
        if (folder.isEmpty())
            continue;
        // Each folder gets its own list, merged below in folder order: A, B from the first and B,
        // C from the next give A, B, C.
        CFontLibrary::ListFontFiles(folder, &found, m_nFontKind, m_nWidth, m_nHeight);
        for (const QString& name : found)
            if (!names.contains(name))
                names.append(name);
    }
    m_wndList->addItems(names);
    if (m_wndList->count() > 0)
        m_wndList->setCurrentRow(0);
}

void CDlgFontChoice::OnBnClickedSelect()
{
    if (QListWidgetItem* item = m_wndList->currentItem(); item && item->isSelected())
        m_strFontName = item->text();
    // Ok is returned even when nothing was selected, so the caller has to check for an empty name.
    done(IDOK);
}

void CDlgFontChoice::OnLbnDblclkFontList()
{
    QListWidgetItem* item = m_wndList->currentItem();
    // Unlike the button, a double click without a selected entry leaves the dialog open.
    if (!item || !item->isSelected())
        return;
    m_strFontName = item->text();
    done(IDOK);
}
