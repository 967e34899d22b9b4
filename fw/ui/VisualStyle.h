#pragma once
// The program's visual styles, chosen by the "ApplicationLook" command
// identifiers 205 to 219, as Qt styles and palettes.
#include "fw/ui/Messages.h"

#include <QPalette>
#include <QString>

namespace fw {

constexpr UINT kLookClassic = 205;
constexpr UINT kLookOfficeXp = 206;
constexpr UINT kLookWindowsXp = 207;
constexpr UINT kLookOffice2003 = 208;
constexpr UINT kLookVs2005 = 209;
constexpr UINT kLookVs2008 = 210;
constexpr UINT kLookOffice2007Blue = 215;
constexpr UINT kLookOffice2007Black = 216;
constexpr UINT kLookOffice2007Silver = 217;
constexpr UINT kLookOffice2007Aqua = 218;
constexpr UINT kLookWindows7 = 219;
constexpr UINT kLookFirst = 205;
constexpr UINT kLookLast = 219;

struct VisualStyle {
    QString manager;  // "Classic", "Office XP", ..., "Office 2007"
    QString variant;  // Office 2007 only: "Blue", "Black", "Silver", "Aqua"
    QString qtStyle;  // the Qt style that draws it
    QPalette palette;
};

// The style for an identifier. Identifiers other than the eight managers'
// own choose Office 2007 in the variant currently in force.
VisualStyle VisualStyleForLook(UINT id);

// Installs the style for the whole application and returns it.
VisualStyle ApplyApplicationLook(UINT id);

// The Office 2007 variant last installed ("Blue" before any).
QString CurrentOffice2007Variant();

} // namespace fw
