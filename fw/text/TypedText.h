#pragma once
// Numbers and short texts as people type and paste them: a Chinese input
// method in full-width mode gives "１２３" and "０ｘ０８", other scripts
// their own decimal digits ("١٢٣"), and a text copied from a document or
// a terminal brings its line end. Every field of the program that takes a
// number reads it here, so that all of them take the same texts.
#include <QString>

namespace fw {

// The text trimmed, with every decimal digit of any script (full-width
// "１２３", Arabic-Indic "١٢٣" ...) as its ASCII digit and the full-width
// and typographic minus and plus signs as "-" and "+"; nothing else changes.
QString AsciiDigits(const QString& text);

// Whether the text, spaces around it aside, is an optional sign and
// decimal digits of any script (AsciiDigits); its value, or for more
// digits than 64 bits hold the nearest end of 64 bits. "1e3", "0x10" and
// "4 2" are no whole numbers.
bool WholeNumber(const QString& text, qlonglong* value);

// The text with the full-width forms of ASCII characters ("０ｘ０８：",
// U+FF01 to U+FF5E) and the ideographic space as the ASCII characters they
// stand for, and decimal digits of any script as ASCII digits; nothing
// else changes, nothing is trimmed.
QString AsciiForms(const QString& text);

// The text as a number typed through an input method reads: AsciiForms,
// the typographic minus and plus signs as "-" and "+", and the full stops
// of input methods ("。", "｡"; the full-width "．" is AsciiForms') as ".";
// nothing else changes, nothing is trimmed.
QString AsciiNumberForms(const QString& text);

// Whether the text, read through AsciiForms with spaces and line ends
// around it dropped (and, with `prefix`, after "0x" or "0X"), is
// hexadecimal digits or nothing: the digits a VP address field takes
// ("０８００１Ａ" is 08001A). `digits` gets them.
bool HexDigitsOf(const QString& text, bool prefix, QString* digits = nullptr);

// The text without the line ends ("\n", "\r\n", "\r") at its end: what a
// line copied whole brings along. Other characters are kept.
QString WithoutTrailingLineEnds(const QString& text);

// Tells the user of a typed or pasted text that a number field refused
// whole, with the range the field takes. The program installs its teller
// (a line in its output); nullptr: none.
using NumberRefusalTeller = void (*)(const QString& typed, int min, int max);
void SetNumberRefusalTeller(NumberRefusalTeller teller);
// Tells through the installed teller, if any.
void TellNumberRefused(const QString& typed, int min, int max);

// Tells the user of a typed or pasted text that a field of hexadecimal
// digits (a VP address) refused whole. The program installs its teller;
// nullptr: none.
using HexRefusalTeller = void (*)(const QString& typed);
void SetHexRefusalTeller(HexRefusalTeller teller);
// Tells through the installed teller, if any.
void TellHexRefused(const QString& typed);

} // namespace fw
