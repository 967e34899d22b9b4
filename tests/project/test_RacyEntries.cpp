// Which entries of a project folder are judged by their bytes: those whose
// file time a rewrite of the same size could still be given when their
// status was read. Counted back from the time the disk gave a file written
// then, on its own clock: on a disk this kernel stamps to the nanosecond
// (tmpfs here) by a few ticks of its clock; on a disk of whole seconds
// (exFAT through FUSE) by a second, however much later the hashes are
// taken.
#include "fw/files/FileTimeGrain.h"
#include "project/SavedFolderStamp.h"

#include "CaseBlindDisk.h"
#include "ScratchMounts.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace racy_entries_test {

using testsupport::writeFile;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kSecond = 1'000 * kMs;

bool setTime(const QString& path, qint64 ns)
{
    const timespec t{time_t(ns / kSecond), long(ns % kSecond)};
    const timespec times[2] = {t, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct Disk {
    const char* what;
    bool fine; // stamped to the nanosecond by this kernel
};
void PrintTo(const Disk& d, std::ostream* os) { *os << d.what; }

class RacyEntries : public testing::TestWithParam<Disk> {
protected:
    void SetUp() override
    {
        if (GetParam().fine) {
            m_tmpfs = std::make_unique<testsupport::ScratchTmpfs>(m_tmp.path() + "disk", "8m");
            if (!m_tmpfs->mounted())
                GTEST_SKIP() << m_tmpfs->why;
            m_folder = m_tmp.path() + "disk/";
        } else {
            m_stick = std::make_unique<testsupport::ExfatDisk>();
            if (!m_stick->mounted())
                GTEST_SKIP() << m_stick->why;
            m_folder = m_stick->folder;
        }
    }

    testsupport::TempFolder m_tmp;
    std::unique_ptr<testsupport::ScratchTmpfs> m_tmpfs;
    std::unique_ptr<testsupport::ExfatDisk> m_stick;
    QString m_folder;
};

TEST_P(RacyEntries, AreThoseTheirDisksTimesCouldStillGiveARewriteWhenRead)
{
    const qint64 window = fw::FileTimeWindowNs(m_folder);
    const qint64 margin = fw::FileTimeMarginNs(m_folder);
    if (GetParam().fine) {
        EXPECT_LT(window, 500 * kMs);
        EXPECT_EQ(margin, window);
    } else {
        EXPECT_EQ(window, 3 * kSecond);
        EXPECT_EQ(margin, kSecond);
    }

    // Counted back from the time the disk gives a file written at the
    // moment of reading, which holds its grain already.
    const struct {
        const char* name;
        qint64 age; // before the moment of reading
        bool racyOnFine, racyOnCoarse;
    } files[] = {
        {"Resource/Pages/PG0000", 10 * kSecond, false, false},
        {"Resource/Pages/PG0001", 2 * kSecond, false, false},
        {"Resource/Pages/PG0002", 500 * kMs, false, true},
        {"Resource/Config.ini", 5 * kMs, true, true},
        {"Demo.vz9", -60 * kSecond, true, true}, // a time ahead of the clock
    };
    for (const auto& f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_folder + f.name).path()));
        ASSERT_TRUE(writeFile(m_folder + f.name, QByteArray("bytes of ") + f.name));
    }
    const qint64 readFrom = EntriesReadMomentNs(m_folder);
    // The disk's own time, as a file written there now gets it.
    {
        ASSERT_TRUE(writeFile(m_folder + "now", "now"));
        QFileInfo now(m_folder + "now");
        EXPECT_LE(readFrom / kMs, now.lastModified().toMSecsSinceEpoch());
        EXPECT_GT(readFrom / kMs, now.lastModified().toMSecsSinceEpoch() - 2 * window / kMs);
        ASSERT_TRUE(QFile::remove(m_folder + "now"));
    }
    for (const auto& f : files)
        ASSERT_TRUE(setTime(m_folder + f.name, readFrom - f.age)) << f.name;
    const FolderEntries entries = EntriesOfFolder(m_folder);
    ASSERT_EQ(entries.size(), qsizetype(std::size(files)));
    // The hashes are taken well after the statuses were read.
    QThread::msleep(unsigned(window / kMs + 50));

    const EntryHashes hashes = HashRacyEntries(m_folder, entries, readFrom);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const bool racy = GetParam().fine ? f.racyOnFine : f.racyOnCoarse;
        ASSERT_EQ(hashes.contains(f.name), racy);
        if (racy)
            EXPECT_EQ(hashes.value(f.name),
                      QCryptographicHash::hash(QByteArray("bytes of ") + f.name, QCryptographicHash::Sha1));
    }
}

// A disk whose clock lags this machine's by 30 seconds (a share, or a
// stick of another machine's times): a time ahead of the disk's clock
// (though behind ours) is racy, one an hour before it is not, counted on
// the disk's own clock.
void expectRacyOnTheDisksClock(const QString& folder)
{
    constexpr qint64 kLag = 30 * kSecond;
    struct ClockReset {
        ~ClockReset() { fw::SetClockShiftForTesting(0); }
    } reset;
    // This machine's clock ahead of the disk's.
    fw::SetClockShiftForTesting(kLag);
    const qint64 diskNow = QDateTime::currentMSecsSinceEpoch() * kMs;
    const struct {
        const char* name;
        qint64 age; // on the disk's clock, before now
        bool racy;
    } files[] = {
        {"Resource/Pages/PG0000", 3600 * kSecond, false},
        {"Resource/Config.ini", -15 * kSecond, true},
        {"Demo.vz9", -60 * kSecond, true},
    };
    for (const auto& f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + f.name).path()));
        ASSERT_TRUE(writeFile(folder + f.name, QByteArray("bytes of ") + f.name));
    }
    for (const auto& f : files)
        ASSERT_TRUE(setTime(folder + f.name, diskNow - f.age)) << f.name;
    const qint64 readFrom = EntriesReadMomentNs(folder);
    const FolderEntries entries = EntriesOfFolder(folder);
    const EntryHashes hashes = HashRacyEntries(folder, entries, readFrom);
    for (const auto& f : files)
        EXPECT_EQ(hashes.contains(f.name), f.racy) << f.name;
    // The file that read the disk's clock is gone.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Demo.vz9", "Resource"}));
}

TEST_P(RacyEntries, AreCountedOnTheClockOfTheirDisk) { expectRacyOnTheDisksClock(m_folder); }

TEST(RacyEntriesInAFolderOfTheirOwn, AreCountedOnTheClockOfTheirDisk)
{
    testsupport::TempFolder tmp;
    expectRacyOnTheDisksClock(tmp.path());
}

INSTANTIATE_TEST_SUITE_P(Disks, RacyEntries,
                         testing::Values(Disk{"a tmpfs", true}, Disk{"an exFAT stick through FUSE", false}),
                         [](const testing::TestParamInfo<Disk>& info) {
                             return info.param.fine ? "OnATmpfs" : "OnAnExfatStick";
                         });

} // namespace

} // namespace racy_entries_test
