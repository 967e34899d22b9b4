// The Chinese-English Switch's property set on the model: built in the
// language of each show, its identifier from the touch-key family's pool,
// and its English-mode icon, to whose picture it is sized.
#include "IconSetTesting.h"

#include "properties/CMyComboGridProperty.h"

namespace chinese_english_switch_set_test {

using settest::Texts;

namespace {

constexpr int kSwitch = 136;

#define ICON_ROW {1, 0}

class SwitchSet : public settest::IconSetTest {
protected:
    void SetUp() override
    {
        settest::IconSetTest::SetUp();
        sw.m_elementType = kSwitch;
        sw.m_rect = CRect(40, 40, 80, 70);
        sw.m_strIcon = QStringLiteral("None");
    }
    void show() { thePane().ShowElementProperties(kSwitch, &sw); }
    CPageElement sw;
};

} // namespace

TEST_F(SwitchSet, BuiltInTheLanguageOfEachShow)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        show();
        const QStringList expected =
            language == 0 ? QStringList{"General", "  Name = TPK_CHEN", "  ID = 0", "  X = 40", "  Y = 40",
                                        "  Width = 40", "  Height = 30", "Content",
                                        "  English Mode Icon = None [None]"}
                          : QStringList{"一般", "  名称 = 中英切换", "  ID = 0", "  X = 40", "  Y = 40",
                                        "  宽度 = 40", "  高度 = 30", "内容", "  英文模式图标 = 无 [无]"};
        EXPECT_EQ(layout(kSwitch, false), expected);
    }
    EXPECT_EQ(at(kSwitch, {0, 1})->GetSpinMax(), 255);
    EXPECT_EQ(at(kSwitch, {0, 2})->GetSpinMax(), 1365);
    EXPECT_EQ(at(kSwitch, {0, 4})->GetSpinMax(), 1366);
    EXPECT_FALSE(enabled(kSwitch, {0, 0}));
    auto* icon = dynamic_cast<CMyComboGridProperty*>(at(kSwitch, ICON_ROW));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->IsAllowEdit());
    EXPECT_EQ(icon->GetResourceFolder(), CProjectManager::GetIconsRelDir());
}

TEST_F(SwitchSet, TheEnglishModeIconSizesTheSwitch)
{
    const QString english = addIcon(QSize(64, 32), qRgb(0, 0, 99), "en");
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        sw.m_rect = CRect(760, 40, 780, 60);
        show();
        EXPECT_TRUE(at(kSwitch, ICON_ROW)->HasOption(english));
        undo.clear();
        commit(kSwitch, ICON_ROW, english);
        EXPECT_EQ(sw.m_strIcon, english);
        EXPECT_EQ(sw.m_rect, CRect(736, 40, 800, 72)) << "kept on the screen";
        EXPECT_EQ(undo.size(), 1u);
        show();
        EXPECT_EQ(shown(kSwitch, {0, 2}), "736");
        EXPECT_EQ(shown(kSwitch, ICON_ROW), english);
        commit(kSwitch, ICON_ROW, Texts{"None", "无"}.In(language));
        EXPECT_EQ(sw.m_strIcon, "None");
        // A typed name is stored as typed.
        commit(kSwitch, ICON_ROW, QStringLiteral("DI0777-later"));
        EXPECT_EQ(sw.m_strIcon, "DI0777-later");
        show();
        EXPECT_EQ(shown(kSwitch, ICON_ROW), "DI0777-later");
    }
}

} // namespace chinese_english_switch_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef ICON_ROW
