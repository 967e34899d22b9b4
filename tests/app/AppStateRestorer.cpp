// The application object and the test program's home folder are one for
// the whole test program: what a test leaves in them (an open project, a
// working copy, another language, the window layout in the profile, desktop
// files) would reach every later test. After each test both are put back as
// the test found them, so the tests pass alone, together and in any order.
#include "app/core/CCorvaneApp.h"
#include "fw/sys/Profile.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <gtest/gtest.h>

#include <optional>

namespace {

class AppStateRestorer : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_editorState = theApp.m_editorState;
        m_texts.emplace(theApp.m_Multilingual);
        m_locale = QLocale();
        m_nAppLook = theApp.m_nAppLook;
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        CProjectManager& p = theApp.m_projectManager;
        p.WaitForBackups();
        p.DeleteWorkingCopy();
        p.Reset();
        p.m_bCompileBusy = 0;
        theApp.m_strProjectPath.clear();
        theApp.m_editorState = m_editorState;
        if (m_texts)
            theApp.m_Multilingual = *m_texts;
        QLocale::setDefault(m_locale);
        theApp.m_nAppLook = m_nAppLook;
        // The profile, emptied through another object on it (Qt shows the
        // change to every one in the process), then the files the test
        // left in the home folder the test main made for this program.
        QSettings profile(QString::fromLatin1(fw::kProfileCompany), QString::fromLatin1(fw::kProfileApplication));
        profile.clear();
        profile.sync();
        const QString home = QDir::homePath();
        if (home.startsWith(QDir::tempPath() + QStringLiteral("/velquin-test-home-")))
            for (const QFileInfo& entry : QDir(home).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (entry.isDir() && !entry.isSymLink())
                    QDir(entry.filePath()).removeRecursively();
                else
                    QFile::remove(entry.filePath());
            }
    }

private:
    EditorStateData m_editorState;
    std::optional<CMultilingual> m_texts;
    QLocale m_locale;
    unsigned int m_nAppLook = 0;
};

const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new AppStateRestorer);
    return true;
}();

} // namespace
