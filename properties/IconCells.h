#pragma once
// The icon rows that the icon kinds share (Static, Bit, Indexed and
// Decimal Icon): where the icons come from ("Resources": the project's own
// icons or one of its icon libraries), the icon of each picture (a list of
// the project's icons with a browse button, or a chooser of a library's
// icons, one of the two shown), the naming of a typed number, and
// transparency with a key colour picked or found in the picture's corners.
//
// A kind's table holds the cells; its IconRows (registered once) tells the
// shared rules which cells belong together and which fields they show.
// Element fields always store the literal "None" for no icon and no
// library; the current language's "None" and an empty text are read as
// none too, as older pages hold them.
#include "page/CPageElement.h"
#include "properties/PropertyCells.h"

#include <vector>

class CDlgPropertyGrid;

// The highest number the icon names "DI%04d" and "LDI%04d" can carry.
constexpr int kMaxIconNumber = 9999;

// "None", the current language's "None", "无" or nothing.
bool IsNoIconName(const QString& name);
// The text stored for an icon or library name as a cell shows it: blanks
// around it dropped, the literal "None" for none.
QString StoredIconName(const QString& shown);
// The base-10 value of a text of the digits "0" to "9" alone; -1 for an
// empty text, any other character, or a value that 32 bits do not hold.
int ParseDecimalText(const QString& text);
// The icon a number names in a library: "DI%04d" in "ICO000" (the
// project's icons as a library), "LDI%04d" in any other; empty when the
// number is outside 0 to kMaxIconNumber.
QString IconNameOfNumber(const QString& library, int number);
// The project's module model has icon libraries.
bool ModelHasIconLibraries();
// A library whose icons the chooser serves: "ICO000" or a numbered one.
bool IsChooserLibrary(const QString& library);

// One picture of a kind: its two icon cells and the field they show.
struct IconPicture {
    int list = kNoCell;    // the project's icons, typing allowed, browse button
    int chooser = kNoCell; // a library's icons
    QString CPageElement::*icon = &CPageElement::m_strIcon;
};

// Where a kind keeps whether its key colour is found in the picture
// ("True(Auto)"): none for a kind without "True(Auto)", whose m_wVPMode
// means something else.
enum class AutoKeyField { None, VpMode, PressType };

// How the icon rows of a kind hang together.
struct IconRows {
    int kind = 0;
    int library = kNoCell; // "Resources"
    std::vector<IconPicture> pictures;
    int transparent = kNoCell; // "Transparent"
    int colour = kNoCell;      // "Transparent Color"
    AutoKeyField autoKey = AutoKeyField::VpMode;
    // A load that shows the project's icons on a model with icon libraries
    // makes their lists fixed lists.
    bool fixedListAtLoad = false;
};
// Made known once per kind, by the kind's set; the rules find it by kind.
void RegisterIconRows(IconRows rows);
const IconRows* IconRowsOf(int kind);

// ---- Cells ----
// "Resources": the option "Icons" and the project's libraries (shown only
// when the model has icon libraries), bound to m_strIconLibrary.
CCellSpec IconLibraryCell(int id, int parent, const char* literal, const char* description);
// The project's icons, typing allowed, with the browse button into the
// project's icon folder.
CCellSpec IconListCell(int id, int parent, const char* literal, UiText name, const char* description);
// The chooser of a library's icons, bound to "ICO000" at build; its name
// and value are the texts of the language at build.
CCellSpec IconChooserCell(int id, int parent, UiText name);
// "Transparent": "True", "False" and, with `withAuto`, "True(Auto)".
CCellSpec TransparentCell(int id, int parent, const char* description, bool withAuto);
// "Transparent Color": picking one turns transparency on.
CCellSpec TransparentColourCell(int id, int parent, const char* description);

// ---- Rules the kinds' own rules call ----
// The library row and every picture as the element has them: a library
// the project does not hold (other than "ICO000") becomes "None", each
// picture shows in the list or the chooser, an icon the project or the
// library does not hold becomes "None" (all recorded as the element's
// change).
void LoadIconRows(CCellContext& ctx);
// Shows one picture's cells for the library in use.
void LoadIconPicture(CCellContext& ctx, const IconPicture& picture, bool libraryMode);
// The library row changed: the library stored (the option "Icons" as
// "None", six characters at most) and each picture's cells shown for it.
void ApplyIconLibrary(CCellContext& ctx, CMFCPropertyGridProperty* changed);
// The icon chosen in a cell, as it is to be stored: the literal "None" for
// none, a number typed while a library is in use named after it. False,
// with a warning line, when the number does not fit the naming.
bool ChosenIconName(const QString& library, const QString& shown, QString* stored);
// The icon chosen in the cell `p` taken as the element's icon and first
// icon, named in the element's library (none on a model without icon
// libraries). False when the choice is refused: the cell shows the
// element's icon again.
bool TakeChosenIcon(CCellContext& ctx, CMFCPropertyGridProperty* p);
// The picture whose cell this is, null when none.
const IconPicture* PictureOfCell(const IconRows& rows, int cell);
// "True(Auto)": the key colour found again in the picture's corners and
// shown.
void DetectAutoKeyColour(CCellContext& ctx);
// The text a cell shows for a stored icon.
QString ShownIconName(const QString& stored);
// After a build: the lists browse the project's icon folder; the last
// chooser is the pane's current one.
void IconRowsAfterBuild(CCellContext& ctx);
// The project's icon libraries as options, by number.
void AddIconLibraryOptions(CMFCPropertyGridProperty* property);

// ---- The content VP of the icon kinds that show a VP's value ----
// "VP Resource": "VP_N16", "VP_N32", "VP_REG", bound to m_strAddressType;
// a change offers that type's VPs in the cell `addressCell`.
CCellSpec IconVpTypeCell(int id, int parent, const char* value, const char* description, int addressCell);
// "VP Address": the VPs of the element's type (16-bit, 32-bit or the
// system registers) after "None", bound to m_strAddress.
CCellSpec IconVpAddressCell(int id, int parent, const char* description);

// The control rows every icon set has have fixed ids; a kind's own ids
// stay below them.
enum IconVpCell : int { kIconEnableVp = 3000, kIconLibraryVp, kIconColourVp, kIconTransparentVp };
// The icon sets' control rows, each the project's 16-bit VPs: "Enable VP",
// "IconLibrary VP", the kind's own icon VP rows (`iconVps`), "Transparent
// color VP" (described as `colourDescription`) and "Transparent VP".
void AppendIconVpCells(std::vector<CCellSpec>& cells, int parent, const std::vector<CCellSpec>& iconVps,
                       const char* colourDescription = "BackgroundColor Address");
// "Width" or "Height" (`which` 3 or 4) of an element sized by its
// pictures: shown, never edited.
CCellSpec IconSizeCell(int id, int parent, int which, const char* description);
// "ICON VP", the icon VP row of the sets that show one icon.
CCellSpec IconVpCell(int id, int parent);
// The after-build and after-load rules of an icon set: the icon rows'
// own (IconRowsAfterBuild, LoadIconRows), then "IconLibrary VP" shown only
// where the model has icon libraries.
void IconSetAfterBuild(CCellContext& ctx);
void IconSetAfterLoad(CCellContext& ctx);
