/*
 * Checks a bounded file read against a table of things that can stand at a path. Each row builds
 * its entry at one shared path, and the loop then compares the read's result and bytes with the
 * row.
 */
#include "fw/files/SmallFile.h"

#include "HangWatch.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace small_file_test {

using testsupport::TempFolder;
using testsupport::writeFile;

// Only a regular file within the bound is read; anything else is refused
// at once, never waited on nor read past the bound.
TEST(SmallFile, OnlyARegularFileWithinTheBoundIsRead)
{
    TempFolder tmp;
    const QString file = tmp.file("f");
    const struct {
        const char* what;
        // Puts the row's entry at `file`; false means the setup failed, which ends the test.
        std::function<bool()> make;
        bool read;
        QByteArray bytes;
    } cases[] = {
        {"a file", [&] { return writeFile(file, "0123456789"); }, true, "0123456789"},
        {"an empty file", [&] { return writeFile(file, {}); }, true, {}},
        {"one byte too long", [&] { return writeFile(file, "0123456789+"); }, false, {}},
        {"missing", [] { return true; }, false, {}},
        {"a link to a file",
         [&] { return writeFile(tmp.file("target"), "0123") && QFile::link(tmp.file("target"), file); }, false, {}},
        {"a folder", [&] { return QDir().mkdir(file); }, false, {}},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; }, false, {}},
        {"a device that never ends", [&] { return QFile::link("/dev/zero", file); }, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous row's entry: remove() takes a file, a FIFO or a link itself, not its
        // target, and rmdir() the empty folder.
        QFile::remove(file);
        QDir().rmdir(file);
        ASSERT_TRUE(c.make());
        // Filled beforehand, so a refused read must also empty it to match the row.
        QByteArray bytes = "left over";
        testsupport::HangWatch watch(file);
        // The bound is inclusive: the ten digits pass, and the same with "+", 11 bytes, is
        // refused.
        EXPECT_EQ(fw::ReadSmallRegularFile(file, 10, &bytes), c.read);
        EXPECT_FALSE(watch.Finish()) << "waited on it";
        EXPECT_EQ(bytes, c.bytes);
    }
    // The device itself, not only through a link.
    QByteArray bytes;
    EXPECT_FALSE(fw::ReadSmallRegularFile("/dev/zero", 10, &bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

} // namespace small_file_test
