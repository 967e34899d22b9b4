#pragma once
// The text forms of a VP address.
//
// Every VP travels as a text whose first 8 characters are its address part
// and whose rest is a suffix (a name or remark) carried over unchanged:
//  - hex form "0x%06X" (graph records write lowercase digits), kept by every
//    record of the address table;
//  - area form: the area digit, ":" and "0x%04X" of the offset within the
//    area, halved in every area but the graph area; what the user sees with
//    address display mode 1;
//  - register form "#:0x%04X" of a module register number (accepted only).
// "None" stands for no VP. The conversions never look at the display mode:
// the caller decides which form it shows.
#include <QString>
#include <QStringView>

#include <cstdint>

// The six VP kinds, each with its own area of the module's VP memory.
enum class VpKind { String, Number32, Number64, Number16, Bitmap, Graph };

// Address display modes.
constexpr int kVpDisplayArea = 1;
constexpr int kVpDisplayHex = 2;

// The hex-form address text "0x%06X" (lowercase digits with `lower`).
QString VpHexText(uint32_t address, bool lower = false);

// The address that the area-form number n stands for in the kind's area.
uint32_t VpAreaNumberToAddress(VpKind kind, long long n);

// The kind whose area the text's first 4 characters name in hex form
// ("0x00" to "0x08", compared exactly); false for any other text.
bool VpKindOfHexForm(QStringView text, VpKind* kind = nullptr);
// The addresses whose hex forms VpKindOfHexForm gives the kind for.
void VpKindAddresses(VpKind kind, uint32_t* first, uint32_t* last);

// Hex form to area form, suffix kept; a text of no VP area is returned as
// given.
QString VpAddressToDisplay(const QString& text);

// Area form or register form to hex form, suffix kept; a hex-form text is
// returned as given; anything else gives "None".
QString VpDisplayToAddress(const QString& text);

// The hex form (suffix kept) of a VP text as a user types it: spaces around
// it trimmed, its first 8 characters a hex form ("0x" or "0X" and six hex
// digits), an area form ("4:0x0008") or a register form the module has
// ("#:0xF403"), in ASCII or in an input method's full-width forms
// ("０ｘ０８００１０"), and what follows them, when anything does, beginning
// with no letter or digit ("-Speed", "_(16x16)"). False for any other text:
// it names no VP ("12", "080010", "0x80010", "abc", "None", and an area
// number past the end of its area, "1:0x8000").
bool VpHexFormOfTypedText(const QString& typed, QString* hex);
// Whether the text (first 8 characters) is in the area or register form
// rather than the hex form.
bool IsVpAreaFormText(QStringView text);

// The area form of `address` for a text whose first 4 characters are
// `prefix` ("0x08" ...); a null text when the prefix names no VP area.
QString VpAreaForm(QStringView prefix, uint32_t address);

// True for exactly the twelve names of the module's system registers.
bool IsSystemRegisterName(const QString& text);

// Where the address a stored VP text names lies in the module's VP memory.
enum class VpPlace {
    NoVp,      // "None", "无" or an empty text
    InArea,    // on the step of its kind's area, or one of the fixed addresses
    OffStep,   // within a kind's area, off the step of its VPs
    NoArea,    // in no area
    NoHexForm, // a text whose first 8 characters are no hex form: it names no address
};
// The place of the text's address and, when it lies in a kind's area or is
// the buffer or a timer, that kind. The fixed addresses are the string
// buffer 0x000000, the timers 0x02FFE0 to 0x02FFFC and the module's
// registers from 0xFFFF00.
VpPlace PlaceOfVp(QStringView text, VpKind* kind = nullptr);
// The first and last address a VP of the kind may have in its area and the
// step between two of them (1 for the bitmap and graph blocks).
void VpAreaBounds(VpKind kind, uint32_t* first, uint32_t* last, uint32_t* step);
