// On a real X server (Xvfb): a touch key with a pop-up keyboard shows its
// pop-up windows when it is selected and hides them on a click on the
// empty canvas; a key that calls the built-in number keyboard shows that
// keyboard's preview the same way. Pictures are kept in the build folder's
// "screenshots".
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/gfx/CDC.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace popup_preview_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

constexpr uint32_t kPageColour = 0xD0E0F0; // COLORREF

// A new project "Demo" whose first page holds a key with a pop-up keyboard
// and a key that calls the number keyboard; the page's tree node.
QTreeWidgetItem* makeProject(CMainFrame& frame, ScriptedUser& user, const QString& work)
{
    if (!newProjectWithoutOpenPages(frame, user, work))
        return nullptr;
    CWorkArea page;
    page.m_strPageName = "PG0000";
    page.m_bkgColor = kPageColour;
    auto* popup = new CPageElement;
    popup->m_elementType = kTypeTouchKey;
    popup->m_elementID = 0;
    popup->m_rect = CRect(20, 20, 120, 60);
    popup->m_strCallKey = "PIP Keyboard";
    popup->CreatePipWindows(0, 1);
    page.m_elementTable.GetElementList().append(popup);
    auto* number = new CPageElement;
    number->m_elementType = kTypeTouchKey;
    number->m_elementID = 1;
    number->m_rect = CRect(20, 200, 120, 240);
    number->m_strCallKey = "Keyboard Number(PIP)";
    page.m_elementTable.GetElementList().append(number);
    CProjectManager& p = openProject();
    if (!StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, page))
        return nullptr;
    QTreeWidgetItem* root = frame.m_wndFileView->Root(NODE_PAGES_ROOT);
    return root && root->childCount() > 0 ? root->child(0) : nullptr;
}

// The number keyboard's picture: its 16 keys painted with the number pad's
// key faces, at the places the record gives them.
QString writeNumberKeyboardPicture(const QString& path, const BuiltInKeyboard& k)
{
    QImage picture(std::max(1, k.rcKeyboard.Width()), std::max(1, k.rcKeyboard.Height()), QImage::Format_RGB32);
    picture.fill(QColor(40, 60, 90));
    fw::gfx::CDC dc(picture);
    static const char* const kActions[16] = {
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Esc",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "VP := DelLastChar(VP)",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))",
        "VP := Value", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))",
        "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Enter"};
    for (int i = 0; i < std::min<int>(16, k.nKeyCount); ++i) {
        CPageElement key;
        key.m_rect = k.rcKeys[size_t(i)];
        key.m_strCallKey = QString::fromLatin1(kActions[i]);
        key.m_strAddress = "0x000000-BUFF";
        key.m_strTitle = i == 12 ? QString() : QString::asprintf("0x%04X", k.wKeyCodes[size_t(i)]);
        key.DrawNumberKeyFace(&dc, 20);
    }
    return picture.save(path, "BMP") ? path : QString();
}

// A click, and the time the canvas takes to show what it did.
void clickAndSettle(QWidget* w, QPoint at)
{
    click(w, at);
    settle(150);
}

QColor shownAt(QWidget* canvas, QPoint at) { return canvas->grab().toImage().pixelColor(at); }

} // namespace

TEST(PopupPreviewWindow, OnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("PopupPreviewWindow.OnARealXServer", {"popup_preview.png", "keyboard_preview.png"});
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
    QTreeWidgetItem* node = makeProject(*frame, user, f.work);
    ASSERT_NE(node, nullptr);
    frame->m_wndFileView->OnDoubleClick(node);
    settle(300);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    CWorkAreaWnd* canvas = view->Canvas();
    CWorkArea& area = view->GetDocument()->m_area;
    ASSERT_EQ(area.m_elementTable.GetElementList().size(), 2);
    CPageElement* popup = area.m_elementTable.GetElementList()[0];
    CPageElement* number = area.m_elementTable.GetElementList()[1];
    ASSERT_EQ(popup->m_bPIPAlive, 1);
    CPageElement* window = popup->PipWindow();
    ASSERT_NE(window, nullptr);
    const QColor page = fw::gfx::ToQColor(kPageColour);

    // The pop-up shows while its key is selected.
    const QPoint inWindow(window->m_viewRect.left + window->m_viewRect.Width() / 2,
                          window->m_viewRect.top + window->m_viewRect.Height() / 2);
    EXPECT_EQ(shownAt(canvas, inWindow), page);
    clickAndSettle(canvas, QPoint(popup->m_viewRect.left + 40, popup->m_viewRect.top + 20));
    EXPECT_EQ(popup->m_bSelected, 1);
    EXPECT_EQ(window->m_bVisible, 1);
    EXPECT_NE(shownAt(canvas, inWindow), page) << "the pop-up window is drawn";
    // A press on the window keeps it up and selects it.
    clickAndSettle(canvas, inWindow);
    EXPECT_EQ(window->m_bSelected, 1);
    EXPECT_EQ(popup->m_bSelected, 1);
    EXPECT_NE(shownAt(canvas, inWindow), page);
    ASSERT_TRUE(frame->grab().save(folder + "popup_preview.png"));
    // A click on the empty canvas hides it.
    const QPoint empty(canvas->width() - 20, canvas->height() - 20);
    clickAndSettle(canvas, empty);
    EXPECT_EQ(popup->m_bSelected, 0);
    EXPECT_EQ(window->m_bVisible, 0);
    EXPECT_EQ(shownAt(canvas, inWindow), page);

    // The number keyboard's preview, with a picture of its keys.
    BuiltInKeyboard& k = openProject().m_keyboards[kKeyboardNumber];
    ASSERT_EQ(k.bValid, 1);
    k.szBitmapPath = writeNumberKeyboardPicture(f.dir.file("number.bmp"), k);
    ASSERT_FALSE(k.szBitmapPath.isEmpty());
    k.nSrcX = k.nSrcY = 0;
    const CRect kv = CPageElement::PageToViewRect(k.rcKeyboard, frame->m_fZoom);
    const QPoint inKeyboard(kv.left + 2, kv.top + kv.Height() / 2);
    EXPECT_EQ(shownAt(canvas, inKeyboard), page);
    clickAndSettle(canvas, QPoint(number->m_viewRect.left + 40, number->m_viewRect.top + 20));
    EXPECT_EQ(number->m_bSelected, 1);
    EXPECT_EQ(k.bPreview, 1);
    EXPECT_EQ(shownAt(canvas, inKeyboard), QColor(40, 60, 90));
    ASSERT_TRUE(frame->grab().save(folder + "keyboard_preview.png"));
    clickAndSettle(canvas, empty);
    EXPECT_EQ(k.bPreview, 0);
    EXPECT_EQ(shownAt(canvas, inKeyboard), page);
}

} // namespace popup_preview_window_test
