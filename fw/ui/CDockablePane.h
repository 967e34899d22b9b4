#pragma once
// A docking pane of the main window that receives window messages.
#include "fw/ui/WindowMessage.h"

#include <QDockWidget>

namespace fw {

class CDockablePane : public QDockWidget, public CMessageTarget {
public:
    // `paneId` names the pane in the saved window layout.
    CDockablePane(const QString& caption, int paneId, QWidget* parent = nullptr);

    // Shows or hides the pane; `activate` also raises it and gives it the focus.
    void ShowPane(bool show, bool activate = false);
    bool IsPaneVisible() const;
    int GetPaneId() const { return m_nPaneId; }

private:
    int m_nPaneId;
};

} // namespace fw
