/*
 * Checks the conversion between bytes of a Windows code page and QString, in both directions and
 * for single-byte, double-byte and UTF-8 pages. Fixed cases pin exact bytes, text and the success
 * flag, including what replaces input that cannot be converted. Round trips then cover whole
 * single-byte pages and sample texts in the double-byte ones. The last test checks that the list
 * of installed pages agrees with the functions that use them.
 */
#include "fw/text/CodePage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace code_page_test {

using testsupport::hex;

namespace {

// Builds text from plain code units, so that lone surrogates and U+FFFD can be written exactly as
// meant.
QString u16(std::initializer_list<char16_t> units)
{
    QString s;
    for (const char16_t u : units)
        s.append(QChar(u));
    return s;
}

} // namespace

TEST(CodePage, DecodeCases)
{
    struct Case {
        int codePage;
        const char* bytes; // hex
        QString text;
        bool ok;
    };
    // A bad byte costs only itself. In 81 20 42 the lead byte 81 cannot pair with 20, so it
    // becomes U+FFFD, and 20 and 42 are read again as ordinary characters. In UTF-8 the cut-off E4
    // B8 gives two U+FFFD before the 41. A character beyond U+FFFF comes out as two units, as
    // F09F9880 gives D83D DE00. Decoding goes on after an error, and only the flag tells of it.
    const Case cases[] = {
        // Double-byte pages, from their code charts.
        {936, "D6D0 CEC4", u16({0x4E2D, 0x6587}), true},             // 中文
        {936, "80", u16({0x20AC}), true},                            // the euro sign of Windows' GBK
        {936, "41 81", u16({0x41, 0xFFFD}), false},                  // lead byte cut off at the end
        {936, "81 20 42", u16({0xFFFD, 0x20, 0x42}), false},         // lead byte without a trail byte
        {936, "FF 41", u16({0xFFFD, 0x41}), false},                  // no character
        {932, "93FA 967B", u16({0x65E5, 0x672C}), true},             // 日本
        {932, "5C 7E", u16({0x5C, 0x7E}), true},                     // ASCII stays ASCII
        {932, "B1", u16({0xFF71}), true},                            // half-width katakana
        {932, "82 A0", u16({0x3042}), true},                         // あ
        {949, "C7D1 B1DB", u16({0xD55C, 0xAE00}), true},             // 한글
        {949, "8141", u16({0xAC02}), true},                          // Unified Hangul extension
        {950, "A4A4 A4E5", u16({0x4E2D, 0x6587}), true},             // 中文
        {950, "A3E1", u16({0x20AC}), true},                          // euro
        // Single-byte pages.
        {1252, "80 E9 41", u16({0x20AC, 0xE9, 0x41}), true},
        {1250, "8A B9", u16({0x160, 0x105}), true},
        {1251, "CF F0 E8", u16({0x41F, 0x440, 0x438}), true},
        {1253, "C1", u16({0x391}), true},
        {1254, "F0", u16({0x11F}), true},
        {1255, "E0", u16({0x5D0}), true},
        {1256, "C7", u16({0x627}), true},
        {1257, "C0", u16({0x104}), true},
        {437, "B0 DB", u16({0x2591, 0x2588}), true},
        {737, "80", u16({0x391}), true},
        {852, "A5", u16({0x105}), true},
        {858, "D5", u16({0x20AC}), true},
        {866, "80", u16({0x410}), true},
        {874, "A1", u16({0xE01}), true},
        // A byte a single-byte page leaves undefined.
        {1252, "41 81 42", u16({0x41, 0xFFFD, 0x42}), false},
        // Vietnamese: the character before an invalid byte is not lost.
        {1258, "61 81 62", u16({0x61, 0xFFFD, 0x62}), false},
        {1258, "61 81", u16({0x61, 0xFFFD}), false},
        // UTF-8: one U+FFFD per invalid byte.
        {65001, "E4B8AD", u16({0x4E2D}), true},
        {65001, "E4B8 41", u16({0xFFFD, 0xFFFD, 0x41}), false},
        {65001, "F09F9880", u16({0xD83D, 0xDE00}), true},
        {65001, "ED A0 80", u16({0xFFFD, 0xFFFD, 0xFFFD}), false}, // an encoded surrogate
        {936, "", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.bytes);
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails.
        bool ok = !c.ok;
        const QString text = fw::DecodeCodePage(hex(c.bytes), c.codePage, &ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(CodePage, EncodeCases)
{
    struct Case {
        int codePage;
        QString text;
        const char* bytes; // hex
        bool lossless;
    };
    // A character the page lacks becomes 3F, the question mark, and clears the flag, while the
    // rest is still encoded. A surrogate pair is one character and gives one mark, but a lone
    // surrogate gets its own. UTF-8 has a form for U+FFFD, so there a lone surrogate becomes EF BF
    // BD instead.
    const Case cases[] = {
        {936, u16({0x4E2D, 0x6587}), "D6D0 CEC4", true},
        {936, u16({0x20AC}), "80", true},
        {936, u16({0x4E2D, 0xD83D, 0xDE00, 0x41}), "D6D0 3F 41", false}, // one "?" for a pair
        {936, u16({0x41, 0xD800}), "41 3F", false},                      // a surrogate alone at the end
        {936, u16({0xD800, 0x41}), "3F 41", false},
        {932, u16({0x65E5, 0x672C}), "93FA 967B", true},
        {932, u16({0xD55C}), "3F", false},
        {949, u16({0xD55C, 0xAE00}), "C7D1 B1DB", true},
        {950, u16({0x4E2D, 0x6587}), "A4A4 A4E5", true},
        {950, u16({0x65E5, 0x3042}), "A4E9 3F", false},
        {1252, u16({0xE9, 0x20AC}), "E9 80", true},
        {1252, u16({0x4E2D}), "3F", false},
        {1251, u16({0x41F, 0x440, 0x438}), "CF F0 E8", true},
        {437, u16({0x2591}), "B0", true},
        {437, u16({0x20AC}), "3F", false},
        {874, u16({0xE01}), "A1", true},
        {65001, u16({0x4E2D, 0xD83D, 0xDE00}), "E4B8AD F09F9880", true},
        {65001, u16({0x41, 0xD800, 0x42}), "41 EFBFBD 42", false},
        {1252, QString(), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.bytes);
        // Set to the wrong answer first, for the same reason as in the decoding test.
        bool lossless = !c.lossless;
        const QByteArray bytes = fw::EncodeCodePage(c.text, c.codePage, &lossless);
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(bytes.toHex(), hex(c.bytes).toHex());
        EXPECT_EQ(lossless, c.lossless);
    }
}

TEST(CodePage, UnknownCodePage)
{
    // The functions must agree about an unknown number: not known, no iconv name, and an empty
    // result with the flag cleared.
    for (const int codePage : {0, 1, 256, 257, 1200, 12345, -1}) {
        SCOPED_TRACE(codePage);
        EXPECT_FALSE(fw::IsKnownCodePage(codePage));
        EXPECT_EQ(fw::IconvNameOfCodePage(codePage), nullptr);
        bool ok = true;
        EXPECT_TRUE(fw::DecodeCodePage("abc", codePage, &ok).isEmpty());
        // The flag is what marks the failure, since empty input to a known page also gives an
        // empty result, but with the flag set.
        EXPECT_FALSE(ok);
        bool lossless = true;
        EXPECT_TRUE(fw::EncodeCodePage(QStringLiteral("abc"), codePage, &lossless).isEmpty());
        EXPECT_FALSE(lossless);
    }
}

// Every byte a single-byte page defines decodes to one character that
// encodes back to the same byte.
TEST(CodePage, SingleBytePagesRoundTrip)
{
    for (const int codePage : {437, 737, 852, 858, 860, 863, 865, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255,
                               1256, 1257, 1258}) {
        SCOPED_TRACE(codePage);
        // Stops here for an unknown page, which would otherwise fail again for each of the 256
        // bytes.
        ASSERT_TRUE(fw::IsKnownCodePage(codePage));
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            // Built with a length of one, so that the byte 0 is also kept as data and not taken
            // for an end.
            const QByteArray byte(1, static_cast<char>(b));
            bool ok = false;
            const QString text = fw::DecodeCodePage(byte, codePage, &ok);
            // A byte the page leaves undefined must still give exactly one U+FFFD. It has no way
            // back, so the encoding check is skipped.
            if (!ok) {
                EXPECT_EQ(text, u16({0xFFFD})) << b;
                continue;
            }
            ++defined;
            ASSERT_EQ(text.size(), 1) << b;
            // The lower half is ASCII in these pages, so there the character's number equals the
            // byte.
            if (b < 0x80) {
                EXPECT_EQ(text.at(0).unicode(), b);
            }
            bool lossless = false;
            EXPECT_EQ(fw::EncodeCodePage(text, codePage, &lossless), byte) << b;
            EXPECT_TRUE(lossless) << b;
        }
        // Undefined bytes are skipped above, so a page that decoded almost nothing would pass
        // without this lower bound.
        EXPECT_GE(defined, 200);
    }
}

// Every Chinese, Japanese and Korean text survives the trip through its page.
TEST(CodePage, DoubleBytePagesRoundTrip)
{
    // The samples mix in full-width punctuation, and for 932 half-width katakana, so that more
    // than the common characters of a page are tried.
    const struct {
        int codePage;
        QString text;
    } cases[] = {
        {936, QStringLiteral("简体中文：你好，世界！ABC 123")},
        {950, QStringLiteral("繁體中文：你好，世界！")},
        {932, QStringLiteral("日本語のテキスト、ｶﾀｶﾅ")},
        {949, QStringLiteral("한국어 텍스트")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        bool lossless = false;
        const QByteArray bytes = fw::EncodeCodePage(c.text, c.codePage, &lossless);
        // Checked on its own because a question mark put in for a missing character would decode
        // without any error.
        EXPECT_TRUE(lossless);
        bool ok = false;
        EXPECT_EQ(fw::DecodeCodePage(bytes, c.codePage, &ok), c.text);
        EXPECT_TRUE(ok);
    }
}

// The installed pages are listed in number order, each once, each one that
// converts, named with its number first as the Windows names begin.
TEST(CodePage, InstalledPagesAreListedWithTheirWindowsNames)
{
    const std::vector<fw::InstalledCodePage> pages = fw::InstalledCodePages();
    // An empty list would pass the loop below without checking anything.
    ASSERT_FALSE(pages.empty());
    int previous = 0;
    for (const fw::InstalledCodePage& page : pages) {
        SCOPED_TRACE(page.number);
        // A strictly rising number shows the order and rules out duplicates in one check. Starting
        // from 0 also requires positive numbers.
        EXPECT_GT(page.number, previous);
        previous = page.number;
        EXPECT_TRUE(fw::IsKnownCodePage(page.number));
        // The space after the number matters: without it, a name beginning with 1252 would also
        // fit a page numbered 125.
        EXPECT_TRUE(page.name.startsWith(QString::number(page.number) + ' ')) << page.name.toStdString();
        bool ok = false;
        // The letter A is the same byte in the listed pages, so this shows that a page really
        // converts and is not merely named.
        EXPECT_EQ(fw::DecodeCodePage("A", page.number, &ok), "A");
        EXPECT_TRUE(ok);
    }
    // The Debian C library has every page the editor names.
    const auto has = [&](int number) {
        return std::any_of(pages.begin(), pages.end(), [&](const auto& p) { return p.number == number; });
    };
    for (int number : {437, 737, 852, 858, 860, 863, 865, 866, 874, 932, 936, 949, 950, 1250, 1252, 1258, 65001})
        EXPECT_TRUE(has(number)) << number;
    const auto latin = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.number == 1252; });
    // Must hold before the iterator is used, since the end of the list has no name to read.
    ASSERT_NE(latin, pages.end());
    // The exact text, including the two spaces after the number.
    EXPECT_EQ(latin->name, "1252  (ANSI - Latin I)");
}

} // namespace code_page_test
