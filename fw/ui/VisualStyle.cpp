/*
 * Turns a look identifier into a Qt style name and a palette, and installs both on the running
 * application. ApplyApplicationLook gets the description from VisualStyleForLook, remembers its
 * Office 2007 variant, then sets the style and after it the palette. The remembered variant is the
 * one piece of state kept between calls, so what an identifier without a case of its own gives
 * depends on what was applied before.
 */
#include "fw/ui/VisualStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace fw {

namespace {

QString& office2007Variant()
{
    static QString v = QStringLiteral("Blue");
    return v;
}

// A light palette around one window colour and one highlight colour.
QPalette lightPalette(QColor window, QColor highlight, QColor base = Qt::white)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(110));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    // lighter() and darker() scale the HSV value, and what passes the top is taken off the
    // saturation. Classic's (212, 208, 200) has value 212: times 1.3 that is about 276, past 255,
    // so Light comes out white, while darker(160) brings Dark down to about 132.
    p.setColor(QPalette::Light, window.lighter(130));
    p.setColor(QPalette::Midlight, window.lighter(115));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes the active, inactive and disabled groups alike, so these
    // greys must come after the black above or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    return p;
}

// Sets its shades by hand instead of deriving them. Bevels rely on their order of brightness:
// Light 80, Midlight 70, Button 60, Window 45, Mid 35, Dark 25.
QPalette darkPalette()
{
    const QColor window(45, 45, 48);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(55, 55, 58));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(255, 170, 60));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(70, 70, 74));
    p.setColor(QPalette::Mid, QColor(35, 35, 38));
    p.setColor(QPalette::Dark, QColor(25, 25, 28));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}

// "Fusion" where the platform has it, else whatever style it offers.
QString available(const QString& wanted)
{
    const QStringList keys = QStyleFactory::keys();
    for (const QString& k : keys) {
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            return k;
    }
    for (const QString& k : keys) {
        if (k.compare(QLatin1String("Fusion"), Qt::CaseInsensitive) == 0)
            return k;
    }
    // With no style to offer, the empty name makes ApplyApplicationLook leave the current style in
    // place.
    return keys.isEmpty() ? QString() : keys.first();
}

// The match is exact and case-sensitive. A variant that is none of the three tested names gets the
// blue palette but keeps its own text in the result.
VisualStyle office2007(const QString& variant)
{
    VisualStyle s{QStringLiteral("Office 2007"), variant, available(QStringLiteral("Fusion")), {}};
    if (variant == QLatin1String("Black"))
        s.palette = darkPalette();
    else if (variant == QLatin1String("Silver"))
        s.palette = lightPalette(QColor(221, 225, 230), QColor(120, 130, 145));
    else if (variant == QLatin1String("Aqua"))
        s.palette = lightPalette(QColor(210, 226, 232), QColor(70, 140, 170));
    else
        s.palette = lightPalette(QColor(197, 214, 238), QColor(51, 94, 168));
    return s;
}

} // namespace

VisualStyle VisualStyleForLook(UINT id)
{
    switch (id) {
    case kLookClassic: {
        VisualStyle s{QStringLiteral("Classic"), QString(), available(QStringLiteral("Windows")), {}};
        s.palette = lightPalette(QColor(212, 208, 200), QColor(10, 36, 106));
        return s;
    }
    case kLookOfficeXp:
        return {QStringLiteral("Office XP"), QString(), available(QStringLiteral("Fusion")),
                lightPalette(QColor(219, 216, 209), QColor(49, 106, 197))};
    case kLookWindowsXp:
        return {QStringLiteral("Windows XP"), QString(), available(QStringLiteral("Windows")),
                lightPalette(QColor(236, 233, 216), QColor(49, 106, 197))};
    case kLookOffice2003:
        return {QStringLiteral("Office 2003"), QString(), available(QStringLiteral("Fusion")),
                lightPalette(QColor(196, 218, 250), QColor(0, 45, 150))};
    case kLookVs2005:
        return {QStringLiteral("Visual Studio 2005"), QString(), available(QStringLiteral("Fusion")),
                lightPalette(QColor(238, 237, 229), QColor(193, 210, 238))};
    case kLookVs2008:
        return {QStringLiteral("Visual Studio 2008"), QString(), available(QStringLiteral("Fusion")),
                lightPalette(QColor(233, 236, 250), QColor(51, 153, 255))};
    case kLookWindows7:
        return {QStringLiteral("Windows 7"), QString(), available(QStringLiteral("Fusion")),
                lightPalette(QColor(240, 240, 240), QColor(51, 153, 255))};
    case kLookOffice2007Blue: return office2007(QStringLiteral("Blue"));
    case kLookOffice2007Black: return office2007(QStringLiteral("Black"));
    case kLookOffice2007Silver: return office2007(QStringLiteral("Silver"));
    case kLookOffice2007Aqua: return office2007(QStringLiteral("Aqua"));
    // 212, for instance, has no case and repeats the variant last applied: Silver after 217, Blue
    // when no Office 2007 look came before.
    default: return office2007(office2007Variant());
    }
}

VisualStyle ApplyApplicationLook(UINT id)
{
    const VisualStyle s = VisualStyleForLook(id);
    // Only Office 2007 looks carry a variant, so another look leaves the remembered one alone:
    // 217, then 205, then 212 ends in Silver.
    if (!s.variant.isEmpty())
        office2007Variant() = s.variant;
    // Without a QApplication nothing is installed, but the variant is already remembered and the
    // description is still returned.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Setting a style polishes the widgets anew, so it is skipped when that style is already
        // in use.
        if (!s.qtStyle.isEmpty() && QApplication::style()->name().compare(s.qtStyle, Qt::CaseInsensitive) != 0)
            QApplication::setStyle(s.qtStyle);
        // Comes after the style so that the look's own colours are the ones left in force.
        QApplication::setPalette(s.palette);
    }
    return s;
}

QString CurrentOffice2007Variant() { return office2007Variant(); }

} // namespace fw
