/*
 * Hosts the font pages as tabs of one dialog and applies their effect when it closes. The
 * constructor builds the pages, hands each a pointer back to the dialog, then labels the tabs. The
 * close button, Escape and the window's close box all end in OnBnClickedClose, which hides the
 * dialog, reloads the user font data and then requests the redraw.
 */
#include "dialogs/CDlgFontTab.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgFont.h"
#include "dialogs/CDlgFontExt.h"
#include "dialogs/CDlgFontExt3.h"
#include "fw/ui/DialogHook.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Consecutive ids in tab order: RelabelControls adds the tab index to the first, so index 2 gives
// 52.
enum : int { kTextPage1 = 50, kTextPage2, kTextPage3 };
enum : int { kTextClose = 85 };
} // namespace

CDlgFontTab::CDlgFontTab(QWidget* parent)
    : QDialog(parent), m_wndTab(new QTabWidget(this)), m_wndClose(new QPushButton(this))
{
    setObjectName(QStringLiteral("FontSetting414"));
    m_wndTab->setObjectName(QStringLiteral("Tab1195"));
    m_wndClose->setObjectName(QStringLiteral("Close1196"));
    // Enter in a page must not press Close: the button is never the
    // dialog's default.
    m_wndClose->setAutoDefault(false);
    m_wndClose->setDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_wndClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndTab, 1);
    layout->addLayout(buttons);
    resize(860, 520);
    connect(m_wndClose, &QPushButton::clicked, this, [this] { OnBnClickedClose(); });
    OnInitDialog();
    // Connected after the pages exist, because adding the first tab already emits currentChanged.
    connect(m_wndTab, &QTabWidget::currentChanged, this, [this](int index) { OnTcnSelchangeTab(index); });
}

void CDlgFontTab::OnInitDialog()
{
    m_pFont = new CDlgFont(m_wndTab);
    m_pFont->m_pOwner = this;
    m_wndTab->addTab(m_pFont, QString());
    m_pFontExt = new CDlgFontExt(m_wndTab);
    m_pFontExt->m_pOwner = this;
    m_wndTab->addTab(m_pFontExt, QString());
    // Added last, so leaving it out shifts neither the index nor the label of the other tabs.
    if (theApp.m_projectManager.ModelSupports(QStringLiteral("TTF"))) {
        m_pFontExt3 = new CDlgFontExt3(m_wndTab);
        m_pFontExt3->m_pOwner = this;
        m_wndTab->addTab(m_pFontExt3, QString());
    }
    m_nCurrentPage = 0;
    LayoutPages();
    RelabelControls();
}

void CDlgFontTab::LayoutPages()
{
    // Selecting the tab that is already current emits no signal, so the call from
    // OnTcnSelchangeTab does not loop.
    if (m_nCurrentPage >= 0 && m_nCurrentPage < m_wndTab->count())
        m_wndTab->setCurrentIndex(m_nCurrentPage);
}

void CDlgFontTab::OnTcnSelchangeTab(int index)
{
    m_nCurrentPage = index;
    LayoutPages();
}

void CDlgFontTab::RelabelControls()
{
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Toolbar(ToolbarText::FontSetting));
    for (int i = 0; i < m_wndTab->count(); ++i)
        m_wndTab->setTabText(i, t.Dialog(kTextPage1 + i));
    m_wndClose->setText(t.Dialog(kTextClose));
}

void CDlgFontTab::OnBnClickedClose()
{
    // Several routes can reach this for one closing; the flag lets the reload and the redraw
    // request run once.
    if (m_bClosed)
        return;
    m_bClosed = true;
    done(IDOK);
    CFontLibrary& fonts = theApp.m_fontLibrary;
    fonts.ClearExtFontData();
    fonts.CheckExtFontFiles();
    theApp.PostMainWindowMessage(WM_REFRESH_ALL_PAGES);
}

void CDlgFontTab::reject() { OnBnClickedClose(); }

void CDlgFontTab::closeEvent(QCloseEvent* event)
{
    OnBnClickedClose();
    event->accept();
}
