// The compile's warning of a VP that lies in no VP area or off the step of
// its area: one line per VP of an element naming the page, the element
// and the VP, the record keeping the VP as the element has it.
#include "RecordFixture.h"

namespace compiled_vp_check_test {

namespace {

using pagesbin_test::PageRecordBuilderTest;

class CompiledVpCheckTest : public PageRecordBuilderTest {
protected:
    void SetUp() override
    {
        PageRecordBuilderTest::SetUp();
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }
    void TearDown() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
        PageRecordBuilderTest::TearDown();
    }
};

} // namespace

TEST_F(CompiledVpCheckTest, AVpOutsideTheAreasIsNamedWithItsPageAndElement)
{
    const struct {
        const char* vp;
        const char* line;
    } cases[] = {
        {"0x999999", "WARNING:Page 3, Decimal Icon 7: the VP 0x999999 lies in no VP area"},
        {"0x080003", "WARNING:Page 3, Decimal Icon 7: the VP 0x080003 is off the step of its area"},
        {"0x080004", nullptr},
        {"0xFFFF21-Backlight", nullptr},
        {"None", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vp);
        OutputRecorder output;
        CWorkArea& area = page();
        CPageElement& decimal = add(area, 122, 7);
        decimal.m_strIcon = "DI0012";
        decimal.m_strAddressType = "VP_N16";
        decimal.m_strAddress = QString::fromLatin1(c.vp);
        decimal.m_strMask = "None";
        builder.BuildPage(&area, 3);
        EXPECT_EQ(output.all(), c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList());
        builder.Reset();
    }
}

TEST_F(CompiledVpCheckTest, TheRecordKeepsTheVpAsTyped)
{
    OutputRecorder output;
    CWorkArea& area = page();
    CPageElement& decimal = add(area, 122, 7);
    decimal.m_strIcon = "DI0012";
    decimal.m_strAddressType = "VP_N16";
    decimal.m_strAddress = "0x999999";
    decimal.m_strMask = "0x08FFFF";
    builder.BuildPage(&area, 3);
    const pagesbin::File f = write();
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[1].u32(28), 0x999999u);
    EXPECT_EQ(f.records[1].u32(52), 0x08FFFFu);
    // Each VP of the element once, in the order the record takes them.
    EXPECT_EQ(output.all(), (QStringList{"WARNING:Page 3, Decimal Icon 7: the VP 0x999999 lies in no VP area",
                                         "WARNING:Page 3, Decimal Icon 7: the VP 0x08FFFF is off the step of "
                                         "its area"}));
}

TEST_F(CompiledVpCheckTest, InChineseTheKindHasItsChineseName)
{
    theApp.m_editorState.m_nLanguage = 1;
    theApp.m_Multilingual.SetLanguage(1);
    OutputRecorder output;
    CWorkArea& area = page();
    CPageElement& number = add(area, 103, 2);
    number.m_strAddressType = "VP_N16";
    number.m_strAddress = "0x070000";
    builder.BuildPage(&area, 4);
    const QStringList lines = output.all();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("警告:页面4,"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(" 2:VP 0x070000不在任何VP区内"))) << lines[0].toStdString();
}

// A text that is no hex form names no address: the Decimal Icon's location
// pointer "0xFFFF" of a new element, a name, an area form.
TEST_F(CompiledVpCheckTest, TextsThatNameNoAddressAreNotWarnedOf)
{
    for (const char* text : {"0xFFFF", "Speed", "4:0x0008", ""}) {
        SCOPED_TRACE(text);
        OutputRecorder output;
        CWorkArea& area = page();
        CPageElement& decimal = add(area, 122, 7);
        decimal.m_strIcon = "DI0012";
        decimal.m_strAddress = "0x080000";
        decimal.m_strMask = QString::fromLatin1(text);
        builder.BuildPage(&area, 3);
        EXPECT_TRUE(output.all().isEmpty()) << output.all().join('\n').toStdString();
        builder.Reset();
    }
}

} // namespace compiled_vp_check_test
