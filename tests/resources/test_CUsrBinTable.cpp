// User binary files and Lua scripts: what is accepted into the table, the
// offsets after a delete, and the joined outputs checked by outside tools.
#include "app/core/CCorvaneApp.h"
#include "resources/CUsrBinTable.h"

#include "FakeResourceHost.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace c_usr_bin_table_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Collects the program's output lines for as long as it lives, with the language set so that
// messages come out in English.
struct Lines {
    Lines()
    {
        theApp.m_Multilingual.SetLanguage(0);
        theApp.SetOutputSink([this](const QString& line) { all << line; });
    }
    // The sink points into this object, so it is taken away before the list is destroyed.
    ~Lines() { theApp.SetOutputSink({}); }
    QStringList all;
};

// A source file of `size` bytes in the test folder.
QString source(FakeHost& host, const QString& name, qsizetype size, char fill = 'x')
{
    // Sources go into a folder of their own, apart from the one the table copies into, so a source
    // is not mistaken for a file already there.
    const QString path = host.dir.file("in/" + name);
    QDir().mkpath(host.dir.file("in"));
    writeFile(path, QByteArray(size, fill));
    return path;
}

} // namespace

TEST(UsrBinTable, TheCapOfAllFilesTogether)
{
    FakeHost host;
    Lines lines;
    CUsrBinTable files;
    files.SetHost(&host);
    // Leaves exactly 1024 bytes free. With a capacity of 256 KB that is 262144 - 1024 = 261120, or
    // 0x3FC00, which becomes the offset of the second file.
    const int first = CUsrBinTable::kCapacity - 1024;
    // The returned name is the file's offset in six hex digits, an underscore and the file name. A
    // refusal returns an empty string.
    EXPECT_EQ(files.AddUserBin(source(host, "big.bin", first)), "0x000000_big.bin");
    EXPECT_EQ(files.AddUserBin(source(host, "k.bin", 1024)), QString::asprintf("0x%06X_k.bin", first))
        << "exactly 256 KB together is accepted";
    EXPECT_EQ(files.GetTotal(), CUsrBinTable::kCapacity);
    // One byte more than the full table can hold. The refused file must not be copied into the
    // folder either.
    EXPECT_EQ(files.AddUserBin(source(host, "one.bin", 1)), "");
    EXPECT_EQ(lines.all.back(), "WARNING:The file size is too large! ( Max size 256K )");
    EXPECT_FALSE(QFileInfo::exists(host.GetUserBinDir() + "one.bin"));

    // A second table with a total of 0, so the refusals below come from the files themselves and
    // not from what is already stored.
    CUsrBinTable empty;
    empty.SetHost(&host);
    EXPECT_EQ(empty.AddUserBin(source(host, "huge.bin", 300 * 1024)), "") << "300 KB even into an empty table";
    EXPECT_EQ(empty.AddUserBin(source(host, "zero.bin", 0)), "");
    EXPECT_EQ(lines.all.back(), "WARNING:The file size is 0! ( Max size 256K )");
    EXPECT_EQ(empty.AddUserBin(host.dir.file("in/missing.bin")), "");
    EXPECT_EQ(empty.AddUserBin(""), "");
    EXPECT_TRUE(empty.GetList().isEmpty());
    EXPECT_EQ(empty.GetTotal(), 0);
}

TEST(UsrBinTable, ANameAlreadyInTheFolderIsRefused)
{
    FakeHost host;
    Lines lines;
    CUsrBinTable files;
    files.SetHost(&host);
    ASSERT_FALSE(files.AddUserBin(source(host, "a.bin", 10)).isEmpty());
    // The same file name from another folder: what counts is the name in the table's folder, not
    // the source path.
    ASSERT_TRUE(QDir().mkpath(host.dir.file("in/other")));
    const QString again = host.dir.file("in/other/a.bin");
    ASSERT_TRUE(writeFile(again, "new"));
    EXPECT_EQ(files.AddUserBin(again), "");
    EXPECT_EQ(lines.all.back(), "ERROR:Failed! The file exists");
    // The stored copy still has its ten x bytes, so the refused file did not overwrite it.
    EXPECT_EQ(readFile(host.GetUserBinDir() + "a.bin"), QByteArray(10, 'x'));
    EXPECT_EQ(files.GetList().size(), 1);

    // A name that does not fit the record's 128 units is refused, never cut.
    EXPECT_EQ(files.AddUserBin(source(host, QString(128, 'n'), 4)), "");
    EXPECT_EQ(files.GetList().size(), 1);
}

TEST(UsrBinTable, OffsetsAfterADeleteAndTheLookup)
{
    FakeHost host;
    CUsrBinTable files;
    files.SetHost(&host);
    const QString first = files.AddUserBin(source(host, "a.bin", 100, 'a'));
    // The first file is 100 bytes long, so this one starts at 100, which is 0x64.
    const QString second = files.AddUserBin(source(host, "data.bin", 200, 'b'));
    EXPECT_EQ(first, "0x000000_a.bin");
    EXPECT_EQ(second, "0x000064_data.bin");
    ASSERT_NE(files.FindFile("0x000064_data.bin"), nullptr);
    EXPECT_EQ(files.FindFile("0x000064_data.bin")->strName, "data.bin");
    EXPECT_EQ(files.FindFile("0x000064_Data.bin"), nullptr) << "names compare exactly";

    // Removing deletes the stored copy too. The offsets are brought up to date by the
    // RecalcOffsets call that follows, which moves the remaining file from 100 to 0.
    EXPECT_EQ(files.RemoveUserBin(first), 1);
    EXPECT_FALSE(QFileInfo::exists(host.GetUserBinDir() + "a.bin"));
    files.RecalcOffsets();
    ASSERT_EQ(files.GetList().size(), 1);
    EXPECT_EQ(files.GetList()[0].nOffset, 0);
    EXPECT_EQ(files.GetTotal(), 200);
    // A name that is not listed gives 0.
    EXPECT_EQ(files.RemoveUserBin("0x000000_gone.bin"), 0);
}

TEST(UsrBinTable, UsrBinIsTheFilesJoinedAsCatJoinsThem)
{
    if (!testsupport::haveProgram("cat"))
        GTEST_SKIP() << "cat is not installed";
    FakeHost host;
    CUsrBinTable files;
    files.SetHost(&host);
    QStringList copied;
    // Sizes 7, 1 and 300 add up to the 308 bytes checked below. The bytes depend on position and
    // size, so a wrong order or a gap would show.
    for (const auto& [name, size] : {std::pair{"a.bin", 7}, {"b.bin", 1}, {"c.bin", 300}}) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(char(i * 31 + size));
        ASSERT_TRUE(writeFile(host.dir.file(name), bytes));
        ASSERT_FALSE(files.AddUserBin(host.dir.file(name)).isEmpty());
        // The stored copies in the order they were added, which is the order cat has to join them
        // in.
        copied << host.GetUserBinDir() + name;
    }
    EXPECT_TRUE(files.BuildUsrBin());
    const auto cat = testsupport::run("cat", copied);
    ASSERT_EQ(cat.exitCode, 0);
    EXPECT_EQ(readFile(host.output + "USR.BIN"), cat.out);
    EXPECT_EQ(cat.out.size(), 308);

    // A listed file gone: every later file would lie off its offset, so
    // the build says it failed.
    QFile::rename(copied[1], copied[1] + ".away");
    // The middle file is the one moved away, so a build that merely skipped it would shift the
    // third.
    EXPECT_FALSE(files.BuildUsrBin());
    QFile::rename(copied[1] + ".away", copied[1]);

    CUsrBinTable none;
    none.SetHost(&host);
    // The output of the build above is removed first, otherwise it would be mistaken for one made
    // by the empty table.
    QFile::remove(host.output + "USR.BIN");
    none.BuildUsrBin();
    EXPECT_FALSE(QFileInfo::exists(host.output + "USR.BIN")) << "no files, no output";
}

TEST(UsrBinTable, LuaMainIsTheScriptsJoinedAndPassesLuac)
{
    FakeHost host;
    CUsrBinTable scripts;
    scripts.SetHost(&host);
    ASSERT_TRUE(writeFile(host.dir.file("a.lua"), "local x = 1\nfunction f(a) return a + x end\n"));
    ASSERT_TRUE(writeFile(host.dir.file("b.lua"), "print(f(2))\n"));
    EXPECT_EQ(scripts.AddLuaScript(host.dir.file("a.lua")), "a.lua");
    EXPECT_EQ(scripts.AddLuaScript(host.dir.file("b.lua")), "b.lua");
    // A script of a listed name replaces it and its entry.
    ASSERT_TRUE(QDir().mkpath(host.dir.file("new")));
    ASSERT_TRUE(writeFile(host.dir.file("new/b.lua"), "print(f(3))\n"));
    // Unlike AddUserBin, which refuses a name it already has, AddLuaScript replaces the script.
    // The count stays at 2, and the joined file shows the new text still in second place.
    EXPECT_EQ(scripts.AddLuaScript(host.dir.file("new/b.lua")), "b.lua");
    ASSERT_EQ(scripts.GetList().size(), 2);

    // The host says whether the model takes user files; with 0 the call writes nothing, though two
    // scripts are listed.
    host.modelUserBin = 0;
    scripts.BuildLuaMain();
    EXPECT_FALSE(QFileInfo::exists(host.output + "luamain.lua")) << "only for models that run Lua";
    host.modelUserBin = 1;
    scripts.BuildLuaMain();
    const QByteArray joined = readFile(host.output + "luamain.lua");
    EXPECT_EQ(joined, "local x = 1\nfunction f(a) return a + x end\nprint(f(3))\n");

    QString luac;
    // The versioned names are tried first and the first one installed is used.
    for (const char* name : {"luac5.4", "luac5.3", "luac"})
        if (testsupport::haveProgram(name)) {
            luac = name;
            break;
        }
    if (luac.isEmpty())
        GTEST_SKIP() << "no luac is installed";
    // With -p luac only parses the file. The script is neither run nor compiled to an output file.
    const auto checked = testsupport::run(luac, {"-p", host.output + "luamain.lua"});
    EXPECT_EQ(checked.exitCode, 0) << checked.err.toStdString();
}

} // namespace c_usr_bin_table_test
