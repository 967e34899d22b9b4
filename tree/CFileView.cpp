#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"

#include <QHeaderView>
#include <QTreeWidget>

CFileView::CFileView(const QString& caption, QWidget* parent)
    : fw::CDockablePane(caption, 133, parent), m_tree(new QTreeWidget(this))
{
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    setWidget(m_tree);
    ResetToEmptyProject();
}

void CFileView::ResetToEmptyProject()
{
    m_tree->clear();
    new QTreeWidgetItem(m_tree, {theApp.m_Multilingual.Tree(TreeText::NoProject)});
}

void CFileView::RelabelRoots()
{
    // With no project open the tree holds only its root.
    if (QTreeWidgetItem* root = m_tree->topLevelItem(0))
        root->setText(0, theApp.m_Multilingual.Tree(TreeText::NoProject));
}
