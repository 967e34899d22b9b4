/*
 * Checks the text escapes in which a hash sign and one or two hex digits stand for a byte and a
 * doubled hash for a literal one, then the code page choice and hex helpers beside them. Most
 * tests run a table of inputs and expected results, passing the input as the failure message.
 * Tests that turn text into project bytes first construct a FakePageServices, and it must outlive
 * the calls: they take no project argument, yet their results follow its fontCodePage.
 */
#include "page/HashEscapes.h"

#include "FakePageServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace hash_escapes_test {

using testsupport::hex;

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

} // namespace

TEST(HashEscapes, Normalize)
{
    // A lone digit gains a leading zero, a hash with no digit after it is doubled, and a zero byte
    // vanishes. So "#A#" becomes "#0A##": "#A" is padded, then the trailing hash is doubled. In
    // "##41" the pair is consumed first, which leaves 41 as plain text.
    const TextCase cases[] = {
        {"", ""},       {"abc", "abc"},   {"A#4", "A#04"},  {"#g", "##g"},     {"#", "##"},      {"a#", "a##"},
        {"##", "##"},   {"#0", ""},       {"#00x", "x"},    {"#0#41", "#41"},  {"#05", "#05"},   {"#0g", "g"},
        {"#41", "#41"}, {"#4g", "#04g"},  {"#fF", "#fF"},   {"##41", "##41"},  {"#A#", "#0A##"}, {"x#0", "x"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(NormalizeHashEscapes(c.in), c.out) << c.in;
}

TEST(HashEscapes, DecodeForDisplayRemovesOnlyZeroBytes)
{
    // Unlike normalizing, this neither pads nor doubles: "#4g" and "#" come back unchanged, while
    // "#0g" loses its zero escape.
    const TextCase cases[] = {
        {"A#4", "A#4"}, {"#g", "#g"}, {"#", "#"},    {"##", "##"},   {"#0", ""},
        {"#00x", "x"},  {"#0#41", "#41"}, {"#0g", "g"}, {"#41", "#41"}, {"#4g", "#4g"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DecodeHashEscapesW(c.in), c.out) << c.in;
}

TEST(HashEscapes, DecodeToBytes)
{
    FakePageServices project;
    struct Case {
        const char* in;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"A#41B", hex("41 41 42")},
        {"##", hex("23")},
        {"a#", hex("61 23")},
        {"#4", hex("04")},
        {"#ff#0", hex("ff")},
        {"#0", QByteArray()},
        {"中#0D", hex("d6d0 0d")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHashEscapedBytes(QString::fromUtf8(c.in)).toHex(), c.bytes.toHex()) << c.in;
}

TEST(HashEscapes, DecodeIntoABufferStopsAt127AndAtTheMaximum)
{
    FakePageServices project;
    const QString text(200, QChar('x'));
    // The 0x55 filler shows which bytes were written. Byte 127 must keep it, so no terminator
    // follows the copied text even though the stated maximum is 300.
    QByteArray buffer(300, '\x55');
    DecodeHashEscapes(300, buffer.data(), text);
    EXPECT_EQ(buffer.left(127), QByteArray(127, 'x'));
    EXPECT_EQ(buffer.mid(127), QByteArray(300 - 127, '\x55'));

    QByteArray small(16, '\x55');
    DecodeHashEscapes(10, small.data(), text);
    EXPECT_EQ(small, QByteArray(10, 'x') + QByteArray(6, '\x55'));

    // Long texts are handled whole before the cut: no fixed work buffer.
    const QString longText = QString(600, QChar('#')) + "41";
    // The 600 hashes decode to 300 literal ones followed by "41", so the first 127 bytes are all
    // hashes.
    QByteArray out(127, '\0');
    DecodeHashEscapes(127, out.data(), longText);
    EXPECT_EQ(out.left(127), QByteArray(127, '#'));
    EXPECT_EQ(NormalizeHashEscapes(QStringLiteral("#g").repeated(600)).size(), 1800);

    DecodeHashEscapes(10, nullptr, text); // nothing, no crash
    QByteArray untouched(4, '\x55');
    DecodeHashEscapes(4, untouched.data(), "");
    EXPECT_EQ(untouched, QByteArray(4, '\x55'));
}

TEST(HashEscapes, CodePageOfText)
{
    struct Case {
        QString text;
        int codePage;
    };
    // Only the first 127 characters count: after 126 letters the Hangul syllable is still seen,
    // after 127 it is not and the result is 0. Kana next to a Han character selects 932, whereas
    // Han alone gives 936.
    const Case cases[] = {
        {"abc", 0},
        {QString::fromUtf8("ab中"), 936},
        {QString::fromUtf8("「"), 936},
        {QString::fromUtf8("あ中"), 932},
        {QString::fromUtf8("ㇰ"), 932},
        {QString::fromUtf8("한"), 949},
        {QString(127, 'a') + QString::fromUtf8("한"), 0},
        {QString(126, 'a') + QString::fromUtf8("한"), 949},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageOfText(c.text), c.codePage) << c.text.left(10).toStdString();
}

TEST(HashEscapes, ToProjectCodePage)
{
    FakePageServices project;
    struct Case {
        int encoding;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {256, "A", hex("41")},
        {257, QString::fromUtf8("中"), hex("d6d0")},
        {1252, QString::fromUtf8("é"), hex("e9")},
        {1251, QString::fromUtf8("Ж"), hex("c6")},
        {260, QString::fromUtf8("é"), hex("3f")},            // not in Big5: the default character
        {260, QString::fromUtf8("中"), hex("d6d0")},         // the text's own page decides
        {262, QString::fromUtf8("ü"), hex("3f")},
        {261, QString::fromUtf8("Ａ"), hex("8260")},        // Shift-JIS projects compile in 932
        {259, QString::fromUtf8("Ａ"), hex("a3c1")},        // GB2312 shown as traditional: 936
        {258, "A", QByteArray("")},                          // no known code page
        {437, QString::fromUtf8("é"), hex("82")},
    };
    for (const Case& c : cases) {
        project.fontCodePage = c.encoding;
        EXPECT_EQ(ToProjectCodePage(c.text).toHex(), c.bytes.toHex()) << c.encoding;
    }
    // Null text must give a null array, which is stricter than the table above, where comparing
    // hex cannot tell null from empty.
    EXPECT_TRUE(ToProjectCodePage(QString()).isNull());
}

TEST(HashEscapes, HexHelpers)
{
    EXPECT_EQ(HexTextToInt("1f"), 31);
    EXPECT_EQ(HexTextToInt("0x1F"), 31);
    EXPECT_EQ(HexTextToInt("zz"), 0);
    // Too large a value is clamped to the largest int instead of wrapping.
    EXPECT_EQ(HexTextToInt("7fffffffff"), 0x7FFFFFFF);
    for (char c : QByteArray("09afAF"))
        EXPECT_EQ(IsHexDigit(QChar(c)), 1) << c;
    for (char c : QByteArray("gG#x "))
        EXPECT_EQ(IsHexDigit(QChar(c)), 0) << c;
}

} // namespace hash_escapes_test
