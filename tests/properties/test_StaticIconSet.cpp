// The Static Icon's property set on the model, in both languages: the
// switch between the project's icons and a library, the naming of typed
// numbers, transparency picked, automatic and read from a marked picture,
// the element sized to its icon, the literal "None" stored, and a library
// icon chosen through the set compiled with its number and library.
#include "IconSetTesting.h"

#include "build/CPageRecordBuilder.h"
#include "project/BitmapKeyMark.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/IconCells.h"

#include <QFile>

namespace static_icon_set_test {

using settest::Texts;

namespace {

// The value goes to the pane as the type whose rows are laid out and into the element's own type
// field, so both have to agree.
constexpr int kStaticIcon = 106;

// Row addresses are pairs counted from zero: the section, then the row inside it. {1, 0} is the
// first row of Style, {3, 1} the second of Properties Control. Adding or moving a row in the set
// shifts these pairs, as well as the pairs written out directly in the tests.
#define TRANSPARENT_ROW {1, 0}
#define COLOUR_ROW {1, 1}
#define LIBRARY_ROW {2, 0}
// This row and the next carry the same label, Icon. The chooser serves a library and the list
// serves the project's own icons, so the tests expect one of them visible and the other hidden.
#define CHOOSER_ROW {2, 1}
#define LIST_ROW {2, 2}
#define ICON_PACK_VP_ROW {3, 1}

class StaticIconSet : public settest::IconSetTest {
protected:
    // The base fixture is set up first, then the element starts with no icon and a 10 by 10
    // rectangle at (100, 100). The test icons have other sizes, so a resize shows up in the
    // rectangle.
    void SetUp() override
    {
        settest::IconSetTest::SetUp();
        icon.m_elementType = kStaticIcon;
        icon.m_rect = CRect(100, 100, 110, 110);
        icon.m_strIcon = QStringLiteral("None");
        icon.m_strIconLibrary = QStringLiteral("None");
    }
    // The pane gets the address of the fixture's element, so commits land in its fields. After a
    // test writes those fields directly, it calls this again to make the rows load them.
    void show() { thePane().ShowElementProperties(kStaticIcon, &icon); }
    // An icon of the table renumbered to `id`.
    QString iconNumbered(int id, QSize size, QRgb fill = qRgb(0, 0, 200))
    {
        // The icon is added under a number the table picks and then moved to the requested one. A
        // negative result from SetImageId counts as failure. The name is looked up again by the
        // new number, not taken from addIcon.
        CImagesTable& table = theApp.m_projectManager.m_iconTable;
        const QString name = addIcon(size, fill, "n");
        EXPECT_GE(table.SetImageId(table.GetEntryId(name), id), 0);
        return table.GetEntryNameById(id);
    }
    CPageElement icon;
};

// The text is UTF-8, so callers convert it with QString::fromUtf8; fromLatin1 would turn the three
// bytes into three characters.
const char* noneIn(int language) { return language ? "\xE6\x97\xA0" : "None"; }

} // namespace

TEST_F(StaticIconSet, TheGridInBothLanguages)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        // The pane is dropped after the language changes, so the rows compared below are built in
        // that language.
        pane.reset();
        const QStringList rows = layout(kStaticIcon, false);
        // Section titles stand unindented, rows are indented as "label = value", and a row's
        // options follow in brackets. The transparency options come in a different order in the
        // two languages: False is first in English, while True is first in Chinese. An option's
        // index therefore has no common meaning, and the tests commit texts instead.
        const QStringList expected =
            language == 0
                ? QStringList{"General",           "  Name = Static Icon", "  ID = 0",
                              "  X = 0",           "  Y = 0",             "  Width = 0",
                              "  Height = 0",      "Style",               "  Transparent = False [True|False|True(Auto)]",
                              "  Transparent Color = 255, 255, 255",      "Content",
                              "  Resources = None [Icons]",               "  Icon = None",
                              "  Icon = None [None]",                     "Properties Control",
                              "  Enable VP = None [None]",                "  Icon Pack VP = None [None]",
                              "  ICON VP = None [None]",                  "  Transparent Color VP = None [None]",
                              "  Transparent VP = None [None]"}
                : QStringList{"一般",         "  名称 = 静态图标", "  ID = 0",
                              "  X = 0",      "  Y = 0",           "  宽度 = 0",
                              "  高度 = 0",   "风格",              "  透明 = False [是|否|自动]",
                              "  透明色 = 255, 255, 255",          "内容",
                              "  资源 = None [Icons]",             "  图标 = 无",
                              "  图标 = None [None]",              "属性控制",
                              "  使能VP = None [None]",            "  Icon Pack VP = None [None]",
                              "  图标VP = None [None]",            "  透明色VP = None [None]",
                              "  透明VP = None [None]"};
        EXPECT_EQ(rows, expected) << language;
    }
    // {0, 1} is the ID row.
    EXPECT_EQ(at(kStaticIcon, {0, 1})->GetSpinMax(), 127);
    // {0, 4} is the Width row. It takes no input and has no spin, because the width follows the
    // chosen icon.
    EXPECT_FALSE(enabled(kStaticIcon, {0, 4}));
    EXPECT_FALSE(at(kStaticIcon, {0, 4})->HasSpin());
}

TEST_F(StaticIconSet, TheLibraryRowSwitchesBetweenTheProjectsIconsAndALibrary)
{
    const QString own = addIcon(QSize(8, 6), qRgb(0, 0, 255), "own");
    const QString library = addLibrary({5}, QSize(12, 10));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        // Both fields are set again for the second language, since the first round leaves them
        // changed.
        icon.m_strIconLibrary = QStringLiteral("None");
        icon.m_strIcon = own;
        show();
        EXPECT_TRUE(visible(kStaticIcon, LIBRARY_ROW));
        // A stored library of "None" means the project's own icons, which the row shows as
        // "Icons".
        EXPECT_EQ(shown(kStaticIcon, LIBRARY_ROW), "Icons");
        // The parentheses around the list are needed: the preprocessor splits macro arguments at
        // commas inside braces, but not at commas inside parentheses.
        EXPECT_EQ(at(kStaticIcon, LIBRARY_ROW)->GetOptions(), (QStringList{"Icons", library}));
        EXPECT_TRUE(visible(kStaticIcon, LIST_ROW));
        EXPECT_FALSE(visible(kStaticIcon, CHOOSER_ROW));
        EXPECT_EQ(shown(kStaticIcon, LIST_ROW), own);
        EXPECT_EQ(at(kStaticIcon, LIST_ROW)->GetOptions(), (QStringList{QString::fromUtf8(noneIn(language)), own}));

        // Counting starts here. The switch to the library, the icon choice and the switch back
        // make one undo entry apiece, three in total, although the first switch changes both the
        // library and the icon.
        undo.clear();
        commit(kStaticIcon, LIBRARY_ROW, library);
        EXPECT_EQ(icon.m_strIconLibrary, library);
        EXPECT_EQ(icon.m_strIcon, "None") << "the project's icon is no icon of the library";
        EXPECT_FALSE(visible(kStaticIcon, LIST_ROW));
        EXPECT_TRUE(visible(kStaticIcon, CHOOSER_ROW));
        auto* chooser = dynamic_cast<CDlgPropertyGrid*>(at(kStaticIcon, CHOOSER_ROW));
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->GetLibraryName(), library);
        EXPECT_EQ(thePane().m_pIconChooser, chooser);
        EXPECT_EQ(undo.size(), 1u);

        commit(kStaticIcon, CHOOSER_ROW, QStringLiteral("LDI0005"));
        EXPECT_EQ(icon.m_strIcon, "LDI0005");
        EXPECT_EQ(icon.m_strFirstIcon, "LDI0005");
        // The top left corner stays and the 12 by 10 library icon sets the far edges: 100 + 12 =
        // 112 and 100 + 10 = 110.
        EXPECT_EQ(icon.m_rect, CRect(100, 100, 112, 110));

        commit(kStaticIcon, LIBRARY_ROW, QStringLiteral("Icons"));
        EXPECT_EQ(icon.m_strIconLibrary, "None");
        EXPECT_TRUE(visible(kStaticIcon, LIST_ROW));
        EXPECT_FALSE(visible(kStaticIcon, CHOOSER_ROW));
        EXPECT_FALSE(at(kStaticIcon, LIST_ROW)->IsAllowEdit());
        EXPECT_EQ(undo.size(), 3u);
    }
    // A model without libraries: no library row, no Icon Pack VP, and a
    // chosen icon stores no library.
    setModel(settest::kNoLibraryModel);
    icon.m_strIconLibrary = library;
    show();
    EXPECT_FALSE(visible(kStaticIcon, LIBRARY_ROW));
    EXPECT_FALSE(visible(kStaticIcon, CHOOSER_ROW));
    EXPECT_FALSE(visible(kStaticIcon, ICON_PACK_VP_ROW));
    EXPECT_TRUE(visible(kStaticIcon, LIST_ROW));
    commit(kStaticIcon, LIST_ROW, own);
    EXPECT_EQ(icon.m_strIconLibrary, "None");
    EXPECT_EQ(icon.m_strIcon, own);
    // The project's icon is 8 by 6, hence 108 and 106.
    EXPECT_EQ(icon.m_rect, CRect(100, 100, 108, 106));
}

TEST_F(StaticIconSet, ATypedNumberNamesTheIconOfTheLibraryInUse)
{
    const QString own = iconNumbered(12, QSize(7, 7));
    const QString library = addLibrary({12}, QSize(9, 9));
    // An empty stored name marks a refused entry, where the icon keeps the "None" set before the
    // commit. An accepted number is padded to four digits behind the prefix, so 12 becomes DI0012
    // among the project's icons and LDI0012 in a library.
    struct Case {
        QString library;
        const char* typed;
        QString stored;
        bool warned;
    } cases[] = {
        {"ICO000", "12", "DI0012", false}, // the project's icons taken as a library
        {library, "12", "LDI0012", false},
        {library, "12345", "", true},      // refused: the element keeps its icon
        {"None", "12", "None", false},     // typed digits of no icon are no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        icon.m_strIconLibrary = c.library;
        icon.m_strIcon = QStringLiteral("None");
        show();
        // Messages are cleared after the load, so those found below come from the commit.
        lines.clear();
        // Without a library the visible icon row is the list, row 2; with one it is the chooser,
        // row 1.
        const int row = c.library == QLatin1String("None") ? 2 : 1;
        commit(kStaticIcon, {2, row}, QString::fromLatin1(c.typed));
        EXPECT_EQ(icon.m_strIcon, c.stored.isEmpty() ? QStringLiteral("None") : c.stored);
        EXPECT_EQ(lines.isEmpty(), !c.warned);
    }
}

TEST_F(StaticIconSet, TransparencyPickedFoundInTheCornersOrReadFromTheMark)
{
    // The picture is blue with red corners, so the automatic colour can be told apart from the
    // fill.
    const QString cornered = addIcon(QSize(10, 8), qRgb(0, 0, 255), "corners", qRgb(255, 0, 0));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        icon.m_strIcon = cornered;
        icon.m_bTransBkg = 0;
        icon.m_wVPMode = 0;
        icon.m_BkgColor = 0xFFFFFF;
        show();
        commit(kStaticIcon, TRANSPARENT_ROW, Texts{"True(Auto)", "自动"}.In(language));
        // Transparency on is stored as -1, not 1. The mode field set to 1 is what marks the
        // automatic choice.
        EXPECT_EQ(icon.m_bTransBkg, -1);
        EXPECT_EQ(icon.m_wVPMode, 1);
        // The element keeps its colour with red in the low byte, the reverse of QRgb. Red is
        // therefore 0x0000FF here and is shown as 255, 0, 0.
        EXPECT_EQ(icon.m_BkgColor, 0x0000FFu) << "the corners' red";
        EXPECT_EQ(shown(kStaticIcon, COLOUR_ROW), "255, 0, 0");
        commit(kStaticIcon, TRANSPARENT_ROW, Texts{"False", "否"}.In(language));
        EXPECT_EQ(icon.m_bTransBkg, 0);
        EXPECT_EQ(icon.m_wVPMode, 0);
        // A colour picked on an opaque icon turns transparency on.
        commit(kStaticIcon, COLOUR_ROW, QVariant::fromValue<uint>(0x00FF00));
        EXPECT_EQ(icon.m_bTransBkg, -1);
        EXPECT_EQ(icon.m_BkgColor, 0x00FF00u);
        EXPECT_EQ(shown(kStaticIcon, TRANSPARENT_ROW), (Texts{"True", "是"}.In(language)));
        // Loading the element again must also give True, which shows that the choice lives in the
        // element's fields and not just in the row.
        show();
        EXPECT_EQ(shown(kStaticIcon, TRANSPARENT_ROW), (Texts{"True", "是"}.In(language)));
    }
    // A marked picture turns transparency on with the colour it carries.
    const QString marked = addIcon(QSize(4, 4), qRgb(1, 1, 1), "marked");
    QFile file(iconFile(marked));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A bitmap's file header is 14 bytes long. The mark is written into this copy, which then goes
    // back over the same bytes, leaving the rest of the picture untouched.
    QByteArray header = file.read(14);
    ASSERT_TRUE(bmpmark::WriteKeyColour(header, 0x302010));
    file.seek(0);
    file.write(header);
    // Closing flushes the header to disk before the commit below reads the picture.
    file.close();
    icon.m_bTransBkg = 0;
    icon.m_strIcon = QStringLiteral("None");
    show();
    commit(kStaticIcon, LIST_ROW, marked);
    EXPECT_EQ(icon.m_bTransBkg, -1);
    EXPECT_EQ(icon.m_BkgColor, 0x302010u);
    // With red in the low byte, 0x302010 splits into 0x10, 0x20 and 0x30, which are 16, 32 and 48.
    EXPECT_EQ(shown(kStaticIcon, COLOUR_ROW), "16, 32, 48");
}

TEST_F(StaticIconSet, TheElementTakesItsIconsSizeOnTheScreen)
{
    const QString wide = addIcon(QSize(790, 40), qRgb(0, 0, 9), "wide");
    struct Case {
        CRect start;
        QString typed;
        CRect fitted;
        // A null here means the typed name itself is stored.
        const char* stored;
    } cases[] = {
        {{700, 10, 710, 20}, wide, {10, 10, 800, 50}, nullptr},
        {{0, 470, 5, 475}, wide, {0, 440, 790, 480}, nullptr},
        // An icon the project does not hold keeps the size and is none.
        {{30, 30, 40, 45}, QStringLiteral("DI0099-gone"), {30, 30, 40, 45}, "None"},
    };
    for (const Case& c : cases) {
        icon.m_rect = c.start;
        icon.m_strIcon = QStringLiteral("None");
        show();
        commit(kStaticIcon, LIST_ROW, c.typed);
        EXPECT_EQ(icon.m_rect, c.fitted) << c.typed.toStdString();
        EXPECT_EQ(icon.m_strIcon, c.stored ? QString::fromLatin1(c.stored) : c.typed);
        // The X and Width rows must follow the fitted rectangle without another load.
        EXPECT_EQ(shown(kStaticIcon, {0, 2}), QString::number(c.fitted.left));
        EXPECT_EQ(shown(kStaticIcon, {0, 4}), QString::number(c.fitted.Width()));
    }
    // Wider than a smaller screen: at the left edge, never beyond it.
    theApp.m_projectManager.m_nScreenWidth = 480;
    theApp.m_projectManager.m_nScreenHeight = 272;
    icon.m_rect = CRect(100, 10, 110, 20);
    show();
    commit(kStaticIcon, LIST_ROW, wide);
    // Moving back by the full excess would give 480 - 790 = -310, so left is held at 0 and the
    // icon runs past the right edge instead.
    EXPECT_EQ(icon.m_rect, CRect(0, 10, 790, 50));
}

TEST_F(StaticIconSet, NoneIsStoredAsTheLiteralAndOldPagesNoneIsRead)
{
    const QString own = addIcon(QSize(8, 8), qRgb(3, 3, 3));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        // A page written with the Chinese "None" in its fields.
        icon.m_strIcon = QString::fromUtf8("无");
        icon.m_strIconLibrary = QString::fromUtf8("无");
        // The list is emptied before the load, because the load itself rewrites the two fields and
        // records that as one change.
        undo.clear();
        show();
        EXPECT_EQ(icon.m_strIcon, "None");
        EXPECT_EQ(icon.m_strIconLibrary, "None");
        EXPECT_EQ(undo.size(), 1u) << "the loader's change is recorded";
        EXPECT_EQ(shown(kStaticIcon, LIST_ROW), QString::fromUtf8(noneIn(language)));
        // A real icon is chosen first, so that picking None afterwards is a change and has to
        // overwrite both icon fields.
        commit(kStaticIcon, LIST_ROW, own);
        commit(kStaticIcon, LIST_ROW, QString::fromUtf8(noneIn(language)));
        EXPECT_EQ(icon.m_strIcon, "None");
        EXPECT_EQ(icon.m_strFirstIcon, "None");
        // A library the project does not hold is none, in either language.
        icon.m_strIconLibrary = QStringLiteral("ICO077");
        show();
        EXPECT_EQ(icon.m_strIconLibrary, "None");
        EXPECT_EQ(shown(kStaticIcon, LIBRARY_ROW), "Icons");
    }
}

TEST_F(StaticIconSet, ALibraryIconChosenThroughTheSetCompilesWithItsNumberAndLibrary)
{
    const QString library = addLibrary({5, 6}, QSize(10, 10));
    icon.m_strIconLibrary = library;
    show();
    commit(kStaticIcon, CHOOSER_ROW, QStringLiteral("LDI0006"));
    // The record below depends on this field, so the test stops here if the choice did not fill
    // it.
    ASSERT_EQ(icon.m_strFirstIcon, "LDI0006");
    // An element whose m_strIcon was left behind by an older edit: the
    // record takes the icon's name in its library.
    icon.m_strIcon = QStringLiteral("LDI0005");
    // The compile has written the library's module file.
    ASSERT_TRUE(QDir().mkpath(theApp.m_projectManager.GetModuleOutputDir()));
    ASSERT_TRUE(testsupport::writeFile(theApp.m_projectManager.GetModuleOutputDir() + library + ".bin", "x"));
    CPageRecordBuilder builder;
    const QByteArray record = builder.BuildStaticIconRecord(icon);
    // The last value read is two bytes at offset 52, so the record needs at least 54 bytes.
    ASSERT_GE(record.size(), 54);
    // Values are read low byte first: 06 00 gives 6. The uint8_t casts keep bytes of 0x80 and
    // above from being sign-extended where char is signed.
    const auto u16 = [&record](int at) { return uint16_t(uint8_t(record[at]) | uint8_t(record[at + 1]) << 8); };
    // The 6 matches m_strFirstIcon; the stale m_strIcon would have given 5.
    EXPECT_EQ(u16(26), 6) << "the icon's number in its library";
    // Dropping the three-letter prefix leaves the digits, so a library named ICO007 would give 7.
    EXPECT_EQ(u16(52), library.mid(3).toInt()) << "the library's number";
}

} // namespace static_icon_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef TRANSPARENT_ROW
#undef COLOUR_ROW
#undef LIBRARY_ROW
#undef CHOOSER_ROW
#undef LIST_ROW
#undef ICON_PACK_VP_ROW
