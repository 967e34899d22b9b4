// The run-time language switch of the main window: the menu bar relabelled
// by position, the toolbar tooltips, the element filter, the pane captions
// and the windows open at the time of the switch.
#include "app/CImageViewDockable.h"
#include "app/CMainFrame.h"
#include "app/CMyToolBar.h"
#include "app/COutputWnd.h"
#include "build/dialogs/CDlgUsb.h"
#include "fw/ui/CommandRouting.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include "FakePageDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace language_switch_test {

namespace {

// Builds the main window as a start with the given stored language index would. The index goes
// into theApp before the frame exists, so LoadFrame already finds it: with 1 the menus come up
// Chinese, with 0 the tooltips are English. The check is EXPECT and not ASSERT because ASSERT can
// only be used in a function that returns void.
std::unique_ptr<CMainFrame> openFrameIn(int language)
{
    theApp.m_editorState.m_nLanguage = language;
    auto frame = std::make_unique<CMainFrame>();
    EXPECT_TRUE(frame->LoadFrame());
    return frame;
}

QString u(const char* text) { return QString::fromUtf8(text); }

// Lets an expected list be written as plain UTF-8 literals and compared directly with the
// QStringLists the helpers below return.
QStringList fromUtf8(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << u(t);
    return list;
}

// The whole menu bar: each drop-down's title, then its items ("-" for a
// separator, items of a nested drop-down indented), with their commands.
QStringList menuTree(CMainFrame& frame, bool withCommands = false)
{
    QStringList lines;
    // Adds one line for one action. A separator becomes a bare "-" even inside a nested drop-down,
    // and it gets no command.
    const auto item = [&](QAction* a, const QString& indent) {
        QString line = a->isSeparator() ? QStringLiteral("-") : indent + a->text();
        // With commands wanted, an item whose command is 33110 ends in " #33110", so a comparison
        // also notices an item that kept its text but lost or changed its command.
        if (withCommands && !a->isSeparator())
            line += QStringLiteral(" #%1").arg(fw::CCommandRouter::CommandOf(a));
        lines << line;
    };
    // Each entry of the menu bar must own a drop-down, as its menu() is used without a check. One
    // nested level is followed: the nested title is listed as an ordinary item and its entries
    // come after it, indented by two spaces.
    for (QAction* top : frame.menuBar()->actions()) {
        lines << top->text();
        for (QAction* a : top->menu()->actions()) {
            item(a, QString());
            if (a->menu()) {
                for (QAction* sub : a->menu()->actions())
                    item(sub, QStringLiteral("  "));
            }
        }
    }
    return lines;
}

// The lists are compared whole, so the order of items and separators is part of the expectation. A
// tab parts an item's text from its shortcut. Both language tables have the same shape, line for
// line, because the switch changes texts and not structure.
const QStringList kEnglishMenu = {
    "&File", "&New Project\tCtrl+N", "&Open Project\tCtrl+O", "&Close Project", "-", "&Save\tCtrl+S",
    "Save &As\tCtrl+Shift+S", "-", "&Resize Project Resolution", "-", "&Welcome", "-", "E&xit\tCtrl+Q",
    "&View", "&Resource", "Prompt &Output", "&Properties", "-", "&Standard Tools", "&Elements Tools",
    "&Compile Tools", "&Layout Tools", "&Touch Key Tools", "Key&board Tools", "-", "Stat&us", "-",
    "Show &Modbus Holding Register Addresses", "-", "S&kin", "  &Classic", "  &Blue", "  Bl&ack",
    "&Tools", "&Option", "Project &Setting", "&Font Setting", "-", "&Compile\tF7", "-", "Download To &Module\tF9",
    "-", "Open Output &Directory", "-", "Modbus Product Script &Editor",
    "&Language", "&Chinese", "&English",
    "&Help", "&About QUOREL Velquin",
};

// The entries of the language drop-down keep their Latin words here and only gain a bracketed
// access key, so a user can find them whichever language is in force.
const QStringList kChineseMenu = fromUtf8({
    "文件(&F)", "新建工程(&N)\tCtrl+N", "打开工程(&O)\tCtrl+O", "关闭工程(&C)", "-", "保存(&S)\tCtrl+S",
    "另存为(&A)\tCtrl+Shift+S", "-", "工程分辨率调整(&R)", "-", "欢迎(&W)", "-", "退出(&X)\tCtrl+Q",
    "视图(&V)", "资源栏(&R)", "输出(提示)窗口(&O)", "属性窗口(&P)", "-", "标准工具栏(&S)", "元素工具栏(&E)",
    "编译工具栏(&C)", "布局工具栏(&L)", "触摸键工具栏(&T)", "键盘工具栏(&B)", "-", "状态栏(&U)", "-",
    "显示Modbus保持寄存器地址(&M)", "-", "外观(&K)", "  经典(&C)", "  蓝色(&B)", "  黑色(&A)",
    "工具(&T)", "选项(&O)", "工程设置(&S)", "字体设置(&F)", "-", "编译(&C)\tF7", "-", "下载(&M)\tF9",
    "-", "打开输出目录(&D)", "-", "Modbus产品脚本编辑器(&E)",
    "&Language(&L)", "&Chinese(&C)", "&English(&E)",
    "帮助(&H)", "关于QUOREL Velquin(&A)",
});

// One toolbar command with the tip expected in each language. The texts are UTF-8 and pass through
// u() before they are compared.
struct Tooltip {
    UINT id;
    const char* english;
    const char* chinese;
};

// The id is the key, not the text: 33094, 33161 and 33162 share the tip "Tachometer". Commands
// 33205, 33183 and 33177 are left out here and checked one by one in the test that walks this
// table.
const Tooltip kTooltips[] = {
    {32778, "Arrow", "箭头"},
    {32779, "Touch Key", "触摸键"},
    {32780, "String Variable", "字符串"},
    {32781, "Number Variable", "数字"},
    {32782, "Real Time Clock", "日期时钟"},
    {32783, "Animation", "动画"},
    {32784, "Static Icon", "静态图标"},
    {32785, "Bitmap", "位图"},
    {32786, "Static String", "静态字符串"},
    {32787, "Align Left", "左对齐"},
    {32788, "Align Right", "右对齐"},
    {32789, "Align Top", "顶对齐"},
    {32790, "Align Bottom", "底对齐"},
    {32864, "Compile", "编译"},
    {32925, "Graph", "曲线"},
    {32982, "Download To Module", "下载"},
    {32986, "Progress Bar", "进度条"},
    {32990, "Indexed Icon", "变量图标"},
    {32991, "Decimal Icon", "十进位图标"},
    {32992, "Virtual Key", "虚拟键"},
    {33013, "Open Project", "打开工程"},
    {33014, "Save", "保存"},
    {33020, "Timer", "计时器"},
    {33021, "New Project", "新建工程"},
    {33036, "Draw Pad", "绘图板"},
    {33044, "Bit Icon", "位变量图标"},
    {33046, "QR Code", "二维码"},
    {33047, "Close Project", "关闭工程"},
    {33050, "Project Setting", "工程设置"},
    {33051, "Copy", "复制"},
    {33052, "Paste", "粘贴"},
    {33059, "Font Setting", "字体设置"},
    {33070, "Show Selected Element", "显示所选元素"},
    {33072, "Hide Selected Element", "隐藏所选元素"},
    {33094, "Tachometer", "表盘"},
    {33120, "Distribute Horizontal", "水平分布"},
    {33121, "Distribute Vertical", "垂直分布"},
    {33135, "Slider", "滑动调节"},
    {33136, "Ring", "环形调节"},
    {33137, "TPK_Switch", "开关触摸键"},
    {33138, "TPK_Repeat", "长按触摸键"},
    {33139, "Slider_2", "双指滑动"},
    {33140, "Swap_Page", "滑动翻页"},
    {33141, "Ring_2", "双指旋转"},
    {33142, "Round_Clock", "模拟时钟"},
    {33161, "Tachometer", "表盘"},
    {33162, "Tachometer", "表盘"},
    {33163, "TPK_CHEN", "中英切换"},
    {33166, "Move To Top", "置顶"},
    {33167, "Move To Bottom", "置底"},
    {33189, "String Stroll", "滚动字符"},
    {33203, "Undo", "撤销"},
    {33204, "Redo", "重做"},
    {33229, "Align Centers Horizontally", "水平中线对齐"},
    {33230, "Align Centers Vertically", "垂直中线对齐"},
    {33231, "Same Height", "等高"},
    {33232, "Same Width", "等宽"},
    {33234, "Same Size", "等大小"},
};

// Every button's tooltip on the six toolbars, as "id text".
QStringList allTooltips(CMainFrame& frame)
{
    QStringList tips;
    // The toolbars are visited in a fixed order and the buttons in toolbar order, so two results
    // can be compared as whole lists. A line reads like "32990 Indexed Icon". Actions that carry
    // no command report 0 and are skipped.
    for (UINT toolbar : {129u, 185u, 186u, 408u, 497u, 499u}) {
        for (QAction* a : frame.ToolBar(toolbar)->actions()) {
            const UINT id = fw::CCommandRouter::CommandOf(a);
            if (id != 0)
                tips << QStringLiteral("%1 %2").arg(id).arg(CMyToolBar::TooltipText(id));
        }
    }
    return tips;
}

// The tooltip a user sees over the button: the toolbar's answer to the
// tooltip event of the button.
QString shownTooltip(CMainFrame& frame, UINT toolbar, UINT id)
{
    CMyToolBar* bar = frame.ToolBar(toolbar);
    QWidget* button = bar->widgetForAction(bar->ActionOf(id));
    // widgetForAction gives null when the action has no widget on this bar. The marker text then
    // makes the caller's comparison fail with a readable message instead of crashing on the null
    // pointer.
    if (!button)
        return QStringLiteral("<no button>");
    QToolTip::hideText();
    // The same point is given twice, in the button's own coordinates and on the screen, as a real
    // hover would deliver it. sendEvent returns after the event is handled, so the tip can be read
    // straight away.
    QHelpEvent event(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &event);
    return QToolTip::text();
}

// Returns the entries in their order in the box, so comparing the list checks the sequence as well
// as the words.
QStringList filterEntries(const CMainFrame& frame)
{
    QStringList entries;
    for (int i = 0; i < frame.m_wndElementFilter->count(); ++i)
        entries << frame.m_wndElementFilter->itemText(i);
    return entries;
}

} // namespace

// Takes a snapshot of each language on the first visit and compares it on the return. Commands
// 33110 and 33111 switch to English and Chinese; the text tables confirm the first visit, and the
// snapshots with command numbers confirm that going back and forth loses nothing.
TEST(LanguageSwitch, EnglishThenChineseThenEnglishGivesTheSameMenusAndTooltips)
{
    auto frame = openFrameIn(1);
    EXPECT_EQ(menuTree(*frame), kChineseMenu);
    const QStringList chineseWithCommands = menuTree(*frame, true);
    const QStringList chineseTips = allTooltips(*frame);

    frame->Router().Route(33110);
    EXPECT_EQ(menuTree(*frame), kEnglishMenu);
    const QStringList englishWithCommands = menuTree(*frame, true);
    const QStringList englishTips = allTooltips(*frame);
    // Without this the later tooltip comparisons would also pass if the switch left the tips
    // untouched.
    EXPECT_NE(englishTips, chineseTips);

    frame->Router().Route(33111);
    EXPECT_EQ(menuTree(*frame, true), chineseWithCommands) << "relabelled in place: items keep their commands";
    EXPECT_EQ(allTooltips(*frame), chineseTips);

    frame->Router().Route(33110);
    EXPECT_EQ(menuTree(*frame, true), englishWithCommands);
    EXPECT_EQ(allTooltips(*frame), englishTips);

    // Choosing the language in force runs the whole switch again and
    // changes nothing.
    frame->Router().Route(33110);
    EXPECT_EQ(menuTree(*frame, true), englishWithCommands);
}

// Checks tips in two ways: TooltipText for each row of the table, and a real tooltip event on a
// few buttons to show that the toolbar answers with the same text.
TEST(LanguageSwitch, ToolbarTooltipsReadTheTextTableWhenShown)
{
    auto frame = openFrameIn(0);
    for (const Tooltip& t : kTooltips)
        EXPECT_EQ(CMyToolBar::TooltipText(t.id), u(t.english)) << t.id;
    EXPECT_EQ(shownTooltip(*frame, 129, 32990), "Indexed Icon");
    EXPECT_EQ(shownTooltip(*frame, 185, 33166), "Move To Top");

    frame->Router().Route(33111);
    for (const Tooltip& t : kTooltips)
        EXPECT_EQ(CMyToolBar::TooltipText(t.id), u(t.chinese)) << t.id;
    // No other step: the next tooltip is in the new language.
    EXPECT_EQ(shownTooltip(*frame, 129, 32990), u("变量图标"));
    EXPECT_EQ(shownTooltip(*frame, 497, 33137), u("开关触摸键"));
    EXPECT_EQ(shownTooltip(*frame, 408, 32982), u("下载"));
    // The tools the table had no tip for have one in each language too.
    EXPECT_EQ(CMyToolBar::TooltipText(33205), u("列表"));
    EXPECT_EQ(shownTooltip(*frame, 499, 33183), u("4 x 4 键盘"));
    frame->Router().Route(33110);
    EXPECT_EQ(CMyToolBar::TooltipText(33205), "List");
    EXPECT_EQ(shownTooltip(*frame, 499, 33177), "Esc Key");
}

// Follows one window through Chinese, English and Chinese again, reading the parts that are not
// menus or tooltips: filter, captions, dock tabs, resource tree, download dialog, registered pages
// and default locale.
TEST(LanguageSwitch, FilterPanesAndOpenWindowsFollow)
{
    auto frame = openFrameIn(1);
    // The pages are registered after the frame has loaded, so their counters see only the switches
    // made below. theApp holds them by address while they live on this stack.
    FakePageDocument page("PG0000", nullptr), global("GPG000(0,0)", nullptr);
    theApp.AddPageDocument(&page);
    theApp.AddPageDocument(&global);
    frame->show();
    // Captions appear on dock tabs only when docks share a place, so two panes are stacked here.
    // The window must be shown and its events run before the tab bar can be read.
    frame->tabifyDockWidget(frame->m_wndFileView, frame->m_wndProperties);
    QApplication::processEvents();
    const auto tabTexts = [&] {
        QStringList texts;
        for (QTabBar* bar : frame->findChildren<QTabBar*>()) {
            // findChildren searches at every depth and would also return tab bars inside the
            // panes. Those that belong to the dock layout are direct children of the window.
            if (bar->parentWidget() != frame.get())
                continue;
            for (int i = 0; i < bar->count(); ++i)
                texts << bar->tabText(i);
        }
        // Sorting makes the result independent of tab order, so the expected lists must be written
        // in sorted order too: "Project Resources" comes before "Properties" since j precedes p.
        texts.sort();
        return texts;
    };
    EXPECT_EQ(tabTexts(), fromUtf8({"属性", "工程资源"}));
    // The trailing space belongs to the expected title, in both languages.
    EXPECT_EQ(frame->m_pDlgUsb->windowTitle(), u("下载 "));

    frame->Router().Route(33110);
    EXPECT_EQ(filterEntries(*frame),
              QStringList({"All", "Touch Key", "String Variable", "Number Variable", "Progress Bar", "Bit Icon",
                           "Indexed Icon", "Decimal Icon", "Graph", "Bitmap", "QR Code", "Static String",
                           "Static Icon", "Animation", "Real Time Clock", "Timer", "Virtual Key", "Draw Pad",
                           "Tachometer", "Round_Clock"}));
    EXPECT_EQ(frame->m_wndFileView->windowTitle(), "Project Resources");
    EXPECT_EQ(frame->m_wndOutput->windowTitle(), "Prompt Output");
    EXPECT_EQ(frame->m_wndProperties->windowTitle(), "Properties");
    EXPECT_EQ(frame->m_wndImagePreview->windowTitle(), "Preview") << "never relabelled";
    // The dock titles can be read at once, but the tab bar is read only after pending events have
    // run, so that it has taken over the new titles.
    QApplication::processEvents();
    EXPECT_EQ(tabTexts(), QStringList({"Project Resources", "Properties"}));
    EXPECT_EQ(frame->m_wndFileView->Tree()->topLevelItem(0)->text(0), "No Project");
    EXPECT_EQ(frame->m_pDlgUsb->windowTitle(), "Download ");
    // The dialog is relabelled while hidden, and the switch must not bring it up.
    EXPECT_TRUE(frame->m_pDlgUsb->isHidden());
    // Each switch applies the defaults once to a registered page, so the count is 1 here and 2
    // after the switch back.
    EXPECT_EQ(page.m_nDefaultsApplied, 1);
    EXPECT_EQ(global.m_nDefaultsApplied, 1);
    // A default-constructed QLocale reports the application's default locale, which the switch
    // sets along with the texts.
    EXPECT_EQ(QLocale().name(), "en_US");

    frame->Router().Route(33111);
    EXPECT_EQ(filterEntries(*frame),
              fromUtf8({"所有", "触摸键", "字符串", "数字", "进度条", "位变量图标", "变量图标", "十进位图标", "曲线",
                        "位图", "二维码", "静态字符串", "静态图标", "动画", "日期时钟", "计时器", "虚拟键", "绘图板",
                        "表盘", "模拟时钟"}));
    EXPECT_EQ(frame->m_wndOutput->windowTitle(), u("输出(提示)"));
    EXPECT_EQ(frame->m_wndFileView->Tree()->topLevelItem(0)->text(0), u("无工程"));
    EXPECT_EQ(frame->m_pDlgUsb->windowTitle(), u("下载 "));
    EXPECT_EQ(page.m_nDefaultsApplied, 2);
    EXPECT_EQ(QLocale().name(), "zh_CN");
    QApplication::processEvents();
    EXPECT_EQ(tabTexts(), fromUtf8({"属性", "工程资源"}));

    // The pages must be taken off theApp before they go out of scope, or it would keep addresses
    // of destroyed objects. The checks above are all EXPECT, so a failed one does not skip this.
    theApp.RemovePageDocument(&page);
    theApp.RemovePageDocument(&global);
}

TEST(LanguageSwitch, ALanguageOutsideZeroAndOneAtStartKeepsTheFirstFill)
{
    // A stored index other than 0 or 1: the texts stay as the first fill
    // made them (Chinese) and the locale is not changed.
    theApp.m_Multilingual.SetLanguage(1);
    // French is a locale neither language sets, so finding fr_FR afterwards proves that the start
    // left the locale alone.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto frame = openFrameIn(5);
    EXPECT_EQ(menuTree(*frame), kChineseMenu);
    EXPECT_EQ(frame->m_wndElementFilter->itemText(0), u("所有"));
    EXPECT_EQ(QLocale().name(), "fr_FR");
}

} // namespace language_switch_test
