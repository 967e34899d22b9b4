// The Static Icon's grid in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on the icon element shows its grid; an
// icon picked in the real icon chooser is drawn on the canvas at the
// icon's size, and one Ctrl+Z takes the icon and its size back. A picture
// of each language is kept with the test run's screenshots.
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "dialogs/CIconLibPropertyDlg.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "resources/ClibIconTable.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QComboBox>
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

// A picture of one colour saved where the project's tables take it from.
void savePicture(const QString& path, QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "BMP")) << path.toStdString();
}

} // namespace

// For the Static Icon and the Bit Icon, with the project's icons and with
// an icon library: the icon picked (of a size neither the element nor the
// other icon has) is drawn at its size, and one Ctrl+Z gives back both the
// icon and the size.
TEST(StaticIconPaneWindow, AnIconPickedInTheChooserIsDrawnAndOneUndoTakesItBack)
{
    const QString folder = testsupport::picturesFolder();
    RUN_ON_REAL_X_SERVER("StaticIconPaneWindow.AnIconPickedInTheChooserIsDrawnAndOneUndoTakesItBack", {"static_icon_chooser_en.png", "static_icon_chooser_zh.png"});
    struct Case {
        int kind;
        bool library; // an icon library, else the project's icons ("ICO000")
        int language;
        std::initializer_list<int> chooser; // the chooser of the picked icon
        QString CPageElement::*field;       // the icon it sets
        const char* value;                  // the preview value: which icon shows
        const char* picture;                // the screenshot kept, if any
    } cases[] = {
        {kTypeStaticIcon, false, 0, {2, 1}, &CPageElement::m_strIcon, "", "static_icon_chooser_en.png"},
        {kTypeStaticIcon, false, 1, {2, 1}, &CPageElement::m_strIcon, "", "static_icon_chooser_zh.png"},
        {kTypeStaticIcon, true, 0, {2, 1}, &CPageElement::m_strIcon, "", nullptr},
        {kTypeBitIcon, false, 1, {2, 3}, &CPageElement::m_strIcon, "1", nullptr},
        {kTypeBitIcon, true, 0, {2, 6}, &CPageElement::m_strTitle, "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.library ? " library " : " icons ") + std::to_string(c.language));
        CommandsFixture f;
        theApp.m_editorState.m_nLanguage = c.language;
        theApp.m_Multilingual.SetLanguage(c.language);
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
        CProjectManager& p = openProject();
        // A model with icon libraries.
        p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-12");
        // Two icons of two sizes, neither the element's: the second is
        // picked.
        QString library = QStringLiteral("ICO000");
        QString picked = QStringLiteral("DI0001");
        if (c.library) {
            ASSERT_GT(p.NewIconLibrary(), 0);
            ClibIconPackage* pack = p.GetIconLibraryList().last();
            for (int n : {0, 1}) {
                const QString path = pack->GetFolder() + QString::asprintf("LDI%04d.bmp", n);
                const QSize size = n ? QSize(60, 40) : QSize(30, 30);
                savePicture(path, size, n ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
                pack->AddIcon(n, size.width(), size.height(), path);
            }
            library = pack->GetName().left(6);
            picked = QStringLiteral("LDI0001");
        } else {
            savePicture(f.work + "/green.bmp", QSize(30, 30), qRgb(0, 255, 0));
            ASSERT_GE(p.m_iconTable.AddImage(f.work + "/green.bmp"), 0);
            savePicture(f.work + "/red.bmp", QSize(60, 40), qRgb(0, 0, 255));
            ASSERT_GE(p.m_iconTable.AddImage(f.work + "/red.bmp"), 0);
        }
        // A page with one element of no icon yet.
        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        auto* icon = new CPageElement;
        icon->m_elementType = c.kind;
        icon->m_rect = CRect(40, 40, 60, 60);
        icon->m_strIcon = icon->m_strTitle = "None";
        icon->m_strIconLibrary = library;
        icon->m_elementName = QString::fromLatin1(c.value);
        stored.m_elementTable.GetElementList().append(icon);
        CorvaneView* view = openStoredPage(*frame, stored);
        ASSERT_NE(view, nullptr);
        CWorkArea& area = view->GetDocument()->m_area;
        CWorkAreaWnd* canvas = view->Canvas();
        CPropertiesWnd* pane = frame->m_wndProperties;
        fw::CPropertyGridView* grid = pane->GetGridView();
        CPageElement* shown = area.m_elementTable.GetElementList().front();

        click(canvas, QPoint(shown->m_viewRect.left + 5, shown->m_viewRect.top + 5));
        settle(100);
        ASSERT_EQ(pane->GetCurrentKind(), c.kind);
        ASSERT_EQ(shown->m_rect, CRect(40, 40, 60, 60)) << "an element without an icon keeps its size";
        CMFCPropertyGridProperty* chooser = cellAt(grid->GetGrid(), c.chooser);
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->IsVisible());
        ASSERT_NE(dynamic_cast<CDlgPropertyGrid*>(chooser), nullptr) << "the chooser";
        const QRgb before = shownAt(canvas, shown);
        EXPECT_NE(before, 0x0000FFu);

        // The chooser's button opens the real picker; the second icon is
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
        // The picker fills its list from a worker: it is polled until both
        // icons are there.
        bool picking = false;
        int tries = 0;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++tries;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* picker = dynamic_cast<CIconLibPropertyDlg*>(w);
                if (!picker || !picker->isVisible())
                    continue;
                if (picker->IconList()->count() > 1) {
                    for (int i = 0; i < picker->IconList()->count(); ++i)
                        if (picker->IconList()->item(i)->text().startsWith(picked)) {
                            picker->IconList()->item(i)->setSelected(true);
                            picking = true;
                        }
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
        ASSERT_TRUE(picking);
        EXPECT_EQ((shown->*c.field).left(picked.size()), picked);
        EXPECT_EQ(shown->m_rect, CRect(40, 40, 100, 80)) << "the icon's size";
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 1);
        EXPECT_EQ(shownAt(canvas, shown), 0x0000FFu) << "the icon on the canvas";
        if (c.picture) {
            ASSERT_TRUE(frame->grab().save(folder + c.picture));
        }

        // One Ctrl+Z takes the icon and its size back.
        canvas->setFocus();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(canvas, &undo);
        settle(200);
        EXPECT_EQ(shown->*c.field, "None");
        EXPECT_EQ(shown->m_rect, CRect(40, 40, 60, 60)) << "the size before the pick";
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore);
        EXPECT_NE(shownAt(canvas, shown), 0x0000FFu);
        frame->CloseProjectNoSave();
    }
}

// The "Resources" row of a Static Icon and an Indexed Icon switched in the
// real grid, from the project's icons to an icon library and from a
// library to the project's icons: before anything is picked, the grid
// shows the icon row of the source in force (the chooser of the library,
// or the list of the project's icons), never the other.
TEST(StaticIconPaneWindow, TheResourcesSwitchOffersTheSourceInForceAtOnce)
{
    RUN_ON_REAL_X_SERVER("StaticIconPaneWindow.TheResourcesSwitchOffersTheSourceInForceAtOnce", {});
    struct Case {
        int kind;
        bool fromLibrary; // the element's source when its page opens
        std::initializer_list<int> library, list, chooser;
    } cases[] = {
        {kTypeStaticIcon, false, {2, 0}, {2, 2}, {2, 1}},
        {kTypeStaticIcon, true, {2, 0}, {2, 2}, {2, 1}},
        {kTypeIndexedIcon, false, {2, 2}, {2, 3}, {2, 4}},
        {kTypeIndexedIcon, true, {2, 2}, {2, 3}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.fromLibrary ? " from a library" : " from the project's icons"));
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
        CProjectManager& p = openProject();
        p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-12"); // with icon libraries
        savePicture(f.work + "/green.bmp", QSize(30, 30), qRgb(0, 255, 0));
        ASSERT_GE(p.m_iconTable.AddImage(f.work + "/green.bmp"), 0);
        ASSERT_GT(p.NewIconLibrary(), 0);
        ClibIconPackage* pack = p.GetIconLibraryList().last();
        savePicture(pack->GetFolder() + "LDI0000.bmp", QSize(20, 20), qRgb(0, 0, 255));
        pack->AddIcon(0, 20, 20, pack->GetFolder() + "LDI0000.bmp");
        const QString packName = pack->GetName();

        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        auto* icon = new CPageElement;
        icon->m_elementType = c.kind;
        icon->m_rect = CRect(40, 40, 80, 80);
        icon->m_strIcon = "None";
        icon->m_strIconLibrary = c.fromLibrary ? packName.left(6) : QStringLiteral("None");
        stored.m_elementTable.GetElementList().append(icon);
        CorvaneView* view = openStoredPage(*frame, stored);
        ASSERT_NE(view, nullptr);
        CWorkArea& area = view->GetDocument()->m_area;
        CPropertiesWnd* pane = frame->m_wndProperties;
        fw::CPropertyGridView* grid = pane->GetGridView();
        CPageElement* shown = area.m_elementTable.GetElementList().front();
        click(view->Canvas(), QPoint(shown->m_viewRect.left + 5, shown->m_viewRect.top + 5));
        settle(100);
        ASSERT_EQ(pane->GetCurrentKind(), c.kind);
        const auto cell = [grid](std::initializer_list<int> path) { return cellAt(grid->GetGrid(), path); };
        CMFCPropertyGridProperty* list = cell(c.list);
        auto* chooser = dynamic_cast<CDlgPropertyGrid*>(cell(c.chooser));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(chooser, nullptr);
        // What the user sees: the rows of the grid's view.
        const auto offers = [&](bool library) {
            const bool listShown = grid->ItemOf(list) != nullptr;
            const bool chooserShown = grid->ItemOf(chooser) != nullptr;
            return library ? chooserShown && !listShown && chooser->GetLibraryName() == packName.left(6)
                           : listShown && !chooserShown && list->HasOption(p.m_iconTable.GetEntryNameById(0));
        };
        ASSERT_TRUE(offers(c.fromLibrary)) << "the source of the element as its page opens";

        // The user's choice in the "Resources" row's editor.
        const auto choose = [&](const QString& option) {
            CMFCPropertyGridProperty* library = cell(c.library);
            ASSERT_NE(library, nullptr);
            grid->scrollToItem(grid->ItemOf(library));
            click(grid->viewport(),
                  grid->visualItemRect(grid->ItemOf(library)).center() + QPoint(grid->columnWidth(0) / 2, 0));
            settle(100);
            QWidget* editor = grid->GetInPlaceEditor();
            ASSERT_NE(editor, nullptr);
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                const int at = combo->findText(option);
                ASSERT_GE(at, 0) << option.toStdString();
                combo->hidePopup();
                combo->setCurrentIndex(at);
                emit combo->activated(at);
            } else {
                auto* edit = qobject_cast<CMyEditWithList*>(editor);
                ASSERT_NE(edit, nullptr);
                ASSERT_TRUE(edit->GetItems().contains(option)) << option.toStdString();
                emit edit->itemChosen(option);
            }
            settle(200);
        };
        for (bool library : {!c.fromLibrary, c.fromLibrary}) {
            SCOPED_TRACE(library ? "to the library" : "to the project's icons");
            choose(library ? packName : QStringLiteral("Icons"));
            EXPECT_EQ(shown->m_strIconLibrary, library ? packName.left(6) : QStringLiteral("None"));
            EXPECT_TRUE(offers(library)) << "before anything is picked";
        }
        frame->CloseProjectNoSave();
    }
}

} // namespace static_icon_pane_window_test
