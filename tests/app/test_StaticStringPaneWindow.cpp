// The Static String's grid in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on the text shows its grid; a text typed
// into "Static Text" and a font chosen in the "Font" list change what the
// page canvas draws, the font resizing the element and its rows. Pictures
// before and after each language's edits are kept with the test run's
// screenshots.
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace static_string_pane_window_test {

using testsupport::haveProgram;

namespace {

// Opens the in-place editor of a cell with a click in its value column.
QWidget* editCell(fw::CPropertyGridView* grid, CMFCPropertyGridProperty* cell)
{
    QTreeWidgetItem* item = grid->ItemOf(cell);
    if (!item)
        return nullptr;
    grid->scrollToItem(item);
    click(grid->viewport(), grid->visualItemRect(item).center() + QPoint(grid->columnWidth(0) / 2, 0));
    settle(100);
    return grid->GetInPlaceEditor();
}

// The page picture's pixels of a rectangle of the page.
QImage pageArea(const CWorkArea& area, const CRect& r)
{
    return area.PageImage().copy(r.left, r.top, r.Width(), r.Height());
}

} // namespace

TEST(StaticStringPaneWindow, TextAndFontEditedThroughTheGridChangeTheCanvas)
{
    const QString folder = testsupport::picturesFolder();
    const char* const pictures[] = {"static_string_before_en.png", "static_string_after_en.png",
                                    "static_string_before_zh.png", "static_string_after_zh.png"};
    RUN_ON_REAL_X_SERVER("StaticStringPaneWindow.TextAndFontEditedThroughTheGridChangeTheCanvas", {"static_string_before_en.png", "static_string_after_en.png",
                                    "static_string_before_zh.png", "static_string_after_zh.png"});
    // The program's fonts, so that the canvas draws the text.
    fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
    struct ProgramFolderBack {
        ~ProgramFolderBack() { fw::SetProgramFolder(QString()); }
    } back;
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
        CPropertiesWnd* pane = frame->m_wndProperties;
        CMFCPropertyGridCtrl& grid = pane->m_wndPropListStaticString;
        // The project's fonts are in the list; two with letters, of
        // different heights.
        CMFCPropertyGridProperty* font = grid.GetProperty(1)->GetSubItem(0);
        const QStringList fonts = font->GetOptions();
        ASSERT_GE(fonts.size(), 2);
        CFontLibrary& library = theApp.m_fontLibrary;
        QString small, large;
        for (const QString& name : fonts) {
            const int h = library.GetFontSize(name).height;
            if (library.GetFontIdByName(name) >= 224 || !name.contains("ASCII") || h <= 0)
                continue;
            if (small.isEmpty() || h < library.GetFontSize(small).height)
                small = name;
            if (large.isEmpty() || h > library.GetFontSize(large).height)
                large = name;
        }
        const int smallHeight = library.GetFontSize(small).height;
        const int largeHeight = library.GetFontSize(large).height;
        ASSERT_LT(smallHeight, largeHeight);

        // A page with one Static String in the small font, written as a page file.
        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        auto* text = new CPageElement;
        text->m_elementType = kTypeStaticString;
        text->m_rect = CRect(20, 20, 320, 20 + smallHeight);
        text->m_strFont = small;
        text->m_nFontSize = smallHeight;
        text->m_strTitle = "Hello";
        text->m_elementName = "Hello";
        text->m_FontColor = 0x000000;
        text->m_BkgColor = 0xFFFFFF;
        text->m_strAlign = "Left";
        stored.m_elementTable.GetElementList().append(text);
        CProjectManager& p = openProject();
        ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, stored));
        frame->m_wndFileView->OnDoubleClick(frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0));
        settle(300);
        CorvaneView* view = activeView(*frame);
        ASSERT_NE(view, nullptr);
        CWorkArea& area = view->GetDocument()->m_area;
        CWorkAreaWnd* canvas = view->Canvas();
        fw::CPropertyGridView* gridView = pane->GetGridView();
        CPageElement* shown = area.m_elementTable.GetElementList().front();

        click(canvas, QPoint(shown->m_viewRect.left + 10, shown->m_viewRect.top + 5));
        settle(100);
        ASSERT_EQ(pane->GetCurrentKind(), kTypeStaticString);
        ASSERT_EQ(gridView->GetGrid(), &grid);
        CMFCPropertyGridProperty* textCell = grid.GetProperty(3)->GetSubItem(0);
        EXPECT_EQ(textCell->GetName(), language ? QString::fromUtf8("静态文本") : QStringLiteral("Static Text"));
        const CRect box(20, 20, 320, 20 + largeHeight);
        settle(100);
        const QImage before = pageArea(area, box);
        ASSERT_FALSE(before.isNull());
        ASSERT_TRUE(frame->grab().save(folder + pictures[2 * language]));

        // A text typed into the cell.
        const int undoBefore = area.m_repeal.CountRecords();
        auto* edit = qobject_cast<QLineEdit*>(editCell(gridView, textCell));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        edit->insert("WWWWWWWW"); // as typed
        emit edit->editingFinished();
        settle(200);
        EXPECT_EQ(shown->m_strTitle, "WWWWWWWW");
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 1);
        const QImage typed = pageArea(area, box);
        EXPECT_NE(typed, before);

        // The large font chosen in the cell's own list.
        auto* combo = qobject_cast<QComboBox*>(editCell(gridView, grid.GetProperty(1)->GetSubItem(0)));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(large);
        ASSERT_GE(index, 0);
        combo->hidePopup();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle(200);
        EXPECT_EQ(shown->m_strFont, large);
        EXPECT_EQ(shown->m_rect.Height(), largeHeight);
        EXPECT_EQ(grid.GetProperty(0)->GetSubItem(5)->GetValue().toInt(), largeHeight);
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 2);
        const QImage larger = pageArea(area, box);
        EXPECT_NE(larger, typed);
        ASSERT_TRUE(frame->grab().save(folder + pictures[2 * language + 1]));
        frame->CloseProjectNoSave();
    }
}

} // namespace static_string_pane_window_test
