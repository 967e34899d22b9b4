/*
 * Checks that dialogs can be answered by a hook instead of a user. The hook receives a request
 * describing the dialog and returns an answer, from which each call takes its own part: a result
 * code or a path. Further tests cover the answer when there is no hook, and the conversion of
 * filter strings to Qt's form.
 */
#include "fw/ui/DialogHook.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace dialog_hook_test {

TEST(DialogHook, TheHookAnswersEveryKindOfDialog)
{
    std::vector<fw::DialogRequest> asked;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        asked.push_back(r);
        fw::DialogAnswer a;
        // 42 is no standard button code, so DoModal can return it only by passing on the hook's
        // result.
        a.result = r.kind == fw::DialogKind::MessageBox ? IDNO : 42;
        a.path = r.kind == fw::DialogKind::MessageBox ? QString() : QStringLiteral("/tmp/chosen.csv");
        return a;
    });
    EXPECT_EQ(fw::MessageBox(nullptr, QStringLiteral("Save?"), QStringLiteral("Velquin"), MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(fw::GetSaveFileName(nullptr, QStringLiteral("Export"), QStringLiteral("(*.csv)|*.csv||"),
                                  QStringLiteral(".csv")),
              QStringLiteral("/tmp/chosen.csv"));
    EXPECT_EQ(fw::GetOpenFileName(nullptr, QStringLiteral("Open"), QString()), QStringLiteral("/tmp/chosen.csv"));
    EXPECT_EQ(fw::BrowseForFolder(nullptr, QStringLiteral("Folder")), QStringLiteral("/tmp/chosen.csv"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Modal"));
    EXPECT_EQ(fw::DoModal(dialog), 42);
    // The hook holds references to locals of this test, so it is removed before they go, and ahead
    // of the ASSERT, which leaves the test on failure.
    fw::SetDialogHook({});

    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Save?"));
    EXPECT_EQ(asked[0].type, MB_YESNOCANCEL);
    EXPECT_EQ(asked[1].kind, fw::DialogKind::SaveFile);
    EXPECT_EQ(asked[1].defaultExt, QStringLiteral(".csv"));
    // Requests are kept in call order, so index 4 is the DoModal call.
    EXPECT_EQ(asked[4].dialog, &dialog);
    EXPECT_EQ(asked[4].caption, QStringLiteral("Modal"));
}

TEST(DialogHook, WithoutAHookAndWithoutAScreenDialogsAreCancelled)
{
    fw::SetDialogHook({});
    // IDCANCEL comes back even though MB_YESNO offers no Cancel button, so callers must expect it.
    EXPECT_EQ(fw::MessageBox(nullptr, QStringLiteral("nobody answers"), QString(), MB_YESNO), IDCANCEL);
    EXPECT_TRUE(fw::GetOpenFileName(nullptr, QStringLiteral("Open"), QString()).isEmpty());
}

TEST(DialogHook, FilterPairsBecomeQtNameFilters)
{
    struct Case {
        const char* pairs;
        const char* qt;
    };
    // In the second row the semicolon between patterns becomes a space, the patterns go in
    // parentheses after their name, and the pairs are joined with two semicolons.
    const Case cases[] = {
        {"(*.csv)|*.csv||", "(*.csv) (*.csv)"},
        {"Pictures|*.bmp;*.png|All|*.*||", "Pictures (*.bmp *.png);;All (*.*)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::QtFilterFromPairs(QString::fromLatin1(c.pairs)), QString::fromLatin1(c.qt)) << c.pairs;
}

} // namespace dialog_hook_test
