// The key-call groups of the Touch Key and Virtual Key grids: their cells,
// the option lists that follow the project's model, and the rules of
// their edits (the call with its pop-up windows, the call's VP, value
// range, title, input length, compile width, data type, input return,
// keyboard mode and the bit-n rows).
#include "properties/KeyCallGroups.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "page/HashEscapes.h"
#include "project/CDeviceModelTable.h"
#include "project/VpAddressForms.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"

using namespace panetext;

namespace {

// The operation keys of "Call Operation" in their order, the bit-n key
// coming before the two buffer keys on the models that have it.
const char* const kOperationKeys[] = {
    "VP := Value", "VP := VP + Value", "VP := VP - Value", "VP := VP * Value", "VP := VP / Value",
    "*VP := *VP XOR Value", "VP := VP + Value, Loop", "VP := VP - Value, Loop", "Byte0(VP) := Byte0(Value)",
    "Byte1(VP) := Byte0(Value)", "Byte2(VP) := Byte0(Value)", "Byte3(VP) := Byte0(Value)", "bit0(VP) := LSB(Value)",
    "bit1(VP) := LSB(Value)", "bit2(VP) := LSB(Value)", "bit3(VP) := LSB(Value)", "bit4(VP) := LSB(Value)",
    "bit5(VP) := LSB(Value)", "bit6(VP) := LSB(Value)", "bit7(VP) := LSB(Value)"};
const char* const kBitNKey = "bitn(VP) := LSB(Value)";
const char* const kBufferKeys[] = {"BUFF := VP", "VP := BUFF"};
// Unlike the operation keys, this table holds its own "None", so its filler adds nothing in front.
const char* const kKeyKeys[] = {"None",
                                "Buf := Con(Buff,Cap/Nom(Byte0/Byte1))",
                                "VP := Concatenate(VP,Value)",
                                "VP := DelLastChar(VP)",
                                "*VP := Value,Enter",
                                "CapLock",
                                "Move Cursor Left",
                                "Move Cursor Right",
                                "Esc",
                                "Enter"};
// "Call Keyboard" at build, before the model's list replaces it.
const char* const kBuildKeyboardKeys[] = {"None",
                                          "PIP Menu",
                                          "PIP Keyboard",
                                          "PIP Number Keyboard",
                                          "PIP RTC",
                                          "PIP Chinese Keyboard",
                                          "Keyboard Number",
                                          "Keyboard Password",
                                          "Keyboard English",
                                          "Keyboard Chinese",
                                          "Adjust Backlight",
                                          "Adjust RTC",
                                          "Slider Single",
                                          "Slider Dual",
                                          "Listing",
                                          "Listing with slider button",
                                          "Project Selector"};
// The built-in (PIP) keyboards in the order of the project's records.
const char* const kPipKeyboards[] = {"Keyboard Number(PIP)", "Keyboard English(PIP)", "Keyboard Password(PIP)",
                                     "Keyboard RTC(PIP)"};

// The same callbacks serve both grids, so where their rules differ they ask the kind of the
// current set at run time. The cells themselves are varied earlier, by the variant given to
// AppendKeyCallCells.
bool isTouchKey(const CCellContext& ctx) { return ctx.set.kind == 100; }

bool isKey(const QString& key, const char* literal) { return key == QLatin1String(literal); }

// Gives 0 for number, 1 for English, 2 for password and 3 for RTC, or -1 for any other call. The
// result also indexes the project's keyboard records, so a caller must rule out -1 first, and the
// table must keep the order of those records.
int pipKeyboardIndex(const QString& key)
{
    for (int i = 0; i < 4; ++i)
        if (isKey(key, kPipKeyboards[i]))
            return i;
    return -1;
}

// The model is read at each call, so a list filled after the project's model has changed follows
// the new one.
bool bitNModel() { return CDeviceModelTable::IsBitNModel(theApp.m_projectManager.m_config.m_strDeviceModel); }

std::vector<CellOption> literalOptions(std::initializer_list<const char*> keys)
{
    std::vector<CellOption> out;
    for (const char* k : keys)
        out.push_back({k});
    return out;
}

// The array is taken by reference so that its length stays known to the loop; passed as a pointer
// it would be lost.
template <size_t N>
std::vector<CellOption> optionsOf(const char* const (&keys)[N])
{
    std::vector<CellOption> out;
    for (const char* k : keys)
        out.push_back({k});
    return out;
}

// With texts false the options are the stored English keys, with texts true their translations,
// which applyCall turns back into keys. The list is "None", the operations, the bit-n key where
// the model has it, then the buffer keys. It only adds, so an old list has to be removed
// beforehand.
void addOperationOptions(CMFCPropertyGridProperty* p, bool texts)
{
    const auto add = [p, texts](const char* key) {
        p->AddOption(texts ? CPropertiesWnd::GetCallTextFromKey(QString::fromLatin1(key)) : QString::fromLatin1(key));
    };
    add("None");
    for (const char* k : kOperationKeys)
        add(k);
    if (bitNModel())
        add(kBitNKey);
    for (const char* k : kBufferKeys)
        add(k);
}

void addKeyOptions(CMFCPropertyGridProperty* p)
{
    for (const char* k : kKeyKeys)
        p->AddOption(CPropertiesWnd::GetCallTextFromKey(QString::fromLatin1(k)));
}

CMFCPropertyGridProperty* attributesOf(const CCellContext& ctx) { return ctx.Cell(kAttributes); }

// The action code, the signed flag and the pane's load of the call rows.
void loadCallRows(CCellContext& ctx, int refill)
{
    CPageElement* e = ctx.model;
    const int code = TouchActionCode(e->m_strCallKey);
    // The flag is 1 only for exactly "Signed", so "Float" passes 0 here, whereas clampRange treats
    // "Float" as signed. The key, the data type and the VP are read from the element, so an edit
    // must store its value before calling this.
    ctx.pane.LoadKeyCallProperties(ctx.Cell(kCallGroup), ctx.Cell(kContentGroup), e, code,
                                   CPropertiesWnd::GetCallGroup(code),
                                   e->m_strDateFormat == QLatin1String("Signed") ? 1 : 0, refill);
}

// The clamp of "Min Value" and "Max Value" to the range of the key's VP;
// unsigned only for "Unsigned".
void clampRange(CCellContext& ctx, int width)
{
    CPageElement* e = ctx.model;
    // The limits depend on the action, the width and the sign together. The width is passed in
    // because applyVp has already worked it out for the new address.
    ctx.pane.ClampKeyValueRange(attributesOf(ctx), e, TouchActionCode(e->m_strCallKey), width,
                                e->m_strDateFormat == QLatin1String("Unsigned") ? 0 : 1);
}

// Only the first four characters, such as "0x02", decide the width. Two addresses that begin alike
// therefore have the same width.
int addressWidth(const QString& address) { return CPropertiesWnd::GetVpWidthOfArea(address.left(4)); }

// "Setting" for the number keyboard, "Style" for the four (PIP) keyboards
// with "Mask" for the English and password ones.
void showSettingAndStyle(CCellContext& ctx)
{
    // Everything is decided from the stored key, so this runs after a new key is set. "Keyboard
    // RTC(PIP)" has index 3 and shows Style without Mask or Setting, and a key that is no such
    // keyboard hides all three.
    const QString& key = ctx.model->m_strCallKey;
    ctx.Show(kCallSetting, isKey(key, "Keyboard Number(PIP)"));
    const int keyboard = pipKeyboardIndex(key);
    ctx.Show(kCallStyle, keyboard >= 0);
    ctx.Show(kCallMask, keyboard == 1 || keyboard == 2);
}

// ---- Rules of the edits ----

void applyCall(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    // Call Keyboard, Call Operation and Call Key all end here and write the same field. A key has
    // one call at a time, and a choice in one list replaces what another list had set.
    CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    // The cell holds the translated text but the element keeps the key, so the stored call does
    // not depend on the language of the grid.
    e->m_strCallKey = CPropertiesWnd::GetCallKeyFromText(p->GetValue().toString());
    const QString& key = e->m_strCallKey;
    const int code = TouchActionCode(key);
    // The VP report of a key exists only for "VP := Value".
    if (isTouchKey(ctx) && code != 128 && e->m_nReturnFlag >= 4 && e->m_nReturnFlag <= 6)
        e->m_nReturnFlag = 0;
    // From here on the helpers read the new key from the element, so the rows shown and the digits
    // reloaded belong to the call just chosen.
    showSettingAndStyle(ctx);
    ctx.Reload(kCallIntegerDigits);
    ctx.Reload(kCallDecimalDigits);
    const int keyboard = pipKeyboardIndex(key);
    if (keyboard >= 0) {
        ctx.Reload(kCallFont);
        // Choosing a keyboard resets the mask: "*" for the password keyboard, empty for the other
        // three. A mask typed for the earlier keyboard does not carry over, and the cell is
        // updated because the field was changed outside its own edit.
        e->m_strMask = keyboard == 2 ? QStringLiteral("*") : QString();
        ctx.ShowValue(kCallMask, e->m_strMask);
    }
    if (isKey(key, "None")) {
        if (CMFCPropertyGridProperty* content = ctx.Cell(kContentGroup); content && content->GetSubItemsCount() > 3) {
            content->Expand(false);
            content->Expand(true);
        }
        // "None" has no pop-up window, so open ones are closed before the rows are loaded for the
        // empty call.
        if (e->m_bPIPAlive)
            e->CloseChildren();
        loadCallRows(ctx, 1);
    } else {
        loadCallRows(ctx, 1);
        // Only the action codes 12 and 13 are asked for a pop-up type. Every other call gets 0 and
        // goes to the branch that closes the windows left by the former call.
        const int pipType = code == 12 || code == 13 ? CPageElement::PipTypeOfAction(key) : 0;
        if (pipType > 0) {
            e->CreatePipWindows(1, pipType);
        } else {
            e->CloseChildren();
            // The test for an index of 0 or more has to come first: -1 converted to size_t would
            // be a huge index into the records. A keyboard the project does not have valid is not
            // redrawn.
            if (keyboard >= 0 && project.m_keyboards[static_cast<size_t>(keyboard)].bValid) {
                const int index = keyboard;
                if (index == 0)
                    e->InvalidateNumberKeyboardArea();
                else if (index == 1)
                    e->InvalidateEnglishKeyboardArea();
                else if (index == 2)
                    e->InvalidatePasswordKeyboardArea();
                else
                    e->InvalidateRtcKeyboardArea();
            }
        }
    }
    // The previews of the project's keyboards are shown again.
    for (size_t i = 0; i < project.m_keyboards.size(); ++i) {
        if (!project.m_keyboards[i].bValid)
            continue;
        // The flag is set before the area is invalidated, so a repaint that follows finds the
        // preview switched on. This loop runs after every change of the call, "None" included.
        project.m_keyboards[i].bPreview = 1;
        switch (i) {
        case 0: e->InvalidateNumberKeyboardArea(); break;
        case 1: e->InvalidateEnglishKeyboardArea(); break;
        case 2: e->InvalidatePasswordKeyboardArea(); break;
        default: e->InvalidateRtcKeyboardArea(); break;
        }
    }
}

void applyMask(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    QString mask = p->GetValue().toString();
    // An empty mask is allowed and stored as it is; the test also keeps mask[0] from being read on
    // an empty string. Otherwise one character with a code of 1 to 255 is kept: "ab" becomes "a",
    // "é" with code 233 stays, and "€" with code 8364 leaves the mask empty.
    if (!mask.isEmpty()) {
        mask = mask.left(1);
        const ushort code = mask[0].unicode();
        if (code == 0 || code > 255)
            mask.clear();
    }
    e->m_strMask = mask;
    ctx.ShowValue(p, mask);
}

void applyVp(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    // Taken before the address is overwritten, because the end of the function compares the old
    // width with the new one.
    const int before = addressWidth(e->m_strAddress);
    QString text;
    // A text that is not accepted changes nothing, and the cell returns to the stored address in
    // its shown form.
    if (!CPropertiesWnd::TakeVpOfGrid(p->GetValue().toString(), &text)) {
        ctx.ShowValue(p, CPropertiesWnd::ShownVpText(e->m_strAddress));
        return;
    }
    // The element keeps the English word while the cell shows its translation. This is settled
    // before the other branches, so "None" is never looked up as an address.
    if (text == QLatin1String("None")) {
        e->m_strAddress = QStringLiteral("None");
        ctx.ShowValue(p, NoneText());
    } else if (project.g_VpDisplayMode != kVpDisplayArea && isTouchKey(ctx)) {
        // The VP's name where the project has one at that address.
        const QString name = project.GetVpName(text);
        e->m_strAddress = name;
        ctx.ShowValue(p, name == QLatin1String("None") ? NoneText() : name);
    } else {
        e->m_strAddress = text;
        ctx.ShowValue(p, CPropertiesWnd::ShownVpText(text));
    }
    const int after = addressWidth(e->m_strAddress);
    // Moving the VP within one width, for example between two addresses that begin with "0x02",
    // needs neither a reload of the rows nor new limits.
    if (after == before)
        return;
    // The only load here that passes 0 for refill; the other edits and LoadKeyCall pass 1.
    loadCallRows(ctx, 0);
    if (isTouchKey(ctx))
        clampRange(ctx, after);
}

// "Min Value" and "Max Value": a decimal 64-bit number (an integer cell of
// the Touch Key gives its value); a text that is no number is refused.
void applyRange(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // One edit serves four cells, the text pair and the integer pair. The id picks the field once,
    // and the rest works through the reference, so a new range cell must be added to this test or
    // it would write the maximum.
    const bool isMin = c.id == kAttrMin64 || c.id == kAttrMin;
    int64_t& field = isMin ? e->m_i64MinValue : e->m_i64MaxValue;
    const QVariant v = p->GetValue();
    bool ok = false;
    qlonglong n = 0;
    // A Touch Key's integer cell delivers a number and is read directly; everything else is parsed
    // as text. Overflow counts as a failure: 9223372036854775808 is one above the largest 64-bit
    // value and leaves ok false.
    if (isTouchKey(ctx) && v.metaType().id() != QMetaType::QString)
        n = v.toLongLong(&ok);
    else
        n = fw::AsciiDigits(v.toString()).toLongLong(&ok);
    if (!ok) {
        // Refused whole, with its line; never dropped without one.
        if (v.metaType().id() == QMetaType::QString && !v.toString().trimmed().isEmpty())
            theApp.PrintOutput(OutputTextOf(OutputText::TypedValueNotWhole, {v.toString().trimmed()}));
        // The stored value is put back in the type the cell already holds, text for text and
        // number for number, because the next edit chooses its way of reading by that type.
        ctx.ShowValue(p, v.metaType().id() == QMetaType::QString ? QVariant(QString::number(field)) : QVariant::fromValue<qlonglong>(field));
        return;
    }
    // clampRange is given the element and not the number, so the value has to be stored before the
    // call.
    field = n;
    clampRange(ctx, addressWidth(e->m_strAddress));
}

void applyDataType(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The translated texts are compared, but the English word is stored in m_strDateFormat, which
    // holds the number type and not a date. A text that matches none of the three leaves the
    // earlier type in place.
    const QString text = p->GetValue().toString();
    if (text == Grid(Signed))
        e->m_strDateFormat = QStringLiteral("Signed");
    else if (text == Grid(Unsigned))
        e->m_strDateFormat = QStringLiteral("Unsigned");
    else if (text == Grid(Float))
        e->m_strDateFormat = QStringLiteral("Float");
    // Loaded after the type is stored, since the signed flag passed on is derived from it.
    loadCallRows(ctx, 1);
    // On a change of type the limits are clamped here for the Virtual Key only. For the Touch Key
    // this file clamps them when the width of the VP changes or a bound is edited.
    if (!isTouchKey(ctx))
        clampRange(ctx, addressWidth(e->m_strAddress));
}

void applyTitle(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString typed = p->GetValue().toString();
    // The cut comes before the decoding, so an escape that the cut splits is decoded in its
    // shortened form.
    const QString cut = typed.left(kMaxDecodedTextBytes);
    const QString decoded = DecodeHashEscapesW(cut);
    // A text cut to what the element keeps is a correction the warning
    // shows, as a corrected escape is: the original is the text typed.
    if (decoded != typed) {
        fw::MessageBox(&ctx.pane, Dialog(206) + Dialog(207) + typed + QStringLiteral("\r\n") + Dialog(208) + decoded +
                                    QStringLiteral("\r\n"));
    }
    // The message only reports the correction and its answer is not used; the decoded text is
    // stored either way. The cell is rewritten only when it differs from what was typed.
    e->m_strTitle = decoded;
    if (typed != decoded)
        ctx.ShowValue(p, decoded);
}

void applyCompileAs(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // "Auto" is recognised both translated and in English and is stored as 0. The other choices
    // store their bit width, with 128 standing for STR, and an unknown text keeps the former mode.
    if (text == Grid(Auto) || text == QLatin1String("Auto"))
        e->m_wVPMode = 0;
    else if (text == QLatin1String("N16"))
        e->m_wVPMode = 16;
    else if (text == QLatin1String("N32"))
        e->m_wVPMode = 32;
    else if (text == QLatin1String("N64"))
        e->m_wVPMode = 64;
    else if (text == QLatin1String("STR"))
        e->m_wVPMode = 128;
    // The rows are loaded again once the mode is stored, so the load finds the new value in the
    // element.
    loadCallRows(ctx, 1);
}

void applyInputReturn(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    // The stored flag is the reverse of the text: "False" gives 1, and everything else, "True"
    // included, gives 0. It is kept in m_DotWidth, whose name does not show this use.
    ctx.model->m_DotWidth = text == QLatin1String("False") || text == Grid(False) ? 1 : 0;
}

void applyKbMode(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    // m_DotHeight holds the keyboard mode: 1 for re-input, 2 for modify, and 0 for any other text,
    // such as the default text the cell starts with.
    ctx.model->m_DotHeight = text == Grid(ReInput) ? 1 : text == Grid(ModifyEdit) ? 2 : 0;
}

// The highest bit of the key's VP: 15, 31 or 63 by its area.
int bitTop(const QString& address)
{
    // Only two prefixes have more than 16 bits, so "None" and every other address allow bits 0 to
    // 15. An address starting with "0x02" turns an entry of 40 into 31.
    const QString area = address.left(4);
    return area == QLatin1String("0x02") ? 31 : area == QLatin1String("0x03") ? 63 : 15;
}

void applyBitPosition(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // Kept within the bits of the key's VP.
    e->m_uValue = std::clamp(p->GetValue().toInt(), 0, bitTop(e->m_strAddress));
    // m_uValue is also the field bound to Input Length, so the two rows can't keep separate
    // values. The cell is always rewritten because the entry may have been clamped.
    ctx.ShowValue(p, e->m_uValue);
}

void applyBitValue(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    int v = p->GetValue().toInt();
    // A value other than 0 or 1 falls back to the bit already stored, and to 0 if the stored title
    // is no bit. With "1" stored, an entry of 5 gives 1; with "Start" stored it gives 0.
    if (v != 0 && v != 1) {
        bool ok = false;
        v = e->m_strTitle.toInt(&ok);
        if (!ok || (v != 0 && v != 1))
            v = 0;
        ctx.ShowValue(p, v);
    }
    // The bit is kept as text in m_strTitle, the same field that the Title/Value row writes, so
    // setting one replaces the other.
    e->m_strTitle = QString::number(v);
}

// ---- Cells ----

CCellSpec listCell(int id, int parent, const char* literal, UiText name, const char* description, const char* value)
{
    // A frame for the list cells; the caller adds the options, the way they are refilled and the
    // edit.
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = literal,
            .name = name,
            .description = description,
            .value = QString::fromUtf8(value)};
}

CCellSpec hiddenAttribute(int id, const char* literal, UiText name, const char* description, const QVariant& value)
{
    // Rows made here start hidden below Attributes, as which of them apply depends on the call. A
    // caller that wants a row to follow its group's visibility sets shown back to true.
    return {.id = id,
            .parent = kAttributes,
            .literal = literal,
            .name = name,
            .description = description,
            .value = value,
            .shown = false,
            .textsAtBuild = true};
}

std::vector<CellOption> digitOptions(int from, bool withAuto)
{
    std::vector<CellOption> out;
    if (withAuto)
        out.push_back({"Auto", GridSlot(Auto)});
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // The lower end must lie between 0 and 9, as it indexes the table directly. Starting at 1 with
    // Auto gives ten entries, "Auto" and then "1" to "9".
    for (int i = from; i <= 9; ++i)
        out.push_back({digits[i]});
    return out;
}

} // namespace

// Adds to the cell without clearing it, so calling it twice on the same list would double the
// entries. A null cell is ignored.
void FillCallKeyboardOptions(CMFCPropertyGridProperty* keyboard)
{
    if (!keyboard)
        return;
    CProjectManager& project = theApp.m_projectManager;
    keyboard->AddOption(NoneText());
    // Only the built-in keyboards that are valid in the project are offered, so the list can
    // differ between two projects for the same model.
    for (int i = 0; i < 4; ++i)
        if (project.m_keyboards[static_cast<size_t>(i)].bValid != 0)
            keyboard->AddOption(CPropertiesWnd::GetCallTextFromKey(QString::fromLatin1(kPipKeyboards[i])));
    for (const char* k : {"PIP Menu", "PIP Keyboard", "PIP Number Keyboard", "PIP RTC"})
        keyboard->AddOption(CPropertiesWnd::GetCallTextFromKey(QString::fromLatin1(k)));
    // The entries added up to here need no support from the model. This one and the group below
    // are each offered only when the model reports the feature.
    if (project.ModelSupports(QStringLiteral("NewControl")))
        keyboard->AddOption(CPropertiesWnd::GetCallTextFromKey(QStringLiteral("PIP Chinese Keyboard")));
    if (project.ModelSupports(QStringLiteral("GUIKeyboard")))
        for (const char* k : {"Keyboard Number", "Keyboard Password", "Keyboard English", "Keyboard Chinese",
                              "Adjust Backlight", "Adjust RTC", "Slider Single", "Slider Dual", "Listing",
                              "Listing with slider button"})
            keyboard->AddOption(CPropertiesWnd::GetCallTextFromKey(QString::fromLatin1(k)));
}

// Appends the groups and their rows in the order they are listed here, each group ahead of its
// rows. The variant changes the type of the digit cells, the literal of the content group and some
// starting values; the remaining differences are decided by isTouchKey when an edit runs.
void AppendKeyCallCells(std::vector<CCellSpec>& cells, KeyVariant variant)
{
    const bool touch = variant == KeyVariant::TouchKey;
    const CellType digits = touch ? CellType::List : CellType::EditList;

    {
        // The group's rows are loaded together, by the key-call load.
        CCellSpec c = GroupCell(kCallGroup, kTopLevel, "Call", GridSlot(Call));
        // Cells such as Call Keyboard, VP Address and Data type have neither a binding nor a load
        // of their own, so this load on the group is what they depend on.
        c.load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty*) { LoadKeyCall(ctx); };
        cells.push_back(c);
    }
    {
        CCellSpec c = listCell(kCallKeyboard, kCallGroup, "Call Keyboard", GridSlot(CallKeyboard), "keyboard", "None");
        c.options = optionsOf(kBuildKeyboardKeys);
        c.optionsAtRelabel = OptionsAtRelabel::Filler;
        c.relabelOptions = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) {
            FillCallKeyboardOptions(p);
        };
        c.apply = applyCall;
        cells.push_back(c);
    }
    {
        CCellSpec c = GroupCell(kCallSetting, kCallGroup, "Setting", GridSlot(Setting));
        c.textsAtBuild = true;
        cells.push_back(c);
    }
    cells.push_back({.id = kCallIntegerDigits,
                     .parent = kCallSetting,
                     .type = digits,
                     .literal = "Integer Digits",
                     .name = GridSlot(92),
                     .description = "0",
                     .value = QStringLiteral("Auto"),
                     .options = digitOptions(1, true),
                     .textsAtBuild = true,
                     // Refilled, so that the "Auto" offered is the one recognised.
                     .optionsAtRelabel = OptionsAtRelabel::Texts,
                     .bind = Field<&CPageElement::m_strNumberInteger>(),
                     .map = ValueMap::OptionTextOrSame});
    // Zero decimals is a real choice, so this list starts at 0 and has no "Auto", while the
    // integer digits start at 1.
    cells.push_back({.id = kCallDecimalDigits,
                     .parent = kCallSetting,
                     .type = digits,
                     .literal = "Decimal Digits",
                     .name = GridSlot(93),
                     .description = "(0-表示无小数，1-输出1位小数)",
                     .value = QStringLiteral("0"),
                     .options = digitOptions(0, false),
                     .textsAtBuild = true,
                     .bind = Field<&CPageElement::m_strNumberDecimal>()});
    {
        CCellSpec c = GroupCell(kCallStyle, kCallGroup, "Style", GridSlot(Style));
        c.textsAtBuild = true;
        cells.push_back(c);
    }
    cells.push_back({.id = kCallFont,
                     .parent = kCallStyle,
                     .type = CellType::List,
                     .literal = "Font",
                     .name = DialogSlot(DlgFont),
                     .description = "font",
                     .value = QStringLiteral("24 ASCII/GB2312 (FW*)"),
                     .bind = Field<&CPageElement::m_strFont>()});
    cells.push_back({.id = kCallFontColour,
                     .parent = kCallStyle,
                     .type = CellType::Colour,
                     .literal = "Font Color",
                     .name = GridSlot(62),
                     .description = "foreground color",
                     .value = QVariant::fromValue<uint>(0),
                     .bind = Field<&CPageElement::m_FontColor>()});
    // The binding ties the cell to its field, while applyMask narrows what is typed to one
    // character before storing it.
    cells.push_back({.id = kCallMask,
                     .parent = kCallStyle,
                     .literal = "Mask",
                     .name = GridSlot(67),
                     .description = "Mask",
                     .value = QString(),
                     .bind = Field<&CPageElement::m_strMask>(),
                     .apply = applyMask});
    {
        CCellSpec c =
            listCell(kCallOperation, kCallGroup, "Call Operation", GridSlot(CallOperation), "Operation", "None");
        // No options are given at build. KeyCallAfterBuild puts in the English keys, and this
        // filler supplies the translated ones when the grid is relabelled.
        c.optionsAtRelabel = OptionsAtRelabel::Filler;
        c.relabelOptions = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) {
            addOperationOptions(p, true);
        };
        c.apply = applyCall;
        cells.push_back(c);
    }
    {
        CCellSpec c = listCell(kCallKey, kCallGroup, "Call Key", GridSlot(CallKey), "Operation", "None");
        c.options = optionsOf(kKeyKeys);
        c.optionsAtRelabel = OptionsAtRelabel::Filler;
        c.relabelOptions = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty* p) { addKeyOptions(p); };
        c.apply = applyCall;
        cells.push_back(c);
    }

    cells.push_back(GroupCell(kContentGroup, kTopLevel, touch ? "Content" : "Context", GridSlot(Content)));
    // There is no binding because the text shown and the address stored can differ; applyVp
    // converts between them.
    cells.push_back({.id = kContentVp,
                     .parent = kContentGroup,
                     .type = CellType::EditList,
                     .literal = "VP Address",
                     .name = GridSlot(VpAddress),
                     .description = "vp Address",
                     .value = QStringLiteral("None"),
                     .options = literalOptions({"None"}),
                     .apply = applyVp});
    {
        CCellSpec c = listCell(kContentCompileAs, kContentGroup, "Compile As", GridSlot(CompileAs), "Auto_vp_mode",
                               "Auto");
        c.options = {{"Auto", GridSlot(Auto)}, {"N16"}, {"N32"}, {"STR"}};
        c.optionsAtRelabel = OptionsAtRelabel::Texts;
        c.apply = applyCompileAs;
        cells.push_back(c);
    }
    {
        CCellSpec c = listCell(kContentDataType, kContentGroup, "Data type", GridSlot(DataType), "signed", "Signed");
        c.options = literalOptions({"Signed", "Unsigned", "Float"});
        c.apply = applyDataType;
        cells.push_back(c);
    }
    {
        CCellSpec c = GroupCell(kAttributes, kContentGroup, "Attributes", GridSlot(Attributes));
        c.shown = false;
        cells.push_back(c);
    }
    const auto range = [touch](int id, int slot, const char* description, const char* wide, fw::DWORD_PTR tag,
                               bool integer, int initial) {
        // The starting value sets the type that applyRange later tests. The integer cells hold a
        // number on the Touch Key and an empty text on the Virtual Key, while the wide pair holds
        // text in both, as its limits don't fit an int.
        CCellSpec c = hiddenAttribute(id, "", GridSlot(slot), description,
                                      integer ? (touch ? QVariant(initial) : QVariant(QString()))
                                              : QVariant(QString::fromLatin1(wide)));
        c.tag = tag;
        if (integer)
            c.spin = {true, 0, 32768};
        c.apply = applyRange;
        return c;
    };
    // The starting limits lie one inside the 64-bit range at both ends: the smallest value ends in
    // 808 and the largest in 807.
    cells.push_back(range(kAttrMin64, MinValue, "Min", "-9223372036854775807", 1072, false, 0));
    cells.push_back(range(kAttrMax64, MaxValue, "Max", "9223372036854775806", 1073, false, 0));
    cells.push_back(range(kAttrMin, MinValue, "Min", "", 1074, true, 0));
    cells.push_back(range(kAttrMax, MaxValue, "Max", "", 1075, true, 32768));
    {
        // An entry of 200 is clamped to 127 and an entry of 0 to 1. The starting values, 0 for the
        // Touch Key and 127 for the Virtual Key, are set here without passing through that limit.
        CCellSpec c = hiddenAttribute(kAttrInputLength, "", GridSlot(InputLength), "the vp list length",
                                      QVariant(touch ? 0 : 127));
        c.spin = {true, 1, 127};
        c.bind = Field<&CPageElement::m_uValue>();
        // The module reads at most 127 characters.
        c.limit = {CellLimit::Kind::Clamp, 1, 127};
        cells.push_back(c);
    }
    {
        CCellSpec c =
            hiddenAttribute(kAttrCursorColour, "", DialogSlot(253), "", QVariant::fromValue<uint>(0));
        c.type = CellType::Colour;
        c.colourDefaultButton = false;
        c.bind = Field<&CPageElement::m_ColorA>();
        cells.push_back(c);
    }
    {
        CCellSpec c = hiddenAttribute(kAttrTitle, "", GridSlot(TitleValue), "Title/Value", QString());
        c.apply = applyTitle;
        cells.push_back(c);
    }
    {
        CCellSpec c = hiddenAttribute(kAttrInputReturn, "", GridSlot(InputVpReturn), "禁用输入返回", QString());
        c.type = CellType::List;
        c.shown = true; // hidden with its group
        c.options = TrueFalseOptions(0);
        c.optionsAtRelabel = OptionsAtRelabel::Texts;
        // The starting text agrees with a stored 0, which applyInputReturn writes for everything
        // but "False".
        c.valueText = GridSlot(True);
        c.apply = applyInputReturn;
        cells.push_back(c);
    }
    {
        CCellSpec c = hiddenAttribute(kAttrKbMode, "", GridSlot(KbMode), "重新输入", QString());
        c.type = CellType::List;
        c.shown = true;
        c.options = {{"Re-input", GridSlot(ReInput)}, {"Modify/Edit", GridSlot(ModifyEdit)}};
        c.optionsAtRelabel = OptionsAtRelabel::Texts;
        // This text is neither of the two options, and applyKbMode maps it to 0, the mode that is
        // neither re-input nor modify.
        c.valueText = DialogSlot(DlgDefault);
        c.apply = applyKbMode;
        cells.push_back(c);
    }
    // The bit-n rows, made once here and shown by the load for that call.
    {
        CCellSpec c = hiddenAttribute(kAttrBitPosition, "", GridSlot(BitPosition), "Bit Position", QVariant(0));
        // The spin is made for a 16-bit VP. The edit itself clamps by the address, which may allow
        // bits up to 31 or 63.
        c.spin = {true, 0, 15};
        c.apply = applyBitPosition;
        cells.push_back(c);
    }
    {
        CCellSpec c = hiddenAttribute(kAttrBitValue, "", GridSlot(BitValue), "Value", QVariant(0));
        c.spin = {true, 0, 1};
        c.apply = applyBitValue;
        cells.push_back(c);
    }
}

void KeyCallAfterBuild(CCellContext& ctx)
{
    // The list is emptied first so that no entry appears twice. It is filled here and not from a
    // fixed table because the bit-n key depends on the project's model.
    if (CMFCPropertyGridProperty* operation = ctx.Cell(kCallOperation)) {
        operation->RemoveAllOptions();
        addOperationOptions(operation, false);
    }
}

void LoadKeyCall(CCellContext& ctx)
{
    // Without an element there is nothing to read the key from, so the grid is left as it is.
    if (!ctx.model)
        return;
    // The same two steps that applyCall takes after an edit, so a freshly loaded element and an
    // edited one show the same rows for the same call.
    showSettingAndStyle(ctx);
    loadCallRows(ctx, 1);
}
