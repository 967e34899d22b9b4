// The toolbar buttons: each has a picture of its own drawn for this program
// and a tooltip in each language; sheets of the six toolbars in both
// languages are kept in the build folder ("screenshots/") for a look.
#include "app/CMainFrame.h"
#include "app/CMyToolBar.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/CommandRouting.h"

#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace toolbar_pictures_test {

using testsupport::hasChineseCharacters;

namespace {

constexpr UINT kToolBars[] = {129, 185, 186, 408, 497, 499};

std::unique_ptr<CMainFrame> openFrameIn(int language)
{
    theApp.m_editorState.m_nLanguage = language;
    auto frame = std::make_unique<CMainFrame>();
    EXPECT_TRUE(frame->LoadFrame());
    return frame;
}

std::vector<UINT> buttonsOf(CMainFrame& frame, UINT toolbar)
{
    std::vector<UINT> ids;
    for (QAction* a : frame.ToolBar(toolbar)->actions()) {
        const UINT id = fw::CCommandRouter::CommandOf(a);
        if (id != 0 && !a->isSeparator() && frame.ToolBar(toolbar)->widgetForAction(a))
            ids.push_back(id);
    }
    return ids;
}

QImage rendered(const QIcon& icon, int size, qreal dpr = 1.0)
{
    return icon.pixmap(QSize(size, size), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels that are not transparent.
int paintedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// One row per button: the picture at 16, 24 and 32 pixels and at 32 on a
// screen of twice the density, then the tooltip in the language in force;
// a toolbar as the main window shows it above its rows.
QImage sheetOf(CMainFrame& frame)
{
    const int row = 68, left = 8 + 16 + 24 + 32 + 64 + 40;
    int height = 8, width = 760;
    for (UINT tb : kToolBars) {
        height += frame.ToolBar(tb)->sizeHint().height() + 8 + row * static_cast<int>(buttonsOf(frame, tb).size());
        width = std::max(width, frame.ToolBar(tb)->sizeHint().width() + 16);
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    int y = 8;
    for (UINT tb : kToolBars) {
        CMyToolBar* bar = frame.ToolBar(tb);
        bar->resize(bar->sizeHint());
        p.drawPixmap(8, y, bar->grab());
        y += bar->sizeHint().height() + 8;
        for (UINT id : buttonsOf(frame, tb)) {
            const QIcon icon = CMyToolBar::ButtonIcon(id);
            int x = 8;
            for (int size : {16, 24, 32}) {
                p.drawPixmap(x, y + 16 + (32 - size) / 2, icon.pixmap(size, size));
                x += size + 8;
            }
            QPixmap hiDpi = icon.pixmap(QSize(32, 32), 2.0);
            hiDpi.setDevicePixelRatio(1.0);
            p.drawPixmap(x, y, hiDpi);
            p.drawText(left, y + 38, QStringLiteral("%1  %2").arg(id).arg(CMyToolBar::TooltipText(id)));
            y += row;
        }
    }
    return sheet;
}

} // namespace

TEST(ToolbarPictures, EveryButtonHasItsOwnPictureAndATooltipInEachLanguage)
{
    auto frame = openFrameIn(0);
    std::map<UINT, QString> english;
    std::map<QByteArray, UINT> pictures;
    int buttons = 0;
    for (UINT tb : kToolBars) {
        for (UINT id : buttonsOf(*frame, tb)) {
            ++buttons;
            QAction* a = frame->ToolBar(tb)->ActionOf(id);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->icon().isNull()) << id;
            // Drawn at every size a toolbar asks for, and on a high-density
            // screen at twice the pixels.
            for (int size : {16, 24, 32}) {
                const QImage img = rendered(a->icon(), size);
                EXPECT_EQ(img.size(), QSize(size, size)) << id;
                EXPECT_GT(paintedPixels(img), size * size / 8) << id << " at " << size;
            }
            EXPECT_EQ(rendered(a->icon(), 32, 2.0).size(), QSize(64, 64)) << id;
            // No two commands share a picture (three tachometer styles, two
            // keypads included).
            const QImage img = rendered(a->icon(), 32);
            const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
            const auto [it, fresh] = pictures.emplace(bytes, id);
            EXPECT_TRUE(fresh) << id << " looks like " << it->second;
            english[id] = CMyToolBar::TooltipText(id);
            EXPECT_FALSE(english[id].isEmpty()) << id;
            EXPECT_FALSE(hasChineseCharacters(english[id])) << id;
        }
    }
    EXPECT_EQ(buttons, 21 + 20 + 6 + 2 + 9 + 11) << "the layout toolbar's filter place holds the combo box";

    frame->Router().Route(33111);
    for (const auto& [id, text] : english) {
        const QString chinese = CMyToolBar::TooltipText(id);
        EXPECT_TRUE(hasChineseCharacters(chinese)) << id << " " << chinese.toStdString();
        EXPECT_NE(chinese, text) << id;
    }
}

TEST(ToolbarPictures, MenuCommandsWithAButtonShowItsPicture)
{
    auto frame = openFrameIn(0);
    // Menu command, and the button of the same action.
    const std::pair<UINT, UINT> same[] = {{32791, 33021}, {32792, 33013}, {33191, 33047}, {32945, 33014},
                                          {33064, 33050}, {33063, 33059}, {33058, 32864}, {33062, 32982}};
    for (const auto& [menu, button] : same) {
        QAction* item = frame->MenuAction(menu);
        ASSERT_NE(item, nullptr) << menu;
        EXPECT_EQ(rendered(item->icon(), 16), rendered(CMyToolBar::ButtonIcon(button), 16)) << menu;
    }
    ASSERT_NE(frame->MenuAction(33110), nullptr);
    EXPECT_TRUE(frame->MenuAction(33110)->icon().isNull()) << "English has no button";
}

TEST(ToolbarPictures, TheProgramIconIsDrawn)
{
    const QIcon icon(QStringLiteral(":/icons/velquin.svg"));
    for (int size : {16, 32, 48, 256})
        EXPECT_GT(paintedPixels(rendered(icon, size)), size * size / 2) << size;
    auto frame = openFrameIn(0);
    EXPECT_FALSE(frame->windowIcon().isNull());
}

TEST(ToolbarPictures, SheetsOfTheToolbarsInBothLanguagesAreKept)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    auto frame = openFrameIn(0);
    const QImage english = sheetOf(*frame);
    frame->Router().Route(33111);
    const QImage chinese = sheetOf(*frame);
    ASSERT_TRUE(english.save(folder + "/toolbars_en.png"));
    ASSERT_TRUE(chinese.save(folder + "/toolbars_zh.png"));
    EXPECT_NE(english, chinese) << "the tooltips differ";
}

} // namespace toolbar_pictures_test
