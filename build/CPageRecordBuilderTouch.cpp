// The records of touch keys, virtual keys and the touch controls, and the
// dispatch from element kind to record.
#include "build/CPageRecordBuilder.h"

#include "app/core/CCorvaneApp.h"
#include "build/PageRecordFields.h"
#include "page/CPageElement.h"
#include "page/Color565.h"
#include "page/ResourceNames.h"
#include "project/CProjectManager.h"

#include <algorithm>
#include <vector>

using namespace record;

namespace {

// The module knows one "value" action; code 13 is compiled as 12.
uint8_t actionCode(const QString& call)
{
    const int code = TouchActionCode(call);
    return uint8_t(code == 13 ? 12 : code);
}

// The visual effect "3" (a cut-out pressed look) shows on the module as 2.
uint8_t visualEffect(int pressType) { return uint8_t(lowByte(pressType) == 3 ? 2 : lowByte(pressType)); }

// The fields a slider and a ring share: addresses, range, direction,
// return flag and mode.
void putSliderFields(QByteArray& r, const CPageElement& e)
{
    // The group ends at byte 59. BuildTpkRingRecord appends its own fields from 60 on, so anything
    // added here would collide with them.
    putControlAddresses(r, 28, e);
    putControlRange(r, 40, e);
    Put16(r, 56, uint16_t(e.m_uPressType));
    Put8(r, 58, lowByte(e.m_nReturnFlag));
    Put8(r, 59, lowByte(e.m_uValue));
}

bool overlaps(const stu_TPKRect& a, const stu_TPKRect& b)
{
    // The comparisons are strict, so keys that only touch do not overlap: one from 0 to 100 and
    // one starting at 100 pass. The sums are computed as int and do not wrap in the 16-bit fields.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Kind codes.
enum : int {
    // These are compared with m_elementType. The kinds 113 and 114 passed to MakeDefaultChild have
    // no place here, because titles and windows get their records through their key and not
    // through the dispatch.
    kTouchKey = 100, kStringVariable = 101, kStaticString = 102, kNumberVariable = 103, kRtc = 104,
    kAnimation = 105, kStaticIcon = 106, kBitmap = 107, kGraph = 109, kDrawPad = 118, kProgressBar = 120,
    kIndexedIcon = 121, kDecimalIcon = 122, kVirtualKey = 123, kTimer = 124, kBitIcon = 125, kQrCode = 126,
    kTachometer = 127, kTpkSlider = 128, kTpkRing = 129, kTpkRepeat = 130, kTpkToggle = 131, kTpkDrag = 132,
    kTpkSlider2 = 133, kTpkRing2 = 134, kRtcTachometer = 135, kChineseSwitch = 136,
};

} // namespace

uint16_t CPageRecordBuilder::pressedIcon(const CPageElement& e, uint16_t otherwise)
{
    // This needs the raw press type, not the result of visualEffect, which folds 3 into 2 and
    // would hide the case that has to generate an icon.
    const int effect = lowByte(e.m_uPressType);
    if (effect == 2)
        return uint16_t(IconIdFromName(e.m_strIcon));
    if (effect == 3)
        return m_pPressIcons ? uint16_t(m_pPressIcons->MakePressIcon(e, e.m_strIcon)) : 0xFFFF;
    // Callers choose what stands for no icon: the touch key passes 0xFFFF, the repeat and toggle
    // controls pass 0.
    return otherwise;
}

void CPageRecordBuilder::putKeyExtensions(QByteArray& r, int at, const CPageElement& e) const
{
    // On other models the two bytes stay as NewRecord made them.
    if (!theApp.m_projectManager.IsExtendedAttrModel())
        return;
    // Only heights 1 and 2 have a code, 0x80 and 0x81; any other value is written as 0. For the
    // width it only matters whether it is zero.
    Put8(r, at, e.m_DotHeight == 1 ? 0x80 : e.m_DotHeight == 2 ? 0x81 : 0);
    Put8(r, at + 1, e.m_DotWidth != 0 ? 1 : 0);
}

// Besides building the record, this compares the key with the touch keys recorded before it, and
// so it changes m_touchRects and cannot be const. The virtual key's builder takes no part in that
// check.
QByteArray CPageRecordBuilder::BuildTouchKeyRecord(const CPageElement& e, int pipIndex)
{
    QByteArray r = NewRecord(PRT_TOUCH_KEY, 144, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put32(r, 28, vp(e.m_strAddress));
    Put64(r, 32, uint64_t(e.m_i64MaxValue));
    Put64(r, 40, uint64_t(e.m_i64MinValue));
    Put8(r, 48, visualEffect(e.m_uPressType));
    Put8(r, 49, lowByte(e.m_nReturnFlag));
    Put16(r, 50, pressedIcon(e, 0xFFFF));
    Put8(r, 52, actionCode(e.m_strCallKey));
    PutText(r, 53, 59, e.m_strTitle);
    Put16(r, 114, 0xFFFF);
    Put8(r, 116, uint8_t(e.GetNumberDataType()));
    Put16(r, 118, rgb(e.m_ColorA));
    Put16(r, 120, pageRef(e.m_strTarget));
    // For a clock pop-up the value is held to at most 14, in the record only: 20 is written as 14,
    // and the element keeps its own value.
    int value = e.m_uValue;
    if (e.m_strCallKey == QLatin1String("PIP RTC"))
        value = std::min(value, 14);
    Put16(r, 122, uint16_t(value));
    // A key that opens no pop-up gets 0xFFFF. Otherwise this index has to match the one in the
    // title and window records that addKeyRecords puts after the key.
    Put16(r, 124, e.m_bPIPAlive ? uint16_t(pipIndex) : 0xFFFF);
    Put32(r, 128, vp(e.m_strAddressEnableVP));
    putKeyExtensions(r, 140, e);

    const stu_TPKRect rect{e.m_elementID, int16_t(e.m_rect.left), int16_t(e.m_rect.top),
                           uint16_t(e.m_rect.right - e.m_rect.left), uint16_t(e.m_rect.bottom - e.m_rect.top)};
    // Because the key joins the list only after this loop, it is not compared with itself and each
    // overlapping pair is reported once, by the later key. An overlap gives a warning only; the
    // record is built all the same.
    for (const stu_TPKRect& other : m_touchRects) {
        if (!overlaps(rect, other))
            continue;
        const CMultilingual& texts = theApp.m_Multilingual;
        theApp.PrintOutput(QStringLiteral("%1 %2 %3 %4,%5 %6")
                               .arg(texts.Output(OutputText::WarningPage))
                               .arg(m_wPageNumber)
                               .arg(texts.Output(OutputText::TouchKey))
                               .arg(rect.id)
                               .arg(other.id)
                               .arg(texts.Output(OutputText::Overlap)));
    }
    m_touchRects.append(rect);
    return r;
}

// It holds much the same data as a touch key at other offsets, with m_strVPKAddress added. A
// change to one of the two layouts does not carry over to the other.
QByteArray CPageRecordBuilder::BuildVirtualKeyRecord(const CPageElement& e, int pipIndex) const
{
    QByteArray r = NewRecord(PRT_VIRTUAL_KEY, 144, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    Put8(r, 26, lowByte(e.m_uPressType));
    Put16(r, 28, 0xFFFF);
    Put8(r, 30, actionCode(e.m_strCallKey));
    PutText(r, 31, 59, e.m_strTitle);
    Put16(r, 92, 0xFFFF);
    Put8(r, 94, uint8_t(e.GetNumberDataType()));
    Put32(r, 96, uint32_t(e.m_uPressType));
    Put16(r, 100, pageRef(e.m_strTarget));
    Put16(r, 102, uint16_t(e.m_uValue));
    Put16(r, 104, e.m_bPIPAlive ? uint16_t(pipIndex) : 0xFFFF);
    Put16(r, 106, rgb(e.m_ColorA));
    Put32(r, 108, vp(e.m_strVPKAddress));
    Put32(r, 112, vp(e.m_strAddress));
    Put64(r, 120, uint64_t(e.m_i64MaxValue));
    Put64(r, 128, uint64_t(e.m_i64MinValue));
    Put32(r, 136, vp(e.m_strAddressEnableVP));
    putKeyExtensions(r, 140, e);
    return r;
}

QByteArray CPageRecordBuilder::BuildTpkSliderRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_TPK_SLIDER, 64, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    putSliderFields(r, e);
    return r;
}

void CPageRecordBuilder::RingAngles(int minimum, int maximum, bool growing, int16_t* start, int16_t* end)
{
    // Whole degrees become tenths and are capped at 3599, so a start or sweep of 360 is stored as
    // 3599, just short of a full turn.
    int s = std::min(minimum * 10, 3599);
    const int sweep = std::min(maximum * 10, 3599);
    int f = 0;
    // A growing end may pass 3600 and is not folded back: a start of 300 with a sweep of 270 gives
    // 3000 and 5700. With both capped, the sum is at most 7198 and fits the int16_t results.
    if (growing) {
        f = s + sweep;
    } else {
        // A falling end below zero gains a turn, and the start gains one too if it is then not
        // above the end. A start of 90 with a sweep of 180 gives 900 and -900, then 2700, then a
        // start of 4500, so the difference is still 1800.
        f = s - sweep;
        if (f < 0)
            f += 3600;
        if (f >= s)
            s += 3600;
    }
    *start = int16_t(s);
    *end = int16_t(f);
}

QByteArray CPageRecordBuilder::BuildTpkRingRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_TPK_RING, 72, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    const int w = e.m_rect.right - e.m_rect.left;
    const int h = e.m_rect.bottom - e.m_rect.top;
    // A ring is placed by its centre, so these two writes must come after PutGeometry. A rectangle
    // from 100 to 301 has width 201 and centre 200.
    Put16(r, 16, uint16_t(int16_t(e.m_rect.left + w / 2)));
    Put16(r, 18, uint16_t(int16_t(e.m_rect.top + h / 2)));
    putSliderFields(r, e);
    Put16(r, 60, uint16_t(e.m_DotWidth));
    Put16(r, 62, uint16_t(e.m_DotHeight));
    int16_t start = 0;
    int16_t end = 0;
    // The direction is the same m_uPressType that putSliderFields stores at 56; any non-zero low
    // byte means growing angles.
    RingAngles(e.m_iMinValue, e.m_iMaxValue, lowByte(e.m_uPressType) != 0, &start, &end);
    Put16(r, 64, uint16_t(start));
    Put16(r, 66, uint16_t(end));
    return r;
}

QByteArray CPageRecordBuilder::BuildTpkRepeatRecord(const CPageElement& e)
{
    QByteArray r = NewRecord(PRT_TPK_REPEAT, 88, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    putControlAddresses(r, 28, e);
    putControlRange(r, 40, e);
    Put16(r, 56, uint16_t(e.m_bUnfixedChar));
    Put16(r, 58, visualEffect(e.m_uPressType));
    Put8(r, 60, lowByte(e.m_nReturnFlag));
    Put8(r, 61, lowByte(e.m_uValue));
    // pressedIcon is handed 0 here, so without a press effect that needs an icon this field reads
    // 0, where a touch key has 0xFFFF.
    Put16(r, 62, pressedIcon(e, 0));
    Put16(r, 66, uint16_t(e.m_DotWidth));
    Put16(r, 68, uint16_t(e.m_DotHeight));
    Put64(r, 72, uint64_t(e.m_i64Param1));
    Put64(r, 80, uint64_t(e.m_i64Param2));
    return r;
}

QByteArray CPageRecordBuilder::BuildTpkToggleRecord(const CPageElement& e)
{
    QByteArray r = NewRecord(PRT_TPK_TOGGLE, 52, uint16_t(e.m_elementID));
    PutGeometry(r, e);
    putControlAddresses(r, 28, e);
    Put16(r, 40, uint16_t(e.m_DotHeight));
    Put16(r, 42, visualEffect(e.m_uPressType));
    Put8(r, 44, lowByte(e.m_nReturnFlag));
    Put8(r, 45, lowByte(e.m_uValue));
    Put16(r, 46, pressedIcon(e, 0));
    Put16(r, 48, uint16_t(e.m_DotWidth));
    return r;
}

QByteArray CPageRecordBuilder::BuildTpkDragRecord(const CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_TPK_DRAG, 36, uint16_t(e.m_elementID));
    // A drag control has no rectangle in its record, so PutGeometry is left out and the fields
    // start at 16.
    Put16(r, 16, 1);
    Put32(r, 20, vp(e.m_strAddressEnableVP));
    Put16(r, 28, pageRef(e.m_strTarget));
    // In this control m_strTitle names a second page, not a caption, and takes the same path as
    // m_strTarget.
    Put16(r, 30, pageRef(e.m_strTitle));
    Put16(r, 32, uint16_t(e.m_DotWidth));
    Put8(r, 34, lowByte(e.m_uValue));
    return r;
}

QByteArray CPageRecordBuilder::BuildTpkRing2Record(CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_TPK_RING2, 80, uint16_t(e.m_elementID));
    // Whatever the element held is replaced, which is why the parameter is not const. The record
    // then gets 1000 / 10 = 100 at offset 48.
    e.m_i64Param3 = 1000;
    Put16(r, 16, 1);
    putControlAddresses(r, 20, e);
    putControlRange(r, 32, e);
    Put64(r, 48, uint64_t(e.m_i64Param3 / 10));
    Put64(r, 56, uint64_t(e.m_i64Param1));
    Put64(r, 64, uint64_t(e.m_i64Param2));
    Put8(r, 72, lowByte(e.m_uValue));
    return r;
}

QByteArray CPageRecordBuilder::BuildTpkSlider2Record(CPageElement& e) const
{
    QByteArray r = NewRecord(PRT_TPK_SLIDER2, 88, uint16_t(e.m_elementID));
    // The same fixed 1000 as in BuildTpkRing2Record, but stored undivided at 56.
    e.m_i64Param3 = 1000;
    Put16(r, 16, 1);
    putControlAddresses(r, 20, e);
    putControlRange(r, 32, e);
    Put32(r, 48, uint32_t(int32_t(e.m_bUnfixedChar)));
    Put64(r, 56, uint64_t(e.m_i64Param3));
    Put64(r, 64, uint64_t(e.m_i64Param1));
    Put8(r, 80, lowByte(e.m_uValue));
    return r;
}

// Returns the keyboard's index, or -1 if the action is not one of the four names, compared
// exactly. The first use of a keyboard also settles its page and picture number, so calling this
// changes the project.
int CPageRecordBuilder::MarkBuiltInKeyboard(const QString& callKey)
{
    // The position in this list is the index into m_keyboards, so the order must agree with the
    // kKeyboard constants used below.
    static const char* const kNames[kKeyboardCount] = {"Keyboard Number(PIP)", "Keyboard English(PIP)",
                                                       "Keyboard Password(PIP)", "Keyboard RTC(PIP)"};
    int index = -1;
    for (int i = 0; i < kKeyboardCount; ++i)
        if (callKey == QLatin1String(kNames[i]))
            index = i;
    if (index < 0)
        return -1;
    CProjectManager& project = theApp.m_projectManager;
    auto& keyboards = project.m_keyboards;
    BuiltInKeyboard& keyboard = keyboards[size_t(index)];
    // A later key for the same keyboard stops here. Going on would give the keyboard new numbers
    // while earlier records already carry the old ones.
    if (keyboard.bUsed)
        return index;
    keyboard.bUsed = 1;
    // The number, password and clock keyboards share one page and picture.
    std::vector<int> partners;
    // The English keyboard has no partners and always goes on to numbers of its own.
    if (index == kKeyboardNumber)
        partners = {kKeyboardPassword, kKeyboardRtc};
    else if (index == kKeyboardPassword)
        partners = {kKeyboardNumber, kKeyboardRtc};
    else if (index == kKeyboardRtc)
        partners = {kKeyboardNumber, kKeyboardPassword};
    // The first partner already in use lends both its numbers. If the number keyboard got page 40,
    // the clock keyboard used later takes 40 too.
    for (const int other : partners) {
        if (keyboards[size_t(other)].bUsed) {
            keyboard.wPageId = keyboards[size_t(other)].wPageId;
            keyboard.wPictureId = keyboards[size_t(other)].wPictureId;
            return index;
        }
    }
    keyboard.wPageId = uint16_t(project.m_pageTable.PeekNextPageId());
    keyboard.wPictureId = uint16_t(project.m_bkgImageTable.PeekNextId());
    return index;
}

// Three placements meet here: where the window pops up, its size, and where its area lies on the
// page named at 32. The record carries the pop-up's index in place of an element ID.
QByteArray CPageRecordBuilder::BuildPopupWindowRecord(const CPageElement& w, int pipIndex) const
{
    QByteArray r = NewRecord(PRT_POPUP_WINDOW, 36, uint16_t(pipIndex));
    Put16(r, 16, uint16_t(w.m_iMaxValue)); // X pop position
    Put16(r, 18, uint16_t(w.m_iMinValue)); // Y pop position
    Put16(r, 20, uint16_t(w.m_rect.right - w.m_rect.left));
    Put16(r, 22, uint16_t(w.m_rect.bottom - w.m_rect.top));
    Put16(r, 24, 1);
    Put16(r, 28, uint16_t(int16_t(w.m_rect.left)));
    Put16(r, 30, uint16_t(int16_t(w.m_rect.top)));
    Put16(r, 32, pageRef(w.m_strTarget));
    return r;
}

namespace {

// The mask character, font and alignment code of a pop-up's input line.
void putTitleHead(QByteArray& r, const CPageElement& t)
{
    // The alignment is the bare code, without the bit 7 that a text field's alignment byte may
    // carry.
    Put8(r, 32, maskCharacter(t));
    Put8(r, 33, fontOf(t));
    Put8(r, 34, uint8_t(CPageElement::AlignmentCode(t.m_strAlign)));
}

// A title's five text addresses, all unset.
void putNoTextAddresses(QByteArray& r, int at)
{
    for (int i = 0; i < 5; ++i)
        Put32(r, at + 4 * i, 0xFFFFFFFF);
}

} // namespace

QByteArray CPageRecordBuilder::BuildTextTitleRecord(const CPageElement& t, int pipIndex, bool builtIn) const
{
    QByteArray r = NewRecord(PRT_PIP_TEXT_TITLE, 68, uint16_t(pipIndex));
    PutGeometry(r, t);
    int width = t.m_rect.right - t.m_rect.left;
    // A built-in keyboard's input line starts 2 to the right of its rectangle, and its width
    // shrinks by an amount that depends on the alignment. A line from 10 to 210 aligned left
    // becomes x 12 and width 191, aligned right x 12 and width 196; any other alignment keeps 200.
    if (builtIn) {
        Put16(r, 16, uint16_t(int16_t(t.m_rect.left + 2)));
        if (t.m_strAlign == QLatin1String("Left"))
            width -= 9;
        else if (t.m_strAlign == QLatin1String("Right"))
            width -= 4;
    }
    Put16(r, 20, uint16_t(width));
    putTitleHead(r, t);
    Put8(r, 35, 0x7F);
    putTextColours(r, 38, t);
    putNoTextAddresses(r, 48);
    return r;
}

QByteArray CPageRecordBuilder::BuildRtcTitleRecord(const CPageElement& t, int pipIndex, bool builtIn) const
{
    QByteArray r = NewRecord(PRT_PIP_RTC_TITLE, 68, uint16_t(pipIndex));
    PutGeometry(r, t);
    // The line moves by 2 as in the text title, but its width is left alone.
    if (builtIn)
        Put16(r, 16, uint16_t(int16_t(t.m_rect.left + 2)));
    Put8(r, 33, fontOf(t));
    putTextColours(r, 38, t);
    putNoTextAddresses(r, 48);
    return r;
}

QByteArray CPageRecordBuilder::BuildNumberTitleRecord(const CPageElement& t, int pipIndex, bool builtIn) const
{
    QByteArray r = NewRecord(PRT_PIP_NUMBER_TITLE, 88, uint16_t(pipIndex));
    PutGeometry(r, t);
    // Here the left edge stays and the width loses 2, unlike the text title. The write has to
    // follow PutGeometry.
    if (builtIn)
        Put16(r, 20, uint16_t(t.m_rect.right - t.m_rect.left - 2));
    Put32(r, 28, vp(t.m_strAddress));
    putTitleHead(r, t);
    putNumberPattern(r, 35, t);
    Put8(r, 43, uint8_t(t.GetVpWidth()));
    putTextColours(r, 46, t);
    putNoTextAddresses(r, 64);
    return r;
}

QByteArray CPageRecordBuilder::BuildChineseKeyboardRecord(const CPageElement& t, const CPageElement& tip,
                                                          int pipIndex) const
{
    QByteArray r = NewRecord(PRT_PIP_CHINESE_KEYBOARD, 44, uint16_t(pipIndex));
    // Two rectangles go in one after the other, eight bytes each: the input line at 16 and the tip
    // at 24. That takes the place of PutGeometry, which handles a single element.
    const auto putRect = [&r](int at, const CRect& rect) {
        Put16(r, at, uint16_t(int16_t(rect.left)));
        Put16(r, at + 2, uint16_t(int16_t(rect.top)));
        Put16(r, at + 4, uint16_t(rect.right - rect.left));
        Put16(r, at + 6, uint16_t(rect.bottom - rect.top));
    };
    putRect(16, t.m_rect);
    putRect(24, tip.m_rect);
    Put8(r, 32, fontOf(t));
    uint8_t align = uint8_t(CPageElement::AlignmentCode(t.m_strAlign) & 0x7F);
    // Only unfixed characters set bit 7 here; the character spacing, which the page's text fields
    // also consult, plays no part.
    if (t.m_bUnfixedChar == -1)
        align |= 0x80;
    Put8(r, 33, align);
    Put8(r, 34, lowByte(tip.m_DotWidth));
    putTextColours(r, 36, t);
    return r;
}

QByteArray CPageRecordBuilder::keyRecord(const CPageElement& key, int pipIndex)
{
    // addKeyRecords accepts touch keys and virtual keys only, so everything that is not a touch
    // key is taken for a virtual one.
    return key.m_elementType == kTouchKey ? BuildTouchKeyRecord(key, pipIndex) : BuildVirtualKeyRecord(key, pipIndex);
}

void CPageRecordBuilder::addKeyRecords(CPageElement& key)
{
    // This has to look at the action before anything else, since addBuiltInKeyboardRecords
    // overwrites m_strCallKey.
    const int keyboard = MarkBuiltInKeyboard(key.m_strCallKey);
    const int page = m_wPageNumber;
    // The pop-ups of a page are numbered in the order they are built. Pages beyond the counters
    // use index 0, and their count is not kept.
    const int index = page < kPageCounters ? (*m_pipCount)[size_t(page)] : 0;
    if (keyboard >= 0) {
        addBuiltInKeyboardRecords(key, keyboard, index);
        return;
    }
    // The key, its title and its window are added in this order and share one index, which the
    // counter passes only at the end.
    AddRecord(keyRecord(key, index));
    if (!key.m_bPIPAlive)
        return;
    // The action decides how the title is compiled. With no title, or an action not listed here,
    // the title record is left out and the window is still added.
    const CPageElement* title = key.PipTitle();
    const CPageElement* tip = key.PipTip();
    if (title && key.m_strCallKey == QLatin1String("PIP Keyboard"))
        AddRecord(BuildTextTitleRecord(*title, index, false));
    else if (title && key.m_strCallKey == QLatin1String("PIP RTC"))
        AddRecord(BuildRtcTitleRecord(*title, index, false));
    else if (title && key.m_strCallKey == QLatin1String("PIP Number Keyboard"))
        AddRecord(BuildNumberTitleRecord(*title, index, false));
    else if (title && tip && key.m_strCallKey == QLatin1String("PIP Chinese Keyboard"))
        AddRecord(BuildChineseKeyboardRecord(*title, *tip, index));
    if (const CPageElement* window = key.PipWindow())
        AddRecord(BuildPopupWindowRecord(*window, index));
    // A pop-up missing a part still takes its index.
    if (page < kPageCounters)
        ++(*m_pipCount)[size_t(page)];
}

void CPageRecordBuilder::addBuiltInKeyboardRecords(CPageElement& key, int keyboard, int pipIndex)
{
    const BuiltInKeyboard& board = theApp.m_projectManager.m_keyboards[size_t(keyboard)];
    const bool english = keyboard == kKeyboardEnglish;
    // The key becomes a pop-up key for the keyboard, with a title (the
    // input line) and a window of its own.
    key.m_bPIPAlive = 1;
    // The password and clock keyboards also become number keyboards here; what sets them apart
    // from now on is the kind of title record chosen below.
    key.m_strCallKey = english ? QStringLiteral("PIP Keyboard") : QStringLiteral("PIP Number Keyboard");
    std::unique_ptr<CPageElement> title = key.MakeDefaultChild(113);
    std::unique_ptr<CPageElement> window = key.MakeDefaultChild(114);
    // The key is compiled after both changes above, so its record carries the new action and the
    // pop-up index instead of 0xFFFF.
    AddRecord(keyRecord(key, pipIndex));
    if (!title || !window)
        return;
    // The places come from the project's keyboard table. BuildPopupWindowRecord reads m_iMaxValue
    // and m_iMinValue as the pop-up position, which is why they receive nSrcX and nSrcY.
    title->m_rect = board.rcText;
    window->m_rect = board.rcKeyboard;
    window->m_iMaxValue = board.nSrcX;
    window->m_iMinValue = board.nSrcY;

    title->m_strFont = key.m_strFont;
    CFontLibrary& fonts = theApp.m_fontLibrary;
    // A system font of that name wins over a module font. If neither is found, the input line
    // keeps the full height of rcText.
    const __Font_Library_Info* font = fonts.FindSystemFontByName(key.m_strFont);
    if (!font)
        font = fonts.FindModuleFontByName(key.m_strFont);
    if (font) {
        // The input line is narrowed to the font's cell, centred.
        const int d = (title->m_rect.bottom - title->m_rect.top) - font->height;
        title->m_rect.top += d / 2;
        title->m_rect.bottom -= d / 2;
    }
    // The digit pattern matters for the number title, which BuildNumberTitleRecord compiles
    // through putNumberPattern.
    if (!english) {
        title->m_strNumberInteger = key.m_strNumberInteger;
        title->m_strNumberDecimal = key.m_strNumberDecimal;
    }
    // The alignment also steers the width: BuildTextTitleRecord takes 9 off a left-aligned line
    // and 4 off a right-aligned one.
    title->m_strAlign = english ? QStringLiteral("Left") : QStringLiteral("Right");
    title->m_bTransBkg = -1;
    title->m_FontColor = key.m_FontColor;
    title->m_strMask = key.m_strMask;
    // The password keyboard shares its page with the number keyboard, yet its input line is
    // compiled as text, like the English one.
    if (keyboard == kKeyboardEnglish || keyboard == kKeyboardPassword)
        AddRecord(BuildTextTitleRecord(*title, pipIndex, true));
    else if (keyboard == kKeyboardNumber)
        AddRecord(BuildNumberTitleRecord(*title, pipIndex, true));
    else
        AddRecord(BuildRtcTitleRecord(*title, pipIndex, true));
    QByteArray windowRecord = BuildPopupWindowRecord(*window, pipIndex);
    // This replaces the page that BuildPopupWindowRecord took from the window's own target,
    // because the keyboard's page is known by the number MarkBuiltInKeyboard gave it.
    Put16(windowRecord, 32, board.wPageId);
    AddRecord(windowRecord);
    if (m_wPageNumber < kPageCounters)
        ++(*m_pipCount)[m_wPageNumber];
}

void CPageRecordBuilder::addToggleRecords(CPageElement& e)
{
    // Kept because the icon record below uses m_nReturnFlag as the look of its icon, while the
    // toggle record needs the control's real return flag.
    const int returnFlag = e.m_nReturnFlag;
    if (e.m_elementType == kChineseSwitch) {
        // The switch ignores any address on the element: both of its records use this fixed one,
        // with bit 0.
        e.m_strAddress = QStringLiteral("0xFFFF40");
        e.m_nReturnFlag = 0;
        e.m_wVPMode = 0;
    } else {
        // The press type becomes the look that bitIconNumber expects: 2 shows the project's icon,
        // 3 a generated pressed icon. Other types leave m_nReturnFlag as it was.
        if (e.m_uPressType == 2)
            e.m_nReturnFlag = 0;
        else if (e.m_uPressType == 3)
            e.m_nReturnFlag = 1;
        // m_DotWidth is the number of the bit being toggled. The icon record turns it into a mask,
        // so 3 gives 0x08, and the toggle record stores the number itself.
        e.m_wVPMode = uint16_t(e.m_DotWidth);
    }
    // Cleared because BuildBitIconRecord takes the name of its other icon from m_strTitle.
    e.m_strTitle.clear();
    AddRecord(BuildBitIconRecord(e));
    // The icon record now shows the pressed look, so the toggle record gets visual effect 0 and no
    // pressed icon. This must wait until the icon record is built, since that still needs
    // m_strIcon.
    e.m_uPressType = 0;
    e.m_strIcon.clear();
    // The switch works on bit 0 and keeps the return flag of 0 set above; a plain toggle gets its
    // own flag back.
    if (e.m_elementType == kChineseSwitch)
        e.m_DotWidth = 0;
    else
        e.m_nReturnFlag = returnFlag;
    AddRecord(BuildTpkToggleRecord(e));
}

int CPageRecordBuilder::BuildElementRecords(const CPageElement* element)
{
    // 0 means only that there was no element. An unknown kind or a tachometer mode above 4 adds no
    // record and still returns 1.
    if (!element)
        return 0;
    // The records are built from a copy: some builders change what they
    // compile, and nothing of that may reach the page.
    const std::unique_ptr<CPageElement> copy = element->Clone();
    CPageElement& e = *copy;
    // The checks look at the page's element, not at the copy that the builders change. As a named
    // object, this one lives until the function returns and so spans the whole dispatch.
    const CompiledVpCheck check(*element, m_wPageNumber);
    WarnOfIconsOutsideTheirSource(*element, m_wPageNumber);
    switch (e.m_elementType) {
    case kTouchKey:
    case kVirtualKey: addKeyRecords(e); break;
    case kStringVariable: AddRecord(BuildStringVariableRecord(e)); break;
    case kStaticString: AddRecord(BuildStaticStringRecord(e)); break;
    case kNumberVariable: AddRecord(BuildNumberVariableRecord(e)); break;
    case kRtc: AddRecord(BuildRtcRecord(e)); break;
    case kAnimation: AddRecord(BuildAnimationRecord(e)); break;
    case kStaticIcon: AddRecord(BuildStaticIconRecord(e)); break;
    case kBitmap: AddRecord(BuildBitmapRecord(e)); break;
    case kGraph: AddRecord(BuildGraphRecord(e)); break;
    case kDrawPad: AddRecord(BuildDrawPadRecord(e)); break;
    case kProgressBar: AddRecord(BuildProgressBarRecord(e)); break;
    case kIndexedIcon: AddRecord(BuildIndexedIconRecord(e)); break;
    case kDecimalIcon: AddRecord(BuildDecimalIconRecord(e)); break;
    case kTimer: AddRecord(BuildTimerRecord(e)); break;
    case kBitIcon: AddRecord(BuildBitIconRecord(e)); break;
    case kQrCode: AddRecord(BuildQrCodeRecord(e)); break;
    case kTachometer:
        // Mode 4 is compiled into an indexed icon with generated frames, modes 0 to 3 into a
        // tachometer record whose layout follows the mode.
        if (e.m_wVPMode == 4)
            AddRecord(BuildNeedleFrameRecord(e));
        else if (e.m_wVPMode <= 3)
            AddRecord(BuildTachometerRecord(e));
        break;
    case kTpkSlider: AddRecord(BuildTpkSliderRecord(e)); break;
    case kTpkRing: AddRecord(BuildTpkRingRecord(e)); break;
    case kTpkRepeat: AddRecord(BuildTpkRepeatRecord(e)); break;
    case kTpkDrag: AddRecord(BuildTpkDragRecord(e)); break;
    case kTpkSlider2: AddRecord(BuildTpkSlider2Record(e)); break;
    case kTpkRing2: AddRecord(BuildTpkRing2Record(e)); break;
    case kTpkToggle:
    case kChineseSwitch: addToggleRecords(e); break;
    case kRtcTachometer: AddRecord(BuildRtcTachometerRecord(e)); break;
    default: break;
    }
    return 1;
}
