// The animation, icon-library and sound tables of a project and the user
// file and Lua script indexes: their records as the format tables give
// them, and the operations the project forwards to them.
#include "app/core/CCorvaneApp.h"
#include "fw/archive/CArchive.h"
#include "resources/CAnimationTable.h"
#include "resources/CUsrBinTable.h"
#include "resources/CWaveInfo.h"
#include "resources/ClibIconTable.h"

#include "FakeResourceHost.h"
#include "TestSupport.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace project_resource_tables_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QByteArray utf16Name(const QString& name, int units)
{
    QByteArray field(2 * units, '\0');
    for (int i = 0; i < name.size() && i < units; ++i) {
        field[2 * i] = char(name[i].unicode() & 0xFF);
        field[2 * i + 1] = char(name[i].unicode() >> 8);
    }
    return field;
}

QByteArray le32(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

} // namespace

TEST(AnimationTable, NumbersAndLookups)
{
    FakeHost host;
    CAnimationTable table;
    table.SetHost(&host);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table.CreateAnimation(), i);
    EXPECT_TRUE(QFileInfo(host.GetAnimationsDir() + "ANI003").isDir());
    EXPECT_EQ(table.DeleteAnimation("ANI001"), 1);
    EXPECT_FALSE(QFileInfo::exists(host.GetAnimationsDir() + "ANI001"));
    EXPECT_EQ(table.CreateAnimation(), 1) << "the smallest freed number first";
    table.FindAnimation("ANI002")->SetName("ANI002 clouds");
    EXPECT_NE(table.FindAnimation("ANI002"), nullptr);
    EXPECT_EQ(table.FindAnimation("ANI002 clouds")->GetId(), 2);
    EXPECT_EQ(table.FindAnimation("ani002"), nullptr);
    EXPECT_EQ(table.FindAnimation(""), nullptr);
    EXPECT_EQ(table.DeleteAnimation(""), 0);
    EXPECT_EQ(table.DeleteAnimation("ANI009"), 0);
}

TEST(AnimationTable, RecordLayout)
{
    // One package (identifier 2, 100 x 50, "ANI002", frames "a.bmp",
    // "b.bmp"), then the allocator (next 3, none released).
    const QByteArray bytes = hex("0100"                                  // one package
                                 "FFFF 0000 0B00 43416E695061636B616765" // new class CAniPackage
                                 "02000000 64000000 32000000"            // identifier, width, height
                                 "FF FEFF 06 41004E004900300030003200"   // "ANI002"
                                 "0200"                                  // two frames
                                 "FF FEFF 05 61002E0062006D007000"       // "a.bmp"
                                 "FF FEFF 05 62002E0062006D007000"       // "b.bmp"
                                 "03000000 0000");                       // next 3, none released
    CAnimationTable table;
    CArchive in(bytes, 2018941);
    table.Serialize(in);
    ASSERT_TRUE(in.IsOk()) << in.ErrorString().toStdString();
    ASSERT_EQ(table.GetList().size(), 1);
    const CAniPackage* p = table.GetList()[0];
    EXPECT_EQ(p->GetId(), 2);
    EXPECT_EQ(p->m_nWidth, 100);
    EXPECT_EQ(p->m_nHeight, 50);
    EXPECT_EQ(p->GetName(), "ANI002");
    EXPECT_EQ(p->m_frames, (QStringList{"a.bmp", "b.bmp"}));
    CArchive out;
    table.Serialize(out);
    EXPECT_EQ(out.Data().toHex(), bytes.toHex());
}

TEST(IconLibraryTable, NumbersLookupsAndIconOrder)
{
    FakeHost host;
    ClibIconTable table;
    table.SetHost(&host);
    EXPECT_EQ(table.CreateLibrary(), 1);
    EXPECT_EQ(table.CreateLibrary(), 2);
    EXPECT_EQ(table.CreateLibrary(), 3);
    EXPECT_TRUE(QFileInfo(host.GetIconLibraryDir() + "ICO002").isDir());
    EXPECT_EQ(table.DeleteLibrary("ICO002"), 1);
    EXPECT_FALSE(QFileInfo::exists(host.GetIconLibraryDir() + "ICO002"));
    EXPECT_EQ(table.CreateLibrary(), 2);

    ClibIconPackage* library = table.FindLibrary("ICO003 arrows");
    ASSERT_NE(library, nullptr);
    const QString folder = host.GetIconLibraryDir() + "ICO003/";
    library->AddIcon(9, 16, 16, folder + "LDI0009.png");
    library->AddIcon(5, 16, 8, folder + "LDI0005.bmp");
    library->AddIcon(7, 16, 16, QString());
    ASSERT_EQ(library->GetIcons().size(), 2) << "an empty path adds nothing";
    EXPECT_EQ(library->GetIcons()[0]->m_nId, 5);
    EXPECT_EQ(library->GetIcons()[0]->m_nSize, 256);
    EXPECT_EQ(library->GetIcons()[0]->m_nFormat, 2);
    EXPECT_EQ(table.GetIconId("ICO003", "LDI0009"), 9);
    EXPECT_EQ(table.GetIconId("ICO003", "LDI0009-star"), 9);
    EXPECT_EQ(table.GetIconId("ICO001", "LDI0009"), -1);
    EXPECT_EQ(table.GetIconId("ICO003", ""), -1);
    CIconLibraryPic* icon = nullptr;
    EXPECT_EQ(library->FindIcon(5, &icon), 1);
    EXPECT_EQ(icon->m_nHeight, 8);
    EXPECT_EQ(library->FindIcon(6), 0);
}

TEST(IconLibraryTable, RecordLayoutAndTheFormatGate)
{
    FakeHost host;
    // One library (identifier 1, "ICO001", one icon, used numbers {0}),
    // then the allocator; the icon's format only from 2018936 on.
    QByteArray b;
    b += hex("0100") + hex("FFFF 0000 0F00") + "ClibIconPackage";
    b += le32(1) + hex("FF FEFF 06") + utf16Name("ICO001", 6);
    b += hex("0100") + hex("FFFF 0000 0F00") + "CIconLibraryPic";
    const QString oldPath = "C:\\Old\\Demo\\Resource\\IconLibrary\\ICO001\\LDI0000.bmp";
    b += hex("FF FEFF") + QByteArray(1, char(oldPath.size())) + utf16Name(oldPath, oldPath.size());
    b += le32(0) + le32(16) + le32(16) + le32(512);
    const QByteArray tail = le32(0) + le32(1) + le32(0) // used numbers: reserved, count, 0
                            + le32(1) + hex("0000");      // allocator: next 1, none released
    for (const bool current : {false, true}) {
        const QByteArray file = b + (current ? le32(1) : QByteArray()) + tail;
        ClibIconTable table;
        table.SetHost(&host);
        CArchive in(file, current ? 2018936 : 2018935);
        table.Serialize(in);
        ASSERT_TRUE(in.IsOk()) << in.ErrorString().toStdString();
        EXPECT_TRUE(in.AtEnd());
        ASSERT_EQ(table.GetList().size(), 1);
        ClibIconPackage* library = table.GetList()[0];
        EXPECT_EQ(library->GetId(), 1);
        ASSERT_EQ(library->GetIcons().size(), 1);
        EXPECT_EQ(library->GetIcons()[0]->m_nFormat, current ? 1 : 2);
        EXPECT_EQ(library->GetIcons()[0]->m_strPath, host.GetIconLibraryDir() + "ICO001/LDI0000.bmp");
        EXPECT_EQ(library->GetUsedIds().GetIds(), QList<int>{0});
    }
}

TEST(IconLibraryTable, ADamagedUsedNumberCountIsAnError)
{
    QByteArray b = le32(0) + le32(0x40000000); // reserved, a count far beyond the file
    CIDFactory ids;
    CArchive in(b, 2018941);
    ids.Serialize(in);
    EXPECT_TRUE(in.HasError());
    EXPECT_TRUE(ids.GetIds().isEmpty());
}

TEST(WaveInfo, NumbersAndNames)
{
    CWaveInfo waves;
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(waves.AddWave("t"), i);
    EXPECT_EQ(waves.AddWave("t"), -1);
    EXPECT_EQ(waves.RemoveWave("WAV003-t"), 1);
    EXPECT_EQ(waves.AddWave("beep"), 3);
    ASSERT_NE(waves.FindWave("WAV003"), nullptr);
    EXPECT_EQ(waves.FindWave("WAV003")->m_strName, "WAV003-beep");
    EXPECT_EQ(waves.FindWave("WAV003")->m_strFileName, "WAV003-beep");
    EXPECT_EQ(waves.RemoveWave("WAV999"), 0);
}

TEST(WaveInfo, WavesDataLayout)
{
    FakeHost host;
    // version 1, allocator (next 1, none released), one entry with its
    // class tag: identifier 0, "WAV000-a", "WAV000-a", two values.
    const QByteArray file = hex("01000000 01000000 0000 0100 FFFF 0000 0500") + "CUnit" +
                            hex("00000000 FF FEFF 08") + utf16Name("WAV000-a", 8) + hex("FF FEFF 08") +
                            utf16Name("WAV000-a", 8) + hex("00000000 00000000");
    ASSERT_TRUE(writeFile(host.GetWaveDir() + "waves.data", file));
    CWaveInfo waves;
    waves.SetHost(&host);
    ASSERT_TRUE(waves.Load(2018941));
    ASSERT_EQ(waves.GetList().size(), 1);
    EXPECT_EQ(waves.GetList()[0]->m_strName, "WAV000-a");
    QFile::remove(host.GetWaveDir() + "waves.data");
    ASSERT_TRUE(waves.Save());
    EXPECT_EQ(readFile(host.GetWaveDir() + "waves.data").toHex(), file.toHex());

    // A damaged file leaves the library as it was.
    ASSERT_TRUE(writeFile(host.GetWaveDir() + "waves.data", file.left(file.size() - 3)));
    QString error;
    EXPECT_FALSE(waves.Load(2018941, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(waves.GetList().size(), 1);
}

namespace {

// An index in the current layout: count, 0, total, then offset and name.
QByteArray currentIndex(uint32_t total, const QList<QPair<uint32_t, QString>>& records)
{
    QByteArray b;
    b += char(records.size()) + QByteArray(1, '\0') + hex("0000") + le32(total);
    for (const auto& r : records)
        b += le32(r.first) + utf16Name(r.second, 128);
    return b;
}

} // namespace

TEST(UsrBinTable, IndexesInTheCurrentLayout)
{
    FakeHost host;
    std::vector<QString> lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines.push_back(line); });
    const QByteArray index = currentIndex(300, {{0, "font.bin"}, {100, "data.bin"}});
    ASSERT_TRUE(writeFile(host.GetUserBinDir() + "Usrbin.qxb", index));
    CUsrBinTable files;
    files.SetHost(&host);
    files.LoadUsrBinIndex();
    theApp.SetOutputSink({});
    ASSERT_EQ(files.GetList().size(), 2);
    EXPECT_EQ(files.GetList()[1].nOffset, 100);
    EXPECT_EQ(files.GetList()[1].strName, "data.bin");
    EXPECT_EQ(files.GetTotal(), 300);
    EXPECT_EQ(lines, (std::vector<QString>{"0x000000-font.bin", "0x000064-data.bin"}));
    QFile::remove(host.GetUserBinDir() + "Usrbin.qxb");
    ASSERT_TRUE(files.SaveUsrBinIndex());
    EXPECT_EQ(readFile(host.GetUserBinDir() + "Usrbin.qxb").toHex(), index.toHex());

    // Scripts are listed only when their file is there.
    ASSERT_TRUE(writeFile(host.GetUserBinDir() + "luaScript.qxb", currentIndex(9, {{0, "a.lua"}, {5, "b.lua"}})));
    ASSERT_TRUE(writeFile(host.GetUserBinDir() + "b.lua", "x"));
    CUsrBinTable scripts;
    scripts.SetHost(&host);
    scripts.LoadLuaIndex();
    ASSERT_EQ(scripts.GetList().size(), 1);
    EXPECT_EQ(scripts.GetList()[0].strName, "b.lua");

    // A count of 0 keeps the total.
    ASSERT_TRUE(writeFile(host.GetUserBinDir() + "Usrbin.qxb", currentIndex(77, {})));
    files.LoadUsrBinIndex();
    EXPECT_TRUE(files.GetList().isEmpty());
    EXPECT_EQ(files.GetTotal(), 77);
}

TEST(UsrBinTable, OlderIndexesAreWrittenAgainInTheCurrentLayout)
{
    FakeHost host;
    // count, 6 bytes, total, 4 bytes, then offset, 4 bytes, name.
    QByteArray old = hex("0100 000000000000") + le32(40) + hex("00000000");
    old += le32(0) + hex("AAAAAAAA") + utf16Name("lib.bin", 128);
    ASSERT_TRUE(writeFile(host.GetUserBinDir() + "Usrbin.qxb", old));
    CUsrBinTable files;
    files.SetHost(&host);
    theApp.SetOutputSink([](const QString&) {});
    files.UpgradeUsrBinIndex();
    theApp.SetOutputSink({});
    EXPECT_EQ(readFile(host.GetUserBinDir() + "Usrbin.qxb").toHex(), currentIndex(40, {{0, "lib.bin"}}).toHex());
}

// A name field of an index in the current layout holds at most 127 units
// and a terminating zero: a field of 128 units without one is damaged, and
// is read as its first 127 units, with a line naming the entry; the name is
// written back with its terminator.
TEST(UsrBinTable, ANameFieldWithoutItsTerminatorIsReadAsItsFirst127Units)
{
    struct EnglishTexts {
        EnglishTexts() { theApp.m_Multilingual.SetLanguage(0); }
        ~EnglishTexts() { theApp.m_Multilingual.SetLanguage(1); }
    } english;
    const QString cjk = QString(128, QChar(0x4E2D));
    const struct {
        const char* what;
        const char* index; // the index file
        QString field;     // the 128 units of the name field (fewer: zero-filled)
        QString name;      // the name read
        bool damaged;      // a line says the field has no terminator
    } cases[] = {
        {"128 units, user files", "Usrbin.qxb", QString(128, 'n'), QString(127, 'n'), true},
        {"128 wide units, user files", "Usrbin.qxb", cjk, cjk.left(127), true},
        {"127 units and a zero, user files", "Usrbin.qxb", QString(127, 'n'), QString(127, 'n'), false},
        {"128 units, scripts", "luaScript.qxb", QString(123, 's') + ".luax", QString(123, 's') + ".lua", true},
        {"127 units and a zero, scripts", "luaScript.qxb", QString(123, 's') + ".lua", QString(123, 's') + ".lua",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        const QString folder = host.GetUserBinDir();
        const QString index = folder + c.index;
        const bool scripts = QString(c.index) == "luaScript.qxb";
        // The record: the offset, then the name field as the layout gives it.
        QByteArray bytes = hex("0100 0000") + le32(9) + le32(0) + utf16Name(c.field, 128);
        ASSERT_EQ(bytes.size(), 8 + 260);
        ASSERT_TRUE(writeFile(index, bytes));
        // A script is listed when its file is there; the one of the name read.
        if (scripts) {
            ASSERT_TRUE(writeFile(folder + c.name, "x"));
        }
        std::vector<QString> lines;
        theApp.SetOutputSink([&lines](const QString& line) { lines.push_back(line); });
        CUsrBinTable table;
        table.SetHost(&host);
        if (scripts)
            table.LoadLuaIndex();
        else
            table.LoadUsrBinIndex();
        theApp.SetOutputSink({});
        ASSERT_EQ(table.GetList().size(), 1);
        EXPECT_EQ(table.GetList()[0].strName, c.name);
        std::vector<QString> expected;
        if (c.damaged)
            expected.push_back("WARNING:Entry 1 of " + index +
                               " has no terminating zero in its 128-character name field; its first 127 "
                               "characters are taken as its name");
        if (!scripts)
            expected.push_back("0x000000-" + c.name);
        EXPECT_EQ(lines, expected);
        ASSERT_TRUE(scripts ? table.SaveLuaIndex() : table.SaveUsrBinIndex());
        EXPECT_EQ(readFile(index).toHex(), (hex("0100 0000") + le32(9) + le32(0) + utf16Name(c.name, 128)).toHex())
            << "written back with its terminator";
    }
}

// The same line in the Chinese interface holds no English sentence.
TEST(UsrBinTable, AFieldWithoutItsTerminatorIsToldInChinese)
{
    theApp.m_Multilingual.SetLanguage(1);
    FakeHost host;
    const QString index = host.GetUserBinDir() + "Usrbin.qxb";
    ASSERT_TRUE(writeFile(index, hex("0100 0000") + le32(0) + le32(0) + utf16Name(QString(128, 'n'), 128)));
    std::vector<QString> lines;
    theApp.SetOutputSink([&lines](const QString& line) { lines.push_back(line); });
    CUsrBinTable files;
    files.SetHost(&host);
    files.LoadUsrBinIndex();
    theApp.SetOutputSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], QStringLiteral("警告:第1项(") + index +
                            QStringLiteral("中)的128字符名称字段没有结尾的零:已取其前127个字符作为名称"));
}

// Whatever name an older index holds, once written in the current layout it
// reads and writes back to the same bytes: only a name too long for the
// field is cut (and a pair of surrogates is not split by the cut).
TEST(UsrBinTable, UpgradedNamesSettleAfterOneStore)
{
    const QString pair = QString::fromUtf16(u"\U0001F600");
    const struct {
        const char* what;
        QString name;
        qsizetype storedUnits;
    } cases[] = {
        {"lone first halves of pairs", QString(7, QChar(0xDADA)), 7},
        {"ends with a first half", QStringLiteral("a.bin") + QChar(0xD83D), 6},
        {"a full field cut through a pair", QString(126, 'n') + pair, 126},
        {"a full field of plain units", QString(128, 'n'), 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        const QString index = host.GetUserBinDir() + "Usrbin.qxb";
        QByteArray old = hex("0100 000000000000") + le32(0) + hex("00000000");
        old += le32(0) + hex("00000000") + utf16Name(c.name, 128);
        ASSERT_TRUE(writeFile(index, old));
        CUsrBinTable files;
        files.SetHost(&host);
        theApp.SetOutputSink([](const QString&) {});
        files.UpgradeUsrBinIndex();
        ASSERT_EQ(files.GetList().size(), 1);
        const QByteArray first = readFile(index);
        ASSERT_EQ(first.size(), 8 + 260);
        EXPECT_EQ(first.mid(8 + 4, 2 * c.storedUnits), utf16Name(c.name, int(c.storedUnits)).left(2 * c.storedUnits));
        EXPECT_EQ(first.mid(8 + 4 + 2 * c.storedUnits, 2), hex("0000"));
        for (int round = 0; round < 2; ++round) {
            files.LoadUsrBinIndex();
            ASSERT_TRUE(files.SaveUsrBinIndex());
            EXPECT_EQ(readFile(index).toHex(), first.toHex()) << "round " << round;
        }
        theApp.SetOutputSink({});
    }
}

// Emptying the library (as closing a project does) starts its numbers
// again, as the animation table's do.
TEST(WaveInfo, RemoveAllResetsTheNumbers)
{
    CWaveInfo waves;
    ASSERT_EQ(waves.AddWave("a"), 0);
    ASSERT_EQ(waves.AddWave("b"), 1);
    waves.RemoveAll();
    EXPECT_EQ(waves.AddWave("c"), 0);
}

namespace {

// Names that would lead out of the folder they are joined to.
QStringList namesLeadingOut()
{
    return {"../PG0000", "..", "a/b", "..\\x", "sub\\..\\..\\y", QStringLiteral("ok") + QChar(0) + "/../z"};
}

} // namespace

// An index entry whose name leads out of the user-file folder is left out
// with a line naming the index file and the entry; the others stay, and no
// file outside is looked at or written.
TEST(UsrBinTable, NamesLeadingOutOfTheFolderAreLeftOut)
{
    struct EnglishTexts {
        EnglishTexts() { theApp.m_Multilingual.SetLanguage(0); }
        ~EnglishTexts() { theApp.m_Multilingual.SetLanguage(1); }
    } english;
    // (An index name ends at its first zero unit, so it holds no NUL.)
    for (const QString& bad : namesLeadingOut()) {
        if (bad.contains(QChar(0)))
            continue;
        SCOPED_TRACE(bad.toStdString());
        FakeHost host;
        const QString folder = host.GetUserBinDir();
        ASSERT_TRUE(writeFile(host.dir.file("Resource/PG0000"), "outside"));
        ASSERT_TRUE(writeFile(folder + "a.lua", "x"));
        ASSERT_TRUE(writeFile(folder + "luaScript.qxb", currentIndex(9, {{0, bad}, {5, "a.lua"}})));
        std::vector<QString> lines;
        theApp.SetOutputSink([&lines](const QString& line) { lines.push_back(line); });
        CUsrBinTable scripts;
        scripts.SetHost(&host);
        scripts.LoadLuaIndex();
        theApp.SetOutputSink({});
        ASSERT_EQ(scripts.GetList().size(), 1);
        EXPECT_EQ(scripts.GetList()[0].strName, "a.lua");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].startsWith("ERROR:Entry 1 of " + folder + "luaScript.qxb names the file"))
            << lines[0].toStdString();
        ASSERT_TRUE(scripts.SaveLuaIndex());
        EXPECT_EQ(readFile(folder + "luaScript.qxb").toHex(), currentIndex(9, {{5, "a.lua"}}).toHex());
        EXPECT_EQ(readFile(host.dir.file("Resource/PG0000")), "outside");
    }
}

// Animation, icon-library and sound records whose names lead out of their
// folders make the file that holds them damaged, with a message that names
// the record and the name.
TEST(ResourceRecords, NamesLeadingOutOfTheirFoldersAreErrors)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    for (const QString& bad : namesLeadingOut()) {
        SCOPED_TRACE(bad.toStdString());
        struct Case {
            const char* what;
            std::function<void(CArchive&)> write;
            std::function<void(CArchive&)> read;
        };
        const Case cases[] = {
            {"animation frame",
             [&](CArchive& ar) {
                 CAniPackage p;
                 p.SetName("ANI000");
                 p.AddFrame(bad);
                 p.Serialize(ar);
             },
             [](CArchive& ar) { CAniPackage().Serialize(ar); }},
            {"animation name",
             [&](CArchive& ar) {
                 CAniPackage p;
                 p.SetName(bad);
                 p.Serialize(ar);
             },
             [](CArchive& ar) { CAniPackage().Serialize(ar); }},
            {"icon library name",
             [&](CArchive& ar) {
                 ClibIconPackage p;
                 p.SetName(bad);
                 p.Serialize(ar);
             },
             [](CArchive& ar) { ClibIconPackage().Serialize(ar); }},
            {"library icon path",
             [&](CArchive& ar) {
                 CIconLibraryPic pic;
                 pic.m_strPath = bad; // at most the eleven characters of a file name
                 pic.Serialize(ar);
             },
             [](CArchive& ar) { CIconLibraryPic().Serialize(ar); }},
            {"sound file",
             [&](CArchive& ar) {
                 CUnit u;
                 u.m_strName = "WAV000-a";
                 u.m_strFileName = bad;
                 u.Serialize(ar);
             },
             [](CArchive& ar) { CUnit().Serialize(ar); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CArchive out(2018941);
            c.write(out);
            CArchive in(out.Data(), 2018941);
            c.read(in);
            ASSERT_TRUE(in.HasError());
            QString shown = bad;
            shown.replace(QChar(0), "\\0");
            EXPECT_TRUE(in.ErrorString().contains("names the file \"" + shown + "\", which lies outside its folder"))
                << in.ErrorString().toStdString();
        }
    }
}

} // namespace project_resource_tables_test
