// The Tachometer's grid in the main window on a real X server (Xvfb): a
// click on the gauge shows its grid; each style chosen in the grid's own
// "Mode" list rebuilds the grid for that style and redraws the gauge on
// the canvas. A picture of each style is kept with the test run's
// screenshots.
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QPainter>
#include <gtest/gtest.h>

namespace tachometer_pane_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

struct Style {
    const char* option;
    uint16_t style;
    const char* picture;
};
const Style kStyles[] = {
    {"Donut Discolor", 1, "tachometer_style1_donut.png"},
    {"Icon Rotation", 2, "tachometer_style2_icon.png"},
    {"Icon Open", 3, "tachometer_style3_icon_open.png"},
    {"Pseudo Icon Rotation", 4, "tachometer_style4_frames.png"},
    {"Hand", 0, "tachometer_style0_hand.png"},
};

} // namespace

TEST(TachometerPaneWindow, EachStyleChosenInTheGridRedrawsTheGauge)
{
    const QString folder = testsupport::picturesFolder();
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("TachometerPaneWindow.EachStyleChosenInTheGridRedrawsTheGauge", [] {
            QStringList names;
            for (const Style& s : kStyles)
                names << s.picture;
            return names;
        }());
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->resize(1200, 820);
    frame->show();
    settle(300);
    ASSERT_TRUE(newProjectWithoutOpenPages(*frame, user, f.work, 100));
    CProjectManager& p = openProject();
    // A model with the new controls offers every style.
    p.m_config.m_strDeviceModel = "LM1024x600-02";
    // Two pictures of one size: a dial with colour bands, and a needle on
    // a white ground.
    const auto addIcon = [&](const char* file, bool needle) {
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        if (needle) {
            painter.fillRect(95, 10, 10, 95, Qt::darkRed);
        } else {
            for (int i = 0; i < 8; ++i)
                painter.fillRect(0, i * 25, 200, 25, QColor::fromHsv(i * 40, 200, 230));
        }
        painter.end();
        const QString source = f.work + "/" + file;
        EXPECT_TRUE(picture.save(source));
        const int id = p.m_iconTable.AddImage(source);
        EXPECT_GE(id, 0);
        return p.m_iconTable.GetEntryNameById(id);
    };
    const QString dial = addIcon("dial.png", false);
    const QString needle = addIcon("needle.png", true);
    // A page with one drawn gauge, written as a page file.
    CWorkArea stored;
    stored.m_strPageName = "PG0000";
    auto* gauge = new CPageElement;
    gauge->m_elementType = kTypeTachometer;
    gauge->m_rect = CRect(40, 40, 240, 240);
    gauge->InitTachometerStyle0();
    gauge->m_strMask = "Icon Center";
    gauge->m_DotWidth = gauge->m_DotHeight = 100;
    gauge->m_iMaxValue = 270;
    gauge->m_i64MinValue = 0;
    gauge->m_i64MaxValue = 100;
    gauge->m_elementName = "60";
    gauge->m_strIcon = dial;
    gauge->m_strTitle = needle;
    gauge->m_BkgColor = 0xFFFFFF;
    stored.m_elementTable.GetElementList().append(gauge);
    ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, stored));
    frame->m_wndFileView->OnDoubleClick(frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0));
    settle(300);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    CWorkArea& area = view->GetDocument()->m_area;
    CWorkAreaWnd* canvas = view->Canvas();
    CPropertiesWnd* pane = frame->m_wndProperties;
    fw::CPropertyGridView* grid = pane->GetGridView();
    CPageElement* shown = area.m_elementTable.GetElementList().front();

    click(canvas, QPoint(shown->m_viewRect.left + 20, shown->m_viewRect.top + 20));
    settle(100);
    ASSERT_EQ(pane->GetCurrentKind(), kTypeTachometer);
    ASSERT_EQ(grid->GetGrid(), &pane->m_wndPropListTachometer);
    const auto gaugePixels = [&] { return canvas->grab(shown->m_viewRect.ToQRect()).toImage(); };
    QImage before = gaugePixels();
    for (const Style& s : kStyles) {
        SCOPED_TRACE(s.option);
        CMFCPropertyGridProperty* mode = pane->m_wndPropListTachometer.GetProperty(1)->GetSubItem(0);
        grid->scrollToItem(grid->ItemOf(mode));
        settle(50);
        // The cell's own editor, as a click on its value opens it.
        auto* combo = qobject_cast<QComboBox*>(grid->BeginEdit(mode));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(QString::fromUtf8(s.option));
        ASSERT_GE(index, 0);
        combo->hidePopup();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle(300);
        EXPECT_EQ(shown->m_wVPMode, s.style);
        // The grid was built again for the style.
        CMFCPropertyGridProperty* again = pane->m_wndPropListTachometer.GetProperty(1)->GetSubItem(0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetValue().toString(), QString::fromUtf8(s.option));
        const QImage after = gaugePixels();
        EXPECT_NE(after, before) << "the canvas shows the gauge as it was";
        before = after;
        ASSERT_TRUE(frame->grab().save(folder + s.picture));
    }
    frame->CloseProjectNoSave();
}

} // namespace tachometer_pane_window_test
