// The editor settings file as the user meets it: read at start-up, before
// the main window is made, and what was set back named in the output pane
// once it is there, in the language in force.
#include "ScriptedUser.h"

#include "app/core/CCorvaneApp.h"

#include "../project/SettingsFileFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace settings_at_start_up_test {

using testsupport::writeFile;

namespace {

// The record as the editor writes it, English, no save before a compile.
QByteArray englishRecord()
{
    QByteArray b = fixture::DefaultSettingsFile();
    b[8] = 0;
    b[40] = 0;
    return b;
}

} // namespace

// A settings file whose mark is damaged, and one of zeros: each start
// names the file and what was set back. The language stays English where
// the rest of the record gives it; where nothing does, the default
// (Chinese) is in force, and the line is in Chinese.
TEST(SettingsAtStartUp, AFileWithoutItsMarkIsNamedAndTheLanguageKeptWhereItCanBe)
{
    QByteArray damagedMark = englishRecord();
    damagedMark[3] = char(0xA0);
    const struct {
        const char* what;
        QByteArray file;
        int language;
        const char* menu;
        QString line;
    } cases[] = {
        {"the mark damaged", damagedMark, 0, "&File",
         "> WARNING:The editor settings file %1 does not begin with the mark 0xA111A111 of the editor's settings (it "
         "holds 0xA011A111 there): every setting was set back to its default, but the language (m_nLanguage 0) was "
         "kept, as the rest of the file is as the editor writes it"},
        {"zeros", QByteArray(312, '\0'), 1, "文件",
         QStringLiteral("> 警告:编辑器设置文件%1的开头不是编辑器设置的标记0xA111A111(该处为0x00000000):所有设置均已恢复为默认值")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandsFixture f;
        ScriptedUser user;
        const QString file = f.user + "data.bin";
        ASSERT_TRUE(QDir().mkpath(f.user));
        ASSERT_TRUE(writeFile(file, c.file));
        // As the application object is built: the defaults.
        theApp.m_editorState.SetDefaults();
        const bool loaded = theApp.m_bEditorStateLoaded;
        ASSERT_TRUE(theApp.InitInstance());
        std::unique_ptr<CMainFrame> frame(CMainFrame::GetMainFrame());
        ASSERT_TRUE(frame);
        EXPECT_EQ(theApp.m_editorState.m_nLanguage, c.language);
        EXPECT_EQ(theApp.m_editorState.m_bSaveBeforeCompile, 1) << "set back to its default";
        EXPECT_EQ(theApp.m_Multilingual.Menu(MenuText::File), QString::fromUtf8(c.menu));
        EXPECT_EQ(CommandsFixture::outputLines(*frame).filter(file), QStringList{c.line.arg(file)});
        EXPECT_EQ(user.count("welcome"), 1);
        frame.reset();
        theApp.m_bEditorStateLoaded = loaded;
    }
}

} // namespace settings_at_start_up_test
