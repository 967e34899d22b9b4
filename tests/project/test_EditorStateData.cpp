#include "project/EditorStateData.h"

#include "app/core/CCorvaneApp.h"

#include "SettingsFileFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>

namespace editor_state_data_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The default record as the file holds it, field by field.
QByteArray defaultFileBytes() { return fixture::DefaultSettingsFile(); }

// The record `s` after reading a settings file of these bytes: the lines
// it gave; `path` gets the file's path.
QStringList loadBytes(const QByteArray& bytes, EditorStateData& s, QString* path = nullptr)
{
    TempFolder dir;
    EXPECT_TRUE(writeFile(dir.file("data.bin"), bytes));
    if (path)
        *path = dir.file("data.bin");
    return s.Load(dir.path());
}

} // namespace

TEST(EditorStateData, DefaultsWithoutFile)
{
    TempFolder dir;
    EditorStateData s;
    s.m_nLanguage = 0;
    s.SetDefaults();
    s.Load(dir.path());
    EXPECT_EQ(s.m_nLanguage, 1); // Simplified Chinese
    EXPECT_EQ(s.m_bSaveBeforeCompile, 1);
    EXPECT_EQ(s.m_bRememberSaveChoice, 0);
    EXPECT_EQ(s.m_bOpenOutputFolder, 1);
    EXPECT_EQ(s.m_bCompileBeforeDownload, 1);
    EXPECT_EQ(s.m_bOutputImageFile, 0);
    EXPECT_EQ(s.m_bCompileOrphanBackgrounds, 1);
    EXPECT_FLOAT_EQ(s.m_fGammaGreen, 1.0f);
    EXPECT_EQ(s.ToBytes(), defaultFileBytes());
}

TEST(EditorStateData, LoadCases)
{
    struct Case {
        const char* name;
        QByteArray file;
        int saveBeforeCompile;
        int language;
        uint32_t size;
    };
    const Case cases[] = {
        // 12 bytes with the right magic: only the size and offset 8 change.
        {"short", hex("11A111A1 07000000 00000000"), 0, 1, 7},
        // Any other first four bytes: the file is ignored entirely.
        {"wrong magic", hex("11A111A2 38010000 00000000 00000000 00000000 01000000 01000000"), 1, 1, 312},
        {"empty", QByteArray(), 1, 1, 312},
        {"full, English", [] {
             QByteArray b = defaultFileBytes();
             b[40] = 0;
             b[8] = 0;
             return b;
         }(), 0, 0, 312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        ASSERT_TRUE(writeFile(dir.file("data.bin"), c.file));
        EditorStateData s;
        s.Load(dir.path());
        EXPECT_EQ(s.m_bSaveBeforeCompile, c.saveBeforeCompile);
        EXPECT_EQ(s.m_nLanguage, c.language);
        EXPECT_EQ(s.m_nSize, c.size);
        EXPECT_EQ(s.m_bOpenOutputFolder, 1);
    }
}

TEST(EditorStateData, SaveWritesExactRecordAndClearsReserved)
{
    TempFolder dir;
    EditorStateData s;
    s.m_nLanguage = 0;
    s.m_fGammaRed = 0.5f;
    s.m_nReserved1 = 7;
    s.m_reserved[3] = 9;
    s.m_nSize = 5;
    s.Save(dir.path());
    const QByteArray b = readFile(dir.file("data.bin"));
    ASSERT_EQ(b.size(), 312);
    QByteArray expected = defaultFileBytes();
    expected[40] = 0;
    expected.replace(28, 4, hex("0000003F")); // 0.5f
    EXPECT_EQ(b, expected);
    EXPECT_EQ(b.mid(48), QByteArray(264, '\0'));

    EditorStateData back;
    back.Load(dir.path());
    EXPECT_EQ(back.m_nLanguage, 0);
    EXPECT_FLOAT_EQ(back.m_fGammaRed, 0.5f);
}

TEST(EditorStateData, SaveIntoMissingFolderIsIgnored)
{
    TempFolder dir;
    EditorStateData s;
    s.Save(dir.file("missing/"));
    EXPECT_FALSE(QFile::exists(dir.file("missing/data.bin")));
}

// A value outside its range behind a valid header takes its default, and
// each one set back is told with the field, the value and the default; the
// values the settings can hold are taken as they are.
TEST(EditorStateData, ValuesOutsideTheirRangeTakeTheirDefaults)
{
    const auto withWord = [](int offset, const char* word) {
        QByteArray b = defaultFileBytes();
        b.replace(offset, 4, hex(word));
        return b;
    };
    struct Case {
        const char* what;
        QByteArray file;
        const char* line; // null: nothing to tell
    };
    const Case cases[] = {
        {"red gamma NaN", withWord(28, "0000C07F"), "m_fGammaRed (offset 28) the value nan, which is out of range: the "
                                                    "default 1 is used"},
        {"green gamma 0", withWord(32, "00000000"), "m_fGammaGreen (offset 32) the value 0,"},
        {"blue gamma -1", withWord(36, "000080BF"), "m_fGammaBlue (offset 36) the value -1,"},
        {"red gamma infinite", withWord(28, "0000807F"), "m_fGammaRed (offset 28) the value inf,"},
        {"green gamma 1.6", withWord(32, "CDCCCC3F"), "m_fGammaGreen (offset 32) the value 1.6,"},
        {"language -1", withWord(40, "FFFFFFFF"), "m_nLanguage (offset 40) the value -1, which is out of range: the "
                                                  "default 1 is used"},
        {"language 2", withWord(40, "02000000"), "m_nLanguage (offset 40) the value 2,"},
        {"save flag 7", withWord(8, "07000000"), "m_bSaveBeforeCompile (offset 8) the value 7,"},
        {"image flag -1", withWord(16, "FFFFFFFF"), "m_bOutputImageFile (offset 16) the value -1, which is out of "
                                                    "range: the default 0 is used"},
        {"orphan flag 256", withWord(44, "00010000"), "m_bCompileOrphanBackgrounds (offset 44) the value 256,"},
        {"gamma 0.5", withWord(28, "0000003F"), nullptr},
        {"gamma 1.5", withWord(36, "0000C03F"), nullptr},
        {"English, image on", withWord(40, "00000000").replace(16, 4, hex("01000000")), nullptr},
    };
    theApp.m_editorState.m_nLanguage = 0; // the lines in English
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorStateData s;
        QString path;
        const QStringList lines = loadBytes(c.file, s, &path);
        if (!c.line) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            EXPECT_EQ(s.ToBytes(), c.file);
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("WARNING:The editor settings file " + path + " gives " + c.line))
            << lines[0].toStdString();
        // Everything else as the file has it: here, the defaults.
        EXPECT_EQ(s.ToBytes(), defaultFileBytes());
    }

    // Several at once are told one by one, in the record's order.
    TempFolder dir;
    QByteArray file = withWord(40, "05000000");
    file.replace(28, 4, hex("0000C0FF"));
    file.replace(20, 4, hex("02000000"));
    ASSERT_TRUE(writeFile(dir.file("data.bin"), file));
    EditorStateData s;
    const QStringList lines = s.Load(dir.path());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("m_bOpenOutputFolder")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("m_nLanguage"));
    EXPECT_TRUE(lines[2].contains("m_fGammaRed"));
    EXPECT_EQ(s.ToBytes(), defaultFileBytes());
    // A wrong magic is no settings file at all: its values are not looked
    // at one by one.
    file[0] = 0;
    ASSERT_TRUE(writeFile(dir.file("data.bin"), file));
    EXPECT_EQ(EditorStateData().Load(dir.path()).filter("out of range"), QStringList{});
}

// A file that does not begin with the mark of these settings takes every
// default, and a line names it with what it holds there. Where the rest of
// the record is as the editor writes it (only the mark is damaged), the
// language it gives stays, and the line says so; any other file says
// nothing of the user's language. A size field other than 312 behind the
// right mark is named; the settings are read as the file holds them.
TEST(EditorStateData, AWrongMarkOrSizeIsNamedAndTheLanguageKeptWhereTheFileGivesIt)
{
    const auto english = [] {
        QByteArray b = defaultFileBytes();
        b[40] = 0;
        b[8] = 0; // saving before a compile off
        return b;
    };
    const auto changed = [](QByteArray b, int offset, const char* bytes) { return b.replace(offset, 4, hex(bytes)); };
    QByteArray reservedSet = changed(english(), 0, "11A111A0");
    reservedSet[200] = 1;
    struct Case {
        const char* what;
        QByteArray file;
        int language;
        int saveBeforeCompile;
        const char* line; // what follows the file's path
    };
    const Case cases[] = {
        {"mark with a bit flipped, English", changed(english(), 0, "11A111A0"), 0, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0xA011A111 there): every "
         "setting was set back to its default, but the language (m_nLanguage 0) was kept, as the rest of the file "
         "is as the editor writes it"},
        {"mark with a bit flipped, Chinese", changed(changed(english(), 40, "01000000"), 0, "10A111A1"), 1, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0xA111A110 there): every "
         "setting was set back to its default, but the language (m_nLanguage 1) was kept, as the rest of the file "
         "is as the editor writes it"},
        {"mark and a reserved byte wrong", reservedSet, 1, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0xA011A111 there): every "
         "setting was set back to its default"},
        {"mark and the size wrong", changed(changed(english(), 0, "11A111A0"), 4, "39010000"), 1, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0xA011A111 there): every "
         "setting was set back to its default"},
        {"mark and the language wrong", changed(changed(english(), 0, "11A111A0"), 40, "02000000"), 1, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0xA011A111 there): every "
         "setting was set back to its default"},
        {"zeros", QByteArray(312, '\0'), 1, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0x00000000 there): every "
         "setting was set back to its default"},
        {"another program's file", QByteArray("[Settings]\nLanguage=0\n"), 1, 1,
         " does not begin with the mark 0xA111A111 of the editor's settings (it holds 0x7465535B there): every "
         "setting was set back to its default"},
        {"a size of 0", changed(english(), 4, "00000000"), 0, 0,
         " gives its size as 0 bytes in place of 312: its settings were read as it holds them"},
        {"a size of 4294967295", changed(english(), 4, "FFFFFFFF"), 0, 0,
         " gives its size as 4294967295 bytes in place of 312: its settings were read as it holds them"},
        {"whole", english(), 0, 0, nullptr},
    };
    theApp.m_editorState.m_nLanguage = 0; // the lines in English
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorStateData s;
        s.m_nLanguage = 0;
        QString path;
        const QStringList lines = loadBytes(c.file, s, &path);
        EXPECT_EQ(s.m_nLanguage, c.language);
        EXPECT_EQ(s.m_bSaveBeforeCompile, c.saveBeforeCompile);
        EXPECT_FLOAT_EQ(s.m_fGammaRed, 1.0f);
        if (!c.line) {
            EXPECT_EQ(lines, QStringList{});
            continue;
        }
        EXPECT_EQ(lines, QStringList{"WARNING:The editor settings file " + path + c.line});
    }

    // In Chinese, the Chinese line.
    theApp.m_editorState.m_nLanguage = 1;
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("data.bin"), QByteArray(312, '\0')));
    const QStringList lines = EditorStateData().Load(dir.path());
    theApp.m_editorState.m_nLanguage = 0;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("警告:编辑器设置文件") + dir.file("data.bin"))) << lines[0].toStdString();
}

// A settings file that is there but cannot be read leaves every default,
// and is named with the reason; one that is not there is the first start.
TEST(EditorStateData, AFileThatCannotBeReadIsNamed)
{
    theApp.m_editorState.m_nLanguage = 0; // the lines in English
    theApp.m_Multilingual.SetLanguage(0);
    TempFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("data.bin")));
    EditorStateData s;
    EXPECT_EQ(s.Load(dir.path()), QStringList{"WARNING:The editor settings file " + dir.file("data.bin") +
                                              " cannot be read (it is a folder): every setting keeps its default"});
    EXPECT_EQ(s.ToBytes(), defaultFileBytes());
    TempFolder empty;
    EXPECT_EQ(EditorStateData().Load(empty.path()), QStringList{});
}

// A file cut short is read as far as it goes (the fields behind its end
// keep their defaults), and a line names it; a whole file, or one that is
// no settings file of this program (another magic), gives none.
TEST(EditorStateData, ACutFileIsNamed)
{
    const struct {
        const char* what;
        QByteArray file;
        int held; // -1: no line
        int saveBeforeCompile;
    } cases[] = {
        {"empty", QByteArray(), 0, 1},
        {"in the magic", hex("11A1"), 2, 1},
        {"magic only", hex("11A111A1"), 4, 1},
        {"12 bytes", hex("11A111A1 38010000 00000000"), 12, 0},
        {"311 bytes", defaultFileBytes().left(311), 311, 1},
        {"whole", defaultFileBytes(), -1, 1},
        {"another magic, cut", hex("11A111A2 38010000 00000000"), -1, 1},
    };
    theApp.m_editorState.m_nLanguage = 0; // the lines in English
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        ASSERT_TRUE(writeFile(dir.file("data.bin"), c.file));
        EditorStateData s;
        const QStringList lines = s.Load(dir.path());
        EXPECT_EQ(s.m_bSaveBeforeCompile, c.saveBeforeCompile);
        EXPECT_EQ(s.m_nLanguage, 1);
        if (c.held < 0) {
            EXPECT_EQ(lines.filter("cut short"), QStringList{}) << lines.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(lines, QStringList{QStringLiteral("WARNING:The editor settings file %1 is cut short (%2 of its 312 "
                                                    "bytes): the settings it does not hold take their defaults")
                                         .arg(dir.file("data.bin"))
                                         .arg(c.held)});
    }
    // In Chinese, the Chinese line.
    theApp.m_editorState.m_nLanguage = 1;
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("data.bin"), hex("11A111A1")));
    const QStringList lines = EditorStateData().Load(dir.path());
    theApp.m_editorState.m_nLanguage = 0;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("警告:编辑器设置文件") + dir.file("data.bin"))) << lines[0].toStdString();
}

// Two editors of one user read the settings at their start and write them
// at their end, in either order: each keeps what the other changed, and a
// setting both changed keeps the one written last.
TEST(EditorStateData, TwoEditorsEachKeepTheOthersChanges)
{
    using Change = std::function<void(EditorStateData&)>;
    const Change english = [](EditorStateData& s) { s.m_nLanguage = 0; };
    const Change redGamma12 = [](EditorStateData& s) { s.m_fGammaRed = 1.2f; };
    const Change redGamma08 = [](EditorStateData& s) { s.m_fGammaRed = 0.8f; };
    const Change blueGamma05 = [](EditorStateData& s) { s.m_fGammaBlue = 0.5f; };
    const Change noOutputFolder = [](EditorStateData& s) { s.m_bOpenOutputFolder = 0; };
    const Change image = [](EditorStateData& s) { s.m_bOutputImageFile = 1; };
    const Change noSaveFirst = [](EditorStateData& s) { s.m_bSaveBeforeCompile = 0; };
    const Change keepOrphans = [](EditorStateData& s) { s.m_bCompileOrphanBackgrounds = 0; };
    // "No" to the question with Remember ticked, and the settings dialog's
    // "save first", which clears Remember: one setting of two fields.
    const Change neverSave = [](EditorStateData& s) {
        s.m_bSaveBeforeCompile = 0;
        s.m_bRememberSaveChoice = 1;
    };
    const Change saveAndAsk = [](EditorStateData& s) {
        s.m_bSaveBeforeCompile = 1;
        s.m_bRememberSaveChoice = 0;
    };
    const Change nothing = [](EditorStateData&) {};
    const Change saveWithoutAsking = [](EditorStateData& s) { s.m_bRememberSaveChoice = 1; };
    const struct {
        const char* what;
        bool fileAtStart;
        Change first; // what the first editor changes
        Change second;
        Change start = [](EditorStateData&) {};
    } cases[] = {
        {"the language and a gamma", true, english, redGamma12},
        {"two gammas", true, redGamma12, blueGamma05},
        {"two flags", true, noOutputFolder, image},
        {"a flag and the orphan pictures", true, noSaveFirst, keepOrphans},
        {"the same gamma", true, redGamma08, redGamma12},
        {"the save question answered and set", true, neverSave, saveAndAsk, saveWithoutAsking},
        {"a change and none", true, english, nothing},
        {"no file at the start", false, english, redGamma12},
    };
    for (const auto& c : cases) {
        for (const bool firstWritesFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (firstWritesFirst ? ", written in order" : ", written the other way"));
            TempFolder dir;
            EditorStateData atStart;
            c.start(atStart);
            if (c.fileAtStart)
                ASSERT_TRUE(writeFile(dir.file("data.bin"), atStart.ToBytes()));
            EditorStateData one, two;
            EXPECT_TRUE(one.Load(dir.path()).isEmpty());
            EXPECT_TRUE(two.Load(dir.path()).isEmpty());
            c.first(one);
            c.second(two);
            EditorStateData& writesFirst = firstWritesFirst ? one : two;
            EditorStateData& writesLast = firstWritesFirst ? two : one;
            ASSERT_TRUE(writesFirst.Save(dir.path()));
            ASSERT_TRUE(writesLast.Save(dir.path()));
            // Both changes, the one written last applied last.
            EditorStateData expected = atStart;
            (firstWritesFirst ? c.first : c.second)(expected);
            (firstWritesFirst ? c.second : c.first)(expected);
            EXPECT_EQ(readFile(dir.file("data.bin")), expected.ToBytes());
            EXPECT_EQ(writesLast.ToBytes(), expected.ToBytes()) << "the editor holds what it wrote";
        }
    }
}

// What the other editor wrote is taken only where it is a settings file
// holding a value the setting can take; else this editor's own value is
// written, as before.
TEST(EditorStateData, ASettingTheFileNowHoldsBadlyIsWrittenAsThisEditorHasIt)
{
    const struct {
        const char* what;
        QByteArray now; // the file at the end
        int language;   // what is written: this editor changed the language
        float gammaRed; // and kept the gamma it read (1.0)
        int saveBeforeCompile;
    } cases[] = {
        {"another mark", QByteArray(312, 'x'), 0, 1.0f, 1},
        {"a gamma out of range", QByteArray(defaultFileBytes()).replace(28, 4, hex("00002041")).replace(8, 4, hex("00000000")), 0,
         1.0f, 0},
        {"cut before the gammas", defaultFileBytes().left(28).replace(8, 4, hex("00000000")), 0, 1.0f, 0},
        {"a flag of 7", QByteArray(defaultFileBytes()).replace(8, 4, hex("07000000")).replace(28, 4, hex("6666663F")), 0,
         0.9f, 1},
        {"gone", QByteArray(), 0, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        ASSERT_TRUE(writeFile(dir.file("data.bin"), defaultFileBytes()));
        EditorStateData s;
        s.Load(dir.path());
        s.m_nLanguage = 0;
        if (c.now.isEmpty())
            ASSERT_TRUE(QFile::remove(dir.file("data.bin")));
        else
            ASSERT_TRUE(writeFile(dir.file("data.bin"), c.now));
        ASSERT_TRUE(s.Save(dir.path()));
        EditorStateData back;
        EXPECT_TRUE(back.Load(dir.path()).isEmpty());
        EXPECT_EQ(back.m_nLanguage, c.language);
        EXPECT_FLOAT_EQ(back.m_fGammaRed, c.gammaRed);
        EXPECT_EQ(back.m_bSaveBeforeCompile, c.saveBeforeCompile);
    }
}

} // namespace editor_state_data_test
