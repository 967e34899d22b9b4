#pragma once
// The resource tree pane. So far it shows only its root: "No Project"
// while no project is open; the project's pages, resources and variables
// come with the project model.
#include "fw/ui/CDockablePane.h"

class QTreeWidget;

class CFileView : public fw::CDockablePane {
public:
    explicit CFileView(const QString& caption, QWidget* parent = nullptr);

    // Clears the tree and shows the single root "No Project".
    void ResetToEmptyProject();
    // Sets the texts of the fixed nodes again from the UI text table.
    void RelabelRoots();

    QTreeWidget* Tree() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};
