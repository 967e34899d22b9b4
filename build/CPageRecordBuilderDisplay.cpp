// The records of the display elements and the dispatch from element kind
// to record.
#include "build/CPageRecordBuilder.h"

#include "app/core/CCorvaneApp.h"
#include "build/PageRecordFields.h"
#include "page/CNeedleFrameGenerator.h"
#include "page/CPageElement.h"
#include "page/Color565.h"
#include "page/ResourceNames.h"
#include "project/CProjectManager.h"

#include <algorithm>

using namespace record;

namespace {

// The first extension font; their cell height is the element's own.
constexpr int kFirstExtensionFont = 224;

// Alignment code in bits 0-6; bit 7 for unfixed characters or the char
// spacings Shrink ("1") and AUTO ("2").
uint8_t alignmentByte(const CPageElement& e)
{
    // The mask keeps the code clear of bit 7, which the test below sets on its own. An alignment
    // code of 2 comes out as 0x82 with AUTO spacing and as 0x02 with fixed characters and no
    // special spacing.
    uint8_t b = uint8_t(CPageElement::AlignmentCode(e.m_strAlign) & 0x7F);
    if (e.m_bUnfixedChar == -1 || e.m_strCharSpacing == QLatin1String("1") ||
        e.m_strCharSpacing == QLatin1String("2"))
        b |= 0x80;
    return b;
}

// AUTO spacing alone gives 0x100. Shrink shows only in bit 7 of the alignment byte, so a record
// that holds both fields needs this flag to tell the two spacings apart.
uint16_t textFlags(const CPageElement& e) { return e.m_strCharSpacing == QLatin1String("2") ? 0x100 : 0; }

// Below the first extension font the height comes from the font library and m_nFontSize is
// ignored; from there on it is the other way round.
uint16_t cellHeight(const CPageElement& e)
{
    // A size of 0 on an extension font stands for a height of 32.
    if (CPageElement::FontIndexOf(e.m_strFont) >= kFirstExtensionFont)
        return uint16_t(e.m_nFontSize == 0 ? 32 : e.m_nFontSize);
    return uint16_t(theApp.m_fontLibrary.GetFontSize(e.m_strFont).height);
}

// The value address, then the mask character, font and alignment of a
// text field.
void putTextHead(QByteArray& r, const CPageElement& e)
{
    // These fields fill bytes 28 to 34, and the string, number and timer records go on at 35 or
    // later. The RTC and static string records have no value address and place font and alignment
    // elsewhere, so they write them themselves.
    Put32(r, 28, vp(e.m_strAddress));
    Put8(r, 32, maskCharacter(e));
    Put8(r, 33, fontOf(e));
    Put8(r, 34, alignmentByte(e));
}

// Both numbers are worked out in one step, so that a builder can put the icon number where its
// layout wants it and hand the library number on to putIconLibrary.
struct IconReference {
    uint16_t icon;
    uint16_t library;
};

// Library icons when a library is set, else the project's own icons. A
// library icon is the one the property sets store as the icon's name
// inside its library; elements written before they stored it name it in
// m_strIcon alone.
IconReference iconReference(const CPageElement& e)
{
    // This one flag picks both the name and the lookup. A library icon's name must not go through
    // IconIdFromName, which is used here for the project's own icons only.
    const bool library = CPageRecordBuilder::IsResourceRefSet(e.m_strIconLibrary) != 0;
    // Empty, "None" and the Chinese word for none all count as unset. With a library set,
    // m_strFirstIcon "None" and m_strIcon "Lamp", the name looked up is therefore "Lamp".
    const auto unset = [](const QString& n) { return n.isEmpty() || n == QLatin1String("None") || n == QString::fromUtf8("无"); };
    const QString& libraryIcon = unset(e.m_strFirstIcon) ? e.m_strIcon : e.m_strFirstIcon;
    // The library's number is looked up in either case; only the icon number depends on the flag.
    return {uint16_t(library ? LibraryIconIdFromName(libraryIcon) : IconIdFromName(e.m_strIcon)),
            uint16_t(IconLibraryIdFromName(e.m_strIconLibrary))};
}

// The icon library's number, then the icon pack address.
void putIconLibrary(QByteArray& r, int at, const IconReference& ref, const CPageElement& e)
{
    // The group spans eight bytes, of which the third and fourth are not written here. With at =
    // 52 the number lands at 52 and the address at 56.
    Put16(r, at, ref.library);
    Put32(r, at + 4, vp(e.m_strIconPackVP));
}

// The background colour of an icon (blue first) and its transparency flag.
void putIconBackground(QByteArray& r, int at, const CPageElement& e)
{
    // The bitmap record stores the same member with rgb, so this helper does not fit it; using it
    // there would swap red and blue.
    Put16(r, at, bgr(e.m_BkgColor));
    Put16(r, at + 2, flagOf(e.m_bTransBkg));
}

} // namespace

// Like the other builders here, this one fills a buffer from NewRecord at fixed offsets. Fields
// that do not overlap may be written in any order, but a moved offset or a wider Put overwrites
// its neighbour without notice.
QByteArray CPageRecordBuilder::BuildStringVariableRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_STRING_VARIABLE, 96, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    putTextHead(r, e);
    Put8(r, 35, lowByte(e.m_uPressType));
    putTextColours(r, 38, e);
    putTextAddresses(r, 48, e);
    // With m_uValue at 0 this group, the address at 80 included, stays as NewRecord made it. Any
    // other value, a negative one too, writes the whole group.
    if (e.m_uValue != 0) {
        Put16(r, 68, uint16_t(e.m_uValue));
        Put16(r, 70, uint16_t(e.m_nReturnFlag));
        Put16(r, 76, uint16_t(e.m_DotWidth));
        Put32(r, 80, vp(e.m_strAddressAniVP));
    }
    Put16(r, 84, textFlags(e));
    Put16(r, 92, cellHeight(e));
    return r;
}

QByteArray CPageRecordBuilder::BuildNumberVariableRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_NUMBER_VARIABLE, 104, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const bool hexadecimal = e.m_strDateFormat == QLatin1String("Hexadecimal");
    putTextHead(r, e);
    // A hexadecimal field gets no digit pattern: the bytes from 35 stay as NewRecord made them,
    // and byte 45 tells the field's form instead.
    if (!hexadecimal)
        putNumberPattern(r, 35, e);
    Put8(r, 43, uint8_t(e.GetVpWidth()));
    // Timers share this byte, so its values must stay distinct across both builders: 0 is a plain
    // number, 1 to 3 are the timer forms and 4 is hexadecimal.
    Put8(r, 45, hexadecimal ? 4 : 0);
    putTextColours(r, 46, e);
    putTextAddresses(r, 64, e);
    Put16(r, 84, textFlags(e));
    Put32(r, 88, 0xFFFFFFFF);
    Put32(r, 92, vp(e.m_strAddressAniVP));
    Put16(r, 96, cellHeight(e));
    return r;
}

// A timer uses the number field's record type, with the text head, colours, text addresses, flags
// and cell height at the same offsets. A layout change in BuildNumberVariableRecord has to be
// repeated here.
QByteArray CPageRecordBuilder::BuildTimerRecord(const CPageElement& e) const
{
    // Timers are told from number fields by their number: 128 and above.
    QByteArray r = NewRecord(PRT_NUMBER_VARIABLE, 104, uint16_t(e.m_elementID + 128));
    PutGeometry(r, e);
    putTextHead(r, e);
    Put8(r, 43, 0x20);
    // Any format other than the two tested below keeps form 1. The others equal the number of
    // parts shown: 3 for HH:mm:ss, 2 for mm:ss.
    uint8_t form = 1;
    if (e.m_strDateFormat == QLatin1String("HH:mm:ss"))
        form = 3;
    else if (e.m_strDateFormat == QLatin1String("mm:ss"))
        form = 2;
    Put8(r, 45, form);
    putTextColours(r, 46, e);
    putTextAddresses(r, 64, e);
    Put16(r, 84, textFlags(e));
    Put16(r, 96, cellHeight(e));
    return r;
}

QByteArray CPageRecordBuilder::BuildRtcRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_RTC, 68, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    // No value address is stored for a clock, so font, format code and alignment begin at 26 and
    // putTextHead, which is tied to offset 28, cannot be used.
    Put8(r, 26, fontOf(e));
    Put8(r, 27, uint8_t(CPageElement::RtcFormatCode(e.m_strDateFormat)));
    Put8(r, 28, alignmentByte(e));
    putTextColours(r, 30, e);
    putTextAddresses(r, 36, e);
    Put16(r, 56, textFlags(e));
    Put16(r, 64, cellHeight(e));
    return r;
}

QByteArray CPageRecordBuilder::BuildAnimationRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_ANIMATION, 56, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put8(r, 26, uint8_t(flagOf(e.m_bLoop)));
    // Here m_strIcon names an animation, which is why it goes through AnimationIdFromName and not
    // through iconReference.
    Put16(r, 28, uint16_t(AnimationIdFromName(e.m_strIcon)));
    putIconBackground(r, 30, e);
    Put32(r, 36, uint32_t(e.m_uValue));
    Put32(r, 40, vp(e.m_strAddressEnableVP));
    Put32(r, 44, vp(e.m_strAddressBgVP));
    Put32(r, 48, vp(e.m_strAddressTspVP));
    Put32(r, 52, vp(e.m_strAddressAniVP));
    return r;
}

QByteArray CPageRecordBuilder::BuildStaticStringRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_STATIC_STRING, 196, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put8(r, 26, fontOf(e));
    Put8(r, 27, alignmentByte(e));
    // A length of 127 from offset 28 reaches to 155, which leaves the colours at 158 clear. A
    // longer text would need the later offsets moved.
    PutText(r, 28, 127, e.m_strTitle);
    putTextColours(r, 158, e);
    putTextAddresses(r, 164, e);
    Put16(r, 184, textFlags(e));
    Put32(r, 188, 0xFFFFFFFF);
    Put16(r, 192, cellHeight(e));
    return r;
}

QByteArray CPageRecordBuilder::BuildStaticIconRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_STATIC_ICON, 60, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const IconReference ref = iconReference(e);
    Put16(r, 26, ref.icon);
    putIconBackground(r, 30, e);
    putIconAddresses(r, 36, e);
    putIconLibrary(r, 52, ref, e);
    return r;
}

QByteArray CPageRecordBuilder::BuildBitmapRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_BITMAP, 56, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put32(r, 28, vp(e.m_strAddress));
    // Only the exact word "Vertical" gives 1; every other format, an empty one included, gives 0.
    Put8(r, 32, e.m_strImageDataFormat == QLatin1String("Vertical") ? 1 : 0);
    Put16(r, 34, rgb(e.m_BkgColor));
    Put16(r, 36, rgb(e.m_FontColor));
    Put16(r, 38, uint16_t(e.m_uPressType));
    Put32(r, 40, vp(e.m_strAddressEnableVP));
    Put32(r, 44, vp(e.m_strAddressFg1VP));
    Put32(r, 48, vp(e.m_strAddressBgVP));
    Put32(r, 52, vp(e.m_strAddressTspVP));
    return r;
}

QByteArray CPageRecordBuilder::BuildGraphRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_GRAPH, 72, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put32(r, 28, vp(e.m_strAddress));
    Put8(r, 32, lowByte(e.m_uPressType));
    Put8(r, 33, lowByte(e.m_DotHeight));
    Put8(r, 34, lowByte(e.m_DotWidth));
    Put16(r, 38, rgb(e.m_FontColor));
    // The limits are kept as 16-bit patterns, so -5 is stored as 0xFFFB. The progress bar and the
    // indexed icon store theirs in 32 bits.
    Put16(r, 40, uint16_t(e.m_iMaxValue));
    Put16(r, 42, uint16_t(e.m_iMinValue));
    Put16(r, 44, 0x7FFF);
    Put16(r, 46, 0x8000);
    Put32(r, 48, vp(e.m_strAddressEnableVP));
    Put32(r, 52, vp(e.m_strAddressFg1VP));
    Put32(r, 56, vp(e.m_strAddressYmaxVP));
    Put32(r, 60, vp(e.m_strAddressYminVP));
    Put32(r, 64, vp(e.m_strAddressRule1VP));
    Put32(r, 68, vp(e.m_strAddressRule2VP));
    return r;
}

QByteArray CPageRecordBuilder::BuildProgressBarRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_PROGRESS_BAR, 100, uint16_t(e.m_elementID));
    // The bar runs between the centres of the icon at its two ends.
    CRect rect = e.m_rect;
    const CSize icon = theApp.m_projectManager.GetIconSize(e.m_strIcon, e.m_strIconLibrary);
    // Styles 4 and 5 give up half the icon's width at the left and right, 6 and 7 half its height
    // at the top and bottom; other styles keep the full rectangle. An icon 21 wide on a bar from
    // 100 to 300 takes 10 off each end, so the bar starts at 110 and is 180 wide.
    if (e.m_uValue == 4 || e.m_uValue == 5) {
        rect.left += icon.cx / 2;
        rect.right -= icon.cx / 2;
    } else if (e.m_uValue == 6 || e.m_uValue == 7) {
        rect.top += icon.cy / 2;
        rect.bottom -= icon.cy / 2;
    }
    // The geometry is written by hand because PutGeometry takes the element, whose rectangle is
    // not the narrowed copy made above.
    Put16(r, 16, uint16_t(int16_t(rect.left)));
    Put16(r, 18, uint16_t(int16_t(rect.top)));
    Put16(r, 20, uint16_t(rect.right - rect.left));
    Put16(r, 22, uint16_t(rect.bottom - rect.top));
    Put16(r, 24, 1);
    const IconReference ref = iconReference(e);
    Put32(r, 28, vp(e.m_strAddress));
    Put8(r, 32, lowByte(e.m_uValue));
    Put16(r, 34, flagOf(e.m_bTransBkg));
    Put16(r, 36, ref.icon);
    Put16(r, 40, uint16_t(e.m_DotWidth));
    Put16(r, 42, uint16_t(e.m_DotHeight));
    Put16(r, 48, rgb(e.m_ColorA));
    Put16(r, 50, rgb(e.m_ColorB));
    // From style 4 on the colour is stored blue first, the order putIconBackground uses behind an
    // icon; the styles below 4 take it like the other colours of the bar.
    Put16(r, 52, e.m_uValue < 4 ? rgb(e.m_ColorGap) : bgr(e.m_ColorGap));
    Put32(r, 56, uint32_t(e.m_iMaxValue));
    Put32(r, 60, uint32_t(e.m_iMinValue));
    Put32(r, 68, vp(e.m_strAddressEnableVP));
    Put32(r, 72, vp(e.m_strAddressFg1VP));
    Put32(r, 76, vp(e.m_strAddressFg2VP));
    Put32(r, 80, vp(e.m_strAddressBgVP));
    Put32(r, 84, vp(e.m_strAddressTspVP));
    Put32(r, 88, vp(e.m_strAddressICON0VP));
    putIconLibrary(r, 92, ref, e);
    return r;
}

QByteArray CPageRecordBuilder::BuildIndexedIconRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_INDEXED_ICON, 76, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const IconReference ref = iconReference(e);
    // BuildNeedleFrameRecord makes the same record type from other members, so the offsets from
    // here on have to agree with those it uses.
    Put32(r, 28, vp(e.m_strAddress));
    putIconBackground(r, 32, e);
    Put16(r, 36, ref.icon);
    Put32(r, 40, uint32_t(e.m_iMaxValue));
    Put32(r, 44, uint32_t(e.m_iMinValue));
    putIconAddresses(r, 52, e);
    putIconLibrary(r, 68, ref, e);
    return r;
}

QByteArray CPageRecordBuilder::BuildDecimalIconRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_DECIMAL_ICON, 96, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const IconReference ref = iconReference(e);
    Put32(r, 28, vp(e.m_strAddress));
    putIconBackground(r, 32, e);
    Put16(r, 36, ref.icon);
    // This is the bare code, without the marks for unfixed characters and spacing that
    // alignmentByte adds in bit 7.
    Put8(r, 38, uint8_t(CPageElement::AlignmentCode(e.m_strAlign)));
    putNumberPattern(r, 39, e);
    Put8(r, 48, uint8_t(e.GetVpBitsFromAddress()));
    Put32(r, 52, vp(e.m_strMask));
    putIconAddresses(r, 64, e);
    Put32(r, 80, vp(e.m_strAddressAniVP));
    putIconLibrary(r, 84, ref, e);
    return r;
}

uint16_t CPageRecordBuilder::bitIconNumber(const CPageElement& e, const QString& icon, int look)
{
    // The look decides the source: 0 takes the project's icon as it is, 1 has the generator make a
    // pressed icon from it. Any other look, or a 1 without a generator, ends at 0xFFFF.
    if (look == 0)
        return uint16_t(IconIdFromName(icon));
    if (look == 1 && m_pPressIcons)
        return uint16_t(m_pPressIcons->MakePressIcon(e, icon));
    return 0xFFFF;
}

QByteArray CPageRecordBuilder::BuildBitIconRecord(const CPageElement& e)
{
    QByteArray r = NewRecord(PRT_BIT_ICON, 76, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const IconReference ref = iconReference(e);
    uint16_t icon0 = 0xFFFF;
    uint16_t icon1 = 0xFFFF;
    // With a library both icons come from it and the looks are ignored. Otherwise m_strIcon pairs
    // with the look in m_nReturnFlag and m_strTitle with the one in m_uValue; addToggleRecords
    // sets up its copy to suit this pairing.
    if (IsResourceRefSet(e.m_strIconLibrary)) {
        icon1 = uint16_t(LibraryIconIdFromName(e.m_strIcon));
        icon0 = uint16_t(LibraryIconIdFromName(e.m_strTitle));
    } else {
        icon1 = bitIconNumber(e, e.m_strIcon, e.m_nReturnFlag);
        icon0 = bitIconNumber(e, e.m_strTitle, e.m_uValue);
    }
    Put32(r, 28, vp(e.m_strAddress));
    // m_wVPMode is a bit number and the record wants a mask: 5 gives 0x20. From 32 on the mask is
    // 0, since C++ leaves a 32-bit shift by that much undefined.
    Put32(r, 32, e.m_wVPMode < 32 ? uint32_t(1) << e.m_wVPMode : 0);
    Put16(r, 38, icon0);
    Put16(r, 40, icon1);
    putIconBackground(r, 42, e);
    putIconAddresses(r, 48, e);
    Put32(r, 64, vp(e.m_strAddressICON1VP));
    putIconLibrary(r, 68, ref, e);
    return r;
}

QByteArray CPageRecordBuilder::BuildQrCodeRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_QR_CODE, 44, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put32(r, 28, vp(e.m_strAddress));
    Put16(r, 34, uint16_t(e.m_uValue));
    // A symbol of version v is 17 + 4v modules wide.
    Put16(r, 36, uint16_t(int16_t((e.m_DotWidth - 17) / 4)));
    Put32(r, 40, vp(e.m_strAddressEnableVP));
    return r;
}

QByteArray CPageRecordBuilder::BuildDrawPadRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_DRAW_PAD, 56, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put32(r, 28, vp(e.m_strAddress));
    Put32(r, 52, vp(e.m_strAddressEnableVP));
    return r;
}

QByteArray CPageRecordBuilder::BuildRtcTachometerRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_RTC_TACHOMETER, 104, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const uint8_t mode = lowByte(e.m_uPressType);
    // In this record the four bytes from 24 belong to the address, so it has to be written after
    // PutGeometry.
    Put32(r, 24, vp(e.m_strAddressEnableVP));
    Put8(r, 28, mode);
    Put8(r, 29, lowByte(e.m_bTransBkg));
    Put16(r, 30, mode == 1 ? bgr(e.m_BkgColor) : rgb(e.m_BkgColor));
    Put32(r, 32, vp(e.m_strAddressTspVP));
    Put32(r, 36, vp(e.m_strAddressBgVP));
    // From 40 on the two modes read the same bytes differently: 42 holds an icon number in mode 1
    // and a colour in mode 0. Any other mode gets only the common fields above.
    if (mode == 1) {
        Put16(r, 40, uint16_t(IconIdFromName(e.m_strIcon)));
        Put16(r, 42, uint16_t(IconIdFromName(e.m_strImage)));
        Put16(r, 44, uint16_t(IconIdFromName(e.m_strTitle)));
        Put16(r, 46, uint16_t(e.m_DotWidth));
        Put16(r, 48, uint16_t(e.m_DotHeight));
        Put16(r, 50, uint16_t(e.m_iMinValue));
        Put16(r, 52, uint16_t(e.m_iMaxValue));
        Put16(r, 54, uint16_t(e.m_i64MinValue));
        Put16(r, 56, uint16_t(e.m_i64MaxValue));
        Put32(r, 60, vp(e.m_strAddressICON0VP));
        Put32(r, 64, vp(e.m_strAddressICON1VP));
        Put32(r, 68, vp(e.m_strAddressAniVP));
    } else if (mode == 0) {
        Put8(r, 40, lowByte(e.m_bLoop));
        Put16(r, 42, rgb(e.m_ColorA));
        Put16(r, 44, uint16_t(e.m_i64Param1));
        Put16(r, 46, rgb(e.m_ColorB));
        Put16(r, 48, uint16_t(e.m_i64Param2));
        Put16(r, 50, rgb(e.m_ColorGap));
        Put16(r, 52, uint16_t(e.m_i64Param3));
        Put16(r, 54, rgb(e.m_FontColor));
        Put16(r, 56, CPageElement::FontIndexOf(e.m_strFont));
        Put8(r, 58, lowByte(e.m_nReturnFlag));
        // The four colours take 60, 62, 64 and 66; a fifth would run into the address at 68.
        for (int i = 0; i < 4; ++i)
            Put16(r, 60 + 2 * i, rgb(uint32_t(e.m_nParam[size_t(i)])));
        Put32(r, 68, vp(e.m_strAddressICON0VP));
        Put32(r, 72, vp(e.m_strAddressICON1VP));
        Put32(r, 76, vp(e.m_strAddressFg1VP));
        Put32(r, 80, vp(e.m_strAddressFg2VP));
        Put32(r, 84, vp(e.m_strAddressAniVP));
        Put32(r, 88, vp(e.m_strAddressYminVP));
        Put32(r, 92, vp(e.m_strAddressYmaxVP));
        Put32(r, 96, vp(e.m_strAddressRule1VP));
        Put32(r, 100, vp(e.m_strAddressRule2VP));
    }
    return r;
}

void CPageRecordBuilder::TachometerAngles(const CPageElement& e, int16_t* start, int16_t* end)
{
    // A tachometer has its direction in m_bUnfixedChar, a touch ring in m_uPressType. Sharing
    // RingAngles keeps both to the same rules, with angles in tenths of a degree.
    RingAngles(e.m_iMinValue, e.m_iMaxValue, lowByte(e.m_bUnfixedChar) != 0, start, end);
}

QByteArray CPageRecordBuilder::BuildTachometerRecord(CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_TACHOMETER, 152, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    int16_t start = 0;
    int16_t end = 0;
    TachometerAngles(e, &start, &end);
    const int style = e.m_wVPMode;
    // Both bytes are cleared first because only the lower offset is set next; byte 25 is then 0
    // whatever PutGeometry left there.
    Put16(r, 24, 0);
    Put8(r, 24, lowByte(e.m_bUnfixedChar));
    Put16(r, 26, uint16_t(start));
    Put16(r, 28, uint16_t(end));
    Put32(r, 32, vp(e.m_strAddress));
    Put16(r, 36, 1);
    Put32(r, 40, vp(e.m_strAddressEnableVP));
    Put8(r, 44, uint8_t(style));
    Put16(r, 46, uint16_t(e.m_DotWidth));
    Put16(r, 48, uint16_t(e.m_DotHeight));
    Put64(r, 56, uint64_t(e.m_i64MaxValue));
    Put64(r, 64, uint64_t(e.m_i64MinValue));
    // From byte 72 on the layout depends on the style, and members change their meaning with it,
    // so a field must be read and written by the same branch.
    if (style == 2 || style == 3) {
        Put8(r, 72, lowByte(e.m_bTransBkg));
        Put16(r, 74, bgr(e.m_BkgColor));
        Put16(r, 76, uint16_t(e.m_i64Param1));
        Put16(r, 78, uint16_t(e.m_i64Param2));
        Put16(r, 80, uint16_t(IconIdFromName(e.m_strIcon)));
        Put32(r, 84, vp(e.m_strAddressTspVP));
        Put32(r, 88, vp(e.m_strAddressBgVP));
        Put32(r, 92, vp(e.m_strAddressICON0VP));
    } else if (style == 1) {
        Put8(r, 72, lowByte(e.m_bLoop));
        Put16(r, 74, uint16_t(e.m_i64Param1));
        Put16(r, 76, uint16_t(e.m_i64Param2));
        // In this style the three colour members carry plain numbers and must not pass through
        // rgb. The last two are stored times ten, so 15 becomes 150.
        Put16(r, 78, uint16_t(e.m_ColorA));
        Put16(r, 80, uint16_t(int16_t(e.m_ColorB * 10)));
        Put16(r, 82, uint16_t(int16_t(e.m_ColorGap * 10)));
        Put16(r, 84, uint16_t(e.m_bTransBkg));
        Put16(r, 86, rgb(e.m_BkgColor));
        // The list starts at 90, and 26 entries of two bytes end at 141, ahead of the address at
        // 144. The cap is written back to the element, hence the non-const parameter;
        // BuildElementRecords passes a copy.
        if (e.m_uValue > 26)
            e.m_uValue = 26;
        const int n = std::max(0, e.m_uValue);
        Put8(r, 88, uint8_t(n));
        for (int i = 0; i < n; ++i)
            Put16(r, 90 + 2 * i, rgb(uint32_t(e.m_nParam[size_t(i)])));
        Put32(r, 144, vp(e.m_strAddressFg1VP));
    } else {
        // By way of BuildElementRecords only style 0 arrives here, because mode 4 goes to
        // BuildNeedleFrameRecord and higher modes get no record.
        Put8(r, 72, lowByte(e.m_bLoop));
        Put16(r, 74, uint16_t(e.m_i64Param1));
        Put16(r, 76, uint16_t(e.m_i64Param2));
        Put8(r, 78, lowByte(e.m_bTransBkg));
        Put16(r, 80, rgb(e.m_BkgColor));
        Put8(r, 82, lowByte(e.m_nReturnFlag));
        Put16(r, 84, rgb(e.m_ColorA));
        Put16(r, 86, rgb(e.m_ColorB));
        Put16(r, 88, rgb(e.m_ColorGap));
        Put16(r, 90, uint16_t(e.m_uPressType));
        Put16(r, 92, uint16_t(e.m_uValue));
        Put16(r, 94, rgb(uint32_t(e.m_nParam[0])));
        Put16(r, 96, uint16_t(e.m_i64Param3));
        Put16(r, 98, uint16_t(e.m_nParam[1]));
        Put16(r, 100, rgb(e.m_FontColor));
        Put16(r, 102, CPageElement::FontIndexOf(e.m_strFont));
        Put32(r, 104, uint32_t(e.m_nParam[2]));
        Put32(r, 108, uint32_t(e.m_nParam[3]));
        Put32(r, 112, vp(e.m_strAddressFg1VP));
        Put32(r, 116, vp(e.m_strAddressFg2VP));
        Put32(r, 120, vp(e.m_strAddressICON0VP));
        Put32(r, 124, vp(e.m_strAddressICON1VP));
        Put32(r, 128, vp(e.m_strAddressAniVP));
        Put32(r, 132, vp(e.m_strAddressFontVP));
        Put32(r, 136, vp(e.m_strAddressTspVP));
        Put32(r, 140, vp(e.m_strAddressBgVP));
        Put8(r, 144, lowByte(e.m_nParam[4]));
        Put8(r, 145, lowByte(e.m_nParam[5]));
    }
    return r;
}

QByteArray CPageRecordBuilder::BuildNeedleFrameRecord(CPageElement& e)
{
    QByteArray r = NewRecord(PRT_INDEXED_ICON, 76, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put32(r, 28, vp(e.m_strAddress));
    Put16(r, 32, bgr(e.m_BkgColor));
    Put16(r, 34, flagOf(e.m_bTransBkg));
    // No frame number is known yet. The early returns below leave this 0xFFFF in place, and only a
    // successful generation replaces it.
    Put16(r, 36, 0xFFFF);
    Put32(r, 40, uint32_t(e.m_i64MaxValue));
    Put32(r, 44, uint32_t(e.m_i64MinValue));
    Put32(r, 52, vp(e.m_strAddressEnableVP));
    Put32(r, 56, 0x0000FFFF);
    Put32(r, 60, 0x0000FFFF);
    Put32(r, 64, 0x0000FFFF);

    // The count is the width of the value range, so 0 to 60 asks for 60 frames. Equal limits give
    // 0 and end the work below.
    const int count = int(uint32_t(e.m_i64MaxValue) - uint32_t(e.m_i64MinValue));
    e.m_uValue = count;
    if (e.m_strIcon == QLatin1String("None") || e.m_strTitle == QLatin1String("None") || count == 0)
        return r;
    // Angles in whole degrees; direction 3 turns with growing angles.
    const int direction = e.m_bUnfixedChar != 0 ? 3 : 4;
    int start = e.m_iMinValue;
    int end = 0;
    // The end is folded into one turn, then lifted so that it lies above the start. A start of 200
    // with a sweep of 270 gives 470, then 110, then 470 again.
    if (direction == 3) {
        end = start + e.m_iMaxValue;
        if (end > 360)
            end -= 360;
        if (end <= start)
            end += 360;
    } else {
        // For falling angles it is the start that is lifted. A start of 90 with a sweep of 180
        // gives -90, then 270, and the start becomes 450, which is again 180 away.
        end = start - e.m_iMaxValue;
        if (end < 0)
            end += 360;
        if (end >= start)
            start += 360;
    }
    const int first = m_pNeedleFrames ? m_pNeedleFrames->GenerateNeedleFrames(e, e.m_rect.right - e.m_rect.left,
                                                                          e.m_rect.bottom - e.m_rect.top, count,
                                                                          direction, start, end)
                                    : -1;
    // A result of 0 or more is the number of the first frame and goes where an indexed icon keeps
    // its icon number.
    if (first >= 0) {
        Put16(r, 36, uint16_t(first));
        return r;
    }
    // This result ends the build without the message below, and the record keeps 0xFFFF.
    if (first == CNeedleFrameGenerator::kFramesNotWritten)
        return r;
    QString line = theApp.m_Multilingual.Output(OutputText::TachometerIconsExceeded);
    // Each pass replaces the first "%d" still left, so the order of the list is the order in the
    // text: page, element, limit. A translation with fewer markers just drops the last values.
    for (const int value : {int(m_wPageNumber), e.m_elementID, 10000}) {
        const qsizetype at = line.indexOf(QLatin1String("%d"));
        if (at >= 0)
            line.replace(at, 2, QString::number(value));
    }
    theApp.PrintOutput(line);
    theApp.ShowMessage(line);
    return r;
}
