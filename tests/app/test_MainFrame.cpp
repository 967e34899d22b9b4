/*
 * Opens the real main window and reads back its toolbars, panes, status bar, menu marks and stored
 * settings. The tests share theApp and the stored profile, which outlive a single window, so a
 * test that depends on a language or look sets it before opening the frame. Commands go through
 * the router or a menu action, and UpdateAll must run before check marks and enabled states are
 * read. A restart is imitated by destroying one frame and building another in the same process.
 */
#include "MainWindowTesting.h"

#include "app/CImageViewDockable.h"
#include "app/CMainFrame.h"
#include "app/CMyRibbonStatusBar.h"
#include "app/CMyToolBar.h"
#include "app/COutputWnd.h"
#include "fw/sys/Profile.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/VisualStyle.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace main_frame_test {

namespace {

// Takes language and look from whatever theApp and the profile hold at that moment, so set them
// before the call.
std::unique_ptr<CMainFrame> openFrame()
{
    auto frame = std::make_unique<CMainFrame>();
    EXPECT_TRUE(frame->LoadFrame());
    return frame;
}

} // namespace

TEST(MainFrame, FirstStartLayout)
{
    auto frame = openFrame();
    EXPECT_EQ(theApp.m_nAppLook, 215u);
    // The fallback 0 differs from 215, so a match shows that the default look was really written
    // to the profile.
    EXPECT_EQ(fw::GetProfileInt("ApplicationLook", 0), 215);
    EXPECT_EQ(fw::CurrentOffice2007Variant(), "Blue");
    EXPECT_EQ(frame->windowTitle(), "Quorel Velquin");

    // Six toolbars at the top: standard before layout; touch keys,
    // keyboards, compile; then the element tools.
    for (UINT id : {129u, 185u, 186u, 408u, 497u, 499u}) {
        // ASSERT stops the test here, since the following lines use the pointer.
        ASSERT_NE(frame->ToolBar(id), nullptr) << id;
        EXPECT_EQ(frame->toolBarArea(frame->ToolBar(id)), Qt::TopToolBarArea) << id;
        EXPECT_FALSE(frame->ToolBar(id)->isHidden()) << id;
    }
    // Positions mean something only after the window has been shown and its layout events have
    // run.
    frame->show();
    QApplication::processEvents();
    auto at = [&](UINT id) { return frame->ToolBar(id)->geometry(); };
    // Equal y means the same row and a larger y a lower one. This gives 186 then 185 in the first
    // row, 497, 499 and 408 from left to right below, and 129 under them.
    EXPECT_LT(at(186).x(), at(185).x());
    EXPECT_EQ(at(186).y(), at(185).y());
    EXPECT_GT(at(497).y(), at(185).y());
    EXPECT_LT(at(497).x(), at(499).x());
    EXPECT_LT(at(499).x(), at(408).x());
    EXPECT_EQ(at(497).y(), at(408).y());
    EXPECT_GT(at(129).y(), at(408).y());
    // actions() also counts separators, so this number can be larger than that of the buttons.
    EXPECT_EQ(frame->ToolBar(129)->actions().size(), 21);
    EXPECT_EQ(frame->ToolBar(499)->actions().size(), 11);

    EXPECT_EQ(frame->dockWidgetArea(frame->m_wndFileView), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->m_wndImagePreview), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(frame->m_wndImagePreview->isHidden());
    EXPECT_EQ(frame->dockWidgetArea(frame->m_wndProperties), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->m_wndOutput), Qt::BottomDockWidgetArea);

    // Chinese texts (no data.bin read): captions, filter, resource root.
    EXPECT_EQ(frame->m_wndFileView->windowTitle(), QString::fromUtf8("工程资源"));
    EXPECT_EQ(frame->m_wndOutput->windowTitle(), QString::fromUtf8("输出(提示)"));
    EXPECT_EQ(frame->m_wndImagePreview->windowTitle(), "Preview");
    EXPECT_EQ(frame->m_wndFileView->Tree()->topLevelItem(0)->text(0), QString::fromUtf8("无工程"));
    // The count is asserted because index 19, the last of 20 entries, is read below.
    ASSERT_EQ(frame->m_wndElementFilter->count(), 20);
    EXPECT_EQ(frame->m_wndElementFilter->itemText(0), QString::fromUtf8("所有"));
    EXPECT_EQ(frame->m_wndElementFilter->itemText(19), QString::fromUtf8("模拟时钟"));
    EXPECT_EQ(frame->m_wndElementFilter->currentIndex(), 0);
    // Being a child of toolbar 185, the filter disappears and returns together with it.
    EXPECT_EQ(frame->m_wndElementFilter->parentWidget(), frame->ToolBar(185));

    CMyRibbonStatusBar* bar = frame->m_wndStatusBar;
    EXPECT_EQ(bar->GetPaneText(kStatusInfo), "");
    EXPECT_EQ(bar->GetPaneText(kStatusPosition), "(100,100)");
    EXPECT_EQ(bar->GetPaneText(kStatusColor), "#FFFFFF");
    EXPECT_EQ(bar->GetPaneText(kStatusZoom), "100%");
    EXPECT_EQ(bar->GetPaneText(kStatusVersion), "V9.47");
    ASSERT_NE(bar->Slider(kStatusZoomSlider), nullptr);
    EXPECT_EQ(bar->Slider(kStatusZoomSlider)->GetPos(), 50);
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kZoomTimer));
}

// Fills the output pane, moves the filter to entry 5 and sets a status text first, so that each
// reset done by the switch can be told from the starting state.
TEST(MainFrame, LanguageSwitchEmptiesTheOutputRelabelsItsTabResetsTheFilterAndMovesTheCheckMark)
{
    auto frame = openFrame();
    frame->AppendOutput("before");
    frame->m_wndElementFilter->setCurrentIndex(5);
    frame->m_wndStatusBar->SetPaneText(kStatusInfo, "Compiling...");
    QTabWidget* outputTabs = frame->m_wndOutput->findChild<QTabWidget*>();
    ASSERT_NE(outputTabs, nullptr);
    frame->Router().Route(33111);
    EXPECT_EQ(outputTabs->tabText(0), QString::fromUtf8("输出(提示)"));
    EXPECT_EQ(frame->m_wndOutput->List()->count(), 0) << "no line of the language before stays";
    frame->AppendOutput(QString::fromUtf8("成功:保存成功"));
    ASSERT_EQ(frame->m_wndOutput->List()->count(), 1);
    frame->Router().Route(33110);
    EXPECT_EQ(theApp.m_editorState.m_nLanguage, 0);
    EXPECT_EQ(frame->m_wndOutput->List()->count(), 0) << "the Chinese line is gone";
    frame->AppendOutput("after");
    ASSERT_EQ(frame->m_wndOutput->List()->count(), 1) << "the pane goes on taking lines";
    // The pane puts "> " before the line it is given.
    EXPECT_EQ(frame->m_wndOutput->List()->item(0)->text(), "> after");
    EXPECT_EQ(outputTabs->tabText(0), "Prompt Output");
    EXPECT_EQ(frame->m_wndElementFilter->currentIndex(), 0);
    EXPECT_EQ(frame->m_wndElementFilter->currentText(), "All");
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneText(kStatusInfo), "");
    EXPECT_EQ(QLocale().name(), "en_US");
    frame->Router().UpdateAll();
    EXPECT_TRUE(frame->MenuAction(33110)->isChecked());
    EXPECT_FALSE(frame->MenuAction(33111)->isChecked());
    // An index that belongs to neither item must leave both unmarked: each item is marked only for
    // its own language, and neither serves as the fallback.
    theApp.m_editorState.m_nLanguage = 3;
    frame->Router().UpdateAll();
    EXPECT_FALSE(frame->MenuAction(33110)->isChecked());
    EXPECT_FALSE(frame->MenuAction(33111)->isChecked());
}

// Each view command is a toggle: run once, it hides its bar or pane and clears the mark; run
// again, it restores both. UpdateAll comes after every run because the marks are read from the
// refreshed state.
TEST(MainFrame, ViewCommandsToggleBarsAndPanes)
{
    auto frame = openFrame();
    frame->show();
    QAction* layoutItem = frame->MenuAction(33057);
    frame->Router().UpdateAll();
    EXPECT_TRUE(layoutItem->isChecked());
    layoutItem->trigger();
    EXPECT_TRUE(frame->ToolBar(185)->isHidden());
    EXPECT_FALSE(frame->m_wndElementFilter->isVisible()) << "the filter goes with its toolbar";
    frame->Router().UpdateAll();
    EXPECT_FALSE(layoutItem->isChecked());
    layoutItem->trigger();
    EXPECT_FALSE(frame->ToolBar(185)->isHidden());
    EXPECT_TRUE(frame->m_wndElementFilter->isVisible());

    for (UINT id : {32821u, 32776u, 32777u, 59393u, 33186u}) {
        frame->Router().Route(id);
        frame->Router().UpdateAll();
        EXPECT_FALSE(frame->MenuAction(id)->isChecked()) << id;
        frame->Router().Route(id);
        frame->Router().UpdateAll();
        EXPECT_TRUE(frame->MenuAction(id)->isChecked()) << id;
    }
    // The compile commands wait for a project: disabled without one,
    // enabled once one is open.
    QAction* compileItem = frame->MenuAction(33058);
    QAction* compileButton = frame->ToolBar(408)->actions().first();
    EXPECT_FALSE(compileItem->isEnabled());
    EXPECT_FALSE(compileButton->isEnabled());
    CommandsFixture f;
    ScriptedUser user;
    // Declared after the frame, the closer is destroyed before it and so can still use the window
    // it refers to.
    ProjectCloser closer{*frame};
    ASSERT_TRUE(newProjectWithoutOpenPages(*frame, user, f.work));
    frame->Router().UpdateAll();
    EXPECT_TRUE(compileItem->isEnabled());
    EXPECT_TRUE(compileButton->isEnabled());
}

TEST(MainFrame, PropertiesPaneComesBackWhenAskedFor)
{
    auto frame = openFrame();
    frame->m_wndProperties->hide();
    EXPECT_TRUE(theApp.ShowPropertiesPane());
    EXPECT_FALSE(frame->m_wndProperties->isHidden());
    // theApp is given a plain pointer, so this owner must keep the element alive while the pane
    // shows it.
    auto shown = std::make_unique<CPageElement>();
    CPageElement* element = shown.get();
    theApp.ShowElementProperties(103, element);
    EXPECT_EQ(theApp.GetPropertiesKind(), 103);
    EXPECT_EQ(theApp.GetPropertiesElement(), element);
}

TEST(MainFrame, VisualStyleAndLayoutSurviveARestart)
{
    {
        auto frame = openFrame();
        frame->show();
        frame->MenuAction(216)->trigger(); // Bl&ack
        EXPECT_EQ(fw::GetProfileInt("ApplicationLook", 0), 216);
        frame->ToolBar(497)->hide();
        // removeDockWidget also hides the pane, which is why it is shown again after being docked
        // on the left.
        frame->removeDockWidget(frame->m_wndProperties);
        frame->addDockWidget(Qt::LeftDockWidgetArea, frame->m_wndProperties);
        frame->m_wndProperties->show();
        frame->resize(1000, 700);
        // The window is closed before the block destroys it, so its closing steps run as they do
        // when a user quits.
        frame->close();
    }
    // The profile is the user's QSettings file, here in the test's own folder.
    const QString profile = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Quorel/Quorel Velquin.conf";
    EXPECT_TRUE(QFileInfo::exists(profile)) << qPrintable(profile);
    // The look is process-wide and would still be black from the first window. Setting it back to
    // 215 means that the black found below can come only from the profile.
    fw::ApplyApplicationLook(215); // what a new process would start with
    auto again = openFrame();
    EXPECT_EQ(theApp.m_nAppLook, 216u);
    EXPECT_EQ(fw::CurrentOffice2007Variant(), "Black");
    // Lightness runs from 0 to 255, so a value below 80 means a dark window colour and shows that
    // the palette changed, not just the variant's name.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    // Toolbar 499 was not touched and serves as the counterpart: only the bar that was hidden
    // stays hidden.
    EXPECT_TRUE(again->ToolBar(497)->isHidden());
    EXPECT_FALSE(again->ToolBar(499)->isHidden());
    EXPECT_EQ(again->dockWidgetArea(again->m_wndProperties), Qt::LeftDockWidgetArea);
    EXPECT_EQ(again->size(), QSize(1000, 700));
    again->Router().UpdateAll();
    EXPECT_TRUE(again->MenuAction(216)->isChecked());
    EXPECT_FALSE(again->MenuAction(215)->isChecked());
}

TEST(MainFrame, ALookOutsideTheRangeStartsWithOffice2007InItsCurrentStyle)
{
    fw::WriteProfileInt("ApplicationLook", 300);
    // Puts the Silver variant in force beforehand. The stored 300 matches no look, so the start
    // keeps this variant, keeps 300 as the look, and marks none of the three skin items.
    fw::ApplyApplicationLook(217);
    auto frame = openFrame();
    EXPECT_EQ(theApp.m_nAppLook, 300u);
    EXPECT_EQ(fw::CurrentOffice2007Variant(), "Silver");
    frame->Router().UpdateAll();
    for (UINT id : {205u, 215u, 216u})
        EXPECT_FALSE(frame->MenuAction(id)->isChecked()) << id;
}

// The project's folder deletions ask the user about an entry they cannot
// delete, through the main window: OK tries again, Cancel leaves it.
TEST(MainFrame, AnEntryTheProjectCannotDeleteIsShownToTheUser)
{
    // The box text is compared in English below, so the language is fixed first.
    theApp.m_editorState.m_nLanguage = 0;
    auto frame = openFrame();
    ASSERT_TRUE(theApp.m_projectManager.m_busyEntryPrompt);
    std::vector<QString> boxes;
    int answer = IDOK;
    // The hook answers in place of a real box. It captures boxes and answer by reference, so
    // changing answer later changes the next reply, and the hook must be removed before these
    // locals go.
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        boxes.push_back(r.text);
        fw::DialogAnswer a;
        // The low four bits of the type hold the button set and the icon lies above them: an
        // OK/Cancel box with a warning icon is 0x31, and 0x31 & 0xF gives 1, MB_OKCANCEL. Other
        // boxes get IDNO.
        a.result = (r.type & 0xF) == MB_OKCANCEL ? answer : IDNO;
        return a;
    });
    EXPECT_TRUE(theApp.m_projectManager.m_busyEntryPrompt("/work/P/Output/IMG/a.bin", EBUSY));
    answer = IDCANCEL;
    EXPECT_FALSE(theApp.m_projectManager.m_busyEntryPrompt("/work/P/Output/IMG/a.bin", EBUSY));
    fw::SetDialogHook({});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "/work/P/Output/IMG/a.bin Occupied by the program, please close the related program");
    // Destroying the window must also clear the prompt held by the project manager, which lives on
    // in theApp and would otherwise call into a window that is gone.
    frame.reset();
    EXPECT_FALSE(theApp.m_projectManager.m_busyEntryPrompt) << "no prompt outlives its window";
}

} // namespace main_frame_test
