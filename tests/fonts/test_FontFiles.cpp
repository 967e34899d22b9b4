#include "fonts/maker/CFontBuildJob.h"
#include "fonts/maker/CFontLibrary.h"

#include "app/core/CCorvaneApp.h"
#include "ForkKill.h"
#include "TestSupport.h"
#include "fw/files/FileGroup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <thread>

namespace font_files_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

bool allZero(const QByteArray& bytes, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i)
        if (bytes.at(i) != 0)
            return false;
    return true;
}

class FontFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fw::gfx::FindFontFile(QStringLiteral("Liberation Sans"), 400, false, nullptr).isEmpty())
            GTEST_SKIP() << "no font is installed";
        job.m_strFolder = dir.path();
        job.m_nFontId = 160;
        job.m_nWidth = 8;
        job.m_nHeight = 16;
        job.m_singleByteMaker.SetCellRect(QRect(0, 0, 8, 16));
        ASSERT_TRUE(job.m_singleByteMaker.SetFace(QStringLiteral("Liberation Sans"), 16, 0, 0, false));
        job.m_dbcsMaker.SetCellRect(QRect(0, 0, 16, 16));
        ASSERT_TRUE(job.m_dbcsMaker.SetFace(QStringLiteral("微软雅黑"), 16, 0, 0, false));
        theApp.SetOutputSink([this](const QString& line) {
            std::lock_guard<std::mutex> lock(linesLock);
            lines << line;
        });
    }
    void TearDown() override { theApp.SetOutputSink({}); }

    testsupport::TempFolder dir;
    CFontBuildJob job;
    std::mutex linesLock;
    QStringList lines;
};

TEST_F(FontFiles, SizesAndEmptySlots)
{
    job.m_bCountry = 1;
    job.m_bCodePage = 1;
    job.m_bExt = 1;
    job.m_bGb2312 = 1;
    ASSERT_TRUE(job.Run());
    EXPECT_TRUE(job.Succeeded());
    EXPECT_EQ(job.GetProgress(), job.ExpectedProgress());
    EXPECT_EQ(job.ExpectedProgress(), 1408 + 2304 + 44810 + 8178);

    const QByteArray a = readFile(dir.file(QStringLiteral("160A_8x16.bin")));
    const QByteArray b = readFile(dir.file(QStringLiteral("160B_8x16.bin")));
    const QByteArray ext = readFile(dir.file(QStringLiteral("160EXT.bin")));
    const QByteArray c = readFile(dir.file(QStringLiteral("160C_16x16.bin")));
    EXPECT_EQ(a.size(), 22528);
    EXPECT_EQ(b.size(), 36864);
    EXPECT_EQ(ext.size(), 44810);
    EXPECT_EQ(c.size(), 261696);
    // Control codes and the space are empty slots in every national block;
    // "A" is not.
    for (int block = 0; block < 11; ++block) {
        EXPECT_TRUE(allZero(a, block * 128 * 16, 0x21 * 16)) << block;
        EXPECT_FALSE(allZero(a, (block * 128 + 0x41) * 16, 16)) << block;
    }
    // Code page 932's block holds only the half-width katakana; 0x80 is empty.
    EXPECT_TRUE(allZero(b, 8 * 128 * 16, 0x21 * 16));
    EXPECT_EQ(job.m_strResultName, QStringLiteral("8x16_Liberation Sans_微软雅黑_160"));

    // The EXT directory: 33 entries, the national blocks, then the code pages.
    EXPECT_EQ(static_cast<uint8_t>(ext[0]) | static_cast<uint8_t>(ext[1]) << 8, 33);
    const auto entry = [&ext](int e, int field) { return static_cast<uint8_t>(ext[2 + e * 8 + field]); };
    const auto offset = [&ext](int e) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(ext[2 + e * 8 + 4 + i])) << (8 * i);
        return v;
    };
    EXPECT_EQ(entry(0, 0), 129);
    EXPECT_EQ(entry(10, 0), 139);
    EXPECT_EQ(entry(11, 0), 1);
    EXPECT_EQ(entry(28, 0), 18);
    EXPECT_EQ(entry(29, 0), 19);
    EXPECT_EQ(entry(32, 0), 22);
    EXPECT_EQ(entry(0, 1), 16); // the font height
    EXPECT_EQ(offset(0), 266u);
    EXPECT_EQ(offset(10), 15626u);
    EXPECT_EQ(offset(11), 17162u);
    EXPECT_EQ(offset(28), 43274u);
    EXPECT_EQ(offset(29), 0u);
    EXPECT_FALSE(allZero(ext, 17162, 44810 - 17162));
}

TEST_F(FontFiles, ExtWithoutCodePagesAndNothingElse)
{
    job.m_bExt = 1;
    EXPECT_FALSE(job.Run()); // the EXT file alone: no font name
    EXPECT_TRUE(job.m_strResultName.isEmpty());
    const QByteArray ext = readFile(dir.file(QStringLiteral("160EXT.bin")));
    ASSERT_EQ(ext.size(), 44810);
    EXPECT_TRUE(allZero(ext, 17162, 44810 - 17162));
    EXPECT_EQ(static_cast<uint8_t>(ext[2 + 11 * 8]), 1);
    EXPECT_EQ(job.GetProgress(), 17162);
}

TEST_F(FontFiles, WorkerThreadsWriteTheBytesOfOneThread)
{
    CFontMaker& maker = job.m_dbcsMaker;
    maker.SetEncoding(kEncodingGb2312);
    maker.m_bCentre = 1;
    maker.SetWorkerThreads(1);
    ASSERT_TRUE(maker.WriteMultiByteFile(dir.file(QStringLiteral("one.bin"))));
    maker.SetWorkerThreads(0);
    ASSERT_TRUE(maker.WriteMultiByteFile(dir.file(QStringLiteral("all.bin"))));
    const QByteArray one = readFile(dir.file(QStringLiteral("one.bin")));
    EXPECT_EQ(one.size(), 8178 * 32);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("all.bin"))), one);
    EXPECT_EQ(maker.GetProgress(), 2 * 8178);
}

TEST_F(FontFiles, DbcsOnlyNameAndKinds)
{
    job.m_bGbk = 1;
    job.m_dbcsMaker.SetWorkerThreads(0);
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(job.m_strResultName, QStringLiteral("16x16_微软雅黑_160"));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("160D_16x16.bin"))).size(), 23940 * 32);
    EXPECT_EQ(job.m_dbcsMaker.GetEncoding(), kEncodingGbk);
}

TEST_F(FontFiles, FailedFileIsReportedAndTheEarlierFontStays)
{
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("160A_8x16.bin")), "old A"));
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("160EXT.bin")), "old EXT"));
    // The code-page file cannot be written: its name is taken by a folder.
    QDir().mkpath(dir.file(QStringLiteral("160B_8x16.bin")));
    job.m_bCountry = 1;
    job.m_bCodePage = 1;
    EXPECT_TRUE(job.Run());
    EXPECT_FALSE(job.Succeeded());
    EXPECT_LT(job.GetProgress(), job.ExpectedProgress() + 1);
    // None of the run's files replaces the earlier font, whole as it was,
    // and nothing the run staged is left beside it.
    EXPECT_EQ(readFile(dir.file(QStringLiteral("160A_8x16.bin"))), QByteArray("old A"));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("160EXT.bin"))), QByteArray("old EXT"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    std::lock_guard<std::mutex> lock(linesLock);
    EXPECT_TRUE(lines.contains(theApp.m_Multilingual.Output(28))) << lines.join('|').toStdString();
}

// A run stopped at any point (before it starts, in a single-byte file, in
// a DBCS file) writes nothing: the slot's earlier files and settings stay,
// no transient file is left, and the name is unchanged.
TEST_F(FontFiles, StoppedRunLeavesTheEarlierFont)
{
    for (int stopAfter : {0, 500, 3000}) {
        SCOPED_TRACE(stopAfter);
        ASSERT_TRUE(writeFile(dir.file(QStringLiteral("160A_8x16.bin")), "old A"));
        ASSERT_TRUE(writeFile(dir.file(QStringLiteral("160.ini")), "old settings"));
        job.m_bCountry = 1;
        job.m_bGbk = 1;
        job.m_strResultName = QStringLiteral("earlier");
        CFontSettings settings;
        ASSERT_TRUE(job.Start(settings));
        if (stopAfter == 0)
            job.RequestStop();
        while (job.IsRunning() && job.GetProgress() < stopAfter)
            std::this_thread::yield();
        job.RequestStop();
        job.Wait();
        EXPECT_FALSE(job.Succeeded());
        EXPECT_LT(job.GetProgress(), job.ExpectedProgress());
        EXPECT_EQ(job.m_strResultName, QStringLiteral("earlier"));
        EXPECT_EQ(readFile(dir.file(QStringLiteral("160A_8x16.bin"))), QByteArray("old A"));
        EXPECT_EQ(readFile(dir.file(QStringLiteral("160.ini"))), QByteArray("old settings"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }
    // A stop is not a failure: no error line.
    std::lock_guard<std::mutex> lock(linesLock);
    EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
}

TEST_F(FontFiles, SuccessfulRunRemovesTheEarlierFilesItDidNotWrite)
{
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("160EXT.bin")), "old EXT"));
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("160B_8x16.bin")), "old B"));
    job.m_bCountry = 1;
    CFontSettings settings;
    settings.font1.name = QStringLiteral("Liberation Sans");
    ASSERT_TRUE(job.Start(settings));
    job.Wait();
    EXPECT_FALSE(job.IsRunning());
    EXPECT_TRUE(job.Succeeded());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("160EXT.bin"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("160B_8x16.bin"))));
    CFontSettings back;
    ASSERT_TRUE(ReadFontSettingsFile(dir.file(QStringLiteral("160.ini")), &back));
    EXPECT_EQ(back, settings);
}

// The earlier files of the slot in another case, as a project from a
// system whose names ignore case holds them: the run writes over the one
// it makes again and its settings file, removes the others, and leaves no
// second file beside any.
TEST_F(FontFiles, ARunTakesTheEarlierFilesInAnotherCase)
{
    for (const char* name : {"160A_8X16.BIN", "160B_8X16.BIN", "160EXT.BIN", "160.INI"})
        ASSERT_TRUE(writeFile(dir.file(QLatin1String(name)), "old"));
    job.m_bCountry = 1;
    CFontSettings settings;
    settings.font1.name = QStringLiteral("Liberation Sans");
    ASSERT_TRUE(job.Start(settings));
    job.Wait();
    EXPECT_TRUE(job.Succeeded());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"160.INI", "160A_8X16.BIN"}));
    EXPECT_NE(readFile(dir.file(QStringLiteral("160A_8X16.BIN"))), QByteArray("old"));
    CFontSettings back;
    ASSERT_TRUE(ReadFontSettingsFile(dir.file(QStringLiteral("160.INI")), &back));
    EXPECT_EQ(back, settings);
}

TEST_F(FontFiles, SlotAsPbm)
{
    CFontMaker& maker = job.m_singleByteMaker;
    maker.LoadCodePageTables(17, 437);
    ASSERT_TRUE(maker.RenderGlyph(u'A') && maker.BuildLineBox() && maker.PlaceInCell());
    const QByteArray pbm = SlotToPbm(maker.Cell().data, 8, 16);
    EXPECT_EQ(pbm.left(8), QByteArray("P4\n8 16\n"));
    EXPECT_EQ(pbm.size(), 8 + 16);
    if (!testsupport::haveProgram(QStringLiteral("identify")))
        GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("A.pbm")), pbm));
    const auto r = testsupport::run(QStringLiteral("identify"),
                                    {QStringLiteral("-format"), QStringLiteral("%m %wx%h %k"), dir.file(QStringLiteral("A.pbm"))});
    EXPECT_EQ(r.out.trimmed(), QByteArray("PBM 8x16 2"));
}

} // namespace

// A font run killed at any instant, at every sync and rename of its commit
// and at 40 random instants inside it: after the next use of the font
// folder the slot holds its whole earlier font (files and settings) or the
// whole new one, and nothing staged is left.
TEST_F(FontFiles, AKilledRunLeavesTheWholeEarlierOrTheWholeNewFont)
{
    testsupport::KillFolder shm;
    job.m_strFolder = shm.path();
    const QString d = shm.path();
    const auto prepare = [&] {
        for (const QString& name : QDir(d).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(d + name);
        writeFile(d + "160A_8x16.bin", "old A");
        writeFile(d + "160B_8x16.bin", "old B");
        writeFile(d + "160EXT.bin", "old EXT");
        writeFile(d + "160.ini", "old settings");
    };
    CFontSettings settings;
    settings.font1.name = QStringLiteral("Liberation Sans");
    // The EXT file alone: the earlier A and B files go with the same commit
    // (the EXT file is the quickest to build, and the runs are many).
    job.m_bExt = 1;
    const auto run = [&] {
        job.Start(settings);
        job.Wait();
    };
    const auto verify = [&](bool* staging) {
        // The next use of the folder: the library's load, or the next run.
        EXPECT_TRUE(fw::SweepAbandonedEntries(d));
        QStringList transient = QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        transient.removeIf([](const QString& n) { return !fw::IsTransientFileName(n); });
        *staging = !transient.isEmpty();
        const bool old = readFile(d + "160A_8x16.bin") == "old A" && readFile(d + "160B_8x16.bin") == "old B" &&
                         readFile(d + "160EXT.bin") == "old EXT" && readFile(d + "160.ini") == "old settings";
        CFontSettings back;
        const bool whole = !QFileInfo::exists(d + "160A_8x16.bin") &&
                           !QFileInfo::exists(d + "160B_8x16.bin") && readFile(d + "160EXT.bin").size() == 44810 &&
                           ReadFontSettingsFile(d + "160.ini", &back) && back == settings;
        return old != whole;
    };
    const testsupport::KillTally t = testsupport::KillEverywhere(prepare, run, verify, 40, 160);
    testsupport::ExpectEveryKillWhole(t, 6, "font run kills");
}

} // namespace font_files_test
