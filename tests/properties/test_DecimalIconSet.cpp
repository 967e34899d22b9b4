// The Decimal Icon's property set on the model: the preview kept within a
// 16-bit VP instead of wrapped, the format rows stored language-free, the
// older type names rewritten, and the rows shown by the model.
#include "IconSetTesting.h"

namespace decimal_icon_set_test {

using settest::Texts;

namespace {

constexpr int kDecimalIcon = 122;

#define TRANSPARENT_ROW {1, 0}
#define ALIGN_ROW {2, 0}
#define INTEGER_ROW {2, 1}
#define VP_TYPE_ROW {3, 0}
#define LIBRARY_ROW {3, 2}
#define LIST_ROW {3, 3}
#define CHOOSER_ROW {3, 4}
#define COMPILE_ROW {4, 0}
#define ICON_PACK_VP_ROW {5, 1}
#define PREVIEW_ROW {6, 0}

class DecimalIconSet : public settest::IconSetTest {
protected:
    void SetUp() override
    {
        settest::IconSetTest::SetUp();
        decimal.m_elementType = kDecimalIcon;
        decimal.m_rect = CRect(20, 20, 80, 40);
        decimal.m_strIcon = QStringLiteral("None");
        decimal.m_strIconLibrary = QStringLiteral("None");
        decimal.m_strAddressType = QStringLiteral("VP_N16");
        decimal.m_strAlign = QStringLiteral("Left");
        decimal.m_strNumberInteger = QStringLiteral("3");
        decimal.m_strNumberDecimal = QStringLiteral("0");
    }
    void show() { thePane().ShowElementProperties(kDecimalIcon, &decimal); }
    void change(std::initializer_list<int> path, const QVariant& value)
    {
        CMFCPropertyGridProperty* p = at(kDecimalIcon, path);
        ASSERT_NE(p, nullptr);
        p->SetValue(value.metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-")) : QVariant(-99));
        thePane().GridOfKind(kDecimalIcon)->CommitValue(p, value);
    }
    CPageElement decimal;
};

} // namespace

TEST_F(DecimalIconSet, APreviewBeyondA16BitVpIsKeptAtItsEndNotWrapped)
{
    struct Case {
        const char* type;
        int typed;
        int stored;
    } cases[] = {
        {"VP_N16", 40000, 32767},  {"VP_N16", 65536, 32767}, {"VP_N16", 32768, 32767},
        {"VP_N16", 65537, 32767},  {"VP_N16", -65537, -32768}, {"VP_N16", -40000, -32768},
        {"VP_N16", -1, -1},        {"VP_N16", 1234, 1234},   {"VP_N32", 65535, 65535},
        {"VP_N32", -70000, -70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.typed));
        decimal.m_strAddressType = QString::fromLatin1(c.type);
        show();
        change(PREVIEW_ROW, c.typed);
        EXPECT_EQ(decimal.m_elementName, QString::number(c.stored));
        EXPECT_EQ(shown(kDecimalIcon, PREVIEW_ROW), QString::number(c.stored));
    }
}

TEST_F(DecimalIconSet, FormatRowsAreStoredLanguageFree)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        decimal.m_strAlign = QStringLiteral("Left");
        show();
        EXPECT_EQ(shown(kDecimalIcon, ALIGN_ROW), (Texts{"Left", "左对齐"}.In(language)));
        change(ALIGN_ROW, Texts{"Right", "右对齐"}.In(language));
        EXPECT_EQ(decimal.m_strAlign, "Right");
        change(INTEGER_ROW, Texts{"Auto", "自动"}.In(language));
        EXPECT_EQ(decimal.m_strNumberInteger, "Auto");
        change(INTEGER_ROW, QStringLiteral("7"));
        EXPECT_EQ(decimal.m_strNumberInteger, "7");
        change(COMPILE_ROW, QStringLiteral("I32"));
        EXPECT_EQ(decimal.m_wVPMode, 32);
        change(COMPILE_ROW, Texts{"Auto", "自动"}.In(language));
        EXPECT_EQ(decimal.m_wVPMode, 0);
        decimal.m_wVPMode = 8;
        show();
        EXPECT_EQ(shown(kDecimalIcon, COMPILE_ROW), (Texts{"None", "无"}.In(language)));
        change(TRANSPARENT_ROW, Texts{"True", "是"}.In(language));
        EXPECT_EQ(decimal.m_bTransBkg, -1);
        EXPECT_EQ(at(kDecimalIcon, TRANSPARENT_ROW)->GetOptionCount(), 2) << "no automatic key colour";
    }
}

TEST_F(DecimalIconSet, OlderTypeNamesAreRewrittenAndTheRowsFollowTheModel)
{
    decimal.m_strAddressType = QStringLiteral("16 bit number");
    undo.clear();
    show();
    EXPECT_EQ(decimal.m_strAddressType, "VP_N16");
    EXPECT_EQ(shown(kDecimalIcon, VP_TYPE_ROW), "VP_N16");
    EXPECT_EQ(undo.size(), 1u);
    decimal.m_strAddressType = QStringLiteral("32 bit number");
    show();
    EXPECT_EQ(decimal.m_strAddressType, "VP_N32");

    const QString own = addIcon(QSize(8, 12), qRgb(1, 2, 3), "digit");
    show();
    EXPECT_TRUE(visible(kDecimalIcon, LIBRARY_ROW));
    EXPECT_TRUE(visible(kDecimalIcon, ICON_PACK_VP_ROW));
    commit(kDecimalIcon, LIST_ROW, own);
    EXPECT_EQ(decimal.m_strIcon, own);
    EXPECT_EQ(decimal.m_strFirstIcon, own);
    EXPECT_EQ(decimal.m_rect, CRect(20, 20, 80, 40)) << "the digits do not size the element";
    setModel(settest::kPlainModel);
    decimal.m_strIconLibrary = QStringLiteral("ICO000");
    show();
    EXPECT_FALSE(visible(kDecimalIcon, LIBRARY_ROW));
    EXPECT_FALSE(visible(kDecimalIcon, CHOOSER_ROW));
    EXPECT_FALSE(visible(kDecimalIcon, ICON_PACK_VP_ROW));
    commit(kDecimalIcon, LIST_ROW, QString::fromUtf8("None"));
    EXPECT_EQ(decimal.m_strIconLibrary, "None");
    EXPECT_EQ(decimal.m_strIcon, "None");
}

} // namespace decimal_icon_set_test
