/*
 * Checks how the app turns a config.ini into its table of element limits, from a single line up to
 * a whole file. The file-level tests go through one helper, which writes the text into a fresh
 * temporary folder, loads it with a new app object and returns the resulting array. No state is
 * therefore shared between cases. The tests then compare either one entry or the whole array with
 * the defaults.
 */
#include "app/core/CCorvaneApp.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace element_limits_test {

using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A null configIni means no file is written at all, while an empty but non-null one would still
// create an empty config.ini.
std::array<uint16_t, kElementLimitCount> limitsFrom(const QByteArray& configIni, bool readOnly = false)
{
    TempFolder dir;
    if (!configIni.isNull()) {
        // The content has to be written first, because the permissions may then be cut to owner
        // read.
        writeFile(dir.file("config.ini"), configIni);
        if (readOnly)
            QFile::setPermissions(dir.file("config.ini"), QFile::ReadOwner);
    }
    CCorvaneApp app;
    app.LoadElementLimits(dir.path());
    return app.m_elementLimits;
}

} // namespace

TEST(ElementLimits, ParseLimitValue)
{
    struct Case {
        const char* line;
        int value;
    };
    // The value lies between the first '=' and the ';' after it, so "A=1;=2;" gives 1. A missing
    // '=' or ';', or nothing between them, gives -1. Leading digits count, so "12x" gives 12, and
    // "abc" gives 0.
    const Case cases[] = {
        {"MAX_TPK=300;", 300}, {"MAX_TPK= 300 ;", 300}, {"MAX_TPK=300", -1}, {"MAX_TPK=;", -1},
        {"MAX_TPK 300;", -1},  {"MAX_TPK=abc;", 0},     {"MAX_TPK=-5;", -5}, {"MAX_TPK=12x;", 12},
        {"A=1;=2;", 1},        {"=7;", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCorvaneApp::ParseLimitValue(QString::fromLatin1(c.line)), c.value) << c.line;
}

TEST(ElementLimits, DefaultsWithoutFile)
{
    const auto limits = limitsFrom(QByteArray());
    EXPECT_EQ(limits, CCorvaneApp::DefaultElementLimits());
    EXPECT_EQ(limits[kLimitTouchKey], 256);
    EXPECT_EQ(limits[kLimitResourceIcons], 10000);
}

TEST(ElementLimits, FileCases)
{
    struct Case {
        const char* name;
        const char* body;
        int index;
        int expected;
    };
    // A rejected value yields the default, not the nearest bound: 65 for MAX_TCH gives 8, not 64.
    // A rejected later line also undoes an earlier good one, so MAX_NUM ends at 120, not 200.
    // MAX_RES_ICON accepts values below its default, and its empty value, parsed as -1, wraps to
    // 65535 in uint16_t.
    const Case cases[] = {
        {"raised", "MAX_TPK=300;\n", kLimitTouchKey, 300},
        {"below default", "MAX_TPK=100;\n", kLimitTouchKey, 256},
        {"above bound", "MAX_TPK=600;\n", kLimitTouchKey, 256},
        {"no semicolon", "MAX_TPK=300\n", kLimitTouchKey, 256},
        {"tachometer bound", "MAX_TCH=64;\n", kLimitTachometer, 64},
        {"tachometer above bound", "MAX_TCH=65;\n", kLimitTachometer, 8},
        {"bitmap and bit icon differ", "MAX_Bit=100;\n", kLimitBitmap, 100},
        {"bit icon key", "MAX_BIT=100;\n", kLimitBitIcon, 100},
        {"bit icon untouched by bitmap", "MAX_Bit=100;\n", kLimitBitIcon, 64},
        {"lower case key", "max_tpk=300;\n", kLimitTouchKey, 256},
        {"longer key still matches", "MAX_TPKX=300;\n", kLimitTouchKey, 300},
        {"last line wins", "MAX_NUM=200;\nMAX_NUM=1;\n", kLimitNumberVar, 120},
        {"icons with blanks", "MAX_RES_ICON  \t= 500 ;\n", kLimitResourceIcons, 500},
        // Tabs are trimmed before blanks, so a tab before a blank stays.
        {"icons tab before blank", "MAX_RES_ICON\t =500;\n", kLimitResourceIcons, 10000},
        {"icons above bound", "MAX_RES_ICON=20000;\n", kLimitResourceIcons, 10000},
        {"icons empty value", "MAX_RES_ICON=;\n", kLimitResourceIcons, 65535},
        {"icons zero", "MAX_RES_ICON=0;\n", kLimitResourceIcons, 0},
        {"icons below default", "MAX_RES_ICON=3;\n", kLimitResourceIcons, 3},
        {"later section still read", "[OTHER]\nMAX_VPK=100;\n", kLimitVirtualKey, 100},
        {"CR LF line ends", "MAX_VPK=100;\r\n", kLimitVirtualKey, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The header comes first because settings ahead of it are ignored.
        const QByteArray file = QByteArray("[ELEMENT_NUMBER_CONFIG]\n") + c.body;
        EXPECT_EQ(limitsFrom(file)[c.index], c.expected);
    }
}

TEST(ElementLimits, SettingsBeforeSectionAreIgnored)
{
    // The lower-case header does not open the section, so MAX_VPK after it is ignored too.
    const auto limits = limitsFrom("MAX_TPK=300;\n[element_number_config]\nMAX_VPK=100;\n");
    EXPECT_EQ(limits, CCorvaneApp::DefaultElementLimits());
}

// The shipped file of an installed program is read-only for its users.
TEST(ElementLimits, AReadOnlyFileIsRead)
{
    const auto limits = limitsFrom("[ELEMENT_NUMBER_CONFIG]\nMAX_TPK=300;\n", true);
    EXPECT_EQ(limits[kLimitTouchKey], 300);
}

} // namespace element_limits_test
