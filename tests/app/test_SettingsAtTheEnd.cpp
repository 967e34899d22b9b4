// The editor settings file written as the program ends, into a per-user
// folder that is not as the editor left it: a folder this user cannot
// write, a read-only file system, a full disk. The user is told why, the
// file there stays as it was, and once the folder is put right the next
// try writes the settings. With two editors open, what each changed is
// kept whichever closes last.
#include "ScratchMounts.h"
#include "ScriptedUser.h"

#include "app/COutputWnd.h"
#include "app/core/CCorvaneApp.h"
#include "fw/sys/Profile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace settings_at_the_end_test {

using testsupport::readFile;
using testsupport::ScratchTmpfs;
using testsupport::Unprivileged;
using testsupport::writeFile;

// Each row of the table runs twice, once cancelled at the box and once repaired from inside it.
// Rows this machine cannot set up are gathered and reported as a skip after the others have run.
TEST(SettingsAtTheEnd, AFolderThatCannotTakeTheFileIsToldWithItsReasonAndTheNextTryWritesIt)
{
    using Kind = testsupport::Unwritable;
    // It has the length of a real settings file, 312 bytes, so size alone cannot tell the old file
    // from a new one; the content has to be compared.
    const QByteArray previous(312, 'p');
    std::string notTried;
    for (const auto& row : testsupport::kUnwritableFolders) {
        for (const bool tryAgain : {false, true}) {
            const std::string trace = std::string(row.what) + (tryAgain ? ", put right and tried again" : ", given up");
            SCOPED_TRACE(trace);
            CommandsFixture f;
            ScriptedUser user;
            const QString file = f.user + "data.bin";
            // Exactly one of these two is set in a row that runs, and the code below tells the
            // cases apart by whether disk is null. Both are declared after the fixture, so they
            // are destroyed before it.
            std::unique_ptr<ScratchTmpfs> disk;
            std::unique_ptr<Unprivileged> rights;
            if (row.kind == Kind::NoWriteBit) {
                ASSERT_TRUE(QDir().mkpath(f.user));
                ASSERT_TRUE(writeFile(file, previous));
                rights = std::make_unique<Unprivileged>(QStringList{f.config.path(), f.user});
                if (!Unprivileged::BitsBind()) {
                    notTried += "\n" + trace + ": permission bits do not bind for this user";
                    continue;
                }
                // The folder loses its write bit while the file in it keeps read and write for
                // everyone (0x6666). Only the folder refuses, so a save that overwrote the file in
                // place would succeed and show no box.
                rights->regain();
                QFile::setPermissions(f.user, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
                QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
                rights->drop();
            } else {
                disk = std::make_unique<ScratchTmpfs>(f.user, "64k");
                if (!disk->mounted()) {
                    notTried += "\n" + trace + ": " + disk->why;
                    continue;
                }
                // The old file has to be there before the disk is filled or made read-only, as it
                // could not be written afterwards.
                ASSERT_TRUE(writeFile(file, previous));
                ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
            }
            // Runs inside the box's callback, while ExitInstance waits for the answer. The rights
            // are dropped again at the end, so the second try runs as the same user as the first.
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
                // Only the first box repairs the folder. A second one is cancelled, so a retry
                // that fails ends there and shows up in the count of boxes.
                if (tryAgain && boxes.size() == 1) {
                    putRight();
                    return IDOK;
                }
                return IDCANCEL;
            };
            // Language 0 gives the English text compared below, and the gamma is a value to look
            // for in the written file.
            theApp.m_editorState.SetDefaults();
            theApp.m_editorState.m_nLanguage = 0;
            theApp.m_editorState.m_fGammaRed = 1.2f;
            const bool loaded = theApp.m_bEditorStateLoaded;
            theApp.m_bEditorStateLoaded = true;
            theApp.ExitInstance();
            // The application object outlives the row, so its flag and settings are put back
            // before the first ASSERT, which would return from the test.
            theApp.m_bEditorStateLoaded = loaded;
            theApp.m_editorState.SetDefaults();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith("The editor settings could not be saved: ")) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(file)) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(row.reason)) << boxes[0].toStdString();
            const QByteArray now = readFile(file);
            if (tryAgain) {
                ASSERT_EQ(now.size(), 312);
                // 1.2f is 0x3F99999A, stored low byte first as 9A 99 99 3F; the old file holds
                // four 'p' bytes at this offset.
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
    // A failure in a row that did run still fails the test, in spite of the skip.
    if (!notTried.empty())
        GTEST_SKIP() << "rows not tried:" << notTried;
}

// This test's main window is one editor; the other, in a program of its
// own, closes while this one is open and writes its window layout into the
// settings file. This one closes after it.
TEST(SettingsAtTheEnd, TheWindowLayoutEachEditorChangedIsKeptWhicheverClosesLast)
{
    struct Row {
        const char* what;
        bool otherChanged;
        bool thisChanged;
    };
    const Row rows[] = {
        {"the other editor changed its layout, this one did not", true, false},
        {"this editor changed its layout, the other did not", false, true},
        {"both changed it: the later close is kept", true, true},
        {"neither changed it", false, false},
    };
    const QString geometryKey = QStringLiteral("Workspace/MainFrameGeometry");
    const QString stateKey = QStringLiteral("Workspace/MainFrameState");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CommandsFixture f;
        ScriptedUser user;
        std::unique_ptr<CMainFrame> frame = f.openFrame();
        frame->show();
        QCoreApplication::processEvents();
        // Both editors started from what the last close left.
        frame->SaveLayout();
        // Opened after the layout was saved, so the values read next are the common starting point
        // of both editors.
        QSettings file(fw::ProfileFilePath(), QSettings::IniFormat);
        const QByteArray startGeometry = file.value(geometryKey).toByteArray();
        const QByteArray startState = file.value(stateKey).toByteArray();
        ASSERT_FALSE(startGeometry.isEmpty());
        ASSERT_FALSE(startState.isEmpty());
        // Arbitrary bytes are enough, as they are only stored and compared.
        const QByteArray otherGeometry("the other editor's window geometry");
        const QByteArray otherState("the other editor's panes");
        if (row.otherChanged) {
            file.setValue(geometryKey, otherGeometry);
            file.setValue(stateKey, otherState);
            // Puts the other editor's layout into the file before this one closes, which is the
            // order of closing the test is about.
            file.sync();
        }
        if (row.thisChanged) {
            // The resize alters the geometry and the hidden pane alters the state, so both keys
            // change.
            frame->resize(frame->width() - 37, frame->height() - 23);
            frame->m_wndOutput->hide();
            QCoreApplication::processEvents();
        }
        // Taken before the close as the expected values. The version 1 becomes part of the state's
        // bytes, so it has to match the one the window saves with.
        const QByteArray thisGeometry = frame->saveGeometry();
        const QByteArray thisState = frame->saveState(1);
        EXPECT_TRUE(frame->close());
        QCoreApplication::processEvents();
        // Reads back what the close wrote.
        file.sync();
        QByteArray wantGeometry = startGeometry;
        QByteArray wantState = startState;
        if (row.otherChanged) {
            wantGeometry = otherGeometry;
            wantState = otherState;
        }
        // Comes after the other editor's case so that it wins when both changed: the row with
        // true, true ends with this window's values.
        if (row.thisChanged) {
            // If the resize or the hidden pane had left the bytes as they were, the comparisons
            // below would prove nothing.
            ASSERT_NE(thisGeometry, startGeometry);
            ASSERT_NE(thisState, startState);
            wantGeometry = thisGeometry;
            wantState = thisState;
        }
        EXPECT_EQ(file.value(geometryKey).toByteArray(), wantGeometry);
        EXPECT_EQ(file.value(stateKey).toByteArray(), wantState);
        EXPECT_EQ(user.count("prompt"), 0);
    }
}

} // namespace settings_at_the_end_test
