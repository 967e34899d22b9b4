/*
 * Shows output lines in a list inside a dockable pane. AppendLine does the work for single lines
 * and batches: it trims the list, adds at the end and moves the selection there. The context
 * menu's clear command empties the same list as Clear.
 */
#include "app/COutputWnd.h"

#include "app/core/CCorvaneApp.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QTabWidget>

namespace {
constexpr int kMostLines = 5000;
constexpr int kLinesDropped = 1000;
constexpr UINT kClearCommand = 57632;
} // namespace

COutputList::COutputList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("OutputList"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use its height for the others, which keeps a list of
    // thousands of lines quick.
    setUniformItemSizes(true);
}

void COutputList::OnEditClear() { clear(); }

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* clearAction = menu.addAction(theApp.m_Multilingual.Context(ContextText::Clear));
    clearAction->setData(kClearCommand);
    connect(clearAction, &QAction::triggered, this, &COutputList::OnEditClear);
    // Blocks until the menu closes, so the menu can live on the stack; a click runs OnEditClear
    // meanwhile.
    menu.exec(event->globalPos());
    setFocus();
}

// m_wndTabs must stay declared before m_wndOutputList, because members are initialised in that
// order and the list takes the tabs as its parent.
COutputWnd::COutputWnd(const QString& caption, QWidget* parent)
    : fw::CDockablePane(caption, 149, parent), m_wndTabs(new QTabWidget(this)),
      m_wndOutputList(new COutputList(m_wndTabs))
{
    m_wndTabs->setDocumentMode(true);
    m_wndTabs->setTabPosition(QTabWidget::South);
    m_wndTabs->setTabsClosable(false);
    UpdateFonts();
    m_wndTabs->addTab(m_wndOutputList, QStringLiteral("Prompt Output"));
    setWidget(m_wndTabs);
}

void COutputWnd::AppendLine(const QString& text)
{
    int count = m_wndOutputList->count();
    // With 5001 lines present, the next call removes 1000 and ends with 4002. The count is read
    // again as it is also the new line's index.
    if (count > kMostLines) {
        m_wndOutputList->model()->removeRows(0, kLinesDropped);
        count = m_wndOutputList->count();
    }
    m_wndOutputList->insertItem(count, QStringLiteral("> ") + text);
    QListWidgetItem* item = m_wndOutputList->item(count);
    m_wndOutputList->setCurrentItem(item);
    m_wndOutputList->scrollToItem(item);
}

void COutputWnd::AppendLines(const QStringList& texts)
{
    for (const QString& t : texts)
        AppendLine(t);
}

void COutputWnd::Clear()
{
    m_wndOutputList->clear();
    m_wndOutputList->update();
}

void COutputWnd::Relabel(const QString& caption)
{
    setWindowTitle(caption);
    m_wndTabs->setTabText(0, caption);
}

void COutputWnd::UpdateFonts() { m_wndOutputList->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont)); }
