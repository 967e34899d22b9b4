/*
 * Checks the CSV export at three levels: the exact bytes written, the path rule with the return
 * codes, and the cells an independent reader gets back. Each test works in a temporary folder of
 * its own and calls WriteCsvFile, which returns 0 on success and -1 on failure. The byte cases pin
 * down the UTF-16LE mark, the CR LF row ends and the quoting, and the Python round trip shows that
 * these choices together still parse into the same rows.
 */
#include "project/CsvWriter.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace csv_writer_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

TEST(CsvWriter, BytesOfTheFile)
{
    // Fixtures in UTF-16LE units: FFFE mark, "," 2C00, '"' 2200, CR LF 0D00 0A00.
    const struct {
        const char* name;
        QList<QStringList> rows;
        // Expected file in hex, spaced for reading. In the last case U+1F600 is the surrogate pair
        // D83D DE00, stored low byte first as 3DD8 00DE.
        const char* bytes;
    } cases[] = {
        {"no rows: the mark alone", {}, "FFFE"},
        {"rows (a, b) and (c)", {{"a", "b"}, {"c"}}, "FFFE 6100 2C00 6200 0D000A00 6300 0D000A00"},
        {"a comma: enclosed, nothing else changed", {{"1,5"}}, "FFFE 2200 3100 2C00 3500 2200 0D000A00"},
        {"double quotes: enclosed and doubled", {{"a\"b"}}, "FFFE 2200 6100 2200 2200 6200 2200 0D000A00"},
        {"quotes and a comma", {{"\",\""}}, "FFFE 2200 2200 2200 2C00 2200 2200 2200 0D000A00"},
        {"an empty cell between two others", {{"a", "", "b"}}, "FFFE 6100 2C00 2C00 6200 0D000A00"},
        {"a row without cells", {{}, {"x"}}, "FFFE 0D000A00 7800 0D000A00"},
        {"a line break causes no quoting", {{"a\nb"}}, "FFFE 6100 0A00 6200 0D000A00"},
        {"code units unchanged", {{QString::fromUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80")}},
         "FFFE 2D4E 3DD8 00DE 0D000A00"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses this name, so a shorter result must also fully replace the longer one
        // before it.
        const QString path = dir.file("vp.csv");
        ASSERT_EQ(WriteCsvFile(path, c.rows), 0);
        EXPECT_EQ(readFile(path).toHex(' '), hex(c.bytes).toHex(' '));
    }
}

TEST(CsvWriter, PathsAndFailures)
{
    TempFolder dir;
    const struct {
        QString path;
        bool csv;
    } cases[] = {
        {dir.file("vp.csv"), true}, {".csv", true},           {dir.file("vp.CSV"), false},
        {"csv", false},             {"", false},              {dir.file("vp.csv.bak"), false},
        {dir.file("vp.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The ending is matched with case and at the very end: "vp.CSV" and "vp.csv.bak" fail,
        // while a bare ".csv" passes.
        EXPECT_EQ(IsCsvPath(c.path), c.csv);
        // Only refused paths are written to, so the accepted relative ".csv" leaves no file in the
        // working directory.
        if (!c.csv) {
            EXPECT_EQ(WriteCsvFile(c.path, {{"a"}}), -1);
            EXPECT_FALSE(!c.path.isEmpty() && QFileInfo::exists(c.path));
        }
    }

    // An existing file is replaced; one that cannot be written stays as it was.
    const QString path = dir.file("vp.csv");
    // These 26 bytes outnumber the 8 of the new file, so a write without truncation would leave a
    // visible tail.
    ASSERT_TRUE(writeFile(path, "old content that is longer"));
    ASSERT_EQ(WriteCsvFile(path, {{"a"}}), 0);
    EXPECT_EQ(readFile(path), hex("FFFE 6100 0D000A00"));
    EXPECT_EQ(WriteCsvFile(dir.file("no/such/folder.csv"), {{"a"}}), -1);
}

// The file as an independent CSV reader sees it.
TEST(CsvWriter, ReadBackByPythonCsv)
{
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempFolder dir;
    const QString path = dir.file("export.csv");
    const QList<QStringList> rows = {
        {"VP Address", "VP Type", "Page Name", "Element Name", "Element ID", "Remarks"},
        {"0x000080", "String", "PG0000", "Text, with comma", "3", "say \"hi\""},
        {"0x080000", "16-bit", "PG0001-Main", "", "12", "\"\""},
        {"0x020000", "32-bit", QString::fromUtf8("主页"), "a,\"b\",c", "", ","},
        {"short row"},
    };
    ASSERT_EQ(WriteCsvFile(path, rows), 0);
    // splitlines(True) keeps the line ends for the reader, and json.dumps escapes non-ASCII text,
    // so the output does not depend on the console encoding.
    const char* script = "import csv, json, sys\n"
                         "data = open(sys.argv[1], 'rb').read()\n"
                         "assert data[:2] == b'\\xff\\xfe'\n"
                         "text = data.decode('utf-16')\n"
                         "rows = list(csv.reader(text.splitlines(True)))\n"
                         "sys.stdout.write(json.dumps(rows))\n";
    const testsupport::ProcessResult r = testsupport::run("python3", {"-c", script, path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray read = QJsonDocument::fromJson(r.out).array();
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(read.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList cells;
        for (const auto& cell : read.at(i).toArray())
            cells << cell.toString();
        EXPECT_EQ(cells, rows.at(i)) << "row " << i;
    }
}

} // namespace csv_writer_test
