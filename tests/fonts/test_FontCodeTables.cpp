/*
 * Checks the code page tables, which cover bytes 0x80 to 0xFF, against Python's codecs, and the
 * national set tables at chosen codes. The reference is produced at run time by a python3 script
 * whose printed lines are parsed into one table per page. Without python3 only that comparison is
 * skipped; the second test needs no outside program.
 */
#include "fonts/maker/FontCodeTables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <set>

namespace font_code_tables_test {

namespace {

// The published mappings as Python's codecs give them: one line per code
// page, "cp b0 u0 b1 u1 ..." with 65535 for an undefined byte.
QMap<int, std::array<int, 128>> pythonTables()
{
    // Each byte is decoded alone, so a byte that only begins a two-byte character fails to decode
    // and prints 65535, the 0xFFFF that the tables use for undefined.
    static const char* script = R"(
import codecs
for cp in (437, 737, 852, 858, 860, 863, 865, 866, 874, 932, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258):
    out = [str(cp)]
    for b in range(0x80, 0x100):
        try:
            s = bytes([b]).decode('cp%d' % cp)
            out.append(str(ord(s)) if len(s) == 1 else '65535')
        except UnicodeDecodeError:
            out.append('65535')
    print(' '.join(out))
)";
    QMap<int, std::array<int, 128>> tables;
    const auto r = testsupport::run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    for (const QByteArray& line : r.out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // A full line has the page number and 128 values. This drops the empty piece after the
        // last newline and any incomplete line.
        if (parts.size() != 129)
            continue;
        std::array<int, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[static_cast<size_t>(i)] = parts[i + 1].toInt();
        tables.insert(parts[0].toInt(), t);
    }
    return tables;
}

TEST(FontCodeTables, CodePagesAgreeWithPythonCodecsButForTheModulesOwnEntries)
{
    if (!testsupport::haveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed";
    const auto reference = pythonTables();
    // Without this count a failed script would give an empty map, and the loop below would pass
    // without comparing anything.
    ASSERT_EQ(reference.size(), 19);
    // The module's own entries.
    const std::map<int, std::set<int>> exceptions = {
        {874, {0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0xDB, 0xDC, 0xDD, 0xDE,
               0xFC, 0xFD, 0xFE, 0xFF}},
        {1255, {0xCA}},
    };
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        const CodeTable128* table = CodePageTable(it.key());
        ASSERT_NE(table, nullptr) << it.key();
        for (int i = 0; i < 128; ++i) {
            const int byte = 0x80 + i;
            const int ours = (*table)[static_cast<size_t>(i)];
            if (it.key() == 932) {
                // Page 932 maps only the single bytes 0xA1 to 0xDF; the rest must be 0xFFFF,
                // whatever the codec gives.
                EXPECT_EQ(ours, byte >= 0xA1 && byte <= 0xDF ? it.value()[static_cast<size_t>(i)] : 0xFFFF) << byte;
                continue;
            }
            const auto ex = exceptions.find(it.key());
            if (ex != exceptions.end() && ex->second.count(byte))
                continue;
            EXPECT_EQ(ours, it.value()[static_cast<size_t>(i)]) << "cp" << it.key() << " byte " << std::hex << byte;
        }
    }
    // Entries count from byte 0x80, so 0x8B is entry 11.
    EXPECT_EQ((*CodePageTable(874))[0x8B - 0x80], 0x2018);
    EXPECT_EQ((*CodePageTable(874))[0x92 - 0x80], 0xFFFF);
    EXPECT_EQ((*CodePageTable(874))[0xFF - 0x80], 0x00A0);
    EXPECT_EQ((*CodePageTable(1255))[0xCA - 0x80], 0x05BA);
    EXPECT_EQ((*CodePageTable(932))[0xDF - 0x80], 0xFF9F);
}

TEST(FontCodeTables, SupportedPagesAndNationalSets)
{
    EXPECT_TRUE(IsSupportedCodePage(858));
    EXPECT_TRUE(IsSupportedCodePage(1258));
    EXPECT_FALSE(IsSupportedCodePage(936));
    EXPECT_FALSE(IsSupportedCodePage(1259));
    EXPECT_EQ(CodePageTable(936), nullptr);
    // The sets run from 17 to 27; 16 and 28 are the first numbers outside and give null, which
    // callers must check before dereferencing.
    EXPECT_EQ(NationalSetTable(16), nullptr);
    EXPECT_EQ(NationalSetTable(28), nullptr);

    const struct {
        int country;
        int code;
        int unicode;
    } cases[] = {
        {17, 0x00, 0xFFFF}, {17, 0x1F, 0xFFFF}, {17, 0x20, 0x20},   {17, 0x7F, 0x7F},   {18, 0x40, 0x00E0},
        {18, 0x7E, 0x00A8}, {19, 0x7E, 0x00DF}, {20, 0x40, 0x00A3}, {20, 0x23, 0x23},   {21, 0x5B, 0x00C6},
        {22, 0x60, 0x00E9}, {23, 0x24, 0x00A4}, {24, 0x7C, 0x00F2}, {25, 0x40, 0x20A7}, {25, 0x60, 0x2018},
        {26, 0x5C, 0x00A5}, {27, 0x7E, 0x00FC}, {26, 0x5B, 0x5B},
    };
    // These tables are indexed by the code itself, with no 0x80 offset: {20, 0x40, 0x00A3} reads
    // entry 64 of set 20. Codes a set does not replace map to themselves, such as 0x23 there.
    for (const auto& c : cases)
        EXPECT_EQ((*NationalSetTable(c.country))[static_cast<size_t>(c.code)], c.unicode) << c.country << ' ' << c.code;
    EXPECT_EQ(QString::fromUtf16(CountryName(21)), QStringLiteral("DenmarkⅠ"));
    EXPECT_EQ(QString::fromUtf16(CountryName(27)), QStringLiteral("Norway"));
}

} // namespace

} // namespace font_code_tables_test
