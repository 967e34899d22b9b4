#include "dialogs/CDlgCreateProject.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace create_project_dialog_test {

// Overwriting an existing project folder that cannot be deleted (here the
// user's home folder, which is never deleted) must not end the dialog with
// OK: the folder would become the new project's saved folder, and the first
// save would delete its files.
TEST(CreateProjectDialog, AFolderThatCannotBeDeletedKeepsTheDialogOpen)
{
    testsupport::ConfigHome config;
    theApp.m_Multilingual.SetLanguage(0);
    const QFileInfo home(QDir::homePath());
    ASSERT_TRUE(testsupport::writeFile(home.filePath() + "/keep.txt", "mine"));

    std::vector<QString> boxes;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (r.kind == fw::DialogKind::MessageBox) {
            boxes.push_back(r.text);
            a.result = (r.type & 0xF) == MB_YESNO ? IDYES : IDOK;
        } else if (r.kind == fw::DialogKind::Folder) {
            a.path = home.path();
        }
        return a;
    });
    CDlgCreateProject dialog;
    dialog.OnBnClickedBrowse();
    dialog.NameEdit()->setText(home.fileName());
    dialog.OnBnClickedOk();
    fw::SetDialogHook({});

    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].startsWith("A workspace with the specified name already exists")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(home.filePath())) << boxes[1].toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.filePath() + "/keep.txt"));
    EXPECT_FALSE(QFileInfo::exists(config.userFolder() + "editor.ini")) << "the location is kept only on OK";
}

} // namespace create_project_dialog_test
