// The project's own texts and the filling of the markers of UI texts.
#include "app/core/CCorvaneApp.h"
#include "project/ProjectTexts.h"

#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

namespace project_texts_test {

TEST(ProjectTexts, MarkersAreFilledInOrderAndValuesStayAsTheyAre)
{
    const struct {
        const char* text;
        QStringList values;
        const char* filled;
    } cases[] = {
        {"Please use %s V%d.%d or later", {"Editor", "9", "41"}, "Please use Editor V9.41 or later"},
        {"ERROR:%s too small", {"DP0001-a"}, "ERROR:DP0001-a too small"},
        {"Maximum number of icons is %d.", {"10000"}, "Maximum number of icons is 10000."},
        // A value holding a marker is not searched again.
        {"file %s: %s", {"a%sb", "why"}, "file a%sb: why"},
        {"%s%d", {"%d", "7"}, "%d7"},
        // Markers beyond the values stay; values beyond the markers are dropped.
        {"%s and %s", {"one"}, "one and %s"},
        {"no marker", {"x"}, "no marker"},
        // Only "%s" and "%d" are markers.
        {"100% of %s%", {"it"}, "100% of it%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillTextMarkers(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.filled)) << c.text;

    theApp.m_editorState.m_nLanguage = 0;
    EXPECT_EQ(GetProjectText(ProjectText::PageFileUnreadable, QStringLiteral("PG%s001"), QStringLiteral("short")),
              QStringLiteral("WARNING:The page file PG%s001 cannot be read and was left as it is: short"));
}

// Every text of the project's own is there in both languages, with the
// same markers in the same order, so that a line reads the same filled in
// either.
TEST(ProjectTexts, EveryTextInBothLanguagesWithTheSameMarkers)
{
    const auto markers = [](const QString& text) {
        QString found;
        for (qsizetype at = text.indexOf(u'%'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'%', at + 1))
            if (text[at + 1] == u's' || text[at + 1] == u'd')
                found += text[at + 1];
        return found;
    };
    const int last = static_cast<int>(ProjectText::ReasonNotTheSameFolder);
    for (int i = 0; i <= last; ++i) {
        SCOPED_TRACE(i);
        theApp.m_editorState.m_nLanguage = 0;
        const QString english = GetProjectText(static_cast<ProjectText>(i));
        theApp.m_editorState.m_nLanguage = 1;
        const QString chinese = GetProjectText(static_cast<ProjectText>(i));
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(chinese.isEmpty());
        EXPECT_NE(english, chinese);
        EXPECT_EQ(markers(english), markers(chinese)) << english.toStdString();
    }
    theApp.m_editorState.m_nLanguage = 0;
    // The reasons the system has no number for, and the system's own.
    EXPECT_EQ(FailureReasonText(-1), "it is a symbolic link");
    EXPECT_EQ(FailureReasonText(0), "");
    EXPECT_EQ(SaveFailedLine("/p/Demo.xml", 0), "ERROR:Save failed! /p/Demo.xml could not be written");
    EXPECT_EQ(SaveFailedLine("/p/Demo.xml", 28),
              "ERROR:Save failed! /p/Demo.xml could not be written: No space left on device");
    theApp.m_editorState.m_nLanguage = 1;
    EXPECT_EQ(FailureReasonText(-1), QString::fromUtf8("它是符号链接"));
    theApp.m_editorState.m_nLanguage = 0;
}

} // namespace project_texts_test
