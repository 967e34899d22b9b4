// The compile's warning of a VP that lies in no VP area or off the step of
// its area: one line per VP of an element naming the page, the element
// and the VP, the record keeping the VP as the element has it; and the
// warning of a text cut to its record's field.
#include "RecordFixture.h"

#include "canvas/CPageEvent.h"
#include "page/HashEscapes.h"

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
        // A text that names no VP, held by a project from before: named,
        // with what the module gets from it.
        {"Speed", "WARNING:Page 3, Decimal Icon 7: the VP text \"Speed\" is no hex form of a VP; the module gets "
                  "no VP (0xFFFFFFFF)"},
        {"12", "WARNING:Page 3, Decimal Icon 7: the VP text \"12\" is no hex form of a VP; the module gets "
               "no VP (0xFFFFFFFF)"},
        {"abc", "WARNING:Page 3, Decimal Icon 7: the VP text \"abc\" is no hex form of a VP; the module gets "
                "no VP (0xFFFFFFFF)"},
        {"080010", "WARNING:Page 3, Decimal Icon 7: the VP text \"080010\" is no hex form of a VP; the module gets "
                   "no VP (0xFFFFFFFF)"},
        {" 0x080010", "WARNING:Page 3, Decimal Icon 7: the VP text \" 0x080010\" is no hex form of a VP; the "
                      "module gets 0x008001"},
        {"4:0x0008", "WARNING:Page 3, Decimal Icon 7: the VP text \"4:0x0008\" is no hex form of a VP; the module gets "
                     "0x000004"},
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

// The texts that stand for no VP are not warned of: the Decimal Icon's
// location pointer "0xFFFF" of a new element, "None", an empty text.
TEST_F(CompiledVpCheckTest, TextsThatStandForNoVpAreNotWarnedOf)
{
    for (const char* text : {"0xFFFF", "None", ""}) {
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

// A text that compiles to more bytes than its record's field holds is cut
// where a character or an escape ends, never inside one, and the cut is
// named in one warning line with the page, the element, both lengths and
// what the module gets; a text that fits passes without a word.
TEST_F(CompiledVpCheckTest, ATextLongerThanItsFieldIsCutWhereACharacterEndsAndNamed)
{
    const QString zhong = QString(QChar(0x4E2D));
    const struct {
        int kind;
        QString title;
        int at, field;
        QString kept;
        int bytes; // compiled; 0: it fits, no line
    } cases[] = {
        {100, QString(60, 'x'), 53, 59, QString(59, 'x'), 60},
        {123, zhong.repeated(30), 31, 59, zhong.repeated(29), 60},
        {100, QStringLiteral("#41").repeated(60), 53, 59, QStringLiteral("#41").repeated(59), 60},
        {102, QString(200, 'y'), 28, 127, QString(127, 'y'), 200},
        {100, QString(59, 'x'), 53, 59, QString(59, 'x'), 0},
    };
    const char* const names[] = {"Touch Key", "Virtual Key", "Static String"};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, %2 characters").arg(c.kind).arg(c.title.size()).toStdString());
        OutputRecorder output;
        CWorkArea& area = page();
        CPageElement& e = add(area, c.kind, 5);
        e.m_strTitle = c.title;
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();
        const pagesbin::Record* record = nullptr;
        for (const pagesbin::Record& r : f.records)
            if (r.id() == 5 && r.type() != PRT_PAGE)
                record = &r;
        ASSERT_NE(record, nullptr);
        // The field holds the head that fits, whole, and zeros after it.
        const QByteArray kept = DecodeHashEscapedBytes(c.kept);
        EXPECT_EQ(record->bytes.mid(c.at, c.field), kept + QByteArray(c.field - kept.size(), '\0'));
        const QString name = QString::fromLatin1(names[c.kind == 100 ? 0 : c.kind == 123 ? 1 : 2]);
        if (c.bytes == 0)
            EXPECT_EQ(output.all(), QStringList{});
        else
            EXPECT_EQ(output.all(), QStringList{QStringLiteral("WARNING:Page 3, %1 5: the text \"%2\" takes %3 bytes, "
                                                               "more than the %4 its record holds; the module gets "
                                                               "\"%5\"")
                                                    .arg(name, c.title)
                                                    .arg(c.bytes)
                                                    .arg(c.field)
                                                    .arg(c.kept)});
        builder.Reset();
    }
}

TEST_F(CompiledVpCheckTest, InChineseTheCutTextIsToldInChinese)
{
    theApp.m_editorState.m_nLanguage = 1;
    theApp.m_Multilingual.SetLanguage(1);
    OutputRecorder output;
    CWorkArea& area = page();
    add(area, 100, 2).m_strTitle = QString(70, 'k');
    builder.BuildPage(&area, 4);
    EXPECT_EQ(output.all(), QStringList{QString::fromUtf8("警告:页面4,触摸键 2:文本\"") + QString(70, 'k') +
                                        QString::fromUtf8("\"占70字节,超过其记录可容纳的59字节;模块得到的是\"") +
                                        QString(59, 'k') + "\""});
}

// A page function's value is cut to its field likewise and named as the
// page's context menu names the function.
TEST_F(CompiledVpCheckTest, APageFunctionsValueLongerThanItsFieldIsNamed)
{
    for (int length : {59, 60}) {
        SCOPED_TRACE(length);
        OutputRecorder output;
        CWorkArea& area = page();
        auto* function = new CPageEvent;
        function->m_nEventId = 4;
        function->m_strCall = "None";
        function->m_strValue = QString(length, 'v');
        area.m_elementTable.GetPageFunctions().append(function);
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();
        ASSERT_EQ(f.records.size(), 2u);
        EXPECT_EQ(f.records[1].text(18, 59), QByteArray(59, 'v'));
        EXPECT_EQ(output.all(), length == 59 ? QStringList{}
                                             : QStringList{"WARNING:Page 3, Page Function 4: the text \"" +
                                                           QString(60, 'v') +
                                                           "\" takes 60 bytes, more than the 59 its record holds; "
                                                           "the module gets \"" +
                                                           QString(59, 'v') + "\""});
        builder.Reset();
    }
}

} // namespace compiled_vp_check_test
