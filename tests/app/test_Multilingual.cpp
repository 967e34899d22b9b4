#include "app/core/CCorvaneApp.h"
#include "app/core/CMultilingual.h"

#include "FakePageDocument.h"
#include "MainWindowTesting.h"
#include "SavedProjectTesting.h"
#include "ScratchMounts.h"
#include "ScriptedUser.h"
#include "TestSupport.h"

#include "canvas/CElementTable.h"
#include "canvas/CWorkArea.h"
#include "fw/files/FileFailure.h"
#include "fw/gfx/BmpHeader.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/zip/ZipArchive.h"
#include "project/ProjectTexts.h"
#include "properties/CPropertiesWnd.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace multilingual_test {

// Every row of an area's table names one slot of its area, and together
// the rows fill every slot but the one number never used.
TEST(Multilingual, EveryRowNamesOneSlotOfItsAreaAndTheRowsFillTheTable)
{
    int rows = 0;
    for (int a = 0; a < kTextAreaCount; ++a) {
        const int size = CMultilingual::kAreaSizes[static_cast<size_t>(a)];
        std::vector<bool> seen(static_cast<size_t>(size) + 1);
        for (const CMultilingual::TextRow& row : CMultilingual::Rows(static_cast<TextArea>(a))) {
            ASSERT_GE(row.number, 1) << a;
            ASSERT_LE(row.number, size) << a;
            EXPECT_FALSE(seen[static_cast<size_t>(row.number)]) << "area " << a << " text " << row.number;
            seen[static_cast<size_t>(row.number)] = true;
            ++rows;
        }
    }
    // Output text 63 is not used.
    EXPECT_EQ(rows + 1, CMultilingual::kTextCount);
}

namespace {

bool hasChineseCharacters(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF)
            return true;
        if (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF)
            return true;
    }
    return false;
}

} // namespace

TEST(Multilingual, EverySlotIsFilledInBothLanguages)
{
    const std::array<int, kTextAreaCount> sizes = {20, 36, 66, 56, 468, 321, 262, 44, 51};
    EXPECT_EQ(CMultilingual::kAreaSizes, sizes);
    // Chinese first, then English: the English fill leaves nothing of the
    // Chinese one behind.
    CMultilingual chinese(1), english(1);
    english.SetLanguage(0);
    for (int a = 0; a < kTextAreaCount; ++a) {
        const auto area = static_cast<TextArea>(a);
        for (int n = 1; n <= sizes[static_cast<size_t>(a)]; ++n) {
            const bool unusedNumber = area == TextArea::Output && n == 63;
            EXPECT_EQ(chinese.Text(area, n).isEmpty(), unusedNumber) << "area " << a << " text " << n;
            const bool emptyInEnglish = unusedNumber || area == TextArea::AccessKeys;
            EXPECT_EQ(english.Text(area, n).isEmpty(), emptyInEnglish) << "area " << a << " text " << n;
            EXPECT_FALSE(hasChineseCharacters(english.Text(area, n))) << "area " << a << " text " << n;
        }
    }
}

TEST(Multilingual, TextsKeepTheirExactFormInBothLanguages)
{
    struct Case {
        TextArea area;
        int number;
        const char* english;
        const char* chinese;
    };
    using A = TextArea;
    const Case cases[] = {
        {A::AccessKeys, 1, "", "(&A)"},
        {A::AccessKeys, 7, "", "(&H)"},
        {A::AccessKeys, 20, "", "(&X)"},
        {A::Menus, MenuText::File, "&File", "文件"},
        {A::Menus, MenuText::PromptOutput, "Prompt &Output", "输出(提示)窗口"},
        {A::Menus, MenuText::KeyboardTools, "Key&board Tools", "键盘工具栏"},
        {A::Menus, MenuText::Language, "&Language", "&Language"},
        {A::Menus, MenuText::About, "&About QUOREL Velquin", "关于QUOREL Velquin"},
        {A::Toolbar, ToolbarText::StringStroll, "String Stroll", "滚动字符"},
        {A::Toolbar, ToolbarText::IndexedIcon, "Indexed Icon", "变量图标"},
        {A::Toolbar, ToolbarText::TpkRepeat, "TPK_Repeat", "长按触摸键"},
        {A::Toolbar, ToolbarText::RoundClock, "Round_Clock", "模拟时钟"},
        {A::Toolbar, ToolbarText::DownloadToModule, "Download To Module", "下载"},
        {A::ResourceTree, 6, "Icons", "Icons(图标)"},
        {A::ResourceTree, 7, "Icons", "Icons"},
        {A::ResourceTree, 8, "Icon Pack", "Icon Pack(图标库)"},
        {A::ResourceTree, 16, "ID %d is illegal,The correct ID range is 0 ~ 9999", "ID%d不合法,正确ID范围是0~9999"},
        {A::ResourceTree, 23, "Concel", "取消"},
        {A::ResourceTree, 24, " The specified ID is too large, icon import failed", " 指定ID太大,图标导入失败"},
        {A::ResourceTree, 30, "Import Iocn ID", "导入图标ID"},
        {A::ResourceTree, 48, "Right click for new numberical variables", "右击新建数字变量"},
        {A::Output, 25, "WARNING:Searching for QUOREL Lumio LCD device, please wait a few seconds...",
         "警告:正在搜索QUORELLUMIOLCD设备,请稍等片刻..."},
        {A::Output, 40, "ERROR:%s too small,Replace failed!", "错误:%s 太小，替换失败!"},
        {A::Output, 61, "SUCCESS:Output project image file done", "输出工程镜像文件完成"},
        {A::Output, 63, "", ""},
        {A::Output, 65, "WARNING:ID range( 0 - %d )", "错误:ID范围(0-%d)"},
        {A::Output, 74, "SUCCESS:Display project backuped as ", "成功:显示工程备份为"},
        {A::Output, 75, "WARNING:Target page(%s)does not exist!", "警告:目标页（%s）不存在！"},
        {A::Output, 84, "WARNING:PAGE", "警告：页面"},
        {A::PropertyGrid, 42, "Return \"Status VP\"", "返回\"状态VP\""},
        {A::PropertyGrid, 58, "KB  Mode", "键盘模式"},
        {A::PropertyGrid, 130, "Background", "背景"},
        {A::PropertyGrid, 153, "%d Pixel", "%d 像素"},
        {A::PropertyGrid, 186, "W YYYY-MM-dd HH:mm:ss", "星期 年-月-日 时:分:秒"},
        {A::PropertyGrid, 207, "Long Press ", "长按"},
        {A::PropertyGrid, 250, "Pseudo Icon Rotation", "预合图标旋转"},
        {A::PropertyGrid, 289, "Trangle", "三角形"},
        {A::PropertyGrid, 310, "Border && Background", "边框和底色"},
        {A::PropertyGrid, 314, "Background", "底色"},
        {A::Dialogs, 5, "Warning! Over-sized/multiple Animation on\r\n screen might affect display performance.",
         "警告！动画尺寸过大或过多，可能会影\r\n响显示性能"},
        {A::Dialogs, 60, "Width:", "宽度:"},
        {A::Dialogs, DialogText::Blue, "&Blue", "蓝色"},
        {A::Dialogs, DialogText::Download, "Download ", "下载 "},
        {A::Dialogs, 110, "Verify ", "校验 "},
        {A::Dialogs, 121,
         "A workspace with the specified name already exists at the specified location.\r\n Are you want to "
         "overwrite the exists workspace ?",
         "在指定的位置已经存在具有指定名称的工作空间。\n\r是否要覆盖存在的工作空间?"},
        {A::Dialogs, DialogText::Welcome, "&Welcome", "欢迎"},
        {A::Dialogs, 164, "Height can not be less then 8", "高度不能小于8"},
        {A::Dialogs, DialogText::NewerProgramVersion, "Please use %s V%d.%d or later to open this project",
         "请使用%s V%d.%d及以上的软件版本打开此工程"},
        {A::Dialogs, 210, "Warnning! Image file number must be less than 128", "警告!图像文件编号必须小于128"},
        {A::Dialogs, 217, "ERROR: Output files over 249MByte.", "错误: 输出文件超过249MByte."},
        {A::Dialogs, 218, "ERROR: Output files over 249MByte.", "错误: 输出文件超过249MByte."},
        {A::Dialogs, 219, "Imported pages: %d\nExisted pages: %d\nERROR: Total pages cannot exceed %d",
         "导入的页面数: %d\n存在的页面数: %d\n错误: 总页面数不能超过%d"},
        {A::Dialogs, DialogText::UnknownProjectFileExtension, "Unknown project file extension", "未知的工程文件扩展名"},
        {A::ContextMenus, 25, "New VP(Manual)", "新建VP(手动指定)"},
        {A::ContextMenus, ContextText::MoveToTop, "Move To Top", "置顶"},
        {A::ContextMenus, ContextText::Clear, "Clear", "清空"},
        {A::ContextMenus, ContextText::SetVpValue, "Set VP Value", "设置VP值"},
        {A::Output, OutputText::OutsidePageArea, "WARNING:Outside the page area!", "警告:超出页面区域!"},
        {A::Output, OutputText::IconNumberRange, "WARNING:Icon number range ( 0 - 9999 )", "警告:图标编号范围(0-9999)"},
        {A::Keyboards, 1, "PIP Menu", "PIP菜单"},
        {A::Keyboards, 19, "Keyboard RTC(PIP)", "RTC键盘(PIP)"},
        {A::Keyboards, 20, "VP := Value", "VP := Value"},
        {A::Keyboards, 43, "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))"},
        {A::Keyboards, 44, "VP := Concatenate(VP,Value)", "VP := 连接(VP,Value)"},
        {A::Keyboards, 45, "VP := DelLastChar(VP)", "VP := 删除尾字符(VP)"},
        {A::Keyboards, 48, "Move Cursor Left", "光标左移"},
        {A::Keyboards, 51, "Enter", "Enter"},
    };
    CMultilingual english(0), chinese(1);
    for (const Case& c : cases) {
        EXPECT_EQ(english.Text(c.area, c.number), QString::fromUtf8(c.english)) << int(c.area) << " " << c.number;
        EXPECT_EQ(chinese.Text(c.area, c.number), QString::fromUtf8(c.chinese)) << int(c.area) << " " << c.number;
    }
    EXPECT_EQ(english.AccessKey('K'), "");
    EXPECT_EQ(chinese.AccessKey('K'), "(&K)");
    EXPECT_EQ(chinese.AccessKey('G'), "") << "no menu item uses G";
    EXPECT_TRUE(english.Text(A::Menus, 0).isEmpty());
    EXPECT_TRUE(english.Text(A::Menus, 37).isEmpty());
}

TEST(Multilingual, TheApplicationStartsInChinese)
{
    // No data.bin read yet: the editor settings' default language.
    EXPECT_EQ(theApp.m_Multilingual.Menu(MenuText::File), QString::fromUtf8("文件"));
    EXPECT_EQ(theApp.m_Multilingual.AccessKey('F'), QStringLiteral("(&F)"));
}

TEST(Multilingual, ALanguageOtherThanZeroOrOneChangesNothing)
{
    CMultilingual t(0);
    t.SetLanguage(2);
    EXPECT_EQ(t.Menu(MenuText::File), QStringLiteral("&File"));
    CMultilingual u(-1);
    EXPECT_TRUE(u.Menu(MenuText::File).isEmpty()) << "built empty, never filled";
    u.SetLanguage(7);
    EXPECT_TRUE(u.Toolbar(ToolbarText::All).isEmpty());
}

namespace {

// The text of a call from its opening parenthesis to the matching closing
// one, string literals skipped over; empty when the call is not closed.
QString callArguments(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            for (++i; i < text.size() && text[i] != u'"'; ++i)
                if (text[i] == u'\\')
                    ++i;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return text.mid(open, i - open + 1);
        }
    }
    return {};
}

} // namespace

// The sources of every layer (fw too): no string literal written inside
// the parentheses of a call that prints a line or draws a text holds an
// English word, but for the fixed texts that stay as they are in both
// languages. A literal put into a variable before it is printed is not
// seen here; EveryLineTheCommandsPrintInChineseIsChinese checks lines
// themselves.
TEST(Multilingual, NoLiteralInAPrintOrDrawCallIsEnglish)
{
    const QStringList fixedTexts = {
        "   OK",       // after a compiled page, animation or icon library
        "  ERROR",     // after an icon library that was not compiled
        " Not Exsit",  // after a missing code-page table
    };
    const QRegularExpression call(QStringLiteral("\\b(PrintOutput|printOutput|ReportGaugeNotice|drawText)\\s*\\("));
    const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // A file's name is no text of either language.
    const QRegularExpression fileName(QStringLiteral("^\\w+\\.\\w+$"));
    QStringList found;
    int files = 0;
    for (const char* folder : {"app", "build", "canvas", "dialogs", "fonts", "fw", "page", "project", "properties",
                               "resources", "script", "tree"}) {
        QDirIterator it(testsupport::sourcePath(folder), {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch at = m.next();
                const QString arguments = callArguments(text, at.capturedEnd() - 1);
                for (auto l = literal.globalMatch(arguments); l.hasNext();) {
                    const QString value = l.next().captured(1);
                    if (value.contains(word) && !value.contains(fileName) && !fixedTexts.contains(value))
                        found << QStringLiteral("%1:%2: \"%3\"")
                                     .arg(file.fileName().mid(testsupport::sourcePath(QString()).size()))
                                     .arg(text.left(at.capturedStart()).count(u'\n') + 1)
                                     .arg(value);
                }
            }
        }
    }
    EXPECT_GT(files, 200);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

namespace {

// Three or more English words in a row: a sentence, not a name, a file or
// a fixed text such as "OK".
bool holdsAnEnglishSentence(const QString& line)
{
    static const QRegularExpression sentence(QStringLiteral("[A-Za-z]{2,}(?:[,;:]?\\s+[A-Za-z]{2,}){2,}"));
    return line.contains(sentence);
}

} // namespace

// The sources of every layer: no reason or refusal is
// given as an English literal, neither to a call that records one (an
// archive's error, a failure, a warning) nor to the text a caller gets
// back of why. Each comes from the text table, or from the platform
// layer's texts that it gives its rows to.
TEST(Multilingual, NoReasonIsAnEnglishLiteral)
{
    const QRegularExpression call(
        QStringLiteral("\\b(SetError|setError|AddWarning|fail|refused|damaged)\\s*\\(|\\bsetText\\s*\\((?=\\s*(error|why)\\b)"));
    const QRegularExpression given(QStringLiteral("(\\*error|\\*why|\\*reason|\\berror|\\bwhy|\\breason|m_error|m_strLoadError|\\.error)\\s*=[^=]"));
    const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList found;
    const auto note = [&](const QString& file, const QString& text, qsizetype at, const QString& arguments) {
        for (auto l = literal.globalMatch(arguments); l.hasNext();) {
            const QString value = l.next().captured(1);
            if (holdsAnEnglishSentence(value))
                found << QStringLiteral("%1:%2: \"%3\"").arg(file).arg(text.left(at).count(u'\n') + 1).arg(value);
        }
    };
    for (const char* folder : {"app", "build", "canvas", "dialogs", "fonts", "fw", "page", "project", "properties",
                               "resources", "script", "tree"}) {
        QDirIterator it(testsupport::sourcePath(folder), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString name = file.fileName().mid(testsupport::sourcePath(QString()).size());
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch at = m.next();
                const qsizetype open = text.indexOf(u'(', at.capturedStart());
                note(name, text, at.capturedStart(), callArguments(text, open));
            }
            for (auto m = given.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch at = m.next();
                const qsizetype end = text.indexOf(u';', at.capturedEnd());
                note(name, text, at.capturedStart(), text.mid(at.capturedEnd(), end - at.capturedEnd()));
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The lines themselves: in the Chinese interface, a new project is made,
// a page whose elements hold what the compile warns of (a VP off its
// area's step and one in no area, an icon its source does not hold, two
// overlapping touch keys) is compiled, and the grids refuse what they do
// not take (a position, an ID, an icon number, a preview value) and warn
// of typed VPs outside the areas and of a target page the project lacks.
// No line printed holds an English sentence. (The failures of the file,
// archive and picture layers are met below.)
TEST(Multilingual, EveryLineTheCommandsPrintInChineseIsChinese)
{
    CommandsFixture f;
    theApp.m_editorState.m_nLanguage = 1;
    theApp.m_Multilingual.SetLanguage(1);
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
    const auto programFolder = qScopeGuard([] { fw::SetProgramFolder(QString()); });
    ASSERT_TRUE(newProjectWithoutOpenPages(*frame, user, f.work));
    CProjectManager& p = openProject();
    p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-12");
    EditorStateData& settings = theApp.m_editorState;
    settings.m_bSaveBeforeCompile = 0;
    settings.m_bRememberSaveChoice = 0;
    settings.m_bOpenOutputFolder = 0;
    settings.m_bOutputImageFile = 0;
    QImage dot(20, 20, QImage::Format_RGB32);
    dot.fill(Qt::yellow);
    ASSERT_TRUE(dot.save(f.work + "/dot.bmp", "BMP"));
    ASSERT_EQ(p.AddIcon(f.work + "/dot.bmp"), 0);

    CWorkArea area;
    area.ResetPage();
    area.m_strPageName = "PG0000";
    const auto add = [&area](int kind, int id, CRect rect) -> CPageElement& {
        auto* e = new CPageElement;
        e->m_elementType = kind;
        e->m_elementID = id;
        e->m_rect = rect;
        CElementTable::ApplyCreationDefaults(*e, kind);
        area.m_elementTable.GetElementList().append(e);
        return *e;
    };
    CPageElement& decimal = add(kTypeDecimalIcon, 1, CRect(10, 10, 60, 30));
    decimal.m_strAddressType = "VP_N16";
    decimal.m_strAddress = "0x080003";
    decimal.m_strIcon = "DI0000";
    add(kTypeNumberVariable, 2, CRect(10, 40, 90, 60)).m_strAddress = "0x999998";
    CPageElement& icon = add(kTypeStaticIcon, 3, CRect(10, 70, 30, 90));
    icon.m_strIconLibrary = "None";
    icon.m_strIcon = "LDI0000";
    add(kTypeTouchKey, 4, CRect(200, 10, 260, 50));
    add(kTypeTouchKey, 5, CRect(230, 30, 290, 70));
    FakePageDocument page("PG0000", &area);
    ASSERT_TRUE(p.SavePageDocument(page));
    area.ResetPage();

    // F7.
    frame->Router().Route(33058);
    const QStringList compiled = CommandsFixture::outputLines(*frame);

    // The grids, each refusing or warning once.
    CPropertiesWnd* pane = frame->m_wndProperties;
    pane->m_recordUndo = [](CPageElement*) {};
    const auto commit = [pane](int kind, CPageElement& e, std::initializer_list<int> path, const QVariant& value) {
        pane->ShowElementProperties(kind, &e);
        CMFCPropertyGridProperty* cell = cellAt(pane->GridOfKind(kind), path);
        ASSERT_NE(cell, nullptr);
        pane->GridOfKind(kind)->CommitValue(cell, value);
    };
    CPageElement text;
    text.m_elementType = kTypeStaticString;
    text.m_rect = CRect(10, 10, 110, 40);
    commit(kTypeStaticString, text, {0, 2}, 5000);
    commit(kTypeStaticString, text, {0, 1}, 9999);
    CPageElement picked;
    picked.m_elementType = kTypeStaticIcon;
    picked.m_strIcon = "None";
    picked.m_strIconLibrary = "ICO000";
    commit(kTypeStaticIcon, picked, {2, 1}, QStringLiteral("99999"));
    CPageElement preview;
    preview.m_elementType = kTypeDecimalIcon;
    preview.m_strAddressType = "VP_N16";
    commit(kTypeDecimalIcon, preview, {6, 0}, QStringLiteral("12a"));
    CPageElement number;
    number.m_elementType = kTypeNumberVariable;
    number.m_strAddressType = "VP_N16";
    commit(kTypeNumberVariable, number, {3, 1}, QStringLiteral("0x999990"));
    commit(kTypeNumberVariable, number, {3, 1}, QStringLiteral("0x080005"));
    CPageElement key;
    key.m_elementType = kTypeTouchKey;
    key.m_strTarget = "PG0099";
    pane->ShowElementProperties(kTypeTouchKey, &key);
    pane->m_recordUndo = nullptr;

    const QStringList lines = CommandsFixture::outputLines(*frame);
    // Each command printed what it prints.
    for (const char* expected : {"> 编译中...", "> 成功:编译完成", "> 警告:值太大", "> 错误:ID范围(0-127)",
                                 "> 警告:图标编号范围(0-9999)"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
    for (const char* begins : {"> 警告:页面0,十进位图标 1:VP 0x080003", "> 警告:页面0,数字 2:VP 0x999998",
                               "> 警告:页面0,静态图标 3:图标LDI0000", "> 警告：页面", "> 警告:预览值12a",
                               "> 警告:VP 0x999990", "> 警告:VP 0x080005", "> 警告:目标页（PG0099）"})
        EXPECT_TRUE(hasLineStartingWith(lines, QString::fromUtf8(begins))) << begins;
    EXPECT_GT(lines.size(), compiled.size());
    QStringList english;
    for (const QString& line : lines)
        if (holdsAnEnglishSentence(line))
            english << line;
    EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString() << "\n\nall lines:\n"
                                   << lines.join('\n').toStdString();
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
}

namespace {

// The numbered markers of a text, sorted: "%1%2".
QString numberedMarkers(const QString& text)
{
    QStringList found;
    for (qsizetype at = text.indexOf(u'%'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'%', at + 1))
        if (text[at + 1] >= u'1' && text[at + 1] <= u'9')
            found << text.mid(at, 2);
    found.sort();
    found.removeDuplicates();
    return found.join(QString());
}

} // namespace

// The reasons of failed file operations and of damaged files, and every
// text of the platform layer: a row in both languages with the same
// values, the layer's rows with the English the layer itself gives, and
// no Chinese text that holds an English sentence.
TEST(Multilingual, EveryReasonRowHoldsTheSameValuesInBothLanguages)
{
    CMultilingual english(0), chinese(1);
    // Where the languages differ on purpose: the Chinese text of another
    // system reason adds its number, and that of the parser's reasons
    // leaves out the parser's own English text.
    const std::map<int, std::pair<QString, QString>> apart = {
        {OutputText::SystemOtherError, {"%2", "%1%2"}},
        {CMultilingual::LayerTextRow(fw::LayerText::XmlNotWellFormed), {"%1", ""}},
        {CMultilingual::LayerTextRow(fw::LayerText::XmlEndsEarly), {"%1", ""}},
        {CMultilingual::LayerTextRow(fw::LayerText::XmlUnexpectedElement), {"%1", ""}},
    };
    const int last = CMultilingual::kAreaSizes[static_cast<size_t>(TextArea::Output)];
    ASSERT_EQ(last, CMultilingual::LayerTextRow(static_cast<fw::LayerText>(fw::kLayerTextCount - 1)));
    for (int n = OutputText::SystemNoSpace; n <= last; ++n) {
        SCOPED_TRACE(n);
        const QString en = english.Output(n), zh = chinese.Output(n);
        ASSERT_FALSE(en.isEmpty());
        ASSERT_FALSE(zh.isEmpty());
        if (const auto it = apart.find(n); it != apart.end())
            EXPECT_EQ(std::make_pair(numberedMarkers(en), numberedMarkers(zh)), it->second);
        else
            EXPECT_EQ(numberedMarkers(en), numberedMarkers(zh)) << en.toStdString() << " / " << zh.toStdString();
        EXPECT_FALSE(en.contains(QRegularExpression("%[sd]"))) << "numbered markers only: " << en.toStdString();
        EXPECT_FALSE(holdsAnEnglishSentence(zh)) << zh.toStdString();
        EXPECT_FALSE(hasChineseCharacters(en)) << en.toStdString();
    }
    for (int i = 0; i < fw::kLayerTextCount; ++i) {
        const auto text = static_cast<fw::LayerText>(i);
        EXPECT_EQ(english.Output(CMultilingual::LayerTextRow(text)), QString::fromUtf8(fw::LayerTextEnglish(text))) << i;
    }
}

// The system's reasons a user meets have rows, English as the system says
// them; any other is named with its number and the system's own text. The
// platform layer's texts and its system reasons come from the table of the
// application object.
TEST(Multilingual, TheSystemsReasonsAreSaidInTheLanguageInForce)
{
    const int errors[] = {ENOSPC, EACCES, EPERM, EROFS, ENOENT, ENOTDIR, EISDIR, EEXIST, ENOTEMPTY, EBUSY,
                          ETXTBSY, EIO, EDQUOT, ENAMETOOLONG, ELOOP, EXDEV, EMFILE, ENFILE, ENOMEM};
    const auto english = qScopeGuard([] {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    });
    theApp.m_Multilingual.SetLanguage(0);
    QStringList said;
    for (int error : errors) {
        EXPECT_EQ(FailureReasonText(error), QString::fromLocal8Bit(std::strerror(error))) << error;
        EXPECT_EQ(fw::SystemReasonText(error), FailureReasonText(error)) << error;
    }
    EXPECT_EQ(FailureReasonText(EOPNOTSUPP), QString::fromLocal8Bit(std::strerror(EOPNOTSUPP)));
    EXPECT_EQ(fw::TextOf(fw::LayerText::CannotWrite, {"/p/a", FailureReasonText(EROFS)}),
              "Cannot write /p/a: Read-only file system");

    theApp.m_Multilingual.SetLanguage(1);
    for (int error : errors) {
        const QString text = FailureReasonText(error);
        EXPECT_TRUE(hasChineseCharacters(text)) << error << " " << text.toStdString();
        EXPECT_EQ(fw::SystemReasonText(error), text) << error;
        EXPECT_FALSE(said.contains(text)) << "each its own: " << text.toStdString();
        said << text;
    }
    EXPECT_EQ(FailureReasonText(ENOSPC), QString::fromUtf8("设备上没有剩余空间"));
    EXPECT_EQ(FailureReasonText(EROFS), QString::fromUtf8("只读文件系统"));
    EXPECT_EQ(FailureReasonText(EACCES), QString::fromUtf8("没有访问权限"));
    EXPECT_EQ(FailureReasonText(EOPNOTSUPP), QString::fromUtf8("系统错误") + QString::number(EOPNOTSUPP) + ":" +
                                                 QString::fromLocal8Bit(std::strerror(EOPNOTSUPP)));
    EXPECT_EQ(FailureReasonText(fw::kReasonSymbolicLink), QString::fromUtf8("它是符号链接"));
    EXPECT_EQ(fw::TextOf(fw::LayerText::CannotWrite, {"/p/a", FailureReasonText(EROFS)}),
              QString::fromUtf8("无法写入/p/a:只读文件系统"));
    EXPECT_EQ(fw::gfx::ReadBmpHeader(QByteArray("BM")).Refusal("/p/a.bmp"),
              QString::fromUtf8("\"/p/a.bmp\"无法载入:它在其文件头之内就结束了"));
}

namespace {

// What a failure met in the Chinese interface showed the user.
struct Shown {
    QStringList lines;
    QStringList boxes;
};

// A saved project "Demo", made and closed in the Chinese interface, and the
// main window it was made in; on a small disk of the test's own where the
// failure needs one, else in a folder of the test's.
struct ChineseFixture {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    std::optional<testsupport::ScratchTmpfs> disk;
    const QString location = f.dir.path() + "disk/";
    const QString saved = location + "Demo";

    explicit ChineseFixture(bool onDisk)
    {
        if (onDisk)
            disk.emplace(location, "8m");
        else
            QDir().mkpath(location);
        theApp.m_editorState.m_nLanguage = 1;
        theApp.m_Multilingual.SetLanguage(1);
        fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
        // Folders that cannot be deleted at a close are left.
        user.onBox = [](const fw::DialogRequest& d) { return (d.type & 0xF) == MB_OKCANCEL ? IDCANCEL : 0; };
    }
    ~ChineseFixture()
    {
        if (disk) {
            disk->setReadOnly(false);
            disk->unfill();
        }
        if (openProject().m_bLoaded)
            frame->CloseProjectNoSave();
        fw::SetProgramFolder(QString());
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }

    // The project made and closed again.
    void make() { ASSERT_NO_FATAL_FAILURE(savedproject::MakeSavedProject(*frame, user, location)); }
    void open() { ASSERT_NO_FATAL_FAILURE(savedproject::OpenSavedProject(*frame, user, saved)); }
    // Made and opened again.
    void reopened()
    {
        ASSERT_NO_FATAL_FAILURE(make());
        ASSERT_NO_FATAL_FAILURE(open());
    }
    // The same with a page added since the open.
    void openChanged()
    {
        ASSERT_NO_FATAL_FAILURE(reopened());
        ASSERT_NO_FATAL_FAILURE(savedproject::AddPage(*frame));
    }
    // Reopened with no page window open, and the file of its first page.
    QString reopenedWithoutPageWindows()
    {
        reopened();
        openProject().ClosePageDocuments();
        settle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return openProject().GetPagesDir() + "PG0000";
    }
    // Page > Import of the package, watched.
    void importPage(const QString& package)
    {
        frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_PAGES_ROOT));
        user.openPaths = {package};
        watch();
        frame->m_wndFileView->OnImportPage();
    }
    // From here on, what the user is shown.
    void watch()
    {
        frame->ClearOutput();
        user.log.clear();
    }
    Shown shown()
    {
        Shown s;
        s.lines = CommandsFixture::outputLines(*frame);
        for (const QString& entry : user.log)
            if (entry.startsWith("box:"))
                s.boxes << entry.mid(4);
        return s;
    }
    QString workingCopy() const { return location + openProject().m_strWorkFolderName; }
    // The first node of a tree root.
    QTreeWidgetItem* node(int root) const { return frame->m_wndFileView->Root(root)->child(0); }
};

// A bitmap of 20 x 20 pixels, and the same cut before its last row.
QByteArray wholeBitmap()
{
    QImage dot(20, 20, QImage::Format_RGB32);
    dot.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "BMP");
    return bytes;
}
QByteArray cutBitmap() { return wholeBitmap().chopped(7); }

struct LowerLayerFailure {
    const char* what;
    // Sets the failure up and meets it through a command; GTEST_SKIP where
    // the failure cannot be made here.
    std::function<void(ChineseFixture&)> meet;
    // What the user must be told of it, in Chinese.
    const char* says;
    // Met on a disk of the test's own, which only root can mount.
    bool onDisk = false;
};

const LowerLayerFailure kLowerLayerFailures[] = {
    {"a save on a read-only file system",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.openChanged());
         ASSERT_TRUE(t.disk->setReadOnly(true));
         t.watch();
         t.frame->Router().Route(32945);
     },
     "只读文件系统", true},
    {"a save on a full disk",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.openChanged());
         ASSERT_TRUE(t.disk->leaveFree(0));
         t.watch();
         t.frame->Router().Route(32945);
     },
     "设备上没有剩余空间", true},
    {"Save As onto a full disk",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.openChanged());
         ASSERT_TRUE(t.disk->leaveFree(0));
         t.user.savePaths = {t.location + "Copy.vz9"};
         t.watch();
         t.frame->Router().Route(32793);
     },
     "设备上没有剩余空间", true},
    {"a close with Yes on a read-only file system",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.openChanged());
         ASSERT_TRUE(t.disk->setReadOnly(true));
         t.user.saveAnswer = IDYES;
         t.watch();
         t.frame->Router().Route(33191);
     },
     "只读文件系统", true},
    {"an open and a save of read-only files in read-only folders",
     [](ChineseFixture& t) {
         testsupport::Unprivileged rights(QStringList{t.f.dir.path(), t.location, t.f.config.path(), t.f.user});
         if (!testsupport::Unprivileged::BitsBind())
             GTEST_SKIP() << "the rights of root cannot be dropped here";
         ASSERT_NO_FATAL_FAILURE(t.make());
         savedproject::SetTreeModes(t.saved, 0444, 0555);
         t.watch();
         ASSERT_NO_FATAL_FAILURE(t.open());
         ASSERT_NO_FATAL_FAILURE(savedproject::AddPage(*t.frame));
         t.frame->Router().Route(32945);
         savedproject::SetTreeModes(t.saved, 0644, 0755);
     },
     "没有访问权限"},
    {"an open on a read-only file system",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.make());
         ASSERT_TRUE(t.disk->setReadOnly(true));
         t.watch();
         t.user.openPaths = {t.saved + "/Demo.vz9"};
         t.frame->Router().Route(32792);
     },
     "只读文件系统", true},
    {"an open on a full disk",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.make());
         ASSERT_TRUE(testsupport::writeFile(t.saved + "/Resource/Background Images/DP0000.bmp",
                                            QByteArray(256 * 1024, 'b')));
         ASSERT_TRUE(t.disk->leaveFree(64 * 1024));
         t.watch();
         t.user.openPaths = {t.saved + "/Demo.vz9"};
         t.frame->Router().Route(32792);
     },
     "设备上没有剩余空间", true},
    {"a close whose working copy cannot be deleted",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.reopened());
         ASSERT_TRUE(t.disk->setReadOnly(true));
         t.watch();
         t.frame->Router().Route(33191);
     },
     "只读文件系统", true},
    {"a damaged project file opened",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.make());
         const QString file = t.saved + "/Demo.vz9";
         const QByteArray whole = testsupport::readFile(file);
         ASSERT_TRUE(testsupport::writeFile(file, whole.left(whole.size() / 2)));
         t.watch();
         t.user.openPaths = {file};
         t.frame->Router().Route(32792);
     },
     "不可能正确"},
    {"a damaged page opened from the tree",
     [](ChineseFixture& t) {
         const QString page = t.reopenedWithoutPageWindows();
         ASSERT_FALSE(testing::Test::HasFatalFailure());
         const QByteArray whole = testsupport::readFile(page);
         ASSERT_TRUE(testsupport::writeFile(page, whole.left(whole.size() / 2)));
         t.watch();
         t.frame->m_wndFileView->OnDoubleClick(t.node(NODE_PAGES_ROOT));
     },
     "已损坏"},
    {"an unreadable page opened from the tree",
     [](ChineseFixture& t) {
         const QString page = t.reopenedWithoutPageWindows();
         ASSERT_FALSE(testing::Test::HasFatalFailure());
         testsupport::Unprivileged rights(QStringList{t.f.dir.path(), t.location, t.workingCopy()});
         if (!testsupport::Unprivileged::BitsBind())
             GTEST_SKIP() << "the rights of root cannot be dropped here";
         rights.regain();
         ::chmod(QFile::encodeName(page).constData(), 0);
         rights.drop();
         t.watch();
         t.frame->m_wndFileView->OnDoubleClick(t.node(NODE_PAGES_ROOT));
         rights.regain();
         ::chmod(QFile::encodeName(page).constData(), 0644);
     },
     "没有访问权限"},
    {"a page package that is no archive imported",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.reopened());
         const QString package = t.f.work + "broken.kbd";
         ASSERT_TRUE(testsupport::writeFile(package, "PK\x03\x04 not a whole archive"));
         t.importPage(package);
     },
     "不是可以读取的ZIP压缩包"},
    {"a page package whose page document is damaged imported",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.reopened());
         const QString package = t.f.work + "damaged.kbd";
         fw::ZipWriter zip;
         ASSERT_TRUE(zip.Create(package));
         ASSERT_TRUE(zip.AddBytes("<resource><page>", "page.xml"));
         ASSERT_TRUE(zip.Commit());
         t.importPage(package);
     },
     "XML文档提前结束"},
    {"a damaged icon library imported",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.reopened());
         const QString library = t.f.work + "broken.Licon";
         // Five records claimed, none there.
         ASSERT_TRUE(testsupport::writeFile(library, QByteArray("\x05\x00\x01", 3)));
         // A model that takes icon libraries.
         openProject().m_config.m_strDeviceModel = QStringLiteral("LM800x480-12");
         t.frame->m_wndFileView->RebuildIconLibraryBranch(openProject().m_config.m_strDeviceModel);
         ASSERT_NE(t.frame->m_wndFileView->Root(NODE_ICONLIB_ROOT), nullptr);
         t.frame->m_wndFileView->Tree()->setCurrentItem(t.frame->m_wndFileView->Root(NODE_ICONLIB_ROOT));
         t.user.openPaths = {library};
         t.watch();
         t.frame->m_wndFileView->OnImportIconLibrary();
     },
     "第1条记录(共5条)不完整"},
    {"a damaged tree file opened",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.make());
         ASSERT_TRUE(testsupport::writeFile(t.saved + "/Demo.xml", "<?xml version=\"1.0\"?>\n<root><project"));
         t.watch();
         ASSERT_NO_FATAL_FAILURE(t.open());
     },
     "XML文档提前结束"},
    {"a picture cut in its pixels imported as an icon and as a page picture",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.reopened());
         ASSERT_TRUE(testsupport::writeFile(t.f.work + "cut.bmp", cutBitmap()));
         t.watch();
         for (int root : {NODE_ICONS_ROOT, NODE_BACKGROUNDS_ROOT}) {
             ASSERT_NE(t.frame->m_wndFileView->Root(root), nullptr) << root;
             t.frame->m_wndFileView->Tree()->setCurrentItem(t.frame->m_wndFileView->Root(root));
             t.user.openFileLists = {{t.f.work + "cut.bmp"}};
             if (root == NODE_ICONS_ROOT)
                 t.frame->m_wndFileView->OnImportIcon();
             else
                 t.frame->m_wndFileView->OnImportBkgImage();
         }
         EXPECT_TRUE(openProject().m_iconTable.GetEntryFileNameById(0).isEmpty()) << "nothing taken";
     },
     "像素的最后一行之前结束"},
    {"a picture cut in its pixels compiled",
     [](ChineseFixture& t) {
         ASSERT_NO_FATAL_FAILURE(t.reopened());
         CProjectManager& p = openProject();
         EditorStateData& settings = theApp.m_editorState;
         settings.m_bSaveBeforeCompile = 0;
         settings.m_bRememberSaveChoice = 0;
         settings.m_bOpenOutputFolder = 0;
         settings.m_bOutputImageFile = 0;
         ASSERT_TRUE(testsupport::writeFile(t.f.work + "dot.bmp", wholeBitmap()));
         ASSERT_EQ(p.AddIcon(t.f.work + "dot.bmp"), 0);
         const QStringList icons = QDir(p.GetIconsDir()).entryList({"DI0000*.bmp"});
         ASSERT_EQ(icons.size(), 1);
         ASSERT_TRUE(testsupport::writeFile(p.GetIconsDir() + icons.first(), cutBitmap()));
         t.watch();
         t.frame->Router().Route(33058);
     },
     "像素的最后一行之前结束"},
};

void PrintTo(const LowerLayerFailure& failure, std::ostream* out) { *out << failure.what; }

class LowerLayerFailuresInChinese : public testing::TestWithParam<LowerLayerFailure> {};

} // namespace

// In the Chinese interface, each failure of the file, archive and picture
// layers that a user can meet: saves, Save As, a close and opens on a
// read-only file system, a full disk and read-only files; a damaged
// project file; a damaged and an unreadable page opened from the tree; a
// page package and an icon library that are damaged; a picture cut in its
// pixels compiled. The user is told the reason in Chinese, and no line or
// message box holds an English sentence.
TEST_P(LowerLayerFailuresInChinese, EveryLineAndBoxIsChinese)
{
    const LowerLayerFailure& failure = GetParam();
    ChineseFixture t(failure.onDisk);
    if (t.disk && !t.disk->mounted())
        GTEST_SKIP() << t.disk->why;
    ASSERT_NO_FATAL_FAILURE(failure.meet(t));
    if (IsSkipped())
        return;
    const Shown shown = t.shown();
    const QString all = "lines:\n" + shown.lines.join('\n') + "\nboxes:\n" + shown.boxes.join("\n--\n");
    EXPECT_TRUE(all.contains(QString::fromUtf8(failure.says))) << all.toStdString();
    QStringList english;
    for (const QString& text : shown.lines + shown.boxes)
        for (const QString& line : text.split('\n'))
            if (holdsAnEnglishSentence(line))
                english << line;
    EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString() << "\n\n" << all.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, LowerLayerFailuresInChinese, testing::ValuesIn(kLowerLayerFailures),
                         [](const auto& info) { return savedproject::RowName(info); });

} // namespace multilingual_test
