#include "project/EditorStateData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace editor_state_data_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The default record as the file holds it, field by field.
QByteArray defaultFileBytes()
{
    QByteArray b = hex("11A111A1 | 38010000 | 01000000 | 00000000 | 00000000 | 01000000 | 01000000"
                       "| 0000803F | 0000803F | 0000803F | 01000000 | 01000000 | 00000000 | 00000000");
    b.append(QByteArray(256, '\0'));
    return b;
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

} // namespace editor_state_data_test
