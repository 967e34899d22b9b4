// The project's font configuration file as the user meets it: read when
// the project is opened through the main window.
#include "MainWindowTesting.h"
#include "ScriptedUser.h"

#include "fonts/maker/CFontLibrary.h"

#include <gtest/gtest.h>

namespace font_config_at_open_test {

using testsupport::readFile;
using testsupport::writeFile;

// A saved project whose "fconfg.qxf" gives the record of slot 31 the
// number of slot 63: the open names the file, the slot given twice and the
// slot left without a record, which takes no default font.
TEST(FontConfigAtOpen, ARecordWithAnotherSlotsNumberIsNamed)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    user.newProjectLocation = f.work;
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    ASSERT_EQ(theApp.m_fontLibrary.FindModuleFontById(31)->name, "16_ASCII_NewSong (8x16)");
    frame->Router().Route(32945);
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);

    // Header: "KXM_EDITOR" in UTF-16 and the record count; then records of
    // 514 bytes, each beginning with its slot number.
    const QString saved = f.work + "Demo/Resource/Font/fconfg.qxf";
    QByteArray file = readFile(saved);
    ASSERT_GE(file.size(), 22);
    qsizetype at = 22;
    while (at + 514 <= file.size() && !(file[at] == 31 && file[at + 1] == 0))
        at += 514;
    ASSERT_LE(at + 514, file.size()) << "the record of slot 31";
    file[at] = 63;
    ASSERT_TRUE(writeFile(saved, file));

    user.openPaths = {f.work + "Demo/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    const QStringList lines = CommandsFixture::outputLines(*frame).filter("font configuration file");
    EXPECT_EQ(lines, QStringList{"> WARNING:The font configuration file " + openProject().GetFontDir() +
                                 "fconfg.qxf is damaged (font slot 63 is given by 2 records, of which the last was "
                                 "taken; no record gives the font slots 31): the fonts were read as far as it holds "
                                 "them; the other font slots are free or take their default fonts"});
    EXPECT_EQ(theApp.m_fontLibrary.FindModuleFontById(31)->name, "");
}

} // namespace font_config_at_open_test
