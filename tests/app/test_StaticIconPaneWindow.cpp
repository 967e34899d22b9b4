// The Static Icon's grid in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on the icon element shows its grid; an
// icon picked in the real icon chooser is drawn on the canvas at the
// icon's size, and one Ctrl+Z takes the icon back off the canvas. A picture of each language is
// kept with the test run's screenshots.
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "dialogs/CIconLibPropertyDlg.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace static_icon_pane_window_test {

using testsupport::haveProgram;

namespace {

// The colour the canvas shows at the middle of the element.
QRgb shownAt(CWorkAreaWnd* canvas, const CPageElement* e)
{
    const QImage shot = canvas->grab().toImage();
    return shot.pixel(e->m_viewRect.left + e->m_viewRect.Width() / 2, e->m_viewRect.top + e->m_viewRect.Height() / 2) &
           0xFFFFFF;
}

} // namespace

TEST(StaticIconPaneWindow, AnIconPickedInTheChooserIsDrawnAndOneUndoTakesItBack)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots/";
    const char* const pictures[] = {"static_icon_chooser_en.png", "static_icon_chooser_zh.png"};
    RUN_ON_REAL_X_SERVER("StaticIconPaneWindow.AnIconPickedInTheChooserIsDrawnAndOneUndoTakesItBack", {"static_icon_chooser_en.png", "static_icon_chooser_zh.png"});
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
        CProjectManager& p = openProject();
        // A model with icon libraries; the project's icons taken as one.
        p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-12");
        QImage red(60, 40, QImage::Format_RGB32);
        red.fill(qRgb(0, 0, 255));
        ASSERT_TRUE(red.save(f.work + "/red.png"));
        ASSERT_GE(p.m_iconTable.AddImage(f.work + "/red.png"), 0);
        // A page with one Static Icon of no icon yet.
        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        auto* icon = new CPageElement;
        icon->m_elementType = kTypeStaticIcon;
        icon->m_rect = CRect(40, 40, 60, 60);
        icon->m_strIcon = "None";
        icon->m_strIconLibrary = "ICO000";
        stored.m_elementTable.GetElementList().append(icon);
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

        click(canvas, QPoint(shown->m_viewRect.left + 5, shown->m_viewRect.top + 5));
        settle(100);
        ASSERT_EQ(pane->GetCurrentKind(), kTypeStaticIcon);
        ASSERT_EQ(grid->GetGrid(), &pane->m_wndPropListStaticIcon);
        CMFCPropertyGridProperty* chooser = pane->m_wndPropListStaticIcon.GetProperty(2)->GetSubItem(1);
        ASSERT_TRUE(chooser->IsVisible());
        EXPECT_EQ(chooser->GetName(), language ? QString::fromUtf8("图标") : QStringLiteral("Icon"));
        const QRgb before = shownAt(canvas, shown);
        EXPECT_NE(before, 0x0000FFu);

        // The chooser's button opens the real picker; its first icon is
        // selected and confirmed.
        const int undoBefore = area.m_repeal.CountRecords();
        grid->scrollToItem(grid->ItemOf(chooser));
        click(grid->viewport(),
              grid->visualItemRect(grid->ItemOf(chooser)).center() + QPoint(grid->columnWidth(0) / 2, 0));
        settle(100);
        QWidget* editor = grid->GetInPlaceEditor();
        ASSERT_NE(editor, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* b : editor->findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("..."))
                button = b;
        ASSERT_NE(button, nullptr);
        // The picker fills its list from a worker: it is polled until the
        // icon is there.
        bool picked = false;
        int tries = 0;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++tries;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* picker = dynamic_cast<CIconLibPropertyDlg*>(w);
                if (!picker || !picker->isVisible())
                    continue;
                if (picker->IconList()->count() > 0) {
                    picker->IconList()->item(0)->setSelected(true);
                    picked = true;
                    poll.stop();
                    picker->OnOk();
                } else if (tries > 50) {
                    poll.stop();
                    picker->OnCancel();
                }
            }
        });
        poll.start();
        // The picker runs as the real modal dialog.
        user.onOtherModal = [](QDialog& dialog) { return dialog.exec(); };
        button->click();
        user.onOtherModal = nullptr;
        settle(300);
        ASSERT_TRUE(picked);
        EXPECT_EQ(shown->m_strIcon.left(6), "DI0000");
        EXPECT_EQ(shown->m_rect, CRect(40, 40, 100, 80)) << "the icon's size";
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 1);
        EXPECT_EQ(shownAt(canvas, shown), 0x0000FFu) << "the icon on the canvas";
        ASSERT_TRUE(frame->grab().save(folder + pictures[language]));

        // One Ctrl+Z takes the icon back.
        canvas->setFocus();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(canvas, &undo);
        settle(200);
        EXPECT_EQ(shown->m_strIcon, "None");
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore);
        EXPECT_NE(shownAt(canvas, shown), 0x0000FFu);
        frame->CloseProjectNoSave();
    }
}

} // namespace static_icon_pane_window_test
