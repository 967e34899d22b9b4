/*
 * Checks that the free service functions and the global theApp share one state: members are
 * compared by address or value, then written on one side and read on the other. All of the tests
 * use the same theApp, so those that change it restore or clear what they touched before they end.
 * The last test works on source text instead and fails when a model folder includes an app/ or
 * dialogs/ header outside a fixed list.
 */
#include "app/core/AppState.h"
#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "page/CPageServices.h"

#include "FakeMainWindow.h"
#include "FakePageDocument.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace app_services_test {

TEST(AppServices, TheServicesAnswerWithTheApplicationObjectsMembers)
{
    // Comparing addresses is stricter than comparing values: an equal copy would pass a value
    // check, but later writes to it would not reach the member.
    EXPECT_EQ(&UiTexts(), &theApp.m_Multilingual);
    EXPECT_EQ(&EditorState(), &theApp.m_editorState);
    EXPECT_EQ(&DeviceModels(), &theApp.m_devModels);
    EXPECT_EQ(&FontLibrary(), &theApp.m_fontLibrary);
    EXPECT_EQ(&CurrentProject(), &theApp.m_projectManager);
    EXPECT_EQ(&OpenPageDocuments(), &theApp.GetPageDocuments());
    EXPECT_EQ(&PageServices(), &theApp.m_projectManager.m_pageServices);
    EXPECT_EQ(ProductName(), theApp.m_strProductName);
    EXPECT_EQ(FileVersionStamp(), theApp.m_nFileVersionStamp);
}

TEST(AppServices, WhatTheServicesSetIsTheApplicationObjectsState)
{
    // The whole table is copied by value, so one assignment undoes the 77 whatever the entry held
    // before.
    const auto limits = theApp.m_elementLimits;
    theApp.m_elementLimits[kLimitTimer] = 77;
    EXPECT_EQ(ElementLimit(kLimitTimer), 77);
    theApp.m_elementLimits = limits;

    // Here the setters write and the members are read. Going to 1 and back to 0 catches a setter
    // that ignores its argument.
    SetSingleSelection(1);
    SetMultiSelection(1);
    SetOriginalProjectVersion(2018900);
    EXPECT_EQ(theApp.m_bSingleSelection, 1);
    EXPECT_EQ(theApp.m_bMultiSelection, 1);
    EXPECT_EQ(theApp.m_nOriginalProjectVersion, 2018900);
    SetSingleSelection(0);
    SetMultiSelection(0);
    SetOriginalProjectVersion(0);
    EXPECT_EQ(theApp.m_bSingleSelection, 0);
    EXPECT_EQ(theApp.m_bMultiSelection, 0);
}

TEST(AppServices, OutputLinesGoToTheApplicationObjectsSink)
{
    QStringList lines;
    // The lambda holds lines by reference, so the sink must be emptied before this function
    // returns, or a later output line would write to a destroyed list.
    theApp.SetOutputSink([&](const QString& s) { lines << s; });
    // The count may already be above zero on this thread, so only the difference is checked:
    // "ERROR: one" adds one and "two" adds nothing.
    const unsigned before = ErrorLinesOfThisThread();
    PrintOutput("ERROR: one");
    PrintOutput("two");
    theApp.SetOutputSink({});
    EXPECT_EQ(lines, (QStringList{"ERROR: one", "two"}));
    EXPECT_EQ(ErrorLinesOfThisThread(), before + 1);
    EXPECT_EQ(CCorvaneApp::ErrorLinesOfThisThread(), before + 1);
}

TEST(AppServices, TheMainWindowPortFollowsTheApplicationObjectsLink)
{
    FakeMainWindow window;
    // This needs a start without a link, which is why every link set in this test is cleared
    // again.
    EXPECT_FALSE(HasMainWindow());
    EXPECT_FALSE(PostMainWindowMessage(WM_FONT_LIST_CHANGED));
    theApp.SetMainWindowLink(&window);
    EXPECT_TRUE(HasMainWindow());
    EXPECT_EQ(MainWindowLink(), &window);
    EXPECT_TRUE(PostMainWindowMessage(WM_RESOURCE_SYNC_DONE));
    EXPECT_FLOAT_EQ(MainWindowZoom(), 1.0f);
    theApp.SetMainWindowLink(nullptr);
    EXPECT_FALSE(HasMainWindow());
    // Only the message posted while the link was set arrives; the earlier WM_FONT_LIST_CHANGED was
    // dropped, not kept for later.
    EXPECT_EQ(window.posted, std::vector<UINT>{WM_RESOURCE_SYNC_DONE});
}

TEST(AppServices, PageLookUpSeesTheApplicationObjectsPages)
{
    // The made-up address serves only as a tag to compare, and no object lives there, so the
    // pointer must not be dereferenced.
    auto* area = reinterpret_cast<CWorkArea*>(0x1000);
    FakePageDocument page("PG0001-Start", area);
    theApp.AddPageDocument(&page);
    EXPECT_EQ(FindPageWorkArea("PG0001"), area);
    EXPECT_EQ(OpenPageDocuments().size(), 1u);
    // The page is a local object, so its pointer has to leave the list before the test ends.
    theApp.RemovePageDocument(&page);
    EXPECT_EQ(FindPageWorkArea("PG0001"), nullptr);
}

// The model folders reach the application only through the service headers:
// never the application object's header, another header of app/, or a
// header of dialogs/.
TEST(AppServices, ModelFoldersIncludeOnlyTheServiceHeadersOfTheApplication)
{
    const QStringList services = {"app/core/AppState.h",         "app/core/CMainWindowLink.h",
                                  "app/core/CMultilingual.h",    "app/core/CPageDocumentLink.h",
                                  "app/core/ElementLimits.h",    "app/core/OutputSink.h",
                                  "app/core/TextTable.h"};
    // MultilineOption lets ^ match at each line start, so a file read as one string yields all its
    // matching includes. Group 1 is the full path, such as app/core/TextTable.h; group 2 is just
    // app or dialogs.
    const QRegularExpression include(QStringLiteral("^#include \"((app|dialogs)/[^\"]+)\""),
                                     QRegularExpression::MultilineOption);
    QStringList refused;
    int files = 0;
    for (const char* folder : {"project", "page", "fonts", "resources"}) {
        QDirIterator it(testsupport::sourcePath(folder), {"*.h", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString header = m.next().captured(1);
                // Offenders are collected rather than failed one by one, so a single run lists
                // them all.
                if (!services.contains(header))
                    refused << file.fileName() + ": " + header;
            }
        }
    }
    // Without this a wrong source path would find no files, leave the refused list empty and pass.
    EXPECT_GT(files, 100);
    EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
}

} // namespace app_services_test
