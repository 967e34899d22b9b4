#include "app/core/CCorvaneApp.h"
#include "app/core/CMultilingual.h"

#include <gtest/gtest.h>

TEST(Multilingual, TheTableHas916SlotsInNineAreas)
{
    int total = 0;
    for (int size : CMultilingual::kAreaSizes)
        total += size;
    EXPECT_EQ(total, CMultilingual::kTextCount);
    // Every row of every area's table names a slot of its area, once.
    for (int a = 0; a < kTextAreaCount; ++a) {
        std::vector<bool> seen(static_cast<size_t>(CMultilingual::kAreaSizes[static_cast<size_t>(a)]) + 1);
        for (const CMultilingual::TextRow& row : CMultilingual::Rows(static_cast<TextArea>(a))) {
            ASSERT_GE(row.number, 1) << a;
            ASSERT_LE(row.number, CMultilingual::kAreaSizes[static_cast<size_t>(a)]) << a;
            EXPECT_FALSE(seen[static_cast<size_t>(row.number)]) << "area " << a << " text " << row.number;
            seen[static_cast<size_t>(row.number)] = true;
        }
    }
}

TEST(Multilingual, TheApplicationStartsInChineseAndSwitchesWholeAreas)
{
    // No data.bin read yet: the editor settings' default language.
    CMultilingual& t = theApp.m_Multilingual;
    EXPECT_EQ(t.Menu(MenuText::File), QString::fromUtf8("文件"));
    EXPECT_EQ(t.AccessKey('F'), QStringLiteral("(&F)"));
    EXPECT_EQ(t.Dialog(DialogText::UnknownProjectFileExtension), QString::fromUtf8("未知的工程文件扩展名"));

    t.SetLanguage(0);
    struct Case {
        TextArea area;
        int number;
        const char* english;
    };
    const Case english[] = {
        {TextArea::Menus, MenuText::File, "&File"},
        {TextArea::Menus, MenuText::About, "&About QUOREL Velquin"},
        {TextArea::Menus, MenuText::Language, "&Language"},
        {TextArea::AccessKeys, 1, ""},
        {TextArea::Toolbar, ToolbarText::IndexedIcon, "Indexed Icon"},
        {TextArea::Toolbar, ToolbarText::RoundClock, "Round_Clock"},
        {TextArea::ResourceTree, 23, "Concel"},
        {TextArea::ResourceTree, 24, " The specified ID is too large, icon import failed"},
        {TextArea::ResourceTree, 48, "Right click for new numberical variables"},
        {TextArea::Output, 61, "SUCCESS:Output project image file done"},
        {TextArea::Output, 63, ""},
        {TextArea::ContextMenus, ContextText::Clear, "Clear"},
        {TextArea::Dialogs, DialogText::UnknownProjectFileExtension, "Unknown project file extension"},
        {TextArea::PropertyGrid, GridText::Properties, "Properties"},
    };
    for (const Case& c : english)
        EXPECT_EQ(t.Text(c.area, c.number), QString::fromUtf8(c.english)) << int(c.area) << " " << c.number;
    EXPECT_TRUE(t.Text(TextArea::Menus, 0).isEmpty());
    EXPECT_TRUE(t.Text(TextArea::Menus, 37).isEmpty());

    t.SetLanguage(1);
    const Case chinese[] = {
        {TextArea::Menus, MenuText::Language, "&Language"},
        {TextArea::Menus, MenuText::ShowModbusAddresses, "显示Modbus保持寄存器地址"},
        {TextArea::ResourceTree, 6, "Icons(图标)"},
        {TextArea::ResourceTree, 7, "Icons"},
        {TextArea::Output, 61, "输出工程镜像文件完成"},
        {TextArea::Output, 65, "错误:ID范围(0-%d)"},
        {TextArea::ContextMenus, ContextText::Clear, "清空"},
        {TextArea::AccessKeys, 20, "(&X)"},
    };
    for (const Case& c : chinese)
        EXPECT_EQ(t.Text(c.area, c.number), QString::fromUtf8(c.english)) << int(c.area) << " " << c.number;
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
