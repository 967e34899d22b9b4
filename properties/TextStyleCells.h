#pragma once
// The cells the text kinds share (Static String, String Variable, Number
// Variable, Timer, Real Time Clock): the font and its size, the colours
// and the transparency, the character spacing and the five VP rows that
// let the module change a text at run time.
//
// Fonts by their identifier in the font library: 3 to 15 are the
// module's system fonts, whose character spacing is always "Default";
// below 224 a font has one fixed character cell, and the element's font
// size follows the cell's height; from 224 a font is scalable and the
// element's own size is used. A name the library does not hold counts as
// font 6.
//
// The character spacing is stored as a code in m_strCharSpacing ("0"
// Default, "1" Shrink, "2" AUTO; empty in older elements, where
// m_bUnfixedChar alone tells Shrink, −1, from Default) and as
// m_bUnfixedChar (−1 for Shrink, else 0). "AUTO" is offered only on a
// model with automatic character width; an element that stores it shows
// it on any model.
//
// The shared cells have fixed ids (below); a kind's own ids stay below
// them. Their rules find each other by these ids, so a kind that lacks a
// cell (the Timer has no Font Size) simply has no such rule to follow.
#include "properties/PropertyCells.h"

#include <vector>

enum TextStyleCell : int {
    kTextFont = 2000,
    kTextFontSize,
    kTextFontColour,
    kTextBackColour,
    kTextTransparent,
    kTextSpacing,
    kTextAlign,
    kTextMask,
    kTextEnableVp,
    kTextFontVp,
    kTextFg1Vp,
    kTextBgVp,
    kTextTspVp,
};

// How the Font Size cell's enabled state follows the font (flags of the
// Font Size cell's param).
enum TextSizeRule : int {
    kSizeAlwaysEnabled = 0,
    // A font change disables the cell for a fixed-cell font and enables it
    // for a scalable one.
    kSizeLockedByFont = 1,
    // A load does the same.
    kSizeLockedAtLoad = 2,
    // The cell shows the stored m_nFontSize rather than the font's cell
    // height.
    kSizeShowsStored = 4,
};

// How the Char Spacing cell offers "AUTO" at a load (flags of its param).
enum TextSpacingRule : int {
    kAutoOnModel = 0,
    // Only fonts from 160 on get "AUTO" at a load.
    kAutoNeedsFont160 = 1,
};

// The sizes a scalable font takes.
constexpr int kMinScalableFontSize = 8;
constexpr int kMaxScalableFontSize = 256;

// The module's own fonts, and names the library does not hold.
bool IsSystemTextFont(const QString& font);
// A font whose size the element sets.
bool IsScalableTextFont(const QString& font);
// The project's model gives characters an automatic width.
bool ModelHasAutoCharWidth();

// "Font": a list of the project's fonts (the pane fills it); a change sets
// the spacing state, the size (for a fixed-cell font) and sizes the
// element to the text. `name` is the name after relabel.
CCellSpec TextFontCell(int parent, const char* description, UiText name);
// "Font Size": an editable list without options holding an integer; a
// typed size is clamped to 8–256 and, for a fixed-cell font, replaced by
// the cell height; the element is then sized to the text. `rule` is a
// TextSizeRule; `textsAtBuild` builds it with the UI text as its name.
CCellSpec TextFontSizeCell(int parent, const char* description, int rule, bool textsAtBuild);
// "Font Color" and "Background Color" colour cells.
CCellSpec TextFontColourCell(int parent, const char* description);
CCellSpec TextBackColourCell(int parent, const char* description);
// "Transparent" "True" / "False": the background colour is enabled only
// for an opaque text.
CCellSpec TextTransparentCell(int parent, const char* description);
// "Char Spacing": "Default", "Shrink" and, where the model allows,
// "AUTO"; disabled at "Default" for a system font. `rule` is a
// TextSpacingRule.
CCellSpec TextSpacingCell(int parent, const char* description, int rule = kAutoOnModel);
// "Align": "Left", "Right", "Center" and, with `multiLine`, their three
// multi-line forms, stored in English; another stored text leaves the cell.
CCellSpec TextAlignCell(int parent, const char* description, bool multiLine = false);
// "Mask": one character with a code from 1 to 255 shown in place of each
// character of the text; a longer mask keeps its first character, another
// one gives no mask.
CCellSpec TextMaskCell(int parent, const char* description);
// The digit counts of a number: "from" to "9" (fixed texts), after "Auto"
// (a UI text) when `withAuto`.
std::vector<CellOption> DigitOptions(int from, bool withAuto);
// "Enable VP", "Font VP", "Foreground Color VP", "Background Color VP",
// "Transparent VP": each the project's 16-bit VPs; "None" stores "None".
void AppendTextVpCells(std::vector<CCellSpec>& cells, int parent);

// The element takes the height of its font's cell (kept on the screen);
// the grid's position and size rows follow and the font is selected.
void FitElementToText(CCellContext& ctx);
