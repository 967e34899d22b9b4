#pragma once
// Conversions between the editor's UTF-16 texts and the byte encodings of
// Windows code pages, over glibc iconv.
//
// Code pages known here (number -> iconv name):
//   932 CP932 (Shift-JIS), 936 CP936 (GBK), 949 CP949 (Unified Hangul),
//   950 CP950 (Big5), 437, 737, 852, 858, 860, 863, 865, 866, 874 (the DOS and
//   Thai pages), 1250 to 1258 (the Windows single-byte pages), and 65001 UTF-8.
// The behaviour follows the Windows conversions without flags: a character
// the code page cannot represent becomes its default character "?" (one "?"
// for a surrogate pair); an invalid or cut-off byte sequence becomes U+FFFD
// when decoding, and the characters around it are kept. For 65001 each
// invalid byte gives one U+FFFD, and a surrogate without its partner is
// written as U+FFFD. The Vietnamese page 1258 is read as glibc reads it: a
// base letter followed by a combining tone mark becomes the precomposed
// letter where Unicode has one.
//
// Conversions may run on any thread; each thread keeps its own open iconv
// conversions.
#include <QByteArray>
#include <QString>

#include <vector>

namespace fw {

// The code page that stands for the original's "ANSI code page" where a
// file of the original program holds 8-bit texts without saying which:
// projects come from simplified-Chinese Windows, whose ANSI page is 936.
constexpr int kAnsiCodePage = 936;
constexpr int kUtf8CodePage = 65001;

// The iconv name of a Windows code page number, or nullptr when unknown.
const char* IconvNameOfCodePage(int codePage);
bool IsKnownCodePage(int codePage);

// A code page the system can convert, as the Windows enumeration of the
// installed code pages lists it: its number and the name Windows gives it
// ("1252  (ANSI - Latin I)"). In the order of the numbers.
struct InstalledCodePage {
    int number;
    QString name;
};
std::vector<InstalledCodePage> InstalledCodePages();

// Decodes bytes of the code page; *ok (when given) is false when the page is
// unknown (the result is then empty) or a byte sequence was invalid.
QString DecodeCodePage(const QByteArray& bytes, int codePage, bool* ok = nullptr);

// Encodes a text into the code page; *lossless (when given) is false when a
// character had to be replaced by the default character or the page is
// unknown (the result is then empty).
QByteArray EncodeCodePage(const QString& text, int codePage, bool* lossless = nullptr);

// UTF-16LE bytes of a text, and a text from UTF-16LE bytes (an odd last byte
// is left out), whatever the byte order of the machine.
QByteArray ToUtf16Le(const QString& text);
QString FromUtf16Le(const QByteArray& bytes);

} // namespace fw
