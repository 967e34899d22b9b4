// The Progress Bar's grid in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on a bar shows its grid; choosing another
// direction in the grid's own list gives the bar its new style and the
// canvas draws it anew, one undo step. Pictures before and after the change
// are kept with the test run's screenshots.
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
#include <gtest/gtest.h>

namespace progress_bar_pane_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

// The share of the rectangle's pixels in the colour.
double share(const QImage& image, const QRect& r, QRgb colour)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return double(n) / double(r.width() * r.height());
}

} // namespace

TEST(ProgressBarPaneWindow, ADirectionChosenInTheGridRedrawsTheBar)
{
    const QString folder = testsupport::picturesFolder();
    const char* const pictures[2][2] = {{"progress_bar_style_en_before.png", "progress_bar_style_en_after.png"},
                                        {"progress_bar_style_zh_before.png", "progress_bar_style_zh_after.png"}};
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("ProgressBarPaneWindow.ADirectionChosenInTheGridRedrawsTheBar", [&] {
            QStringList names;
            for (const auto& pair : pictures)
                for (const char* name : pair)
                    names << name;
            return names;
        }());
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CommandsFixture f;
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        frame->resize(1200, 820);
        frame->show();
        settle(300);
        ASSERT_TRUE(newProjectWithoutOpenPages(*frame, user, f.work, 100));
        // A page with one colour bar filled to its middle, left to right,
        // in red on a white page.
        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        auto* bar = new CPageElement;
        bar->m_elementType = kTypeProgressBar;
        bar->m_rect = CRect(40, 40, 240, 240);
        bar->m_uValue = 0;
        bar->m_iMinValue = 0;
        bar->m_iMaxValue = 100;
        bar->m_elementName = "50";
        bar->m_ColorA = 0x0000FF;
        bar->m_ColorB = 0x0000FF;
        bar->m_DotWidth = 1;
        bar->m_DotHeight = 0;
        bar->m_strIcon = "None";
        bar->m_strAddressType = "VP_N16";
        stored.m_elementTable.GetElementList().append(bar);
        CProjectManager& p = openProject();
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

        click(canvas, QPoint(shown->m_viewRect.left + 10, shown->m_viewRect.top + 10));
        settle(200);
        ASSERT_EQ(pane->GetCurrentKind(), kTypeProgressBar);
        ASSERT_EQ(grid->GetGrid(), &pane->m_wndPropListProgressBar);
        CMFCPropertyGridProperty* direction = pane->m_wndPropListProgressBar.GetProperty(1)->GetSubItem(1);
        ASSERT_EQ(direction->GetName(), language ? QString::fromUtf8("方向") : QStringLiteral("Direction"));
        // The halves of the element, away from its edges and selection frame.
        const CRect v = shown->m_viewRect;
        const int w = v.Width(), h = v.Height();
        const QRect leftHalf(v.left + 10, v.top + 10, w / 2 - 20, h - 20);
        const QRect rightHalf(v.left + w / 2 + 10, v.top + 10, w / 2 - 20, h - 20);
        const QRect topHalf(v.left + 10, v.top + 10, w - 20, h / 2 - 20);
        const QRect bottomHalf(v.left + 10, v.top + h / 2 + 10, w - 20, h / 2 - 20);
        const QRgb red = qRgb(255, 0, 0);
        const QImage before = canvas->grab().toImage();
        EXPECT_GT(share(before, leftHalf, red), 0.9);
        EXPECT_LT(share(before, rightHalf, red), 0.1);
        ASSERT_TRUE(frame->grab().save(folder + pictures[language][0]));

        // "Dn->Up" picked in the cell's own list.
        const int undoBefore = area.m_repeal.CountRecords();
        grid->scrollToItem(grid->ItemOf(direction));
        settle(200);
        const QRect row = grid->visualItemRect(grid->ItemOf(direction));
        click(grid->viewport(), QPoint(grid->columnWidth(0) + 20, row.center().y()));
        settle(200);
        auto* combo = qobject_cast<QComboBox*>(grid->GetInPlaceEditor());
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(language ? QString::fromUtf8("从下到上") : QStringLiteral("Dn->Up"));
        ASSERT_GE(index, 0);
        combo->hidePopup();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle(300);
        EXPECT_EQ(shown->m_uValue, 3);
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 1);
        const QImage after = canvas->grab().toImage();
        EXPECT_GT(share(after, bottomHalf, red), 0.9);
        EXPECT_LT(share(after, topHalf, red), 0.1);
        ASSERT_TRUE(frame->grab().save(folder + pictures[language][1]));
        frame->CloseProjectNoSave();
    }
}

} // namespace progress_bar_pane_window_test
