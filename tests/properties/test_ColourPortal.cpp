// The colour dialog's screen pick where no program may read the screen
// (Wayland): the desktop portal's PickColor, against a stand-in portal
// (python3-dbusmock) on a private bus. The colour it answers is set in the
// dialog; a cancelled or failed pick leaves the colour, and a failed one
// is said; with no portal that offers the pick the dialog says why, as
// without one.
#include "app/core/CCorvaneApp.h"
#include "fw/sys/ColourPortal.h"
#include "fw/ui/DialogHook.h"
#include "properties/CMyColorDialog.h"

#include "PrivateBus.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <optional>

namespace colour_portal_test {

using testsupport::DbusMock;
using testsupport::HaveDbusmock;
using testsupport::PrivateBus;

namespace {

// The portal's bus and the dialog hook as they were, once the test ends.
struct Restore {
    ~Restore()
    {
        fw::SetDesktopPortalBus(std::nullopt);
        fw::SetDialogHook({});
    }
};

// Runs the event loop until `done` or the time (ten seconds) has passed.
template <class Done> bool waitFor(Done done, int milliseconds = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A stand-in portal on a private bus that the dialogs ask, and the
// message boxes they show; the bus and the hook as they were afterwards.
struct PortalScene {
    Restore restore;
    testsupport::TempFolder dir;
    PrivateBus bus;
    std::optional<DbusMock> portal;
    QStringList boxes;

    explicit PortalScene(const QJsonObject& parameters)
    {
        if (!bus.ok())
            return;
        portal.emplace(bus, "tests/properties/portal_mock.py", "org.freedesktop.portal.Desktop", parameters,
                       dir.file("portal.log"));
        fw::SetDesktopPortalBus(*bus.connection);
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            boxes << r.text;
            return fw::DialogAnswer{IDOK, {}, {}};
        });
    }
    // Why the scene cannot be used; empty when it can.
    std::string why() const { return portal ? portal->why : "the private bus did not start"; }
    QByteArray log() const { return testsupport::readFile(dir.file("portal.log")); }
};

} // namespace

TEST(ColourPortal, ThePortalsPickIsSetInTheDialog)
{
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    struct Case {
        const char* what;
        QJsonObject parameters;
        bool asked;         // the portal is asked for a pick
        COLORREF_C colour;  // the dialog's new colour afterwards
        bool box;           // the dialog says it cannot pick
    };
    const Case cases[] = {
        {"a colour picked", {{"colour", QJsonArray{0.2, 0.4, 1.0}}}, true, RGB(51, 102, 255), false},
        {"a pick the user cancelled", {{"colour", QJsonArray{0.2, 0.4, 1.0}}, {"response", 1}}, true, RGB(1, 2, 3),
         false},
        {"a pick the portal could not make", {{"response", 2}}, true, RGB(1, 2, 3), true},
        {"a portal without PickColor", {{"version", 1}}, false, RGB(1, 2, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortalScene scene(c.parameters);
        ASSERT_EQ(scene.why(), "");

        CMyColorDialog dialog(RGB(1, 2, 3), 479);
        ASSERT_FALSE(CMyColorDialog::CanPickFromScreen()) << "the test platform gives no screen pixels";
        dialog.OnSelect();
        EXPECT_EQ(dialog.IsPicking(), c.asked);
        ASSERT_TRUE(waitFor([&] { return !dialog.IsPicking(); }));
        EXPECT_EQ(dialog.GetColor(), c.colour);
        // Both pages follow a picked colour.
        EXPECT_EQ(dialog.CustomPage()->Edit(0)->value(), GetRValue(c.colour));
        EXPECT_EQ(dialog.CustomPage()->Edit(2)->value(), GetBValue(c.colour));
        EXPECT_EQ(scene.boxes.size(), c.box ? 1 : 0);
        EXPECT_EQ(scene.log().contains("PickColor"), c.asked);
        // A pick the portal answered can be asked for again.
        if (c.asked) {
            dialog.OnSelect();
            EXPECT_TRUE(dialog.IsPicking());
            EXPECT_TRUE(waitFor([&] { return !dialog.IsPicking(); }));
        }
    }
}

// An answer whose colour is not three numbers of 0 to 1 names no colour:
// it is refused as an answer without a colour is (the dialog says the
// portal picked none and keeps its colour), never taken as some colour
// ((NaN, 0.5, NaN) is no 0 128 0). A value beyond 0 to 1 by less than half
// a step of 255 is a rounding error and is taken.
TEST(ColourPortal, AColourOfNoThreeNumbersIsRefusedAsAMissingOne)
{
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    theApp.m_Multilingual.SetLanguage(0);
    const QString refused = QStringLiteral("The desktop portal picked no colour; please choose the colour in this dialog.");
    struct Case {
        const char* what;
        QJsonValue colour;
        std::optional<COLORREF_C> taken; // none: refused, the colour kept
    };
    const Case cases[] = {
        {"no colour in the answer", QJsonValue::Null, std::nullopt},
        {"NaN in red and blue", QJsonArray{"nan", 0.5, "nan"}, std::nullopt},
        {"NaN in green", QJsonArray{0.2, "nan", 0.2}, std::nullopt},
        {"an infinity", QJsonArray{"inf", 0.0, 0.0}, std::nullopt},
        {"minus infinity", QJsonArray{0.0, 0.0, "-inf"}, std::nullopt},
        {"above 1", QJsonArray{1.5, 0.5, 0.5}, std::nullopt},
        {"below 0", QJsonArray{0.5, -0.2, 0.5}, std::nullopt},
        {"far out", QJsonArray{1e300, 0.5, 0.5}, std::nullopt},
        {"a rounding error above 1", QJsonArray{1.001, 0.0, 0.5}, RGB(255, 0, 128)},
        {"a rounding error below 0", QJsonArray{-0.001, 1.0, 0.0}, RGB(0, 255, 0)},
        {"the ends", QJsonArray{0.0, 1.0, 0.0}, RGB(0, 255, 0)},
        {"a colour", QJsonArray{0.2, 0.4, 1.0}, RGB(51, 102, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortalScene scene(QJsonObject{{"colour", c.colour}});
        ASSERT_EQ(scene.why(), "");
        CMyColorDialog dialog(RGB(1, 2, 3), 479);
        dialog.OnSelect();
        ASSERT_TRUE(dialog.IsPicking());
        ASSERT_TRUE(waitFor([&] { return !dialog.IsPicking(); }));
        // The mock logs its answer just after sending it.
        EXPECT_TRUE(waitFor([&] { return scene.log().contains("Response 0"); })) << "the portal answered a pick";
        EXPECT_EQ(dialog.GetColor(), c.taken.value_or(RGB(1, 2, 3)));
        EXPECT_EQ(dialog.CustomPage()->Edit(1)->value(), GetGValue(c.taken.value_or(RGB(1, 2, 3))));
        EXPECT_EQ(scene.boxes, c.taken ? QStringList{} : QStringList{refused});
    }
}

// A pick the portal ends without a colour for another reason than the
// user's cancel is said, in the language in force.
TEST(ColourPortal, APickThePortalEndsWithoutAColourIsSaidInTheLanguageInForce)
{
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    const struct {
        int language;
        const char* says;
    } cases[] = {
        {0, "The desktop portal picked no colour; please choose the colour in this dialog."},
        {1, "桌面门户没有取到颜色，请在本对话框中选择颜色。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        theApp.m_Multilingual.SetLanguage(c.language);
        PortalScene scene(QJsonObject{{"response", 2}});
        ASSERT_EQ(scene.why(), "");
        CMyColorDialog dialog(RGB(1, 2, 3), c.language == 1 ? 476 : 479);
        dialog.OnSelect();
        ASSERT_TRUE(waitFor([&] { return !dialog.IsPicking(); }));
        EXPECT_EQ(scene.boxes, QStringList{QString::fromUtf8(c.says)});
        EXPECT_EQ(dialog.GetColor(), RGB(1, 2, 3));
    }
}

// A portal that never answers a pick (its pick lost, or the portal gone)
// leaves Select working: it asks the portal again, and the answer to the
// new pick is set.
TEST(ColourPortal, SelectAsksAgainWhenThePortalNeverAnswered)
{
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    PortalScene scene(QJsonObject{{"colour", QJsonArray{1.0, 0.0, 0.2}}, {"unanswered", 1}});
    ASSERT_EQ(scene.why(), "");
    CMyColorDialog dialog(RGB(1, 2, 3), 479);
    dialog.OnSelect();
    EXPECT_TRUE(dialog.IsPicking());
    ASSERT_TRUE(waitFor([&] { return scene.log().contains("no answer"); }));
    EXPECT_FALSE(waitFor([&] { return !dialog.IsPicking(); }, 300)) << "no answer came";
    EXPECT_EQ(dialog.GetColor(), RGB(1, 2, 3));
    dialog.OnSelect();
    ASSERT_TRUE(waitFor([&] { return !dialog.IsPicking(); }));
    EXPECT_EQ(dialog.GetColor(), RGB(255, 0, 51));
    EXPECT_EQ(scene.log().count("PickColor"), 2);
    EXPECT_TRUE(scene.boxes.isEmpty());
}

// Without a bus, or with no portal on it, the dialog says it cannot pick
// and the colour stays.
TEST(ColourPortal, WithNoPortalTheDialogSaysWhy)
{
    Restore restore;
    QStringList boxes;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        boxes << r.text;
        return fw::DialogAnswer{IDOK, {}, {}};
    });
    fw::SetDesktopPortalBus(QDBusConnection(QStringLiteral("velquin-no-such-bus")));
    {
        CMyColorDialog dialog(RGB(1, 2, 3), 479);
        dialog.OnSelect();
        EXPECT_FALSE(dialog.IsPicking());
        EXPECT_EQ(dialog.GetColor(), RGB(1, 2, 3));
    }
    if (HaveDbusmock()) {
        PrivateBus bus;
        ASSERT_TRUE(bus.ok());
        fw::SetDesktopPortalBus(*bus.connection);
        CMyColorDialog dialog(RGB(1, 2, 3), 476);
        dialog.OnSelect();
        EXPECT_FALSE(dialog.IsPicking());
    }
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), "This desktop does not let programs read colours from the screen; please choose the "
                             "colour in this dialog.");
    EXPECT_EQ(boxes.size(), HaveDbusmock() ? 2 : 1);
}

} // namespace colour_portal_test
