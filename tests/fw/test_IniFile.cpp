/*
 * Pins down how fw::IniFile reads and edits INI text in memory, and how the functions that take a
 * path do the same on disk. The in-memory tests build an IniFile from bytes, call Value or
 * SetValue, and compare ToBytes with the exact bytes expected, so a change to a line nobody asked
 * for shows up. Several also parse the written bytes with a second IniFile, to prove that a
 * setting reads back from the output and not just from the object that wrote it. The tests share
 * no changing state: kSample is constant, and the disk tests each use a TempFolder of their own.
 */
#include "fw/files/IniFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ini_file_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A settings file as people and programs write them: comments, blank
// lines, blanks around names, a repeated section and key, CR LF line ends.
const QByteArray kSample = "; module settings\r\n"
                           "orphan=before any section\r\n"
                           "\r\n"
                           "[PROJECT SETTING]\r\n"
                           "CMD_PROMPT=1\r\n"
                           "  SLAVE_ADR  =  7  \r\n"
                           "PROJECT_DeviceModel=QL-800\r\n"
                           "Quoted=\"  padded \"\r\n"
                           "Single='x'\r\n"
                           "Half=\"open\r\n"
                           "Empty=\r\n"
                           "no equals sign here\r\n"
                           ";CMD_FORMAT=9\r\n"
                           "CMD_PROMPT=2\r\n"
                           "\t[ projectLanSetCfg ] trailing\r\n"
                           "IPADDR = 10.1.1.10\r\n"
                           "[project setting]\r\n"
                           "CMD_FORMAT=3\r\n"
                           "[NoClose\r\n"
                           "K=v\r\n";

} // namespace

TEST(IniFile, ReadCases)
{
    const fw::IniFile ini(kSample);
    const struct {
        const char* section;
        const char* key;
        // std::nullopt means there is no such entry, which differs from an entry with empty text:
        // "Empty=" gives "", while the line without an equals sign gives nothing.
        std::optional<QString> value;
    } cases[] = {
        {"PROJECT SETTING", "CMD_PROMPT", QStringLiteral("1")}, // the first of two
        {"project setting", "cmd_prompt", QStringLiteral("1")}, // case-insensitive
        {"  PROJECT SETTING ", " SLAVE_ADR\t", QStringLiteral("7")},
        {"PROJECT SETTING", "SLAVE_ADR", QStringLiteral("7")},
        {"PROJECT SETTING", "PROJECT_DeviceModel", QStringLiteral("QL-800")},
        {"PROJECT SETTING", "Quoted", QStringLiteral("  padded ")},
        {"PROJECT SETTING", "Single", QStringLiteral("x")},
        {"PROJECT SETTING", "Half", QStringLiteral("\"open")},
        {"PROJECT SETTING", "Empty", QStringLiteral("")},
        {"PROJECT SETTING", "no equals sign here", std::nullopt},
        {"PROJECT SETTING", "CMD_FORMAT", std::nullopt}, // commented out; the later duplicate section does not count
        {"PROJECT SETTING", ";CMD_FORMAT", std::nullopt},
        {"PROJECT SETTING", "IPADDR", std::nullopt},
        {"projectLanSetCfg", "ipaddr", QStringLiteral("10.1.1.10")},
        {"NoClose", "K", QStringLiteral("v")},
        {"", "orphan", std::nullopt},
        {"Missing", "CMD_PROMPT", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        EXPECT_EQ(ini.Value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.value);
    }
    // Parsing must not tidy the text: the odd blanks, the unclosed "[NoClose" and the repeated
    // section come back byte for byte.
    EXPECT_EQ(ini.ToBytes(), kSample);
}

// Each row holds a whole file before and after one set. In the first row "  Key =  old  " becomes
// "  Key =  new": the blanks before the value stay, those after it go. New lines take the file's
// own line end, so "[S]\nA=1\n" grows with LF, while a file with no line end to copy, such as the
// empty one, gets CR LF.
TEST(IniFile, WriteKeepsEveryOtherLine)
{
    const struct {
        const char* name;
        QByteArray file;
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;
    } cases[] = {
        {"existing key: only its value changes, blanks before the value stay",
         "; c\r\n[S]\r\n  Key =  old  \r\nNext=1\r\n", "s", "KEY", "new",
         "; c\r\n[S]\r\n  Key =  new\r\nNext=1\r\n"},
        {"only the first of two entries changes", "[S]\nA=1\nA=2\n", "S", "A", "9", "[S]\nA=9\nA=2\n"},
        {"missing key goes after the section's last entry, before blank lines and comments",
         "[S]\r\nA=1\r\n\r\n; about T\r\n[T]\r\nB=2\r\n", "S", "New", "x",
         "[S]\r\nA=1\r\nNew=x\r\n\r\n; about T\r\n[T]\r\nB=2\r\n"},
        {"missing key in a section without entries goes right after its line", "[S]\n\n[T]\n", "S", "K", "v",
         "[S]\nK=v\n\n[T]\n"},
        {"missing section goes at the end, with the file's line ends", "[S]\nA=1\n", "T", "K", "v",
         "[S]\nA=1\n[T]\nK=v\n"},
        {"a last line without line end gets one first", "[S]\r\nA=1", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        {"a last line without line end, new section", "; only a comment", "T", "K", "v",
         "; only a comment\r\n[T]\r\nK=v\r\n"},
        {"new file", "", "PROJECT SETTING", "CMD_PROMPT", "0", "[PROJECT SETTING]\r\nCMD_PROMPT=0\r\n"},
        {"names are written trimmed, the value as given", "", " S ", " K ", " v ", "[S]\r\nK= v \r\n"},
        {"only the first of two sections of a name is written", "[S]\nA=1\n[s]\nB=2\n", "S", "B", "3",
         "[S]\nA=1\nB=3\n[s]\nB=2\n"},
        {"mixed line ends stay as they are", "[S]\nA=1\r\nB=2\n", "S", "B", "5", "[S]\nA=1\r\nB=5\n"},
        {"an empty value", "[S]\r\nA=1\r\n", "S", "A", "", "[S]\r\nA=\r\n"},
        {"a UTF-8 byte-order mark is kept and the section still found", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A",
         "2", "\xEF\xBB\xBF[S]\r\nA=2\r\n"},
        {"UTF-8 text", "[S]\r\nName=\xE4\xB8\xAD\r\n", "S", "Name", "\xE6\x96\x87", "[S]\r\nName=\xE6\x96\x87\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fw::IniFile ini(c.file);
        // ASSERT leaves the whole test, so a refused set also skips the later rows; the EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(ini.SetValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
        EXPECT_EQ(ini.ToBytes(), c.expected);
        // What was written reads back (blanks around it aside).
        EXPECT_EQ(fw::IniFile(ini.ToBytes()).Value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value).trimmed());
    }
}

// Each row would be read back as something else if it were written. The value "1\r\nB=2" would add
// an entry B, the key "A=B" would give the line "A=B=1" with an equals sign inside the name, and
// ";A" would turn the entry into a comment. Names are trimmed before use, so the key "  " is as
// empty as the section "".
TEST(IniFile, RefusesTextsThatWouldNotReadBack)
{
    const QByteArray file = "[S]\r\nA=1\r\n";
    const struct {
        QString section, key, value;
    } cases[] = {
        {QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1\r\nB=2")},
        {QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1\n[T]")},
        {QStringLiteral("S\n"), QStringLiteral("A"), QStringLiteral("1")},
        {QStringLiteral("S"), QStringLiteral("A\rB"), QStringLiteral("1")},
        {QStringLiteral("S]"), QStringLiteral("A"), QStringLiteral("1")},
        {QStringLiteral("S"), QStringLiteral("A=B"), QStringLiteral("1")},
        {QStringLiteral("S"), QStringLiteral("[A"), QStringLiteral("1")},
        {QStringLiteral("S"), QStringLiteral(";A"), QStringLiteral("1")},
        {QStringLiteral(""), QStringLiteral("A"), QStringLiteral("1")},
        {QStringLiteral("S"), QStringLiteral("  "), QStringLiteral("1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section.toStdString() << "/" << c.key.toStdString());
        // A new object for each row, so that text left by one row cannot affect the next.
        fw::IniFile ini(file);
        EXPECT_FALSE(ini.SetValue(c.section, c.key, c.value));
        // A refusal has to come before any edit: the text may not be left half changed.
        EXPECT_EQ(ini.ToBytes(), file);
    }
}

// Files written by the original program hold texts in its ANSI code page.
TEST(IniFile, LegacyBytesReadWithoutDamage)
{
    // "[中文]", "名=值" and a value in GBK, then a UTF-8 line of our own.
    const QByteArray file = hex("5B D6D0 CEC4 5D 0D0A  C3FB 3D D6B5 0D0A  41 3D E4B8AD 0D0A");
    // Two encodings sit in one file, so it cannot be decoded as a whole: 中 is D6 D0 in the header
    // but E4 B8 AD in the last entry, and both must read as the same character.
    fw::IniFile ini(file);
    EXPECT_EQ(ini.Value(QStringLiteral("中文"), QStringLiteral("名")), QStringLiteral("值"));
    EXPECT_EQ(ini.Value(QStringLiteral("中文"), QStringLiteral("A")), QStringLiteral("中"));
    // The section is found by its decoded name, yet the old bytes must remain an exact prefix of
    // the result. Converting the file to one encoding while adding B would fail here.
    ASSERT_TRUE(ini.SetValue(QStringLiteral("中文"), QStringLiteral("B"), QStringLiteral("1")));
    EXPECT_EQ(ini.ToBytes(), file + "B=1\r\n");
    // Rewriting the GBK entry keeps its GBK key bytes.
    ASSERT_TRUE(ini.SetValue(QStringLiteral("中文"), QStringLiteral("名"), QStringLiteral("x")));
    // Only D6 B5 gives way to 78. A key encoded anew as UTF-8 would show up as E5 90 8D in place
    // of C3 FB.
    EXPECT_EQ(ini.ToBytes(), hex("5B D6D0 CEC4 5D 0D0A  C3FB 3D 78 0D0A  41 3D E4B8AD 0D0A") + "B=1\r\n");
}

TEST(IniFile, Utf16FileWithByteOrderMark)
{
    // FF FE, then "[S]\r\nKey=值\r\n" in UTF-16LE.
    const QByteArray file = hex("FFFE 5B00 5300 5D00 0D00 0A00 4B00 6500 7900 3D00 3C50 0D00 0A00");
    // The value 值 is the unit 503C, stored low byte first as 3C 50.
    fw::IniFile ini(file);
    EXPECT_EQ(ini.Value(QStringLiteral("s"), QStringLiteral("key")), QStringLiteral("值"));
    ASSERT_TRUE(ini.SetValue(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("ab")));
    ASSERT_TRUE(ini.SetValue(QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("1")));
    // The added section must be in two-byte units as well. "[T]" in single bytes is three bytes
    // long and would put every unit behind it out of step.
    EXPECT_EQ(ini.ToBytes(), hex("FFFE 5B00 5300 5D00 0D00 0A00 4B00 6500 7900 3D00 6100 6200 0D00 0A00"
                                 "5B00 5400 5D00 0D00 0A00 4E00 3D00 3100 0D00 0A00"));
}

TEST(IniFile, Utf16FileCutInsideAUnitStillTakesNewSettings)
{
    // FF FE, "[S]\r\nK=1", then one stray byte: a file cut short.
    fw::IniFile ini(hex("FFFE 5B00 5300 5D00 0D00 0A00 4B00 3D00 3100 41"));
    // Text put straight behind the stray 41 would be paired wrongly: with the 0D of a line end it
    // forms the unit 0D41, so the line would not end and the new header would be lost.
    ASSERT_TRUE(ini.SetValue(QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("2")));
    const fw::IniFile back(ini.ToBytes());
    EXPECT_EQ(back.Value(QStringLiteral("T"), QStringLiteral("N")), QStringLiteral("2"));
    // This set works on the text the first one left, and its key belongs to the section that holds
    // the cut line.
    ASSERT_TRUE(ini.SetValue(QStringLiteral("S"), QStringLiteral("New"), QStringLiteral("3")));
    EXPECT_EQ(fw::IniFile(ini.ToBytes()).Value(QStringLiteral("S"), QStringLiteral("New")), QStringLiteral("3"));
}

// A header without its closing bracket still opens a section, as "[NoClose" does in kSample, and
// the first of two sections of a name wins. A cut line completed to "[Settings" would therefore
// hide the Key written under the real [Settings].
TEST(IniFile, Utf16LineCutInsideAUnitNeverBecomesAHeader)
{
    // FF FE, then "[Setting" and half of "s": a file cut short. Made whole,
    // the cut line would be the header "[Settings", ahead of the section a
    // set appends.
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"after a section", hex("FFFE 5B00 4100 5D00 0D00 0A00 5B00 5300 6500 7400 7400 6900 6E00 6700 73")},
        {"the only line", hex("FFFE 5B00 5300 6500 7400 7400 6900 6E00 6700 73")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::IniFile ini(c.file);
        EXPECT_FALSE(ini.Value(QStringLiteral("Setting"), QStringLiteral("Key")).has_value());
        // The new section has to go ahead of the cut line, because anything written behind it
        // would supply the missing half of its last unit.
        ASSERT_TRUE(ini.SetValue(QStringLiteral("Settings"), QStringLiteral("Key"), QStringLiteral("v")));
        const QByteArray written = ini.ToBytes();
        EXPECT_EQ(fw::IniFile(written).Value(QStringLiteral("Settings"), QStringLiteral("Key")), QStringLiteral("v"));
        // Every byte kept: the byte order mark first, the cut line last.
        EXPECT_TRUE(written.startsWith(hex("FFFE")));
        // The bytes 5B00 5300 are "[S", the start of the cut line. The header [A] of the first row
        // starts with 5B00 4100 and cannot match, so mid() yields the cut line down to its single
        // 73.
        EXPECT_TRUE(written.endsWith(c.file.mid(c.file.lastIndexOf(hex("5B00 5300")))));
        // "[Settings]\r\nKey=v\r\n" has 19 characters, so the file grows by exactly 38 bytes. A
        // byte added to fill up the half unit would make it 39.
        EXPECT_EQ(written.size(), c.file.size() + 2 * QStringLiteral("[Settings]\r\nKey=v\r\n").size());
    }
}

// A Config.ini in UTF-16 whose last line, an entry, is cut inside its last
// unit: its value is read without the half unit, and a set of another key
// before it, after it in its section or in another section writes it back
// as it was read, on a file and in memory alike.
TEST(IniFile, Utf16EntryCutInsideItsLastUnitIsWrittenBackAsItWasRead)
{
    // utf16() gives units in the machine's own byte order, which agrees with the FF FE mark on a
    // little-endian machine. size() counts units, hence the factor 2, and the QByteArray takes a
    // copy, so a temporary string may be passed.
    const auto utf16 = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    // FF FE, the lines, then "x" without its second byte.
    const QByteArray file = QByteArray("\xFF\xFE", 2) +
                            utf16(QStringLiteral("[projectLanSetCfg]\r\nPORT=5000\r\nIPADDR=192.168.0.7")) + "x";
    const QString section = QStringLiteral("projectLanSetCfg");
    const struct {
        const char* what;
        QString section, key, value;
    } cases[] = {
        {"a key before it", section, QStringLiteral("PORT"), QStringLiteral("6000")},
        {"a new key of its section", section, QStringLiteral("GATEWAY"), QStringLiteral("192.168.0.1")},
        {"a key of another section", QStringLiteral("PROJECT SETTING"), QStringLiteral("SLAVE_ADR"),
         QStringLiteral("7")},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::IniFile ini(file);
        ASSERT_EQ(ini.Value(section, QStringLiteral("IPADDR")), QStringLiteral("192.168.0.7"));
        ASSERT_TRUE(ini.SetValue(c.section, c.key, c.value));
        const fw::IniFile back(ini.ToBytes());
        EXPECT_EQ(back.Value(section, QStringLiteral("IPADDR")), QStringLiteral("192.168.0.7"));
        EXPECT_EQ(back.Value(c.section, c.key), c.value);
        // PORT is itself the key being set in the first row; in the others it must keep its 5000.
        EXPECT_EQ(back.Value(section, QStringLiteral("PORT")),
                  c.key == QStringLiteral("PORT") ? c.value : QStringLiteral("5000"));

        const QString path = dir.file(QStringLiteral("Config.ini"));
        // The rows share one path, so the cut file is put back before each write.
        ASSERT_TRUE(writeFile(path, file));
        ASSERT_TRUE(fw::WriteProfileString(path, c.section, c.key, c.value));
        EXPECT_EQ(fw::ReadProfileString(path, section, QStringLiteral("IPADDR"), QString()),
                  QStringLiteral("192.168.0.7"));
        EXPECT_EQ(fw::ReadProfileString(path, c.section, c.key, QString()), c.value);
        // Every line after the set is whole: the file is of whole units.
        EXPECT_EQ(readFile(path).size() % 2, c.key == QStringLiteral("PORT") ? 1 : 0);
    }
}

// Reading stops at the first character that does not fit: "12abc" gives 12, "1 2" gives 1 and
// "0x10" gives 0. The result is unsigned, so "-300" comes out as 4294967296 - 300 = 4294966996.
// The text "4294967296" is 2^32, one more than 32 bits hold, and is expected to give 0.
TEST(IniFile, ProfileIntFromText)
{
    const struct {
        const char* text;
        unsigned value;
    } cases[] = {
        {"0", 0},           {"42", 42},         {"  42  ", 42},     {"+7", 7},
        {"-1", 0xFFFFFFFFu}, {"-300", static_cast<unsigned>(-300)}, {"12abc", 12}, {"abc", 0},
        {"0x10", 0},        {"1 2", 1},         {"-", 0},           {"4294967295", 4294967295u},
        {"4294967296", 0},  {"65535", 65535},   {"007", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::ProfileIntFromText(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(IniFile, ProfileFunctionsOnAPath)
{
    TempFolder dir;
    const QString path = dir.file("Config.ini");

    // No file: defaults, with trailing blanks of a default text removed.
    EXPECT_EQ(fw::ReadProfileString(path, "S", "K", "dflt  "), QStringLiteral("dflt"));
    EXPECT_EQ(fw::ReadProfileInt(path, "S", "K", 17), 17u);
    // A negative default goes through the same conversion to unsigned as the text "-1".
    EXPECT_EQ(fw::ReadProfileInt(path, "S", "K", -1), 0xFFFFFFFFu);

    // The first write creates both the file and the section. The next two must find that section
    // and append to it, which is why the file below has one header and its keys in the order of
    // these calls.
    ASSERT_TRUE(fw::WriteProfileString(path, "PROJECT SETTING", "SSPAGE", "65535"));
    ASSERT_TRUE(fw::WriteProfileString(path, "PROJECT SETTING", "Blank", ""));
    ASSERT_TRUE(fw::WriteProfileString(path, "PROJECT SETTING", "Text", "abc"));
    EXPECT_EQ(readFile(path), QByteArray("[PROJECT SETTING]\r\nSSPAGE=65535\r\nBlank=\r\nText=abc\r\n"));
    EXPECT_EQ(fw::ReadProfileInt(path, "project setting", "sspage", 0), 65535u);
    EXPECT_EQ(fw::ReadProfileInt(path, "PROJECT SETTING", "Blank", 5), 5u); // empty value: the default
    EXPECT_EQ(fw::ReadProfileInt(path, "PROJECT SETTING", "Text", 5), 0u);  // no digits: 0
    // An entry with an empty value counts as present for text, so "d" is not used; ReadProfileInt
    // above does fall back to its default for the same entry.
    EXPECT_EQ(fw::ReadProfileString(path, "PROJECT SETTING", "Blank", "d"), QString());
    EXPECT_EQ(fw::ReadProfileString(path, "PROJECT SETTING", "Missing", "d"), QStringLiteral("d"));

    // A file changed behind our back is read anew at every call.
    ASSERT_TRUE(writeFile(path, "[PROJECT SETTING]\r\nSSPAGE=3\r\n"));
    EXPECT_EQ(fw::ReadProfileInt(path, "PROJECT SETTING", "SSPAGE", 0), 3u);

    // No folder: the write fails and creates nothing.
    EXPECT_FALSE(fw::WriteProfileString(dir.file("none/Config.ini"), "S", "K", "v"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("none")));
}

TEST(IniFile, WriteFailuresKeepTheFile)
{
    TempFolder dir;
    const QString path = dir.file("Config.ini");
    const QByteArray before = "[S]\r\nK=1\r\n";
    ASSERT_TRUE(writeFile(path, before));

    // A read-only file is not replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_FALSE(fw::WriteProfileString(path, "S", "K", "2"));
    EXPECT_EQ(readFile(path), before);
    // Writable again, so that the next refusal can only be due to the value.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    // A value that would add lines is refused.
    EXPECT_FALSE(fw::WriteProfileString(path, "S", "K", "2\r\nX=3"));
    EXPECT_EQ(readFile(path), before);

    // A folder in the file's place: nothing to read, nothing written.
    const QString folder = dir.file("Folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(fw::WriteProfileString(folder, "S", "K", "1"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A path that cannot be read as a file gives the default, just as a missing file does.
    EXPECT_EQ(fw::ReadProfileString(folder, "S", "K", "d"), QStringLiteral("d"));
}

} // namespace ini_file_test
