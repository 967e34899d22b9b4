// Qt's own texts (standard buttons of message boxes, the file dialog)
// follow the language switch of the main window.
#include "app/CMainFrame.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/QtTranslations.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qt_translations_test {

using testsupport::hasChineseCharacters;

namespace {

struct Texts {
    QString yes, no, ok, cancel, open, lookIn;
};

// Both widgets are built anew on each call and never shown, so the texts are those of the
// translators installed at that moment. A button or label that is not found leaves its string
// empty, which then fails the caller's comparison instead of crashing.
Texts qtTexts()
{
    Texts t;
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    t.yes = box.button(QMessageBox::Yes)->text();
    t.no = box.button(QMessageBox::No)->text();
    t.ok = box.button(QMessageBox::Ok)->text();
    t.cancel = box.button(QMessageBox::Cancel)->text();
    // Qt's own file dialog, the one shown where the desktop offers none.
    QFileDialog dialog(nullptr, QStringLiteral("t"), QDir::tempPath());
    // A native dialog has no Qt child widgets to search, so this must come before the findChild
    // calls below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open))
            t.open = open->text();
    }
    // The label is found by the object name Qt gives it inside its own dialog, as it has no public
    // accessor.
    if (auto* look = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")))
        t.lookIn = look->text();
    return t;
}

} // namespace

TEST(QtTranslations, QtsButtonsAndFileDialogFollowTheLanguage)
{
    // Stops here if the file is absent, since every Chinese check below would then fail for a
    // reason outside the program.
    ASSERT_TRUE(QFileInfo::exists(fw::QtTranslationsFolder() + "/qtbase_zh_CN.qm"))
        << "Qt's translations (qt6-translations-l10n) are not installed";
    // theApp outlives a single test, so the language is set before the frame is made.
    theApp.m_editorState.m_nLanguage = 0;
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    const Texts english = qtTexts();
    EXPECT_EQ(english.yes, "&Yes");
    EXPECT_EQ(english.cancel, "Cancel");
    EXPECT_EQ(english.open, "&Open");
    EXPECT_EQ(english.lookIn, "Look in:");

    frame->Router().Route(33111); // Chinese
    const Texts chinese = qtTexts();
    for (const QString& t : {chinese.yes, chinese.no, chinese.ok, chinese.cancel, chinese.open, chinese.lookIn})
        EXPECT_TRUE(hasChineseCharacters(t)) << t.toStdString();
    // The shortcut letter does not occur in the Chinese word, so it follows in parentheses and
    // Alt+Y still works.
    EXPECT_TRUE(chinese.yes.contains("(&Y)")) << chinese.yes.toStdString();

    frame->Router().Route(33110); // English again: the translations go
    const Texts back = qtTexts();
    EXPECT_EQ(back.yes, english.yes);
    EXPECT_EQ(back.open, english.open);
    EXPECT_EQ(back.lookIn, english.lookIn);
}

TEST(QtTranslations, MissingTranslationsLeaveQtsEnglishTexts)
{
    fw::SetQtTranslationsFolder(QDir::tempPath() + "/no-such-translations");
    // A failed load is reported as false, and the next check shows the English texts still in
    // place.
    EXPECT_FALSE(fw::SetQtTranslations(1));
    EXPECT_EQ(qtTexts().yes, "&Yes");
    fw::SetQtTranslationsFolder(QString());
    EXPECT_TRUE(fw::SetQtTranslations(1));
    EXPECT_TRUE(hasChineseCharacters(qtTexts().yes));
    // Going back to 0 also counts as success, and it leaves no Chinese texts behind for later
    // tests in the same process.
    EXPECT_TRUE(fw::SetQtTranslations(0));
    EXPECT_EQ(qtTexts().yes, "&Yes");
}

} // namespace qt_translations_test
