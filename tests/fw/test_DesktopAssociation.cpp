/*
 * Checks how default applications are read and changed in the user's list, how a program path
 * becomes an Exec value, and which file names the entry writers accept. The first test changes one
 * list step by step and compares the whole file at the end, so its calls build on each other.
 */
#include "fw/sys/DesktopAssociation.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace desktop_association_test {

using testsupport::readFile;
using testsupport::writeFile;

// The test main gives every test its own XDG folders.
TEST(DesktopAssociation, DefaultApplicationEntriesKeepTheRestOfTheFile)
{
    const QString list = fw::UserMimeAppsList();
    QDir().mkpath(QFileInfo(list).absolutePath());
    // The edited type lists two applications; the first, old.desktop, is the answer.
    writeFile(list, "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                    "image/png=eog.desktop;\napplication/x-quorel-project=old.desktop;other.desktop;\n"
                    "[Removed Associations]\n");
    EXPECT_EQ(fw::DefaultApplicationFor("application/x-quorel-project"), "old.desktop");
    EXPECT_EQ(fw::DefaultApplicationFor("text/plain"), "") << "only the default section counts";

    ASSERT_TRUE(fw::SetDefaultApplication("application/x-quorel-project", "editor_v947.desktop"));
    EXPECT_EQ(fw::DefaultApplicationFor("application/x-quorel-project"), "editor_v947.desktop");
    EXPECT_EQ(fw::DefaultApplicationFor("image/png"), "eog.desktop");
    // A type without a line gets one at the end of the default section, not of the file.
    ASSERT_TRUE(fw::SetDefaultApplication("application/x-new", "n.desktop"));
    // An empty application removes the line, so no bare image/png= stays behind.
    ASSERT_TRUE(fw::SetDefaultApplication("image/png", QString()));
    EXPECT_EQ(readFile(list), QByteArray("[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                                         "application/x-quorel-project=editor_v947.desktop;\n"
                                         "application/x-new=n.desktop;\n[Removed Associations]\n"));
}

TEST(DesktopAssociation, ExecQuotesTheProgramPath)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/velquin/velquin", "\"/opt/velquin/velquin\" %f"},
        {"/home/a b/velquin", "\"/home/a b/velquin\" %f"},
        {"/x/$HOME`id`\"q\\/50%/v", "\"/x/\\$HOME\\`id\\`\\\"q\\\\/50%%/v\" %f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::DesktopExecForFile(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

TEST(DesktopAssociation, EntryAndTypeFilesRefusePathNames)
{
    EXPECT_FALSE(fw::WriteDesktopEntry("../evil.desktop", "n", "c", "/p", "", {"a/b"}));
    EXPECT_FALSE(fw::WriteMimePackage("../evil", "a/b", "c", {"*.x"}));
    // Differs from the first refused call only in the name, so the name caused that refusal.
    EXPECT_TRUE(fw::WriteDesktopEntry("good.desktop", "n", "c", "/p", "", {"a/b"}));
    EXPECT_FALSE(readFile(fw::UserApplicationsFolder() + "good.desktop").isEmpty());
}

} // namespace desktop_association_test
