#pragma once
// The main window's toolbars: command buttons of 32 x 32 pixels whose
// tooltips are read from the UI text table each time one is shown, so they
// follow the language without being relabelled.
#include "fw/ui/Messages.h"

#include <QIcon>
#include <QToolBar>

#include <span>

namespace fw {
class CCommandRouter;
}

class CMyToolBar : public QToolBar {
public:
    // `resourceId` names the toolbar (its control identifier and its place
    // in the saved layout); `buttons` are command identifiers, 0 a separator.
    CMyToolBar(UINT resourceId, std::span<const UINT> buttons, fw::CCommandRouter& router,
               QWidget* parent = nullptr);

    UINT GetResourceId() const { return m_nResourceId; }
    QAction* ActionOf(UINT id) const;

    // The tooltip of a button's command in the language in force; empty for
    // a command that has none.
    static QString TooltipText(UINT id);
    // The picture of a button's command, drawn for this program; null for
    // a command without one.
    static QIcon ButtonIcon(UINT id);
    // The picture of the button that does what a main-menu command does
    // (New Project, Save, Compile ...); null for a command without one.
    static QIcon MenuIcon(UINT menuCommand);

    // The buttons of the six toolbars.
    static std::span<const UINT> Buttons(UINT resourceId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UINT m_nResourceId;
};
