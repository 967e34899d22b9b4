// The files the editor keeps for the user beside its settings (the recent
// projects, the last location, the window layout), written into a folder
// that is not as the editor left it: a folder this user cannot write, a
// read-only file system, a full disk. The user reads it once in the output
// with the file and the system's reason, not at every write; the file
// there stays whole, and once the folder is put right the next write
// lands.
#include "ScratchMounts.h"
#include "ScriptedUser.h"

#include "app/CMainFrame.h"
#include "app/CWelcome.h"
#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgCreateProject.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace user_files_not_written_test {

using testsupport::readFile;
using testsupport::ScratchTmpfs;
using testsupport::Unprivileged;
using testsupport::writeFile;

TEST(UserFilesNotWritten, AFileThatCannotBeWrittenIsSaidOnceWithItsReasonAndKeptWhole)
{
    using Kind = testsupport::Unwritable;
    struct File {
        const char* what;
        QString folder; // below the configuration folder
        QString name;
        QByteArray previous;
        // What the user does that writes the file.
        std::function<void(CommandsFixture&, CMainFrame&)> write;
        // A part of what the write puts there.
        QByteArray written;
    };
    const File files[] = {
        {"the recent projects", "Quorel/Quorel Velquin/", "History.log", QByteArray(CWelcome::kFileSize, 'h'),
         [](CommandsFixture& f, CMainFrame&) {
             CWelcome welcome;
             welcome.AddToHistory(f.config.path() + "Demo.vz9");
         },
         QByteArray("D\0e\0m\0o\0.\0v\0z\0009\0", 16)},
        {"the last location", "Quorel/Quorel Velquin/", "editor.ini", QByteArray("/earlier/place\0", 15),
         [](CommandsFixture&, CMainFrame&) { CDlgCreateProject::WriteLastLocation("/new/place"); },
         QByteArray("/new/place\0", 11)},
        {"the window layout", "Quorel/", "Quorel Velquin.conf", QByteArray("[General]\nApplicationLook=211\n"),
         [](CommandsFixture&, CMainFrame& frame) { frame.SaveLayout(); }, QByteArray("MainFrameGeometry=")},
    };
    std::string notTried;
    for (const File& file : files) {
        for (const auto& row : testsupport::kUnwritableFolders) {
            const std::string trace = std::string(file.what) + " in " + row.what;
            SCOPED_TRACE(trace);
            CommandsFixture f;
            ScriptedUser user;
            std::unique_ptr<CMainFrame> frame = f.openFrame();
            const QString folder = f.config.path() + file.folder;
            const QString path = folder + file.name;
            ASSERT_TRUE(writeFile(f.config.path() + "Demo.vz9", "x"));
            std::unique_ptr<ScratchTmpfs> disk;
            std::unique_ptr<Unprivileged> rights;
            if (row.kind == Kind::NoWriteBit) {
                ASSERT_TRUE(QDir().mkpath(f.user));
                ASSERT_TRUE(writeFile(path, file.previous));
                rights = std::make_unique<Unprivileged>(QStringList{f.config.path(), f.config.path() + "Quorel", f.user});
                if (!Unprivileged::BitsBind()) {
                    notTried += "\n" + trace + ": permission bits do not bind for this user";
                    continue;
                }
                rights->regain();
                QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
                QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
                rights->drop();
            } else {
                disk = std::make_unique<ScratchTmpfs>(folder, "64k");
                if (!disk->mounted()) {
                    notTried += "\n" + trace + ": " + disk->why;
                    continue;
                }
                ASSERT_TRUE(QDir().mkpath(f.user));
                ASSERT_TRUE(writeFile(path, file.previous));
                ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
            }
            const auto linesOfTheFile = [&] {
                QStringList lines;
                for (const QString& line : CommandsFixture::outputLines(*frame))
                    if (line.contains(path))
                        lines << line;
                return lines;
            };

            file.write(f, *frame);
            file.write(f, *frame);
            const QStringList lines = linesOfTheFile();
            ASSERT_EQ(lines.size(), 1) << "said once: " << lines.join('\n').toStdString();
            EXPECT_TRUE(lines[0].startsWith("> WARNING:")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(row.reason)) << lines[0].toStdString();
            EXPECT_EQ(readFile(path), file.previous) << "the file there stays whole";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{file.name})
                << "nothing half-written beside it";

            // Put right: the next write lands, without a line.
            if (disk) {
                disk->unfill();
                disk->setReadOnly(false);
            } else {
                rights->regain();
                QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
                rights->drop();
            }
            file.write(f, *frame);
            EXPECT_TRUE(readFile(path).contains(file.written));
            EXPECT_EQ(linesOfTheFile().size(), 1);
            if (rights)
                rights->regain();
            frame.reset();
        }
    }
    if (!notTried.empty())
        GTEST_SKIP() << "rows not tried:" << notTried;
}

} // namespace user_files_not_written_test
