/*
 * Carries a command number from a bound action to the target that handles it, and the command's
 * state back to the action. A trigger goes through Route, which offers the number to the chain
 * until a target takes it. Menu openings, UpdateAll and the idle timer go through Query instead,
 * whose answer updateAction copies to the action. Targets keep their handlers in lists of number
 * ranges, searched in the order they were mapped.
 */
#include "fw/ui/CommandRouting.h"

#include "fw/ui/LongWork.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace fw {

namespace {
const char kCommandProperty[] = "velquinCommandId";
}

bool CCmdTarget::OnCmdMsg(UINT id)
{
    const CommandEntry* entry = findCommand(id);
    if (!entry)
        return false;
    entry->handler(id);
    return true;
}

bool CCmdTarget::OnUpdateCmdMsg(CCmdUI& ui)
{
    for (const UpdateEntry& e : m_updates) {
        if (ui.m_nID >= e.range.first && ui.m_nID <= e.range.last) {
            e.handler(ui);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::HasCommandHandler(UINT id) const { return findCommand(id) != nullptr; }

// The earliest mapped range that contains the number wins: with 10 to 20 mapped before 15 alone,
// 15 goes to the range's handler. Both ends are included.
const CCmdTarget::CommandEntry* CCmdTarget::findCommand(UINT id) const
{
    for (const CommandEntry& e : m_commands) {
        if (id >= e.range.first && id <= e.range.last)
            return &e;
    }
    return nullptr;
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler)
{
    // A single command is a range of one, so one search serves both kinds.
    m_commands.push_back({{id, id}, [h = std::move(handler)](UINT) { h(); }});
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler)
{
    m_commands.push_back({{first, last}, std::move(handler)});
}

void CCmdTarget::MapUpdate(UINT id, std::function<void(CCmdUI&)> handler)
{
    m_updates.push_back({{id, id}, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI&)> handler)
{
    m_updates.push_back({{first, last}, std::move(handler)});
}

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent) {}

bool CCommandRouter::Route(UINT id)
{
    if (!m_chain)
        return false;
    for (CCmdTarget* target : m_chain()) {
        if (target && target->OnCmdMsg(id))
            return true;
    }
    return false;
}

CCmdUI CCommandRouter::Query(UINT id)
{
    CCmdUI ui(id);
    if (!m_chain) {
        ui.Enable(false);
        return ui;
    }
    // One copy of the chain serves both passes, so the fallback asks the same targets as the
    // update handlers.
    const std::vector<CCmdTarget*> chain = m_chain();
    for (CCmdTarget* target : chain) {
        if (target && target->OnUpdateCmdMsg(ui))
            return ui;
    }
    bool handled = false;
    for (CCmdTarget* target : chain)
        handled = handled || (target && target->HasCommandHandler(id));
    ui.Enable(handled);
    return ui;
}

UINT CCommandRouter::CommandOf(const QAction* action)
{
    return action ? action->property(kCommandProperty).toUInt() : 0;
}

void CCommandRouter::BindAction(QAction* action, UINT id)
{
    action->setProperty(kCommandProperty, id);
    m_actions.append(action);
    // Drops the pointer when the action dies, so that no later update pass touches a deleted
    // action.
    connect(action, &QObject::destroyed, this, [this, action] { m_actions.removeAll(action); });
    connect(action, &QAction::triggered, this, [this, id] { Route(id); });
    updateAction(action);
}

void CCommandRouter::WatchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions()) {
            if (m_actions.contains(a))
                updateAction(a);
        }
    });
}

void CCommandRouter::UpdateAll()
{
    // A handler may add or remove actions; walk a copy.
    const QList<QAction*> actions = m_actions;
    for (QAction* a : actions) {
        // A handler run earlier in this walk may have deleted this action; the live list tells
        // before the pointer is used.
        if (m_actions.contains(a))
            updateAction(a);
    }
}

void CCommandRouter::StartIdleUpdates(int milliseconds)
{
    // The timer is made and connected once; a later call only restarts it with the new interval.
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        // Not in the middle of long work: its commands' states are asked
        // again when it is over.
        connect(m_idleTimer, &QTimer::timeout, this, [this] {
            if (!LongWork::UnderWay())
                UpdateAll();
        });
    }
    m_idleTimer->start(milliseconds);
}

void CCommandRouter::updateAction(QAction* action)
{
    const CCmdUI ui = Query(CommandOf(action));
    action->setEnabled(ui.m_bEnabled);
    // An action becomes checkable at its first check and stays so, which lets a later state of 0
    // clear it. setChecked does not emit triggered, so an update never routes the command.
    if (ui.m_nCheck != 0 && !action->isCheckable())
        action->setCheckable(true);
    if (action->isCheckable())
        action->setChecked(ui.m_nCheck != 0);
}

} // namespace fw
