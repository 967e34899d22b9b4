/*
 * A dock widget named after its pane number, with showing, raising and focusing gathered in one
 * call.
 */
#include "fw/ui/CDockablePane.h"

namespace fw {

CDockablePane::CDockablePane(const QString& caption, int paneId, QWidget* parent)
    : QDockWidget(caption, parent), CMessageTarget(this), m_nPaneId(paneId)
{
    // QMainWindow saves dock layouts by object name: pane 7 is "Pane7".
    setObjectName(QStringLiteral("Pane%1").arg(paneId));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
}

void CDockablePane::ShowPane(bool show, bool activate)
{
    setVisible(show);
    if (show && activate) {
        raise();
        if (widget())
            widget()->setFocus();
    }
}

// Stays true while only a parent window is hidden.
bool CDockablePane::IsPaneVisible() const { return !isHidden(); }

} // namespace fw
