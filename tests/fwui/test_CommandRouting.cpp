/*
 * Checks how commands reach handlers through a chain of targets. Each test fills targets with
 * handlers, gives a router a function that returns the chain, then routes or queries identifiers.
 * Handlers append to one shared log, so a test reads from it which target ran and in what order.
 * The last test drives the same path from menu actions, whose state is refreshed in update passes
 * and whose triggers come back as routed commands.
 */
#include "fw/ui/CommandRouting.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <string>

namespace command_routing_test {

namespace {

class Target : public fw::CCmdTarget {
public:
    explicit Target(std::string name) : m_name(std::move(name)) {}
    void handle(UINT id) { MapCommand(id, [this, id] { log += m_name + ":" + std::to_string(id) + " "; }); }
    void handleRange(UINT first, UINT last)
    {
        MapCommandRange(first, last, [this](UINT id) { log += m_name + ":" + std::to_string(id) + " "; });
    }
    void update(UINT id, bool enabled, int check)
    {
        MapUpdate(id, [enabled, check](fw::CCmdUI& ui) {
            ui.Enable(enabled);
            ui.SetCheck(check);
        });
    }
    std::string m_name;
    // One log for all targets, so it outlives each test: a test that compares it has to clear it
    // first.
    inline static std::string log;
};

} // namespace

TEST(CommandRouting, TheFirstTargetOfTheChainWithAHandlerRunsIt)
{
    Target view("view"), doc("doc"), frame("frame"), app("app");
    view.handle(1);
    frame.handle(1);
    frame.handle(2);
    app.handle(3);
    doc.handleRange(10, 20);
    fw::CCommandRouter router;
    // The null entry stands before frame and app, so commands 2 and 3 succeed only if the router
    // steps over it instead of stopping there.
    router.SetChain([&] { return std::vector<fw::CCmdTarget*>{&view, &doc, nullptr, &frame, &app}; });
    Target::log.clear();
    EXPECT_TRUE(router.Route(1));
    EXPECT_TRUE(router.Route(2));
    EXPECT_TRUE(router.Route(3));
    EXPECT_TRUE(router.Route(15));
    // No target maps 4, and Route says so by returning false; the log below shows that nothing ran
    // for it.
    EXPECT_FALSE(router.Route(4));
    EXPECT_EQ(Target::log, "view:1 frame:2 app:3 doc:15 ");
}

TEST(CommandRouting, UpdatePassTakesTheFirstUpdateHandlerElseEnablesHandledCommands)
{
    Target view("view"), frame("frame");
    frame.handle(1);       // handler, no update handler: enabled
    frame.update(2, false, 0);
    // Mapped after the frame's handler for 2, so it is the place in the chain that decides and not
    // the order of mapping.
    view.update(2, true, 1); // earlier in the chain: wins
    frame.update(3, true, 1);
    fw::CCommandRouter router;
    router.SetChain([&] { return std::vector<fw::CCmdTarget*>{&view, &frame}; });
    struct Case {
        UINT id;
        bool enabled;
        int check;
    };
    // 1 has only a command handler and comes out enabled and unchecked; 4 has neither kind of
    // handler and comes out disabled.
    for (const Case c : {Case{1, true, 0}, Case{2, true, 1}, Case{3, true, 1}, Case{4, false, 0}}) {
        const fw::CCmdUI ui = router.Query(c.id);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(ui.m_nCheck, c.check) << c.id;
    }
}

TEST(CommandRouting, ActionsFollowTheStateWhenTheirMenuOpensAndRouteTheirTriggers)
{
    Target frame("frame");
    bool on = false;
    frame.handle(5);
    fw::CCommandRouter router;
    router.SetChain([&] { return std::vector<fw::CCmdTarget*>{&frame}; });
    struct Toggle : fw::CCmdTarget {
        bool* on;
        explicit Toggle(bool* flag) : on(flag)
        {
            // Reads the flag through the pointer at each update, so a later change of the flag
            // shows in the next pass.
            MapUpdate(6, [this](fw::CCmdUI& ui) { ui.SetCheck(*on ? 1 : 0); });
        }
    } toggle(&on);
    // Replaces the chain set above; without toggle in it, nothing would answer updates for 6.
    router.SetChain([&] { return std::vector<fw::CCmdTarget*>{&toggle, &frame}; });

    QMenu menu;
    QAction* handled = menu.addAction(QStringLiteral("five"));
    QAction* checked = menu.addAction(QStringLiteral("six"));
    QAction* orphan = menu.addAction(QStringLiteral("seven"));
    router.BindAction(handled, 5);
    router.BindAction(checked, 6);
    router.BindAction(orphan, 7);
    router.WatchMenu(&menu);
    EXPECT_TRUE(handled->isEnabled());
    // A new QAction is enabled, so a disabled one here means a first update pass has already run,
    // before the menu ever opened.
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_FALSE(checked->isChecked());

    on = true;
    EXPECT_FALSE(checked->isChecked()) << "state changes only in an update pass";
    emit menu.aboutToShow();
    EXPECT_TRUE(checked->isChecked());

    Target::log.clear();
    handled->trigger();
    EXPECT_EQ(Target::log, "frame:5 ");
    EXPECT_EQ(fw::CCommandRouter::CommandOf(handled), 5u);
}

} // namespace command_routing_test
