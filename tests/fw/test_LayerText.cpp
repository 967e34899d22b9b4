// The texts of the platform layer: English by default, through the writer
// a program installs otherwise, their markers filled in one pass.
#include "fw/base/LayerText.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace layer_text_test {

TEST(LayerText, MarkersAreFilledInOnePassInTheOrderTheTextGives)
{
    const struct {
        const char* text;
        QStringList values;
        const char* filled;
    } cases[] = {
        {"Cannot copy %1 to %2: %3", {"a", "b", "full"}, "Cannot copy a to b: full"},
        // A language puts the values in its own order.
        {"%2 then %1", {"one", "two"}, "two then one"},
        {"%1 and %1", {"x"}, "x and x"},
        // A marker inside a value is never filled.
        {"file %1: %2", {"a%2b", "why"}, "file a%2b: why"},
        // Markers beyond the values stay; %0, %% and a lone % are no markers.
        {"%1 %3", {"one"}, "one %3"},
        {"100% of %1%", {"it"}, "100% of it%"},
        {"%0 %%1", {"v"}, "%0 %v"},
        {"no marker", {"x"}, "no marker"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::FillNumberedMarkers(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.filled)) << c.text;
}

TEST(LayerText, EnglishWithoutAWriterAndTheWritersTextWithOne)
{
    using T = fw::LayerText;
    for (int i = 0; i < fw::kLayerTextCount; ++i)
        EXPECT_STRNE(fw::LayerTextEnglish(static_cast<T>(i)), "") << i;
    EXPECT_EQ(fw::TextOf(T::CannotWrite, {"/p/a", "No space left on device"}),
              "Cannot write /p/a: No space left on device");
    EXPECT_EQ(fw::TextOf(T::ZipNotReadable), "not a readable ZIP archive");

    const auto english = qScopeGuard([] { fw::SetLayerTextWriter(nullptr); });
    fw::SetLayerTextWriter([](T text, const QStringList& values) {
        return QStringLiteral("<%1>").arg(int(text)) + values.join(u'|');
    });
    EXPECT_EQ(fw::TextOf(T::CannotWrite, {"/p/a", "why"}), QStringLiteral("<%1>/p/a|why").arg(int(T::CannotWrite)));
    fw::SetLayerTextWriter(nullptr);
    EXPECT_EQ(fw::TextOf(T::BmpCutInPixels), "it ends before the last row of its pixels");
}

} // namespace layer_text_test
