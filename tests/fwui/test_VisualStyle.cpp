/*
 * Checks that applying a look by its identifier returns the matching style description and
 * installs it in the application. The look in force is application-wide and outlasts each call,
 * and an unlisted identifier falls back on the current variant, so the order of calls matters in
 * the second test.
 */
#include "fw/ui/VisualStyle.h"

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

namespace visual_style_test {

TEST(VisualStyle, EachLookInstallsItsManager)
{
    struct Case {
        UINT id;
        const char* manager;
        const char* variant;
    };
    const Case cases[] = {
        {205, "Classic", ""},           {206, "Office XP", ""},         {207, "Windows XP", ""},
        {208, "Office 2003", ""},       {209, "Visual Studio 2005", ""}, {210, "Visual Studio 2008", ""},
        {219, "Windows 7", ""},         {215, "Office 2007", "Blue"},   {216, "Office 2007", "Black"},
        {217, "Office 2007", "Silver"}, {218, "Office 2007", "Aqua"},
    };
    for (const Case& c : cases) {
        const fw::VisualStyle s = fw::ApplyApplicationLook(c.id);
        EXPECT_EQ(s.manager, QString::fromLatin1(c.manager)) << c.id;
        EXPECT_EQ(s.variant, QString::fromLatin1(c.variant)) << c.id;
        // The returned description alone would not prove an installation, so the application's own
        // palette and style are compared with it.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), s.palette.color(QPalette::Window)) << c.id;
        EXPECT_EQ(QApplication::style()->name().compare(s.qtStyle, Qt::CaseInsensitive), 0) << c.id;
    }
}

TEST(VisualStyle, BlackIsDarkAndOtherIdentifiersKeepTheOffice2007VariantInForce)
{
    const fw::VisualStyle black = fw::ApplyApplicationLook(216);
    // Lightness runs from 0 to 255, so the bounds ask for a dark window with light text without
    // fixing exact colours.
    EXPECT_LT(black.palette.color(QPalette::Window).lightness(), 80);
    EXPECT_GT(black.palette.color(QPalette::WindowText).lightness(), 180);
    for (UINT other : {211u, 214u, 300u, 0u}) {
        const fw::VisualStyle s = fw::ApplyApplicationLook(other);
        EXPECT_EQ(s.manager, QStringLiteral("Office 2007")) << other;
        EXPECT_EQ(s.variant, QStringLiteral("Black")) << other;
    }
    // With Silver now in force, the unlisted 999 gives Silver: the fallback follows the last
    // variant and is not fixed to Black.
    fw::ApplyApplicationLook(217);
    EXPECT_EQ(fw::ApplyApplicationLook(999).variant, QStringLiteral("Silver"));
}

} // namespace visual_style_test
