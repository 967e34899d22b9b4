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

} // namespace project_texts_test
