#pragma once
// Commands by numeric identifier. Every menu item and toolbar button names
// its command by number; a router hands the command to the first target of
// a chain (active view, document, child frame, main frame, application)
// that has a handler for it, and asks the same chain for the item's
// enabled and checked state in the update pass.
#include "fw/ui/Messages.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QTimer;

namespace fw {

// The state one update handler sets for one command.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(bool on = true) { m_bEnabled = on; }
    void SetCheck(int check = 1) { m_nCheck = check; }
    void SetRadio(bool on = true) { m_nCheck = on ? 1 : 0; }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = 0; // 0 clear, 1 checked
};

// One link of the chain: the handlers of one window, document or the
// application, as a message map keyed by command identifier.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the handler of `id`; false when this target has none.
    virtual bool OnCmdMsg(UINT id);
    // Runs the update handler of `id` on `ui`; false when it has none.
    virtual bool OnUpdateCmdMsg(CCmdUI& ui);
    bool HasCommandHandler(UINT id) const;

protected:
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler);
    void MapUpdate(UINT id, std::function<void(CCmdUI&)> handler);
    void MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI&)> handler);

private:
    struct Range {
        UINT first, last;
    };
    struct CommandEntry {
        Range range;
        std::function<void(UINT)> handler;
    };
    struct UpdateEntry {
        Range range;
        std::function<void(CCmdUI&)> handler;
    };
    const CommandEntry* findCommand(UINT id) const;
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

class CCommandRouter : public QObject {
public:
    // Gives the chain in routing order; null entries are skipped.
    using Chain = std::function<std::vector<CCmdTarget*>()>;

    explicit CCommandRouter(QObject* parent = nullptr);
    void SetChain(Chain chain) { m_chain = std::move(chain); }

    // Hands the command to the first target with a handler; false when
    // none has one.
    bool Route(UINT id);
    // The state of the command: the first target with an update handler
    // sets it; without one a command is enabled when some target handles
    // it and disabled otherwise.
    CCmdUI Query(UINT id);

    // The action's triggers are routed as command `id`, and the update pass
    // sets its enabled and checked state.
    void BindAction(QAction* action, UINT id);
    // The menu's actions are updated each time it opens.
    void WatchMenu(QMenu* menu);
    // Updates every bound action now.
    void UpdateAll();
    // Runs UpdateAll every `milliseconds` while the event loop runs, as the
    // idle update of toolbars and menus.
    void StartIdleUpdates(int milliseconds);

    static UINT CommandOf(const QAction* action);

private:
    void updateAction(QAction* action);
    Chain m_chain;
    QList<QAction*> m_actions;
    QTimer* m_idleTimer = nullptr;
};

} // namespace fw
