// The compile's warning of an icon that the element's source does not
// hold: a library's icon shown among the project's icons, a project icon or
// a missing icon shown from an icon library; one line per icon naming the
// page, the element, the icon and the source, the record built all the
// same.
#include "RecordFixture.h"

#include "resources/ClibIconTable.h"

#include <QImage>

namespace compiled_icon_check_test {

namespace {

using pagesbin_test::PageRecordBuilderTest;

// Gives the tests a project with one icon of its own, DI0000, and one library, ICO001, with one
// icon, LDI0000, so that a name paired with the other source is a mismatch. Each test sets an
// element's library and icon, compiles its page and compares the recorded output with the expected
// line.
class CompiledIconCheckTest : public PageRecordBuilderTest {
protected:
    void SetUp() override
    {
        PageRecordBuilderTest::SetUp();
        setLanguage(0);
        // The project's icon DI0000 and the library ICO001 of LDI0000.
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(tmp.file("red.bmp"), "BMP"));
        ASSERT_EQ(p.m_iconTable.AddImage(tmp.file("red.bmp")), 0);
        ASSERT_EQ(p.NewIconLibrary(), 1);
        // The last pack of the list is the one just made; the name check below ties it to ICO001,
        // the name the cases spell out.
        ClibIconPackage* pack = p.GetIconLibraryList().last();
        ASSERT_TRUE(picture.save(pack->GetFolder() + "LDI0000.bmp", "BMP"));
        pack->AddIcon(0, 20, 20, pack->GetFolder() + "LDI0000.bmp");
        ASSERT_EQ(pack->GetName().left(6), "ICO001");
    }
    void TearDown() override
    {
        // theApp outlives the test, so the language set by the Chinese test would otherwise reach
        // the tests that run after it.
        setLanguage(0);
        PageRecordBuilderTest::TearDown();
    }
    // Sets the number in the editor state and the language of the text table together, since the
    // two are stored apart.
    static void setLanguage(int language)
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
    }
};

} // namespace

TEST_F(CompiledIconCheckTest, AnIconItsSourceDoesNotHoldIsNamed)
{
    // The library texts None and ICO000 both stand for the project's own icons, which the line
    // calls Icons. ICO002 is not made in SetUp and is warned of like a library that lacks the
    // icon. A null line means that nothing may be output, as for the icon None.
    const struct {
        int kind;
        const char* library;
        const char* icon;
        const char* title; // the Bit Icon's other icon
        const char* line;
    } cases[] = {
        {106, "None", "LDI0000", "None", "WARNING:Page 3, Static Icon 7: the icon LDI0000 is not one of the icons of Icons"},
        {106, "ICO000", "LDI0000", "None", "WARNING:Page 3, Static Icon 7: the icon LDI0000 is not one of the icons of Icons"},
        {106, "ICO001", "DI0000", "None", "WARNING:Page 3, Static Icon 7: the icon DI0000 is not one of the icons of ICO001"},
        {106, "ICO001", "LDI0005", "None", "WARNING:Page 3, Static Icon 7: the icon LDI0005 is not one of the icons of ICO001"},
        {106, "ICO002", "LDI0000", "None", "WARNING:Page 3, Static Icon 7: the icon LDI0000 is not one of the icons of ICO002"},
        {121, "None", "LDI0000", "None", "WARNING:Page 3, Indexed Icon 7: the icon LDI0000 is not one of the icons of Icons"},
        {122, "ICO001", "DI0000", "None", "WARNING:Page 3, Decimal Icon 7: the icon DI0000 is not one of the icons of ICO001"},
        {125, "ICO001", "LDI0000", "DI0000", "WARNING:Page 3, Bit Icon 7: the icon DI0000 is not one of the icons of ICO001"},
        {106, "ICO001", "LDI0000", "None", nullptr},
        {106, "None", "DI0000", "None", nullptr},
        {106, "ICO000", "DI0000", "None", nullptr},
        {106, "ICO001", "None", "None", nullptr},
        {125, "None", "DI0000", "None", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.library + " " + c.icon + " " + c.title);
        OutputRecorder output;
        CWorkArea& area = page();
        CPageElement& e = add(area, c.kind, 7);
        e.m_strIconLibrary = QString::fromLatin1(c.library);
        // Both names are set alike because a library icon is compiled from m_strFirstIcon where
        // that names one and from m_strIcon otherwise.
        e.m_strIcon = e.m_strFirstIcon = QString::fromLatin1(c.icon);
        e.m_strTitle = QString::fromLatin1(c.title);
        builder.BuildPage(&area, 3);
        EXPECT_EQ(output.all(), c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList());
        const pagesbin::File f = write();
        // The count is 2 in the warned cases too: a warning does not drop the element from the
        // page.
        EXPECT_EQ(f.records.size(), 2u) << "the page's record and the element's";
        builder.Reset();
    }
}

TEST_F(CompiledIconCheckTest, InChineseTheLineIsChinese)
{
    setLanguage(1);
    OutputRecorder output;
    CWorkArea& area = page();
    CPageElement& e = add(area, 106, 2);
    e.m_strIconLibrary = "None";
    e.m_strIcon = "LDI0000";
    builder.BuildPage(&area, 4);
    // The kind's name and the sentence are Chinese, while the source keeps the name Icons.
    EXPECT_EQ(output.all(), QStringList{QString::fromUtf8("警告:页面4,静态图标 2:图标LDI0000不是Icons中的图标")});
}

} // namespace compiled_icon_check_test
