#include "fw/gfx/TrueTypeFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace true_type_file_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A real face: the sfnt header, 18 tables, "glyf" from byte 23696 to 280280
// and "prep" last, ending one byte before the end of the file.
QByteArray dejaVu() { return readFile(testsupport::sourcePath(QStringLiteral("tests/fonts/data/DejaVuSansMono.ttf"))); }

void put32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

uint32_t get32(const QByteArray& b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

int tableCount(const QByteArray& b) { return uint8_t(b[4]) << 8 | uint8_t(b[5]); }

// The directory record of a table, by its tag.
qsizetype recordOf(const QByteArray& b, const char* tag)
{
    for (int i = 0; i < tableCount(b); ++i)
        if (b.mid(12 + 16 * i, 4) == tag)
            return 12 + 16 * i;
    return -1;
}

// The face as the first of a collection: the "ttcf" header (tag, version,
// one face, its offset), then the face with its table offsets moved by it.
QByteArray asCollection(const QByteArray& face, uint32_t faceOffset = 16)
{
    QByteArray b = QByteArray("ttcf") + QByteArray(12, '\0');
    put32(b, 4, 0x00010000);
    put32(b, 8, 1);
    put32(b, 12, faceOffset);
    QByteArray moved = face;
    for (int i = 0; i < tableCount(face); ++i)
        put32(moved, 12 + 16 * i + 8, get32(face, 12 + 16 * i + 8) + 16);
    return b + moved;
}

// Where glyph `glyph` starts: the "glyf" table's offset plus the glyph's
// entry in "loca" (32-bit entries, as "head" says of this face).
qsizetype glyphAt(const QByteArray& b, int glyph)
{
    const qsizetype head = get32(b, recordOf(b, "head") + 8);
    EXPECT_EQ(uint8_t(b[head + 51]), 1) << "long offsets";
    const qsizetype loca = get32(b, recordOf(b, "loca") + 8);
    return get32(b, recordOf(b, "glyf") + 8) + get32(b, loca + 4 * glyph);
}

} // namespace

TEST(TrueTypeFile, WhatIsTakenAndWhyTheRestIsNot)
{
    const QByteArray face = dejaVu();
    ASSERT_EQ(face.size(), 343140);
    ASSERT_EQ(recordOf(face, "glyf"), 12 + 16 * 9);
    const auto edited = [&face](const std::function<void(QByteArray&)>& edit) {
        QByteArray b = face;
        edit(b);
        return b;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* why; // null: taken
    } cases[] = {
        {"the face", face, nullptr},
        {"the face as a collection", asCollection(face), nullptr},
        {"empty", QByteArray(), "the file is empty"},
        {"three bytes", "abc", "it ends inside its header"},
        {"the header alone", face.left(12), "it ends inside its table directory"},
        {"cut inside the glyphs", face.left(200000), "its table \"glyf\" runs past the end of the file"},
        {"two bytes short: the last table cut", face.left(face.size() - 2), "its table \"prep\" runs past the end of the file"},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'), "it is no TrueType or OpenType font"},
        {"no tables", edited([](QByteArray& b) { b[4] = b[5] = 0; }), "it holds no tables"},
        {"a table offset far out", edited([](QByteArray& b) { put32(b, recordOf(b, "loca") + 8, 0xFFFFFF00u); }),
         "its table \"loca\" runs past the end of the file"},
        {"no font header", edited([](QByteArray& b) { b[recordOf(b, "head") + 2] = 'x'; }),
         "FreeType cannot read it"},
        {"a glyph of 32767 contours", edited([](QByteArray& b) {
             const qsizetype at = glyphAt(b, 36);
             b[at] = char(0x7F);
             b[at + 1] = char(0xFF);
         }),
         "its glyph 36 cannot be read"},
        {"a collection whose face lies outside", asCollection(face, 0x7FFFFFF0u), "it ends inside its header"},
        {"a collection cut short", QByteArray("ttcf\0\1\0\0", 8), "it ends inside its collection header"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(QStringLiteral("face.ttf"));
        ASSERT_TRUE(writeFile(path, c.bytes));
        QString why;
        EXPECT_EQ(fw::gfx::CheckTrueTypeFile(path, &why), c.why == nullptr);
        if (c.why)
            EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
    }
    QString why;
    EXPECT_FALSE(fw::gfx::CheckTrueTypeFile(dir.file(QStringLiteral("missing.ttf")), &why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace true_type_file_test
