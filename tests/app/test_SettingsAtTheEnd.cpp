// The editor settings file written as the program ends, into a per-user
// folder that is not as the editor left it: a folder this user cannot
// write, a read-only file system, a full disk. The user is told why, the
// file there stays as it was, and once the folder is put right the next
// try writes the settings.
#include "ScratchMounts.h"
#include "ScriptedUser.h"

#include "app/core/CCorvaneApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace settings_at_the_end_test {

using testsupport::readFile;
using testsupport::ScratchTmpfs;
using testsupport::Unprivileged;
using testsupport::writeFile;

TEST(SettingsAtTheEnd, AFolderThatCannotTakeTheFileIsToldWithItsReasonAndTheNextTryWritesIt)
{
    using Kind = testsupport::Unwritable;
    const QByteArray previous(312, 'p');
    for (const auto& row : testsupport::kUnwritableFolders) {
        for (const bool tryAgain : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (tryAgain ? ", put right and tried again" : ", given up"));
            CommandsFixture f;
            ScriptedUser user;
            const QString file = f.user + "data.bin";
            std::unique_ptr<ScratchTmpfs> disk;
            std::unique_ptr<Unprivileged> rights;
            if (row.kind == Kind::NoWriteBit) {
                ASSERT_TRUE(QDir().mkpath(f.user));
                ASSERT_TRUE(writeFile(file, previous));
                rights = std::make_unique<Unprivileged>(QStringList{f.config.path(), f.user});
                if (!Unprivileged::BitsBind())
                    GTEST_SKIP() << "permission bits do not bind for this user";
                rights->regain();
                QFile::setPermissions(f.user, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
                QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
                rights->drop();
            } else {
                disk = std::make_unique<ScratchTmpfs>(f.user, "64k");
                if (!disk->mounted())
                    GTEST_SKIP() << disk->why;
                ASSERT_TRUE(writeFile(file, previous));
                ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
            }
            const auto putRight = [&] {
                if (disk) {
                    disk->unfill();
                    disk->setReadOnly(false);
                } else {
                    rights->regain();
                    QFile::setPermissions(f.user, QFileDevice::Permissions(0x7777));
                    rights->drop();
                }
            };
            QStringList boxes;
            user.onBox = [&](const fw::DialogRequest& r) {
                boxes << r.text;
                if (tryAgain && boxes.size() == 1) {
                    putRight();
                    return IDOK;
                }
                return IDCANCEL;
            };
            theApp.m_editorState.SetDefaults();
            theApp.m_editorState.m_nLanguage = 0;
            theApp.m_editorState.m_fGammaRed = 1.2f;
            const bool loaded = theApp.m_bEditorStateLoaded;
            theApp.m_bEditorStateLoaded = true;
            theApp.ExitInstance();
            theApp.m_bEditorStateLoaded = loaded;
            theApp.m_editorState.SetDefaults();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith("The editor settings could not be saved: ")) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(file)) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(row.reason)) << boxes[0].toStdString();
            const QByteArray now = readFile(file);
            if (tryAgain) {
                ASSERT_EQ(now.size(), 312);
                EXPECT_EQ(now.mid(28, 4), QByteArray("\x9A\x99\x99\x3F", 4)) << "red gamma 1.2";
            } else {
                EXPECT_EQ(now, previous) << "the file there stays as it was";
            }
            if (!disk) {
                rights->regain();
                QFile::setPermissions(f.user, QFileDevice::Permissions(0x7777));
            }
        }
    }
}

} // namespace settings_at_the_end_test
