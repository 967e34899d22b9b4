#include "FontTestSupport.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontSettings.h"
#include "fw/files/FileGroup.h"
#include "fw/sys/ProgramFolder.h"
#include "project/ProjectTexts.h"

#include "ForgedGroup.h"
#include "ForkKill.h"
#include "SlowDiskCalls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace font_config_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

QByteArray record(int id, const QString& text1, const QString& text2)
{
    return le16(id) + utf16Field(text1, 128) + utf16Field(text2, 128);
}

QByteArray header(int count) { return utf16Field(QStringLiteral("KXM_EDITOR"), 10) + le16(count); }

// The output lines printed while the object lives.
class OutputLines {
public:
    OutputLines()
    {
        theApp.SetOutputSink([this](const QString& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines << line;
        });
    }
    ~OutputLines() { theApp.SetOutputSink({}); }
    QStringList all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

// The UI text table in English while the object lives; Chinese, the
// table's first fill, afterwards.
struct EnglishTexts {
    EnglishTexts() { theApp.m_Multilingual.SetLanguage(0); }
    ~EnglishTexts() { theApp.m_Multilingual.SetLanguage(1); }
};

class FontConfig : public ::testing::Test {
protected:
    void SetUp() override { fw::SetProgramFolder(fp.dir.path() + QStringLiteral("bin/")); }
    void TearDown() override { fw::SetProgramFolder(QString()); }
    QString configPath() const { return fp.fontFolder() + QStringLiteral("fconfg.qxf"); }

    // The project's fonts loaded into `lib` from a configuration file of
    // these bytes: the lines printed about that file.
    QStringList loadFrom(const QByteArray& file, CFontLibrary& lib)
    {
        EXPECT_TRUE(writeFile(configPath(), file));
        lib.SetProject(&fp.project);
        QStringList lines;
        theApp.SetOutputSink([&](const QString& line) { lines << line; });
        lib.LoadProjectFonts();
        theApp.SetOutputSink({});
        return lines.filter(QStringLiteral("font configuration file"));
    }
    // The line of a damaged configuration file for the reasons `why`;
    // none for null.
    QStringList damagedLine(const char* why) const
    {
        if (!why)
            return {};
        return {QStringLiteral("WARNING:The font configuration file %1 is damaged (%2): the fonts were read as far "
                               "as it holds them; the other font slots are free or take their default fonts")
                    .arg(configPath(), QString::fromUtf8(why))};
    }

    FontProject fp;
};

TEST_F(FontConfig, FreshProjectGetsTheDefaultFonts)
{
    fp.fonts.LoadProjectFonts();
    CFontLibrary& lib = fp.fonts;
    const struct {
        uint16_t id;
        const char* name;
        const char* file;
    } expected[] = {
        {0, "24_GB2312_SONG (24x24)", "24_GB2312_SONG (24x24).bin"},
        {1, "48_GB2312_SONG (48x48)", "NULL"},
        {31, "16_ASCII_NewSong (8x16)", "16_ASCII_NewSong (8x16).bin"},
        {37, "48_ASCII_SONG (24x48)", "48_ASCII_SONG (24x48).bin"},
        {51, "24_ASCII_SimSun-ExtB (12x24)", "24_ASCII_SimSun-ExtB (12x24).bin"},
        {35, "32_ASCII_NewSong (16x32)", "32_ASCII_NewSong (16x32).bin"},
        {19, "", ""},
    };
    for (const auto& e : expected) {
        const auto* slot = lib.FindModuleFontById(e.id);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->name, QString::fromUtf8(e.name)) << e.id;
        EXPECT_EQ(slot->file, QString::fromUtf8(e.file)) << e.id;
    }
    // One glyph entry per module slot and system font, loaded or not.
    EXPECT_EQ(lib.GetFontDataList().size(), 58 + 11);
    EXPECT_EQ(lib.GetExtFontDataList().size(), 64);
}

TEST_F(FontConfig, FreshConfigurationIsByteExact)
{
    fp.fonts.LoadProjectFonts();
    ASSERT_TRUE(fp.fonts.SaveFontConfig());
    const QByteArray bytes = readFile(configPath());
    ASSERT_EQ(bytes.size(), 66842);

    // Expected file from the layout: module slots in catalogue order, then
    // the 64 user slots and the 8 extension slots, all free.
    QByteArray expected = header(130);
    for (const __Font_Library_Info& slot : fp.fonts.GetModuleFontList())
        expected += record(slot.id, slot.file, slot.name);
    for (int id = 160; id <= 231; ++id)
        expected += record(id, QString(), QString());
    EXPECT_EQ(bytes, expected);
    // Spot checks straight from offsets: record 26 is slot 0.
    const qsizetype r = 22 + 514 * 26;
    EXPECT_EQ(bytes.mid(r, 2), le16(0));
    EXPECT_EQ(bytes.mid(r + 2, 2 * 26), utf16Field(QStringLiteral("24_GB2312_SONG (24x24).bin"), 26));
    EXPECT_EQ(bytes.mid(r + 258, 2 * 22), utf16Field(QStringLiteral("24_GB2312_SONG (24x24)"), 22));
    EXPECT_EQ(bytes.mid(22 + 514 * 58, 2), le16(160));
}

TEST_F(FontConfig, UserAndExtensionSlotsRoundTrip)
{
    fp.fonts.LoadProjectFonts();
    fp.fonts.UpdateUserFontSlot(160, QStringLiteral("8x16_Arial_160"), 8, 0, 0, 16, 1538, QStringLiteral("Arial"),
                                QStringLiteral("宋体"));
    fp.fonts.UpdateExtFontSlot(224, QStringLiteral("my.ttf"), 0, 0, 0, 24, 0, QStringLiteral("face"), QString());
    ASSERT_TRUE(fp.fonts.SaveFontConfig());
    const QByteArray bytes = readFile(configPath());
    const qsizetype user = 22 + 514 * 58;
    EXPECT_EQ(bytes.mid(user + 2, 2 * 24), utf16Field(QStringLiteral("   8,16,1538,Arial & 宋体"), 24));
    EXPECT_EQ(bytes.mid(user + 258, 2 * 14), utf16Field(QStringLiteral("8x16_Arial_160"), 14));

    for (int round = 0; round < 2; ++round) {
        CFontLibrary again;
        again.SetProject(&fp.project);
        again.LoadProjectFonts();
        const auto* slot = again.FindUserFontSlotById(160);
        EXPECT_EQ(slot->width, 8);
        EXPECT_EQ(slot->height, 16);
        EXPECT_EQ(slot->type, 1538);
        EXPECT_EQ(slot->file, QStringLiteral("Arial & 宋体"));
        EXPECT_EQ(slot->name, QStringLiteral("8x16_Arial_160"));
        EXPECT_EQ(slot->dbcsWidth, 32); // no settings file
        const auto* ext = again.FindExtFontSlotById(224);
        EXPECT_EQ(ext->name, QStringLiteral("my.ttf"));
        EXPECT_EQ(ext->file, QStringLiteral("face"));
        EXPECT_EQ(ext->height, 24);
        ASSERT_TRUE(again.SaveFontConfig());
        EXPECT_EQ(readFile(configPath()), bytes);
    }
}

TEST_F(FontConfig, ReaderSkipsUnknownIdsShortFilesAndLongTexts)
{
    const QString longName(129, u'n');
    QByteArray file = header(6);
    file += record(75, QStringLiteral("x.bin"), QStringLiteral("ignored"));
    file += record(3, QStringLiteral("x.bin"), QStringLiteral("ignored"));
    file += record(31, QStringLiteral("ascii.bin"), QStringLiteral("ascii"));
    file += record(0, QStringLiteral("cjk.bin"), QStringLiteral("cjk"));
    // A user slot whose text lacks its third comma: width and height only.
    file += record(161, QStringLiteral("  12,24"), QStringLiteral("u"));
    // The sixth record is missing.
    ASSERT_TRUE(writeFile(configPath(), file));
    fp.fonts.LoadProjectFonts();
    EXPECT_EQ(fp.fonts.FindModuleFontById(31)->name, QStringLiteral("ascii"));
    EXPECT_EQ(fp.fonts.FindModuleFontById(0)->name, QStringLiteral("cjk"));
    // Slot 0 was named, so 31 and 37 get no defaults; 51 and 35 do.
    EXPECT_TRUE(fp.fonts.FindModuleFontById(37)->name.isEmpty());
    EXPECT_EQ(fp.fonts.FindModuleFontById(51)->name, QStringLiteral("24_ASCII_SimSun-ExtB (12x24)"));
    EXPECT_EQ(fp.fonts.FindModuleFontById(35)->name, QStringLiteral("32_ASCII_NewSong (16x32)"));
    EXPECT_EQ(fp.fonts.GetFontNameById(3), QStringLiteral("8_ASCII_Sys"));
    const auto* user = fp.fonts.FindUserFontSlotById(161);
    EXPECT_EQ(user->name, QStringLiteral("u"));
    EXPECT_EQ(user->width, 12);
    EXPECT_EQ(user->height, 0);
    EXPECT_EQ(user->type, kFontKindFree);

    // A name of 129 units is saved as an empty field.
    fp.fonts.FindModuleFontById(31)->name = longName;
    ASSERT_TRUE(fp.fonts.SaveFontConfig());
    CFontLibrary again;
    again.SetProject(&fp.project);
    again.ReadFontConfig();
    EXPECT_TRUE(again.FindModuleFontById(31)->name.isEmpty());
}

// Font names, and module slot files, are joined to font folders, stored
// again and compiled: one that is no plain file name leaves its slot free,
// and the output names the file, the slot and the name.
TEST_F(FontConfig, NamesThatAreNoPlainFileNamesLeaveTheirSlotFree)
{
    const struct {
        uint16_t id;
        const char* text1;
        const char* text2;
        const char* refused; // null: taken
    } records[] = {
        {33, "../x.bin", "../x", "../x"},
        {17, "../../outside/y.bin", "y", "../../outside/y.bin"},
        {19, "z.bin", "a\\b", "a\\b"},
        {160, "   8,16,1538,Face", "../u", "../u"},
        {224, "   0,0,0,", "../../keep.ttf", "../../keep.ttf"},
        {225, "   0,0,0,", "sub/x.ttf", "sub/x.ttf"},
        {226, "   0,0,0,", "..", ".."},
        {227, "   0,0,0,", "fine.ttf", nullptr},
        {20, "w.bin", "w", nullptr},
    };
    QByteArray file = header(int(std::size(records)));
    for (const auto& r : records)
        file += record(r.id, QString::fromUtf8(r.text1), QString::fromUtf8(r.text2));
    ASSERT_TRUE(writeFile(configPath(), file));
    QStringList lines;
    theApp.m_editorState.m_nLanguage = 0;
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    fp.fonts.LoadProjectFonts();
    theApp.SetOutputSink({});
    QStringList expected;
    for (const auto& r : records) {
        SCOPED_TRACE(r.id);
        const __Font_Library_Info* slot = r.id >= 224   ? fp.fonts.FindExtFontSlotById(r.id)
                                          : r.id >= 160 ? fp.fonts.FindUserFontSlotById(r.id)
                                                        : fp.fonts.FindModuleFontById(r.id);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->name, r.refused ? QString() : QString::fromUtf8(r.text2));
        if (r.refused)
            expected << QStringLiteral("WARNING:The font configuration file %1 gives font slot %2 the name \"%3\", "
                                       "which is no plain file name: the slot was left free")
                            .arg(configPath())
                            .arg(r.id)
                            .arg(QString::fromUtf8(r.refused));
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(fp.fonts.FindModuleFontById(17)->file, QString()) << "no file of a refused record is kept";
    // Saved again, the file holds none of the refused names.
    ASSERT_TRUE(fp.fonts.SaveFontConfig());
    const QByteArray saved = readFile(configPath());
    for (const auto& r : records)
        if (r.refused) {
            EXPECT_FALSE(saved.contains(utf16Field(QString::fromUtf8(r.refused), int(qstrlen(r.refused))))) << r.refused;
        }
}

// A configuration file this user may not write is read all the same, and
// the output says that changes will not be saved.
TEST_F(FontConfig, AReadOnlyConfigurationIsReadAndSaidSo)
{
    QByteArray file = header(2);
    file += record(0, QStringLiteral("cjk.bin"), QStringLiteral("cjk"));
    file += record(31, QStringLiteral("ascii.bin"), QStringLiteral("ascii"));
    ASSERT_TRUE(writeFile(configPath(), file));
    ASSERT_TRUE(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EnglishTexts english;
    QStringList lines;
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    fp.fonts.LoadProjectFonts();
    theApp.SetOutputSink({});
    EXPECT_EQ(fp.fonts.FindModuleFontById(31)->name, QStringLiteral("ascii"));
    ASSERT_EQ(lines.filter("WARNING:").size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("WARNING:")[0].contains(configPath())) << lines.join('\n').toStdString();
    // The save refuses rather than replace it.
    EXPECT_FALSE(fp.fonts.SaveFontConfig());
    EXPECT_EQ(readFile(configPath()), file);
    QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);

    // A writable one gives no such line.
    lines.clear();
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    CFontLibrary again;
    again.SetProject(&fp.project);
    again.ReadFontConfig();
    theApp.SetOutputSink({});
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(FontConfig, OversizedConfigurationIsRefused)
{
    QByteArray big = header(1);
    big += record(31, QStringLiteral("ascii.bin"), QStringLiteral("ascii"));
    big.resize(22 + 0xFFFFLL * 514 + 1);
    ASSERT_TRUE(writeFile(configPath(), big));
    fp.fonts.ReadFontConfig();
    EXPECT_TRUE(fp.fonts.FindModuleFontById(31)->name.isEmpty());
}

// The font pages' slot calls take only the names the reader takes back: a
// name that is no plain file name leaves the slot (and its partner) as it
// was, and the output says which name was refused and why.
TEST_F(FontConfig, SlotCallsRefuseNamesThatAreNoPlainFileNames)
{
    fp.fonts.LoadProjectFonts();
    EnglishTexts english;
    enum Call { Module, User, Extension };
    const struct {
        Call call;
        uint16_t id;
        QString name;
        bool taken;
    } cases[] = {
        {Module, 19, QStringLiteral("../24_GB2312_Kai (24x24)"), false},
        {Module, 33, QStringLiteral("a\\b"), false},
        {Module, 33, QStringLiteral(".."), false},
        {Module, 19, QStringLiteral("24_GB2312_Kai (24x24)"), true},
        {User, 160, QStringLiteral("sub/8x16"), false},
        {User, 161, QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {User, 160, QStringLiteral("8x16_Arial_160"), true},
        {Extension, 224, QStringLiteral("../../keep.ttf"), false},
        {Extension, 225, QStringLiteral("."), false},
        {Extension, 224, QStringLiteral("mine.ttf"), true},
    };
    CFontLibrary& lib = fp.fonts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        __Font_Library_Info* slot = c.call == Module ? lib.FindModuleFontById(c.id)
                                    : c.call == User ? lib.FindUserFontSlotById(c.id)
                                                     : lib.FindExtFontSlotById(c.id);
        ASSERT_NE(slot, nullptr);
        const __Font_Library_Info before = *slot;
        const __Font_Library_Info* partner = lib.FindModuleFontById(CFontLibrary::PartnerSlot(c.id));
        const QString partnerBefore = partner ? partner->name : QString();
        QStringList lines;
        theApp.SetOutputSink([&](const QString& line) { lines << line; });
        const bool took =
            c.call == Module ? lib.AssignModuleFont(c.id, c.name) == 1
            : c.call == User ? lib.UpdateUserFontSlot(c.id, c.name, 8, 0, 0, 16, 1538, QStringLiteral("Arial"), QString())
                             : lib.UpdateExtFontSlot(c.id, c.name, 0, 0, 0, 0, 0, QString(), QString());
        theApp.SetOutputSink({});
        if (c.taken) {
            EXPECT_TRUE(took);
            EXPECT_EQ(slot->name, c.name);
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(took);
        EXPECT_EQ(slot->name, before.name);
        EXPECT_EQ(slot->file, before.file);
        EXPECT_EQ(slot->width, before.width);
        if (partner) {
            EXPECT_EQ(partner->name, partnerBefore);
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ERROR:The name \"") + c.name + QStringLiteral("\" was not taken: "
                                                                                                        "a name is one "
                                                                                                        "plain file name")))
            << lines[0].toStdString();
    }
    // What the calls took is what the file keeps.
    ASSERT_TRUE(lib.SaveFontConfig());
    CFontLibrary again;
    again.SetProject(&fp.project);
    QStringList lines;
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    again.ReadFontConfig();
    theApp.SetOutputSink({});
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(again.FindModuleFontById(19)->name, QStringLiteral("24_GB2312_Kai (24x24)"));
    EXPECT_EQ(again.FindExtFontSlotById(224)->name, QStringLiteral("mine.ttf"));
    EXPECT_TRUE(again.FindExtFontSlotById(225)->name.isEmpty());
}

// A damaged or empty configuration file is read as far as it holds records
// (the header word unchecked, a short record skipped, a record of no slot
// left out), and one line names the file and what is wrong with it.
TEST_F(FontConfig, ADamagedConfigurationIsReadAsFarAsItGoesAndNamed)
{
    const QByteArray two = header(2) + record(0, QStringLiteral("cjk.bin"), QStringLiteral("cjk")) +
                           record(31, QStringLiteral("ascii.bin"), QStringLiteral("ascii"));
    QByteArray otherWord = two;
    otherWord.replace(0, 20, utf16Field(QStringLiteral("KXM_EDITOX"), 10));
    const QByteArray unknown = record(75, QStringLiteral("x.bin"), QStringLiteral("x"));
    const struct {
        const char* what;
        QByteArray file;
        const char* why; // null: a sound file, no line
        bool cjk;        // slot 0 read
        bool ascii;      // slot 31 read
    } cases[] = {
        {"sound", two, nullptr, true, true},
        {"empty", QByteArray(), "it is shorter than its 22-byte header", false, false},
        {"cut in the header", two.left(15), "it is shorter than its 22-byte header", false, false},
        {"header alone", header(0), nullptr, false, false},
        {"other header word", otherWord, "its header does not begin with KXM_EDITOR", true, true},
        {"cut in a record", two.left(22 + 514 + 300), "it holds 1 of the 2 records its header counts", true, false},
        {"count beyond the records", header(5) + two.mid(22), "it holds 2 of the 5 records its header counts", true,
         true},
        {"bytes after the records", two + QByteArray("xyz"), "3 bytes follow its last record", true, true},
        {"a record of no slot", header(3) + two.mid(22) + unknown, "records that name no font slot: 1", true, true},
        {"a user slot without its numbers", header(3) + two.mid(22) + record(161, QStringLiteral("  12,24"), QStringLiteral("u")),
         "records of user or extension fonts that do not give their size and kind: 1", true, true},
        {"several", header(5) + unknown + two.mid(22) + unknown,
         "it holds 4 of the 5 records its header counts; records that name no font slot: 2", true, true},
    };
    EnglishTexts english;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFontLibrary lib;
        EXPECT_EQ(loadFrom(c.file, lib), damagedLine(c.why));
        EXPECT_EQ(lib.FindModuleFontById(0)->name == QStringLiteral("cjk"), c.cjk);
        EXPECT_EQ(lib.FindModuleFontById(31)->name == QStringLiteral("ascii"), c.ascii);
    }

    // In Chinese the line and its reason are the Chinese ones.
    ASSERT_TRUE(writeFile(configPath(), QByteArray()));
    theApp.m_Multilingual.SetLanguage(1);
    QStringList lines;
    theApp.SetOutputSink([&](const QString& line) { lines << line; });
    CFontLibrary lib;
    lib.SetProject(&fp.project);
    lib.ReadFontConfig();
    theApp.SetOutputSink({});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("警告:字体配置文件") + configPath())) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("不足22字节"))) << lines[0].toStdString();
}

namespace {

// A configuration file as the editor writes it for a project with slot 0
// and its partner 1, slot 31, the user slot 160 and the extension slot 224
// in use: every slot of the catalogue once, in catalogue order.
QByteArray wholeConfiguration()
{
    CFontLibrary catalogue;
    QByteArray file = header(130);
    for (const __Font_Library_Info& slot : catalogue.GetModuleFontList()) {
        if (slot.id == 0)
            file += record(0, QStringLiteral("24_GB2312_SONG (24x24).bin"), QStringLiteral("24_GB2312_SONG (24x24)"));
        else if (slot.id == 1)
            file += record(1, QStringLiteral("NULL"), QStringLiteral("48_GB2312_SONG (48x48)"));
        else if (slot.id == 31)
            file += record(31, QStringLiteral("16_ASCII_NewSong (8x16).bin"),
                           QStringLiteral("16_ASCII_NewSong (8x16)"));
        else
            file += record(slot.id, QString(), QString());
    }
    file += record(160, QStringLiteral("   8,16,1538,Arial & 宋体"), QStringLiteral("8x16_Arial_宋体_160"));
    for (int id = 161; id <= 223; ++id)
        file += record(id, QString(), QString());
    file += record(224, QStringLiteral("   0,0,0,"), QStringLiteral("my.ttf"));
    for (int id = 225; id <= 231; ++id)
        file += record(id, QString(), QString());
    return file;
}

// The record of a slot in wholeConfiguration(): its offset.
qsizetype recordOf(const QByteArray& file, int id)
{
    for (qsizetype at = 22; at + 514 <= file.size(); at += 514)
        if (file.mid(at, 2) == le16(id))
            return at;
    return -1;
}

// Every slot of a library as one text, for comparing two reads.
QStringList slotTexts(CFontLibrary& lib)
{
    QStringList out;
    for (const CFontLibrary::FontList* list : {&lib.GetModuleFontList(), &lib.GetUserFontList(), &lib.GetExtFontList()})
        for (const __Font_Library_Info& slot : *list)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                       .arg(slot.id)
                       .arg(slot.name, slot.file)
                       .arg(slot.width)
                       .arg(slot.height)
                       .arg(slot.type)
                       .arg(slot.dbcsWidthOn)
                       .arg(slot.dbcsWidth);
    return out;
}

} // namespace

// A record the editor never writes so, as a flipped bit leaves it, is told
// in the damaged file's line with what it did, and read as the reader
// reads every record: a slot given twice takes the last record, the slot
// that lost its record stays free or takes its default font.
TEST_F(FontConfig, ARecordTheEditorNeverWritesIsNamedWithWhatItDid)
{
    const QByteArray whole = wholeConfiguration();
    const auto changed = [&](int id, int offset, const QByteArray& bytes) {
        QByteArray file = whole;
        const qsizetype at = recordOf(whole, id);
        EXPECT_GE(at, 0) << id;
        return file.replace(at + offset, bytes.size(), bytes);
    };
    const auto unit = [](char16_t c) { return le16(c); };
    const struct {
        const char* what;
        QByteArray file;
        const char* why; // null: a sound file, no line
        const char* slot0; // the name slot 0 ends with
        const char* slot31;
    } cases[] = {
        {"whole", whole, nullptr, "24_GB2312_SONG (24x24)", "16_ASCII_NewSong (8x16)"},
        {"slot 31's number made 63", changed(31, 0, le16(63)), "font slot 63 is given by 2 records, of which the last "
         "was taken; no record gives the font slots 31", "24_GB2312_SONG (24x24)", ""},
        {"slot 31's number made 3", changed(31, 0, le16(3)), "records that name no font slot: 1; no record gives the "
         "font slots 31", "24_GB2312_SONG (24x24)", ""},
        {"slot 0's name", changed(0, 258 + 2 * 20, unit(u'<')), "font slot 0 gives the file \"24_GB2312_SONG "
         "(24x24).bin\" with the name \"24_GB2312_SONG (24x2<)\", which do not go together", "24_GB2312_SONG (24x2<)",
         "16_ASCII_NewSong (8x16)"},
        {"slot 31's file", changed(31, 2 + 2 * 24, unit(u'f')), "font slot 31 gives the file \"16_ASCII_NewSong "
         "(8x16).fin\" with the name \"16_ASCII_NewSong (8x16)\", which do not go together", "24_GB2312_SONG (24x24)",
         "16_ASCII_NewSong (8x16)"},
        {"slot 1's file", changed(1, 2, unit(u'M')), "font slot 1 gives the file \"MULL\" with the name "
         "\"48_GB2312_SONG (48x48)\", which do not go together", "24_GB2312_SONG (24x24)", "16_ASCII_NewSong (8x16)"},
        {"slot 1's name", changed(1, 258 + 2 * 1, unit(u'9')), "font slot 1, the 48x48 partner of slot 0, is named "
         "\"49_GB2312_SONG (48x48)\" in place of \"48_GB2312_SONG (48x48)\"", "24_GB2312_SONG (24x24)",
         "16_ASCII_NewSong (8x16)"},
        {"a free slot's file", changed(2, 2, unit(u'\x01')), "font slot 2 gives the file \"\x01\" with the name "
         "\"\", which do not go together", "24_GB2312_SONG (24x24)", "16_ASCII_NewSong (8x16)"},
        {"slot 160's kind", changed(160, 2 + 2 * 11, unit(u'9')), "user font slot 160 gives the kind 1539 and the cell "
         "8x16, which no user font has", "24_GB2312_SONG (24x24)", "16_ASCII_NewSong (8x16)"},
        {"slot 160's width", changed(160, 2 + 2 * 3, unit(u'0')), "user font slot 160 gives the kind 1538 and the cell "
         "0x16, which no user font has", "24_GB2312_SONG (24x24)", "16_ASCII_NewSong (8x16)"},
    };
    EnglishTexts english;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFontLibrary lib;
        EXPECT_EQ(loadFrom(c.file, lib), damagedLine(c.why));
        EXPECT_EQ(lib.FindModuleFontById(0)->name, QString::fromUtf8(c.slot0));
        EXPECT_EQ(lib.FindModuleFontById(31)->name, QString::fromUtf8(c.slot31));
    }
}

// Every single-bit flip of the header, and of the number and the texts of
// the records of an assigned slot, its 48x48 partner, another assigned
// slot and a free slot, and of the numbers of the records of a user and an
// extension slot, either leaves what is read as it was or is told: none is
// taken without a line. (A text is flipped up to one unit past its end: the
// zeros behind that are read alike as that one.)
TEST_F(FontConfig, EveryBitFlipOfAModuleRecordIsReadAlikeOrTold)
{
    const QByteArray whole = wholeConfiguration();
    const auto read = [&](const QByteArray& bytes, bool* told) {
        CFontLibrary lib;
        lib.SetProject(&fp.project);
        QList<CFontLibrary::RefusedSlotName> refused;
        QStringList damage;
        EXPECT_TRUE(lib.ParseFontConfig(bytes, &refused, &damage));
        *told = !refused.isEmpty() || !damage.isEmpty();
        return slotTexts(lib);
    };
    bool told = true;
    const QStringList sound = read(whole, &told);
    ASSERT_FALSE(told) << "the whole file is sound";
    // The length of a text field in units, up to its first zero unit.
    const auto units = [&](qsizetype field) {
        int n = 0;
        while (n < 128 && (whole[field + 2 * n] != 0 || whole[field + 2 * n + 1] != 0))
            ++n;
        return n;
    };
    QList<QPair<qsizetype, qsizetype>> spans{{0, 22}};
    int expected = 22;
    for (int id : {0, 1, 31, 2, 160, 224}) {
        const qsizetype at = recordOf(whole, id);
        ASSERT_GE(at, 0) << id;
        spans.append({at, 2});
        expected += 2;
        if (id >= 160)
            continue;
        for (qsizetype field : {at + 2, at + 258}) {
            const qsizetype length = 2 * std::min(units(field) + 2, 128);
            spans.append({field, length});
            expected += int(length);
        }
    }
    int flips = 0, alike = 0;
    for (const auto& [start, length] : spans) {
        for (qsizetype i = start; i < start + length; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = whole;
                flipped[i] = char(flipped[i] ^ (1 << bit));
                const QStringList got = read(flipped, &told);
                ASSERT_TRUE(told || got == sound) << "byte " << i << " bit " << bit;
                alike += got == sound ? 1 : 0;
                ++flips;
            }
        }
    }
    EXPECT_EQ(flips, 8 * expected);
    EXPECT_GT(alike, 0) << "a flip one unit past a text's end reads alike";
}

TEST_F(FontConfig, PartnersAndSlotEditing)
{
    CFontLibrary& lib = fp.fonts;
    lib.LoadProjectFonts();
    EXPECT_EQ(lib.AssignModuleFont(19, QStringLiteral("24_GB2312_Kai (24x24)")), 1);
    EXPECT_EQ(lib.FindModuleFontById(22)->name, QStringLiteral("48_GB2312_Kai (48x48)"));
    EXPECT_EQ(lib.FindModuleFontById(22)->file, QStringLiteral("NULL"));
    EXPECT_EQ(CFontLibrary::PartnerFontName(QStringLiteral("plain")), QStringLiteral("48(48x48)"));
    EXPECT_EQ(lib.AssignModuleFont(75, QStringLiteral("x")), 0);
    const QString before = lib.FindModuleFontById(52)->name;
    lib.AssignModuleFont(51, QStringLiteral("24_ASCII_Other (12x24)"));
    EXPECT_EQ(lib.FindModuleFontById(52)->name, before);
    lib.ClearModuleFont(19);
    EXPECT_TRUE(lib.FindModuleFontById(19)->name.isEmpty());
    EXPECT_TRUE(lib.FindModuleFontById(22)->file.isEmpty());
}

TEST_F(FontConfig, GlyphDataFollowsTheSlots)
{
    const QByteArray cjk(72 * 8178, '\x5A');
    ASSERT_TRUE(writeFile(fp.fontFolder() + QStringLiteral("24_GB2312_SONG (24x24).bin"), cjk));
    ASSERT_TRUE(writeFile(fp.programFolder() + QStringLiteral("8_ASCII_Sys.bin"), "sys"));
    fp.fonts.LoadProjectFonts();
    const auto* slot0 = fp.fonts.FindProjectFontById(0);
    const auto* slot1 = fp.fonts.FindProjectFontById(1);
    ASSERT_TRUE(slot0 && slot1);
    EXPECT_EQ(slot0->data, cjk);
    EXPECT_EQ(slot0->doubled, 0u);
    EXPECT_EQ(slot1->data, cjk);
    EXPECT_EQ(slot1->size, static_cast<uint32_t>(cjk.size()));
    EXPECT_EQ(slot1->width, 24);
    EXPECT_EQ(slot1->height, 24);
    EXPECT_EQ(slot1->doubled, 1u);
    EXPECT_EQ(slot1->name, QStringLiteral("48_GB2312_SONG (48x48)"));
    EXPECT_EQ(fp.fonts.FindProjectFontById(3)->data, QByteArray("sys"));
    EXPECT_EQ(fp.fonts.FindProjectFontByName(QStringLiteral("8_ASCII_Sys"))->kind, 257);
    EXPECT_TRUE(fp.fonts.FindProjectFontById(31)->data.isNull());
}

TEST_F(FontConfig, UserFontFilesByCodePage)
{
    for (const char* name : {"160A_8x16.bin", "160B_8x16.bin", "160C_16x16.bin", "160E_16x16.bin"})
        ASSERT_TRUE(writeFile(fp.fontFolder() + QLatin1String(name), name));
    const struct {
        int codePage;
        uint16_t type;
        const char* cp;
        bool halves;
    } cases[] = {
        {437, 1537, nullptr, false},
        {932, 1537, "160E_16x16.bin", false},
        {261, 1538, "160E_16x16.bin", true},
        {256, 1536, nullptr, true},
        {256, 1538, "160C_16x16.bin", true},
    };
    for (const auto& c : cases) {
        CFontLibrary lib;
        lib.SetProject(&fp.project);
        lib.SetCodePage(c.codePage);
        lib.FindUserFontSlotById(160)->name = QStringLiteral("u");
        lib.FindUserFontSlotById(160)->type = c.type;
        lib.FindUserFontSlotById(160)->width = 8;
        lib.FindUserFontSlotById(160)->height = 16;
        lib.CheckExtFontFiles();
        const auto* e = lib.FindExtFontById(160);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->dataCp, c.cp ? QByteArray(c.cp) : QByteArray()) << c.codePage << ' ' << c.type;
        EXPECT_EQ(e->dataA.isNull(), !c.halves);
        EXPECT_EQ(e->sizeB, c.halves ? 13u : 0u);
    }
}

TEST_F(FontConfig, UserSlotDbcsWidthFromItsSettingsFile)
{
    CFontSettings s;
    s.dbcsWidthOn = 1;
    s.dbcsWidth = 20;
    ASSERT_TRUE(WriteFontSettingsFile(fp.fontFolder() + QStringLiteral("160.ini"), s));
    ASSERT_TRUE(writeFile(configPath(), header(1) + record(160, QStringLiteral("   8,16,1536,Arial"), QStringLiteral("u"))));
    fp.fonts.LoadProjectFonts();
    EXPECT_EQ(fp.fonts.FindUserFontSlotById(160)->dbcsWidthOn, 1u);
    EXPECT_EQ(fp.fonts.FindUserFontSlotById(160)->dbcsWidth, 20);
}

namespace {

// The names of the calls made below a folder, from any thread.
std::mutex g_touchedLock;
QStringList g_touched;
void noteTouched(const char* path)
{
    std::lock_guard<std::mutex> lock(g_touchedLock);
    g_touched << QFile::decodeName(path);
}

} // namespace

// A free user slot's settings file is not looked for: a load makes no
// disk call for the settings of slots 161 to 223 when they are free, even
// where such files lie in the font folder, and still reads slot 160's.
TEST_F(FontConfig, FreeUserSlotsLookForNoSettingsFile)
{
    CFontSettings s;
    s.dbcsWidthOn = 1;
    s.dbcsWidth = 20;
    for (int id = 160; id <= 223; ++id)
        ASSERT_TRUE(WriteFontSettingsFile(fp.fontFolder() + QStringLiteral("%1.ini").arg(id), s));
    ASSERT_TRUE(writeFile(configPath(), wholeConfiguration()));
    g_touched.clear();
    {
        const testsupport::SlowDiskCalls watched(fp.fontFolder(), 1);
        testsupport::SlowDiskCalls::Watch(&noteTouched);
        fp.fonts.ReadFontConfig();
        testsupport::SlowDiskCalls::Watch(nullptr);
    }
    std::lock_guard<std::mutex> lock(g_touchedLock);
    ASSERT_FALSE(g_touched.isEmpty()) << "the font folder was not watched";
    QStringList settings = g_touched.filter(QStringLiteral(".ini"));
    settings.removeDuplicates();
    EXPECT_EQ(settings, QStringList{fp.fontFolder() + QStringLiteral("160.ini")});
    EXPECT_EQ(fp.fonts.FindUserFontSlotById(160)->dbcsWidthOn, 1u);
    EXPECT_EQ(fp.fonts.FindUserFontSlotById(160)->dbcsWidth, 20);
}

// Nor are a free user slot's glyph files: with every user slot free, the
// load of their glyphs makes no disk call in the project at all.
TEST_F(FontConfig, FreeUserSlotsLookForNoGlyphFiles)
{
    CFontLibrary lib;
    lib.SetProject(&fp.project);
    ASSERT_FALSE(lib.GetProjectFontFolder().isEmpty());
    long calls = 0;
    {
        const testsupport::SlowDiskCalls watched(fp.projectFolder(), 1);
        lib.CheckExtFontFiles();
        calls = testsupport::SlowDiskCalls::Calls();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(lib.GetExtFontDataList().size(), lib.GetUserFontList().size());
}

TEST_F(FontConfig, DeletingFonts)
{
    fp.fonts.LoadProjectFonts();
    fp.fonts.UpdateUserFontSlot(160, QStringLiteral("u"), 8, 0, 0, 16, 1538, QStringLiteral("A"), QString());
    for (const char* name : {"160A_8x16.bin", "160B_8x16.bin", "160D_16x16.bin", "160EXT.bin", "160.ini"})
        ASSERT_TRUE(writeFile(fp.fontFolder() + QLatin1String(name), "x"));
    fp.fonts.DeleteUserFont(160);
    EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("160A_8x16.bin")));
    EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("160D_16x16.bin")));
    EXPECT_TRUE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("160EXT.bin")));
    EXPECT_TRUE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("160.ini")));
    EXPECT_TRUE(fp.fonts.FindUserFontSlotById(160)->name.isEmpty());
    EXPECT_EQ(fp.fonts.FindUserFontSlotById(160)->file, QStringLiteral("A"));

    // An extension name that leads out of the font folder deletes nothing.
    ASSERT_TRUE(writeFile(fp.projectFolder() + QStringLiteral("keep.ttf"), "x"));
    fp.fonts.UpdateExtFontSlot(224, QStringLiteral("../keep.ttf"), 0, 0, 0, 0, 0, QString(), QString());
    fp.fonts.DeleteExtFont(224);
    EXPECT_TRUE(QFileInfo::exists(fp.projectFolder() + QStringLiteral("keep.ttf")));
    ASSERT_TRUE(writeFile(fp.fontFolder() + QStringLiteral("mine.ttf"), "x"));
    fp.fonts.UpdateExtFontSlot(225, QStringLiteral("mine.ttf"), 0, 0, 0, 0, 0, QString(), QString());
    fp.fonts.DeleteExtFont(225);
    EXPECT_FALSE(QFileInfo::exists(fp.fontFolder() + QStringLiteral("mine.ttf")));
}

} // namespace

// Font runs killed earlier left their staging in the font folders: loading
// the fonts (the next use of both folders) finishes a run whose journal
// was written, undoes one whose journal was not, and removes the files an
// older run staged; the slots' own files stay.
TEST_F(FontConfig, LoadingTheFontsRemovesWhatKilledFontRunsLeft)
{
    const QString project = fp.fontFolder();
    const QString user = CFontLibrary::GetUserFontFolder();
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(writeFile(project + "160A_8x16.bin", "earlier A"));
    ASSERT_TRUE(writeFile(project + "161A_8x16.bin", "earlier A"));
    ASSERT_TRUE(writeFile(project + ".velquin-font-162A_8x16.bin", "an older run's"));
    ASSERT_TRUE(writeFile(user + ".velquin-font-16_ASCII (8x16).bin", "an older run's"));
    // Killed at `step`: "staged" before its journal, "journal" after it.
    const auto killedRun = [&](const QString& file, const char* step) {
        static const char* s_step;
        s_step = step;
        return testsupport::RunForked([&] {
            fw::SetFileGroupStepHook([](const char* at) {
                if (std::strcmp(at, s_step) == 0)
                    ::kill(::getpid(), SIGKILL);
            });
            fw::FileGroup group(project);
            group.Write(project + file, "new A");
            group.Write(user + file, "new A");
            group.Commit();
        });
    };
    ASSERT_TRUE(killedRun("160A_8x16.bin", "staged").killed);
    ASSERT_TRUE(killedRun("161A_8x16.bin", "journal").killed);
    const auto staging = [](const QString& folder) {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString& n) { return !n.startsWith(".velquin-"); });
        return names;
    };
    ASSERT_FALSE(staging(project).isEmpty());

    OutputLines output;
    fp.fonts.LoadProjectFonts();
    const QStringList lines = output.all();
    EXPECT_EQ(lines.filter(GetProjectText(ProjectText::FileGroupFinished, QDir::cleanPath(project))).size(), 1)
        << "the run finished is told of: " << lines.join('|').toStdString();
    EXPECT_EQ(staging(project), QStringList()) << staging(project).join(' ').toStdString();
    EXPECT_EQ(staging(user), QStringList()) << staging(user).join(' ').toStdString();
    EXPECT_EQ(readFile(project + "160A_8x16.bin"), "earlier A") << "undone";
    EXPECT_FALSE(QFileInfo::exists(user + "160A_8x16.bin"));
    EXPECT_EQ(readFile(project + "161A_8x16.bin"), "new A") << "finished";
    EXPECT_EQ(readFile(user + "161A_8x16.bin"), "new A");
}

// A font run of five files, and a module slot's two copies, killed with
// some of their files in place; then the working copy renamed (as taking a
// copy back under another number or setting it aside does). Loading the
// fonts from where the copy now is finishes each there: every file is new,
// nothing staged is left, and the line names the folder where it now is.
TEST_F(FontConfig, LoadingTheFontsFinishesAFontChangeCutShortInACopyRenamedSince)
{
    const QString user = CFontLibrary::GetUserFontFolder();
    ASSERT_TRUE(QDir().mkpath(user));
    struct Case {
        const char* what;
        QStringList files; // in the project's font folder, then "user/" ones
        int renamed;       // before the kill
    };
    const Case cases[] = {
        {"a font run", {"160A_8x16.bin", "160B_8x16.bin", "160C_16x16.bin", "160D_16x16.bin", "160.ext"}, 2},
        {"a module slot's two copies", {"16_SLOT (8x16).bin", "user/16_SLOT (8x16).bin"}, 1},
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString project = fp.fonts.GetProjectFontFolder();
        const auto pathOf = [&](const QString& folder, const QString& file) {
            return file.startsWith("user/") ? user + file.mid(5) : folder + file;
        };
        for (const QString& file : c.files)
            ASSERT_TRUE(writeFile(pathOf(project, file), "old " + file.toUtf8()));
        const testsupport::ForkRun run = testsupport::RunKilledAfterRenames(
            [&] {
                fw::FileGroup group(project);
                for (const QString& file : c.files)
                    group.Write(pathOf(project, file), "new " + file.toUtf8());
                group.Commit();
            },
            c.renamed);
        ASSERT_TRUE(run.killed);
        // The copy is renamed, and opened there.
        const QString renamedCopy = QStringLiteral("Demo_%1.tmp").arg(++number);
        ASSERT_TRUE(QDir().rename(fp.project.GetProjectDir(), fp.dir.path() + renamedCopy));
        fp.project.m_strWorkFolderName = renamedCopy;
        const QString now = fp.fonts.GetProjectFontFolder();
        ASSERT_NE(now, project);

        OutputLines output;
        fp.fonts.LoadProjectFonts();
        for (const QString& file : c.files)
            EXPECT_EQ(readFile(pathOf(now, file)), "new " + file.toUtf8()) << file.toStdString();
        for (const QString& folder : {now, user})
            EXPECT_EQ(QDir(folder).entryList({".velquin-*"}, QDir::Files | QDir::Hidden), QStringList())
                << folder.toStdString();
        EXPECT_TRUE(output.all().contains(GetProjectText(ProjectText::FileGroupFinished, QDir::cleanPath(now))))
            << output.all().join('|').toStdString();
        for (const QString& file : c.files)
            QFile::remove(pathOf(now, file));
    }
}

// Loading the fonts uses both font folders again: a journal there that
// names a folder outside them by its real identity, and a marker there whose
// journal lies outside them, change nothing outside; the journal is told of
// and goes.
TEST_F(FontConfig, LoadingTheFontsTouchesNothingOutsideTheFontFolders)
{
    using namespace testsupport;
    OutputLines output;
    const QString project = fp.fontFolder();
    const QString user = CFontLibrary::GetUserFontFolder();
    const QString outside = fp.dir.path() + QStringLiteral("outside/");
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + "victim.bin", "the user's"));
    const QString a = QStringLiteral("f0rged1"), b = QStringLiteral("f0rged2");
    ASSERT_TRUE(writeFile(project + groupMarker(a), groupMarkerOf(project)));
    ASSERT_TRUE(writeFile(outside + groupStaged(a, 0), "forged"));
    ASSERT_TRUE(writeFile(project + groupJournal(a),
                          groupJournalOf(a, project, {project, outside},
                                         {groupRename(1, groupStaged(a, 0), "victim.bin")})));
    ASSERT_TRUE(writeFile(user + groupMarker(b), groupMarkerOf(outside)));
    ASSERT_TRUE(writeFile(outside + groupMarker(b), groupMarkerOf(outside)));
    ASSERT_TRUE(
        writeFile(outside + groupJournal(b), groupJournalOf(b, outside, {outside}, {groupRemoval(0, "victim.bin")})));
    const auto outsideNow = [&] { return QDir(outside).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QStringList before = outsideNow();

    fp.fonts.LoadProjectFonts();
    const QStringList lines = output.all();
    EXPECT_EQ(readFile(outside + "victim.bin"), QByteArray("the user's"));
    EXPECT_EQ(outsideNow(), before);
    EXPECT_FALSE(QFileInfo::exists(project + groupJournal(a)));
    EXPECT_TRUE(lines.contains(GetProjectText(
        ProjectText::FileGroupRefused,
        project + groupJournal(a),
        GetProjectText(ProjectText::FileGroupFolderOutside, QDir::cleanPath(outside)))))
        << lines.join('|').toStdString();
}

} // namespace font_config_test
