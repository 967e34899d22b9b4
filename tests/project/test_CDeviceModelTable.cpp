/*
 * Pins the contents of the built-in table of device models and the answers of its lookups. Rows
 * are reduced to two short texts, one for size with rotation and one for the capability columns,
 * and the tests count, group and compare these texts instead of listing the 107 rows. Later tests
 * take single models and check finding a row by name and rotation, the per-column getters, the
 * feature query by name and the static name lists. A table has to be built before its rows are
 * read, so the tests with a table get it from one helper; the name lists are asked without a table
 * object.
 */
#include "project/CDeviceModelTable.h"

#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace c_device_model_table_test {

namespace {

// Gives the caller a table of its own with the build step already done, so no test shares a table
// with another.
CDeviceModelTable builtTable()
{
    CDeviceModelTable t;
    t.BuildDeviceModelTable();
    return t;
}

// Width, height and rotation as one text, for example 480x272/90. The same format is used in the
// expected lists, so the texts can serve directly as map keys.
QString sizeOf(const my_DevModel& r) { return QStringLiteral("%1x%2/%3").arg(r.m_nWidth).arg(r.m_nHeight).arg(r.m_nRotation); }

// "480x272/0 (2), 640x480/0" -> {480x272/0: 2, 640x480/0: 1}
QMap<QString, int> sizeCounts(const char* text)
{
    QMap<QString, int> out;
    // The second group is optional and captures just the digits of a count in brackets. Without
    // brackets it comes back empty, which the loop below counts as one row.
    static const QRegularExpression item(QStringLiteral(R"((\d+x\d+/\d+)(?: \((\d+)\))?)"));
    auto it = item.globalMatch(QString::fromLatin1(text));
    while (it.hasNext()) {
        const auto m = it.next();
        // A missing key starts at 0, and adding rather than assigning means a size written twice
        // in the text is summed.
        out[m.captured(1)] += m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    }
    return out;
}

// Writes the twelve capability columns in a fixed order, with bars around the disk size. The
// expected texts in the tests are compared as whole strings, so a change of order, spacing or
// column here has to be made in them too.
QString capsKey(const my_DevModel& r)
{
    return QStringLiteral("%1 %2 %3 %4 | %5 | %6 %7 %8 %9 %10 %11 %12")
        .arg(r.m_bSysFont).arg(r.m_bGuiKeyboard).arg(r.m_bNetwork).arg(r.m_bUserBin).arg(r.m_nDiskSizeMB)
        .arg(r.m_bAutoWidth).arg(r.m_bDbcsWidth).arg(r.m_bNewControl).arg(r.m_bCmdFormat).arg(r.m_bLibIcon)
        .arg(r.m_bPng).arg(r.m_bTtf);
}

} // namespace

// Groups the rows by their capability text and, within a group, counts them by size. A changed
// flag moves a row to another group, so it shows up as a wrong count in one group and a wrong or
// unexpected one in another.
TEST(CDeviceModelTable, CombinationsOfCapabilitiesWithTheirRowsAndSizes)
{
    // SF GK NW UB | MB | AW DW NC CF LI PN TT, rows, sizes.
    const struct {
        const char* caps;
        int rows;
        const char* sizes;
    } expected[] = {
        {"1 1 0 0 | 250 | 0 0 0 0 0 0 0", 28,
         "480x272/0 (2), 640x480/0, 800x480/0 (6), 800x600/0 (4), 1024x600/0, 272x480/90 (2), 480x800/90 (6), "
         "600x800/90 (4), 600x1024/90, 768x1024/90"},
        {"0 0 0 1 | 242 | 1 1 1 1 1 1 1", 19,
         "376x960/0, 480x272/0, 800x480/0 (5), 1024x600/0 (2), 1024x768/0, 480x800/90 (5), 600x1024/90 (2), "
         "768x1024/90, 960x376/90"},
        {"0 0 0 0 | 250 | 0 0 0 0 0 0 0", 11, "320x240/0, 480x272/0 (4), 240x320/90, 272x480/90 (4), 480x640/90"},
        {"1 1 0 1 | 250 | 1 1 0 1 1 1 0", 8,
         "800x480/0, 800x600/0, 1024x600/0, 1366x480/0, 480x800/90, 480x1366/90, 600x800/90, 600x1024/90"},
        {"0 0 0 1 | 242 | 1 1 1 1 1 1 0", 7, "480x272/0 (3), 272x480/90 (4)"},
        {"0 0 0 1 | 242 | 0 0 1 1 0 0 0", 6, "480x480/0, 800x480/0, 1024x768/0, 480x480/90, 480x800/90, 768x1024/90"},
        {"1 1 1 1 | 250 | 1 1 0 1 1 1 0", 4, "800x480/0, 1024x768/0, 480x800/90, 768x1024/90"},
        {"0 0 1 1 | 242 | 1 1 1 1 1 1 1", 4, "1024x600/0 (2), 600x1024/90 (2)"},
        {"0 0 0 0 | 14 | 0 0 0 0 0 0 0", 2, "320x240/0, 240x320/90"},
        {"0 0 0 1 | 250 | 1 1 0 0 0 0 0", 2, "320x480/0, 480x320/90"},
        {"0 0 0 1 | 14 | 0 0 1 1 0 0 0", 2, "320x240/0, 240x320/90"},
        {"0 0 0 0 | 242 | 0 0 1 1 0 0 0", 2, "320x240/0, 240x320/90"},
        {"0 0 0 1 | 250 | 0 0 0 0 0 0 0", 2, "480x272/0, 272x480/90"},
        {"0 0 0 0 | 250 | 0 0 0 1 0 0 0", 2, "480x272/0, 272x480/90"},
        {"1 1 0 1 | 250 | 1 1 0 0 0 0 0", 2, "800x480/0, 480x800/90"},
        {"0 0 0 1 | 250 | 1 1 0 1 1 1 0", 2, "320x240/0, 240x320/90"},
        {"0 0 0 1 | 14 | 1 1 1 1 1 1 0", 2, "320x160/0, 160x320/90"},
        {"1 1 0 0 | 250 | 1 1 0 0 0 0 0", 2, "800x480/0, 480x800/90"},
    };
    const CDeviceModelTable t = builtTable();
    // Equals the sum of the row counts above: 28+19+11+8+7+6+4+4 is 87, and ten groups of 2 make
    // 107.
    ASSERT_EQ(t.Rows().size(), 107);

    QMap<QString, QMap<QString, int>> actual;
    for (const my_DevModel& r : t.Rows())
        actual[capsKey(r)][sizeOf(r)]++;
    // Together with the search for each expected key below, this rules out extra combinations: 18
    // different keys are expected, and 18 exist.
    ASSERT_EQ(actual.size(), 18);
    for (const auto& e : expected) {
        const QString key = QString::fromLatin1(e.caps);
        SCOPED_TRACE(e.caps);
        // Has to come before the map is indexed, because indexing a non-const QMap with an unknown
        // key would insert an empty group.
        ASSERT_TRUE(actual.contains(key));
        int rows = 0;
        // Iterating a QMap yields its values, here the counts per size. For the first group they
        // are 2+1+6+4+1 at rotation 0 and the same 14 at rotation 90, 28 in all.
        for (int n : actual[key])
            rows += n;
        EXPECT_EQ(rows, e.rows);
        EXPECT_EQ(actual[key], sizeCounts(e.sizes));
    }
}

TEST(CDeviceModelTable, RowsPerSizeAndRotation)
{
    // The same rows counted without regard to capabilities. Sizes come in mirrored pairs with
    // equal counts, apart from 768x1024/90 with 4 against 1024x768/0 with 3: the extra row belongs
    // to "Other", which has no row of its own at 1024x768/0.
    const QMap<QString, int> expected = sizeCounts(
        "800x480/0 (16), 480x800/90 (16), 480x272/0 (12), 272x480/90 (12), 1024x600/0 (6), 600x1024/90 (6), "
        "320x240/0 (5), 240x320/90 (5), 800x600/0 (5), 600x800/90 (5), 768x1024/90 (4), 1024x768/0 (3), "
        "320x160/0, 160x320/90, 320x480/0, 480x320/90, 376x960/0, 960x376/90, 480x480/0, 480x480/90, "
        "640x480/0, 480x640/90, 1366x480/0, 480x1366/90");
    const CDeviceModelTable t = builtTable();
    QMap<QString, int> actual;
    for (const my_DevModel& r : t.Rows())
        actual[sizeOf(r)]++;
    EXPECT_EQ(actual, expected);
}

// Checks the shape of the table: every name has one row at rotation 0 followed by one at 90, with
// width and height swapped. "Other" is the exception and is handled on its own.
TEST(CDeviceModelTable, ModelsHaveTwoRowsAndTheColumnsAgree)
{
    const CDeviceModelTable t = builtTable();
    QMap<QString, QList<my_DevModel>> byName;
    for (const my_DevModel& r : t.Rows()) {
        // Appending keeps the table order inside a name, which the checks of rows[0] and rows[1]
        // below depend on.
        byName[r.m_strModelName].append(r);
        // Columns that different features read, always equal.
        EXPECT_EQ(r.m_bSysFont, r.m_bGuiKeyboard) << r.m_strModelName.toStdString();
        EXPECT_EQ(r.m_bAutoWidth, r.m_bDbcsWidth) << r.m_strModelName.toStdString();
        EXPECT_EQ(r.m_bLibIcon, r.m_bPng) << r.m_strModelName.toStdString();
    }
    // Takes the entry out of the map as well as reading it, so the loop over the remaining names
    // can insist on exactly two rows.
    const QList<my_DevModel> other = byName.take(QStringLiteral("Other"));
    ASSERT_EQ(other.size(), 3);
    EXPECT_EQ(sizeOf(other[0]) + " " + sizeOf(other[1]) + " " + sizeOf(other[2]),
              QStringLiteral("1024x600/0 600x1024/90 768x1024/90"));
    for (const my_DevModel& r : other)
        EXPECT_EQ(capsKey(r), QStringLiteral("1 1 0 0 | 250 | 0 0 0 0 0 0 0"));

    // 52 names with two rows each and the three "Other" rows give 52*2+3 = 107, the size of the
    // table.
    ASSERT_EQ(byName.size(), 52);
    QStringList differing;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const QList<my_DevModel>& rows = it.value();
        ASSERT_EQ(rows.size(), 2) << it.key().toStdString();
        EXPECT_EQ(rows[0].m_nRotation, 0);
        EXPECT_EQ(rows[1].m_nRotation, 90);
        EXPECT_EQ(rows[0].m_nWidth, rows[1].m_nHeight);
        EXPECT_EQ(rows[0].m_nHeight, rows[1].m_nWidth);
        if (capsKey(rows[0]) != capsKey(rows[1]))
            differing << sizeOf(rows[0]) + ": " + capsKey(rows[0]) + " / " + capsKey(rows[1]);
    }
    // One 480 x 272 model has TrueType only at rotation 0, the 640 x 480
    // model system fonts and keyboards only at rotation 0.
    differing.sort();
    EXPECT_EQ(differing, QStringList({
                             "480x272/0: 0 0 0 1 | 242 | 1 1 1 1 1 1 1 / 0 0 0 1 | 242 | 1 1 1 1 1 1 0",
                             "640x480/0: 1 1 0 0 | 250 | 0 0 0 0 0 0 0 / 0 0 0 0 | 250 | 0 0 0 0 0 0 0",
                         }));
}

// Checks that the static lists agree with the table: the listed names are models that have rows,
// and the membership tests answer according to the lists.
TEST(CDeviceModelTable, NamedLists)
{
    const CDeviceModelTable t = builtTable();
    QSet<QString> names;
    for (const my_DevModel& r : t.Rows())
        names.insert(r.m_strModelName);
    const struct {
        const char* list;
        const QStringList& entries;
        int size;
    } lists[] = {
        {"BitN", CDeviceModelTable::BitNModels(), 3},
        {"G16INTER", CDeviceModelTable::G16InterModels(), 5},
        {"ModbusSlave", CDeviceModelTable::ModbusSlaveModels(), 3},
        {"extended attributes", CDeviceModelTable::ExtendedAttrModels(), 7},
        {"one entry", CDeviceModelTable::SingleListedModels(), 1},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list);
        EXPECT_EQ(l.entries.size(), l.size);
        // A set drops repeated names, so its size matches the list's only when no name is entered
        // twice.
        EXPECT_EQ(QSet<QString>(l.entries.begin(), l.entries.end()).size(), l.size);
        for (const QString& n : l.entries)
            EXPECT_TRUE(names.contains(n)) << n.toStdString();
    }
    // The first list lies wholly within the second: a model added to BitN needs an entry in
    // G16INTER as well.
    for (const QString& n : CDeviceModelTable::BitNModels())
        EXPECT_TRUE(CDeviceModelTable::IsG16InterModel(n));
    // Each test knows its own list only.
    const QString bitn = CDeviceModelTable::BitNModels().first();
    const QString slave = CDeviceModelTable::ModbusSlaveModels().first();
    const QString single = CDeviceModelTable::SingleListedModels().first();
    EXPECT_TRUE(CDeviceModelTable::IsBitNModel(bitn));
    EXPECT_FALSE(CDeviceModelTable::IsBitNModel(slave));
    EXPECT_TRUE(CDeviceModelTable::IsModbusSlaveModel(slave));
    // Taking the last entry shows that the membership test reaches the end of the list.
    EXPECT_TRUE(CDeviceModelTable::IsExtendedAttrModelName(CDeviceModelTable::ExtendedAttrModels().last()));
    EXPECT_TRUE(CDeviceModelTable::IsSingleListedModel(single));
    // Membership depends on upper and lower case, as the name lookup of the table does.
    EXPECT_FALSE(CDeviceModelTable::IsSingleListedModel(single.toLower()));
    EXPECT_FALSE(CDeviceModelTable::IsSingleListedModel(QString()));
}

// The extended acknowledge belongs to one model of the table: its name's
// first 11 characters are unique to it.
TEST(CDeviceModelTable, OneModelTakesTheExtendedAcknowledge)
{
    const CDeviceModelTable t = builtTable();
    QSet<QString> matching;
    for (const my_DevModel& row : t.Rows())
        if (CDeviceModelTable::IsExtendedAckModel(row.m_strModelName))
            matching.insert(row.m_strModelName);
    // Names are gathered in a set, so the model counts once although it has a row for each of two
    // rotations.
    EXPECT_EQ(matching, QSet<QString>{QStringLiteral("LM1366x480-01")});
    EXPECT_TRUE(CDeviceModelTable::IsExtendedAckModel(QStringLiteral("LM1366x480-99")));
    // This name has 10 characters, one short of the prefix "LM1366x480-". With the hyphen present,
    // whatever follows it is accepted, as the "-99" above shows.
    EXPECT_FALSE(CDeviceModelTable::IsExtendedAckModel(QStringLiteral("LM1366x480")));
    EXPECT_FALSE(CDeviceModelTable::IsExtendedAckModel(QString()));
}

// Name and rotation together select a row, and the first match in table order wins. The getters go
// through the same pair of keys, so one model can answer differently at 0 and at 90.
TEST(CDeviceModelTable, LookupByNameAndRotation)
{
    const CDeviceModelTable t = builtTable();
    // The first of the two "Other" rows at rotation 90 answers.
    const my_DevModel* other = t.FindRow(QStringLiteral("Other"), 90);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(sizeOf(*other), QStringLiteral("600x1024/90"));
    // A natively portrait model.
    const my_DevModel* p0 = t.FindRow(QStringLiteral("LM320x480-01"), 0);
    const my_DevModel* p90 = t.FindRow(QStringLiteral("LM320x480-01"), 90);
    ASSERT_TRUE(p0 && p90);
    // The width at rotation 0 is the smaller side here, so rotation 0 means the native position of
    // the screen and not landscape.
    EXPECT_EQ(sizeOf(*p0), QStringLiteral("320x480/0"));
    EXPECT_EQ(sizeOf(*p90), QStringLiteral("480x320/90"));
    // Names compare exactly.
    EXPECT_EQ(t.FindRow(QStringLiteral("lm320x480-01"), 0), nullptr);
    // A trailing space is enough to miss: names are not trimmed before they are compared.
    EXPECT_EQ(t.FindRow(QStringLiteral("LM320x480-01 "), 0), nullptr);

    // Per-rotation columns.
    const QString ttfAt0 = QStringLiteral("LM480x272-12");
    EXPECT_EQ(t.GetModelTtf(ttfAt0, 0), 1);
    EXPECT_EQ(t.GetModelTtf(ttfAt0, 90), 0);
    // The feature query has to agree with the column getter for the same row, here 0 at rotation
    // 90 although the model has the feature at 0.
    EXPECT_EQ(t.ModelSupports(ttfAt0, 90, QStringLiteral("TTF")), 0);
    EXPECT_EQ(t.GetModelSysFont(QStringLiteral("LM640x480-01"), 0), 1);
    EXPECT_EQ(t.GetModelGuiKeyboard(QStringLiteral("LM640x480-01"), 90), 0);
    EXPECT_EQ(t.GetModelDiskSizeMB(QStringLiteral("LM320x160-01"), 90), 14);
    EXPECT_EQ(t.GetModelDiskSizeMB(QStringLiteral("LM800x480-12"), 0), 242);
    EXPECT_EQ(t.GetModelNetwork(QStringLiteral("LM1024x600-04"), 0), 1);
    EXPECT_EQ(t.GetModelUserBin(QStringLiteral("LM800x480-01"), 0), 0);

    EXPECT_EQ(t.ModelNamesForScreen(1024, 768, 0),
              QStringList({"LM1024x768-01", "LM1024x768-02", "LM1024x768-03"}));
    // "Other" is listed although the name lookup at rotation 90 returns its 600x1024 row: this
    // search looks at all the rows and not just the first one of a name.
    EXPECT_EQ(t.ModelNamesForScreen(768, 1024, 90),
              QStringList({"LM1024x768-01", "LM1024x768-02", "LM1024x768-03", "Other"}));
}

// When no row matches, the disk size falls back to 250 and the flags checked here to 0. Callers
// get usable numbers and no sign that the model was unknown.
TEST(CDeviceModelTable, UnknownModelAnswersDefaults)
{
    const CDeviceModelTable t = builtTable();
    // An empty name, a foreign name, and a model at a rotation it has no row for.
    const struct {
        const char* name;
        int rotation;
    } cases[] = {{"", 0}, {"KX-800480", 0}, {"LM800x480-12", 180}, {"Other", 270}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.GetModelDiskSizeMB(name, c.rotation), 250);
        // The same default in bytes: 250 * 1048576 = 262144000.
        EXPECT_EQ(int64_t(t.GetModelDiskSizeMB(name, c.rotation)) * 1048576, 262144000);
        for (int v : {t.GetModelAutoWidth(name, c.rotation), t.GetModelDbcsWidth(name, c.rotation),
                      t.GetModelSysFont(name, c.rotation), t.GetModelGuiKeyboard(name, c.rotation),
                      t.GetModelNetwork(name, c.rotation), t.GetModelUserBin(name, c.rotation),
                      t.GetModelAutoWidthByName(name, c.rotation), t.GetModelLibIcon(name, c.rotation),
                      t.GetModelPng(name, c.rotation), t.GetModelTtf(name, c.rotation)})
            EXPECT_EQ(v, 0);
        for (const char* f : {"BitN", "G16INTER", "AutoWidth", "png", "LibICON", "TTF", "GUIKeyboard", "SysFont",
                              "NewControl", "ModbusSlave"})
            EXPECT_EQ(t.ModelSupports(name, c.rotation, QString::fromLatin1(f)), 0) << f;
    }
    // The list test needs no row; the feature query does.
    EXPECT_TRUE(CDeviceModelTable::IsBitNModel(QStringLiteral("LM800x480-12")));
    // Being on the list is not enough: the query first needs a row for the name and rotation. The
    // same model answers 1 at rotation 0 and 0 at 180.
    EXPECT_EQ(t.ModelSupports(QStringLiteral("LM800x480-12"), 180, QStringLiteral("BitN")), 0);
    EXPECT_EQ(t.ModelSupports(QStringLiteral("LM800x480-12"), 0, QStringLiteral("BitN")), 1);
}

// Maps feature texts to answers. An unknown text gives 0, the same as a feature the model lacks;
// "Network" gives 0 here although the network column of this model holds 1.
TEST(CDeviceModelTable, FeatureNames)
{
    const CDeviceModelTable t = builtTable();
    // A model with every capability column set and on every list but one.
    const QString m = QStringLiteral("LM1024x600-04");
    const struct {
        const char* feature;
        int value;
    } cases[] = {
        {"BitN", 0},      {"G16INTER", 1},    {"AutoWidth", 1},   {"png", 1},      {"LibICON", 1},
        {"TTF", 1},       {"GUIKeyboard", 0}, {"SysFont", 0},     {"NewControl", 1}, {"ModbusSlave", 1},
        // Exact spelling only.
        {"PNG", 0},       {"Png", 0},         {"ttf", 0},         {"bitn", 0},     {"Network", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ModelSupports(m, 0, QString::fromLatin1(c.feature)), c.value) << c.feature;
    const QString sysFont = QStringLiteral("LM800x480-09");
    // The counterpart to the model above: system font and keyboard are 1 here and 0 there, so
    // neither name can be answered by a constant.
    EXPECT_EQ(t.ModelSupports(sysFont, 90, QStringLiteral("SysFont")), 1);
    EXPECT_EQ(t.ModelSupports(sysFont, 90, QStringLiteral("GUIKeyboard")), 1);
    EXPECT_EQ(t.ModelSupports(sysFont, 90, QStringLiteral("NewControl")), 0);
}

} // namespace c_device_model_table_test
