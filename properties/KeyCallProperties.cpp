// The key calls of Touch Keys and Virtual Keys: the translation between the
// shown call texts and the stored keys, the class of an action code, the
// key-call rows of the two key grids, and the clamp of Min and Max to the
// range of the key's VP.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "project/VpAddressForms.h"
#include "properties/CPropertiesWnd.h"
#include "properties/KeyCallGroups.h"
#include "properties/PaneTexts.h"
#include "properties/VpOptionCache.h"

#include <limits>

using namespace panetext;

namespace {
// The 52 key-call options in the order they are compared: the stored key
// (the English text) and the slot of its shown text in the keyboard area
// (0: the property grid's "None").
struct CallOption {
    const char* key;
    int slot;
};
// The slot is no array index: "Keyboard Password(PIP)" is the entry at index 8 but has slot 18. A
// new option therefore needs its own slot number and, as the bound is fixed, a larger array size.
constexpr CallOption kCallOptions[52] = {
    {"None", 0},
    {"PIP Menu", 1},
    {"PIP Keyboard", 2},
    {"PIP Number Keyboard", 3},
    {"PIP RTC", 4},
    {"PIP Chinese Keyboard", 5},
    {"Keyboard Number", 6},
    {"Keyboard Number(PIP)", 7},
    {"Keyboard Password(PIP)", 18},
    {"Keyboard RTC(PIP)", 19},
    {"Keyboard Password", 8},
    {"Keyboard English", 9},
    {"Keyboard Chinese", 11},
    {"Keyboard English(PIP)", 10},
    {"Adjust Backlight", 12},
    {"Adjust RTC", 13},
    {"Slider Single", 14},
    {"Slider Dual", 15},
    {"Listing", 16},
    {"Listing with slider button", 17},
    {"VP := Value", 20},
    {"VP := VP + Value", 21},
    {"VP := VP - Value", 22},
    {"VP := VP * Value", 23},
    {"VP := VP / Value", 24},
    {"*VP := *VP XOR Value", 25},
    {"VP := VP + Value, Loop", 26},
    {"VP := VP - Value, Loop", 27},
    {"Byte0(VP) := Byte0(Value)", 28},
    {"Byte1(VP) := Byte0(Value)", 29},
    {"Byte2(VP) := Byte0(Value)", 30},
    {"Byte3(VP) := Byte0(Value)", 31},
    {"bit0(VP) := LSB(Value)", 32},
    {"bit1(VP) := LSB(Value)", 33},
    {"bit2(VP) := LSB(Value)", 34},
    {"bit3(VP) := LSB(Value)", 35},
    {"bit4(VP) := LSB(Value)", 36},
    {"bit5(VP) := LSB(Value)", 37},
    {"bit6(VP) := LSB(Value)", 38},
    {"bit7(VP) := LSB(Value)", 39},
    {"bitn(VP) := LSB(Value)", 40},
    {"BUFF := VP", 41},
    {"VP := BUFF", 42},
    {"Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", 43},
    {"VP := Concatenate(VP,Value)", 44},
    {"VP := DelLastChar(VP)", 45},
    {"*VP := Value,Enter", 46},
    {"CapLock", 47},
    {"Move Cursor Left", 48},
    {"Move Cursor Right", 49},
    {"Esc", 50},
    {"Enter", 51},
};

// Slot 0 never reaches Keyboard(); "None" takes the text the whole grid uses, so the two
// directions of the translation agree on it.
const QString& shownText(const CallOption& o) { return o.slot == 0 ? NoneText() : Keyboard(o.slot); }

// Matches the whole key. Both loads below ask this for code 12, so the Content cells and the
// "Attributes" rows treat the same calls as PIP calls with a VP list.
bool isPipListKey(const QString& key)
{
    static const char* const keys[] = {"PIP Menu",          "PIP Keyboard",         "PIP Number Keyboard",
                                       "PIP Chinese Keyboard", "Keyboard Number(PIP)", "Keyboard English(PIP)"};
    for (const char* k : keys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// Both ends belong to the range, so inRange(132, 129, 132) is true.
bool inRange(int code, int low, int high) { return code >= low && code <= high; }

// Accepts null, which lets the loads pass GetSubItem() results straight in without checking that
// the row exists.
void setText(CMFCPropertyGridProperty* p, const QString& text)
{
    if (p)
        p->SetValue(text);
}

// The false passed to Show() leaves the layout as it is, so many rows can be switched in a row;
// LoadKeyAttributes folds and unfolds the group once at its end instead.
void showRow(CMFCPropertyGridProperty* p, bool show = true)
{
    if (p)
        p->Show(show, false);
}

// The two rows of the bit-n operation: those the grid was built with, or,
// for a group built without them, two added now, once.
std::pair<CMFCPropertyGridProperty*, CMFCPropertyGridProperty*> bitRows(CMFCPropertyGridProperty* attributes)
{
    // The count doubles as the next free position. With 9 rows the first test adds the bit row at
    // position 9, the count becomes 10, and the second test adds the value row at position 10.
    // With 11 rows neither test holds, so repeated loads add nothing.
    if (attributes->GetSubItemsCount() == kBitPositionRow) {
        auto* bit = new CMFCPropertyGridProperty(Grid(BitPosition), QVariant(0), QStringLiteral("Bit Position"));
        bit->SetKey(kAttrBitPosition);
        bit->Show(false, false);
        attributes->AddSubItem(bit);
    }
    if (attributes->GetSubItemsCount() == kBitValueRow) {
        auto* value = new CMFCPropertyGridProperty(Grid(BitValue), QVariant(0), QStringLiteral("Value"));
        // The row stands for a single bit, so the spin range ends at 1.
        value->EnableSpinControl(true, 0, 1);
        value->SetKey(kAttrBitValue);
        value->Show(false, false);
        attributes->AddSubItem(value);
    }
    return {attributes->GetSubItem(kBitPositionRow), attributes->GetSubItem(kBitValueRow)};
}
} // namespace

// The text must be in the language in force, because shownText() is compared as a whole. The first
// equal entry wins, and a text that matches no entry becomes the key "None".
QString CPropertiesWnd::GetCallKeyFromText(const QString& text)
{
    for (const CallOption& o : kCallOptions)
        if (text == shownText(o))
            return QString::fromLatin1(o.key);
    return QStringLiteral("None");
}

// The reverse lookup works on the stored English key, so it does not depend on the language. An
// unknown key is shown as "None" and is left as it is in the element.
QString CPropertiesWnd::GetCallTextFromKey(const QString& key)
{
    for (const CallOption& o : kCallOptions)
        if (key == QLatin1String(o.key))
            return shownText(o);
    return NoneText();
}

// The ranges do not overlap, so the order of the tests is free. Between them the VP and key calls
// fill 128 to 159 without a gap: 132 is a VP call, 133 and 134 are key calls, 135 is a VP call
// again. Codes such as 0 or 160 give KEY_CALL_NONE.
int CPropertiesWnd::GetCallGroup(int code)
{
    if (inRange(code, 1, 13))
        return KEY_CALL_KEYBOARD;
    if (inRange(code, 128, 132) || code == 135 || code == 136 || inRange(code, 141, 153) || inRange(code, 157, 159))
        return KEY_CALL_VP;
    if (code == 133 || code == 134 || inRange(code, 137, 140) || inRange(code, 154, 156))
        return KEY_CALL_KEY;
    return KEY_CALL_NONE;
}

// Loads the three call rows first, then the Content cells, then the attributes. The last step
// works on the same VP, "Compile As" and "Data type" cells as the one before, so what it sets
// there is what stays.
void CPropertiesWnd::LoadKeyCallProperties(CMFCPropertyGridProperty* call, CMFCPropertyGridProperty* content,
                                           CPageElement* element, int code, int group, int isSigned, int refill)
{
    if (!call || !content || !element)
        return;
    const QString shown = GetCallTextFromKey(element->m_strCallKey);
    // Sub-items 0, 3 and 4 are the keyboard, operation and key rows. At most one shows the call
    // and the others are reset to "None", so a text from the key selected before cannot remain.
    // With KEY_CALL_NONE all three show "None".
    setText(call->GetSubItem(0), group == KEY_CALL_KEYBOARD ? shown : NoneText());
    setText(call->GetSubItem(3), group == KEY_CALL_VP ? shown : NoneText());
    setText(call->GetSubItem(4), group == KEY_CALL_KEY ? shown : NoneText());
    const int kind = element->m_elementType;
    // Only these two kinds have a grid with the Content group at position 4. The group passed in
    // serves when the grid has no property there.
    if (kind == 100 || kind == 123) {
        CMFCPropertyGridCtrl& grid = kind == 100 ? m_wndPropListTouchKey : m_wndPropListVirtualKey;
        LoadKeyContentProperties(grid.GetProperty(4) ? grid.GetProperty(4) : content, kind, element, code, refill);
    }
    // The first four characters of the address name its VP area, such as "0x02". The width found
    // from them counts only when the element has no compile width of its own.
    LoadKeyAttributes(content->GetSubItem(3), code, element, isSigned, GetVpWidthOfArea(element->m_strAddress.left(4)));
}

void CPropertiesWnd::LoadKeyContentProperties(CMFCPropertyGridProperty* content, int kind, CPageElement* element,
                                              int code, int refill)
{
    if (!content || !element || (kind != 100 && kind != 123))
        return;
    const QString& key = element->m_strCallKey;
    // Offered lists (string, 32, 64, 16), VP Address, Compile As and Data
    // type enabled.
    bool s = false, n = false, vp = false, compile = false, type = false;
    // Code 12 stands for several calls, so the stored key has to decide here; for the other codes
    // the number alone is enough.
    if (code == 12 && isPipListKey(key)) {
        s = n = vp = compile = type = true;
    } else if (code == 12 && key == QLatin1String("Keyboard Password(PIP)")) {
        s = vp = true;
    } else if (code == 128) {
        s = n = vp = compile = type = true;
    } else if (code == 154) {
        s = n = vp = type = true;
    } else if (code == 135 || code == 136) {
        s = n = vp = true;
    } else if (inRange(code, 129, 132) || code == 153 || code == 157 || code == 158) {
        n = vp = compile = type = true;
    } else if (code == 1 || code == 5 || code == 6 || inRange(code, 141, 152) || code == 159) {
        n = vp = type = true;
    } else if (code == 2 || inRange(code, 7, 9) || code == 11 || code == 133 || code == 134) {
        // These calls offer string VPs only. A code that matches no branch, such as 3 or 137,
        // leaves all flags false: a refilled list then holds just "None" and the VP cell is
        // disabled.
        s = vp = true;
    }
    CProjectManager& project = theApp.m_projectManager;
    CMFCPropertyGridProperty* address = content->GetSubItem(0);
    if (address) {
        // The list is rebuilt only on request, while the shown value and the enabled state are set
        // on each load. For code 5 a refill gives "None" followed by the 32-, 64- and 16-bit VPs,
        // without strings.
        if (refill) {
            address->RemoveAllOptions();
            address->AddOption(NoneText());
            const auto add = [address](const QList<CAddress*>& list) { vpoptions::AddVps(address, list); };
            if (s)
                add(project.GetVpStringList());
            if (n) {
                add(project.GetVpN32List());
                add(project.GetVpN64List());
                add(project.GetVpN16List());
            }
        }
        address->SetValue(CPropertiesWnd::ShownVpText(element->m_strAddress));
        address->Enable(vp);
    }
    if (CMFCPropertyGridProperty* compileAs = content->GetSubItem(1)) {
        if (compile) {
            switch (element->m_wVPMode) {
            case 16: compileAs->SetValue(QStringLiteral("N16")); break;
            case 32: compileAs->SetValue(QStringLiteral("N32")); break;
            case 64: compileAs->SetValue(QStringLiteral("N64")); break;
            case 128: compileAs->SetValue(QStringLiteral("STR")); break;
            default: compileAs->SetValue(Grid(Auto)); break;
            }
            compileAs->Enable(true);
        } else {
            // Only the cell goes back to "Auto" here; the element's stored width is cleared later,
            // in LoadKeyAttributes.
            compileAs->SetValue(Grid(Auto));
            compileAs->Enable(false);
        }
    }
    if (CMFCPropertyGridProperty* dataType = content->GetSubItem(2)) {
        // A stored format other than these three leaves the cell's text alone at this point.
        // LoadKeyAttributes sets the cell again afterwards and shows such a format as "Signed".
        const QString& f = element->m_strDateFormat;
        if (f == QLatin1String("Signed"))
            dataType->SetValue(Grid(Signed));
        else if (f == QLatin1String("Unsigned"))
            dataType->SetValue(Grid(Unsigned));
        else if (f == QLatin1String("Float"))
            dataType->SetValue(Grid(Float));
        dataType->Enable(type);
    }
}

// This does more than display: it also changes the element where the call does not permit what is
// stored, namely the address, the compile width, the data type and the bit-n values. Those changes
// go through ChangeElementField.
void CPropertiesWnd::LoadKeyAttributes(CMFCPropertyGridProperty* attributes, int code, CPageElement* element,
                                       int isSigned, int width)
{
    (void)isSigned;
    if (!attributes || !element)
        return;
    CProjectManager& project = theApp.m_projectManager;
    attributes->Show(true, false);
    // The rows still carry the state of the last load, so all are hidden first and each branch
    // below has to name only the rows it wants.
    for (int i = 0; i < attributes->GetSubItemsCount(); ++i)
        showRow(attributes->GetSubItem(i), false);
    // The compile width outranks the VP's own. An element with m_wVPMode 0 on a 32-bit VP gets
    // mode 32 and counts as a number; with m_wVPMode 128 it gets the input length instead of Min
    // and Max.
    const int mode = element->m_wVPMode != 0 ? element->m_wVPMode : width;
    const bool number = mode == 16 || mode == 32 || mode == 64;
    const bool extended = project.IsExtendedAttrModel() != 0;
    const QString& key = element->m_strCallKey;
    bool minMax = false, input = false, title = false, cursor = false, compile = false, type = false,
         allowFloat = false, buffer = false, hideGroup = false;
    bool row7 = false, row8 = false;
    if (code == 1 || code == 5 || code == 6 || inRange(code, 129, 132) || inRange(code, 141, 153) || code == 157 ||
        code == 158) {
        minMax = type = title = true;
        row7 = extended;
    } else if (code == 2 || inRange(code, 7, 9) || code == 11) {
        input = title = true;
    } else if (code == 12) {
        if (isPipListKey(key)) {
            compile = true;
            minMax = type = number;
            input = mode == 128;
            // "PIP Menu" is the one listed call without "Float" and without the cursor colour.
            if (key != QLatin1String("PIP Menu"))
                allowFloat = cursor = true;
        }
        row7 = row8 = extended;
    } else if (code == 128) {
        compile = title = true;
        minMax = type = number;
        input = mode == 128;
        row7 = extended;
    } else if (code == 136) {
        minMax = type = number;
        input = mode == 128;
        row7 = extended;
    } else if (code == 133 || code == 140 || code == 154) {
        // These calls work on the buffer instead of a VP, so the address is fixed further down and
        // only the title row is shown.
        title = buffer = true;
    } else if (code == 134) {
        buffer = hideGroup = true;
    } else {
        // Code 159 lands here too and hides the group; the bit-n block below shows it again once
        // its two rows are there.
        hideGroup = true;
    }
    if (hideGroup)
        attributes->Show(false, false);
    showRow(attributes->GetSubItem(7), row7);
    showRow(attributes->GetSubItem(8), row8);

    if (code == 159) {
        const QString area = element->m_strAddress.left(4);
        // The highest bit follows from the VP's area: 31 for "0x02", 63 for "0x03" and 15 for the
        // rest.
        const int top = area == QLatin1String("0x02") ? 31 : area == QLatin1String("0x03") ? 63 : 15;
        const auto [bit, value] = bitRows(attributes);
        if (bit && value) {
            bit->EnableSpinControl(true, 0, top);
            if (key == QLatin1String("bitn(VP) := LSB(Value)")) {
                // A bit number left from a wider VP is put back to 0. Bit 40 is valid with "0x03",
                // but after a move to "0x02", where the top is 31, the element stores 0.
                if (element->m_uValue > top || element->m_uValue < 0)
                    ChangeElementField(element, element->m_uValue, 0);
                bit->SetValue(element->m_uValue);
                bool ok = false;
                // For this call the title string holds the bit's value. Text such as "abc" or "2"
                // is replaced by "0" in the element, so afterwards it is "0" or "1". The title row
                // itself stays hidden for code 159.
                const int v = element->m_strTitle.toInt(&ok);
                if (!ok || (v != 0 && v != 1)) {
                    ChangeElementField(element, element->m_strTitle, QStringLiteral("0"));
                    value->SetValue(0);
                } else {
                    value->SetValue(v);
                }
            }
            showRow(bit);
            showRow(value);
            attributes->Show(true, false);
        }
    }
    // "Attributes" is a sub-group of Content, so its parent gives access to the VP, "Compile As"
    // and "Data type" cells at positions 0, 1 and 2.
    CMFCPropertyGridProperty* content = attributes->GetParent();
    if (minMax) {
        // Min and Max are shown in rows 0 and 1 as text made from the 64-bit fields. Rows 2 and 3
        // stay hidden for each call.
        setText(attributes->GetSubItem(0), QString::number(element->m_i64MinValue));
        setText(attributes->GetSubItem(1), QString::number(element->m_i64MaxValue));
        showRow(attributes->GetSubItem(0));
        showRow(attributes->GetSubItem(1));
    }
    if (input) {
        if (auto* p = attributes->GetSubItem(4)) {
            // m_uValue is the input length here and the bit position for code 159. The two uses
            // cannot meet, because no branch sets input for 159.
            p->SetValue(element->m_uValue);
            showRow(p);
        }
    }
    if (title) {
        setText(attributes->GetSubItem(6), element->m_strTitle);
        showRow(attributes->GetSubItem(6));
    }
    if (cursor) {
        // SetColor() exists only on the colour property, hence the cast; a row of another type is
        // left without a colour.
        if (auto* c = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(attributes->GetSubItem(5)))
            c->SetColor(element->m_ColorA);
        showRow(attributes->GetSubItem(5));
    }
    if (content) {
        CMFCPropertyGridProperty* address = content->GetSubItem(0);
        if (buffer) {
            // The element gets the buffer address in the one stored form, whichever form the cell
            // displays. The VP it had before is overwritten, so going back to a VP call does not
            // bring it back.
            ChangeElementField(element, element->m_strAddress, QStringLiteral("0x000000-BUFF"));
            setText(address, project.g_VpDisplayMode == kVpDisplayArea ? QStringLiteral("0:0x0000-BUFF")
                                                                        : QStringLiteral("0x000000-BUFF"));
            if (address)
                address->Enable(false);
        } else if (address) {
            address->Enable(true);
        }
        if (CMFCPropertyGridProperty* compileAs = content->GetSubItem(1)) {
            if (compile) {
                compileAs->Enable(true);
            } else {
                compileAs->SetValue(Grid(Auto));
                // A call without a compile width must not keep an old one: an element that stored
                // 32 under code 128 is set to 0 when it is loaded with code 129.
                ChangeElementField(element, element->m_wVPMode, uint16_t{0});
                compileAs->Enable(false);
            }
        }
        if (CMFCPropertyGridProperty* dataType = content->GetSubItem(2)) {
            if (type) {
                dataType->Enable(true);
                dataType->RemoveAllOptions();
                dataType->AddOption(Grid(Signed));
                dataType->AddOption(Grid(Unsigned));
                // The list depends on the call, so it is rebuilt each time. An element with
                // "Float" that now carries code 129 is stored as "Signed", because "Float" is no
                // longer offered.
                if (allowFloat)
                    dataType->AddOption(Grid(Float));
                else if (element->m_strDateFormat == QLatin1String("Float"))
                    ChangeElementField(element, element->m_strDateFormat, QStringLiteral("Signed"));
                // Read after the possible change above, so the cell shows the corrected format.
                const QString& f = element->m_strDateFormat;
                dataType->SetValue(f == QLatin1String("Unsigned") ? Grid(Unsigned)
                                   : f == QLatin1String("Float")  ? Grid(Float)
                                                                  : Grid(Signed));
            } else {
                ChangeElementField(element, element->m_strDateFormat, QStringLiteral("Signed"));
                dataType->SetValue(Grid(Signed));
                dataType->Enable(false);
            }
        }
    }
    // The meaning is inverted: 0 is shown as "True" and any other number as "False". Rows 7 and 8
    // get their texts even while hidden.
    setText(attributes->GetSubItem(7), element->m_DotWidth == 0 ? Grid(True) : Grid(False));
    setText(attributes->GetSubItem(8), element->m_DotHeight == 1   ? Grid(ReInput)
                                       : element->m_DotHeight == 2 ? Grid(ModifyEdit)
                                                                   : Dialog(DlgDefault));
    if (element->m_elementType == 100) {
        CMFCPropertyGridProperty* ret = m_wndPropListTouchKey.GetProperty(5);
        if (CMFCPropertyGridProperty* value = ret ? ret->GetSubItem(0) : nullptr) {
            value->RemoveAllOptions();
            value->AddOption(NoneText());
            for (int n = UpPgTpk; n <= UpDownPgTpk; ++n)
                value->AddOption(Grid(n));
            // The VP value entries must come after the page entries, because the stored flag is
            // used directly as a position in this list.
            if (code == 128)
                for (int n = UpVpValue; n <= UpDownVpValue; ++n)
                    value->AddOption(Grid(n));
            const int flag = element->m_nReturnFlag;
            // Position 0 is "None", so a flag of 1 picks the first page entry. A flag beyond the
            // end of the list, such as one for a VP value entry when the code is not 128, shows
            // "None" and stays stored.
            value->SetValue(flag >= 1 && flag <= 6 && flag < value->GetOptionCount() ? value->GetOption(flag)
                                                                                     : NoneText());
        }
    }
    // Rows were shown and hidden without a layout pass; folding and unfolding brings the group up
    // to date and leaves it open.
    attributes->Expand(false);
    attributes->Expand(true);
}

// Keeps Min and Max inside what the VP can hold. Codes 128 and 136 show Min and Max as well but
// are not limited here, and code 12 is limited for three of its calls only.
void CPropertiesWnd::ClampKeyValueRange(CMFCPropertyGridProperty* attributes, CPageElement* element, int code,
                                        int width, int isSigned)
{
    if (!attributes || !element)
        return;
    const QString& key = element->m_strCallKey;
    const bool acts = code == 1 || code == 5 || code == 6 || inRange(code, 129, 132) || inRange(code, 141, 153) ||
                      inRange(code, 157, 159) ||
                      (code == 12 && (key == QLatin1String("PIP Keyboard") ||
                                      key == QLatin1String("PIP Number Keyboard") ||
                                      key == QLatin1String("Keyboard Number(PIP)")));
    if (!acts || (width != 16 && width != 32))
        return;
    int64_t low = 0, high = 0;
    // A 16-bit VP gets the 16-bit range unless it is compiled wider. Compiled as 32 it takes the
    // next branch; with 64 or 128 no range applies and both values stay as they are.
    if (width == 16 && (element->m_wVPMode == 0 || element->m_wVPMode == 16)) {
        low = isSigned ? -32768 : 0;
        high = isSigned ? 32767 : 65535;
    } else if (width == 32 || element->m_wVPMode == 32) {
        low = isSigned ? -2147483647LL : 0;
        high = isSigned ? 2147483647LL : 4294967295LL;
    } else {
        return;
    }
    // The cells show what is stored (the signed 32-bit lower bound is
    // -2147483647).
    const QString lowText = QString::number(low);
    CMFCPropertyGridProperty* minRow = attributes->GetSubItem(0);
    CMFCPropertyGridProperty* maxRow = attributes->GetSubItem(1);
    // A value outside goes to the end of the range that belongs to its row, not to the nearest
    // one. For an unsigned 16-bit VP a Min of 70000 becomes 0, and a Max of -5 becomes 65535.
    if (element->m_i64MinValue < low || element->m_i64MinValue > high) {
        ChangeElementField(element, element->m_i64MinValue, low);
        setText(minRow, lowText);
    }
    if (element->m_i64MaxValue < low || element->m_i64MaxValue > high) {
        ChangeElementField(element, element->m_i64MaxValue, high);
        setText(maxRow, QString::number(high));
    }
    // Both values can be in range and still be crossed. Min 500 with Max 100 on an unsigned 16-bit
    // VP opens to the full range, 0 to 65535.
    if (element->m_i64MinValue > element->m_i64MaxValue) {
        ChangeElementField(element, element->m_i64MinValue, low);
        ChangeElementField(element, element->m_i64MaxValue, high);
        setText(minRow, lowText);
        setText(maxRow, QString::number(high));
    }
}
