// The property set of the TPK Repeat touch control (kind 130): a key with
// a press effect and its picture, a trigger edge, a long press (time,
// cycle and value) and a short press value, a VP with its range, seven
// return flags, an enable VP and a status VP. Built again at every show.
#include "app/core/CCorvaneApp.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TouchControlCells.h"

using namespace panetext;

namespace {

// Describes the property grid of kind 130 and supplies the handlers that plain bindings can't
// replace. Showing the picture row runs loadPicture and editing it runs applyPicture; both end in
// fitToIcon, which may resize the element and then reloads the geometry rows. The two press values
// go through applyPressValue, which picks the field by the name of the parent row.
// BuildTpkRepeatProperties joins these handlers with the shared touch cells into one constant set
// for registration.
enum RepeatCell : int {
    kEffect = kTouchFirstOwnCell,
    kPress,
    kPicture,
    kStyle,
    kMode,
    kLongTime,
    kLongPress,
    kCycle,
    kLongValue,
    kShortPress,
    kShortValue,
    kContent,
    kVpResource,
    kVpAddress,
    kMinValue,
    kMaxValue,
    kReturn,
    kUpPage,
    kDownPage,
    kUpVp,
    kDownVp,
    kCyclingVp,
    kUpStatus,
    kDownStatus,
    kControl,
    kEnableVp,
    kStatusVp,
};

// Grid texts.
enum : int { LongTime = 206, LongPress = 207, ShortPress = 208, Cycle = 209 };

// Sizes the element to its icon (a name of the icon table) when the icon's
// size is not the element's; false when nothing changed.
bool fitToIcon(CCellContext& ctx, bool loading)
{
    CPageElement* e = ctx.model;
    // An icon name without this prefix, "None" included, leaves the element's size alone.
    if (!e->m_strIcon.startsWith(QLatin1String("DI")))
        return false;
    const CSize size = theApp.m_projectManager.GetIconSize(e->m_strIcon, QString());
    // The fit is tried on a scratch element that has just the rectangle copied in. The real
    // element stays untouched until a change is certain, because NoteLoaderChange has to be called
    // before the rectangle is altered.
    CPageElement probe;
    probe.m_rect = e->m_rect;
    // Leaves when the fit fails or gives the rectangle the element already has. Without the second
    // test, each show of an element that already fits would be noted as a change.
    if (!FitElementToPicture(&probe, size) || probe.m_rect == e->m_rect)
        return false;
    // A show that refits records it as the element's change.
    if (loading)
        ctx.pane.NoteLoaderChange(e);
    FitElementToPicture(e, size);
    // These rows still show the old rectangle. The picture row is not among them, so loadPicture
    // is not asked for again from here.
    for (int id : {kTouchX, kTouchY, kTouchWidth, kTouchHeight})
        ctx.Reload(id);
    return true;
}

// Loading can modify the model: besides filling the row, it refits an element whose rectangle no
// longer matches its icon.
void loadPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString& icon = ctx.model->m_strIcon;
    // The model keeps the fixed word "None", while the row shows the text of the current language.
    // An empty name is shown as it is.
    p->SetValue(icon == QLatin1String("None") ? NoneText() : icon);
    fitToIcon(ctx, true);
}

void applyPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const QString text = p->GetValue().toString();
    // The way back from loadPicture: the translated text, or an emptied row, is stored as the
    // fixed word "None", so the stored value does not depend on the language.
    ctx.model->m_strIcon = text.isEmpty() || text == NoneText() ? QStringLiteral("None") : text;
    fitToIcon(ctx, false);
}

// The two "Value" rows bear one name: the row's sub-group tells them apart.
void applyPressValue(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    const CMFCPropertyGridProperty* parent = p->GetParent();
    if (!parent)
        return;
    // A value that can't be converted gives 0, and that 0 is stored.
    const int64_t value = p->GetValue().toInt();
    // The comparison uses the displayed group names, so both groups must go on taking their names
    // from the same Grid texts. A row under any other name changes nothing.
    if (parent->GetName() == Grid(LongPress))
        ctx.model->m_i64Param2 = value;
    else if (parent->GetName() == Grid(ShortPress))
        ctx.model->m_i64Param1 = value;
}

// Makes a number row with a spin range of 0 to 32767, used for the long press time, the cycle and
// both press values.
CCellSpec shortCell(int id, int parent, const char* literal, UiText name, fw::DWORD_PTR tag,
                    TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .literal = literal,
            .name = name,
            .value = QVariant(0),
            .tag = tag,
            .spin = {true, 0, 32767},
            .bind = bind};
}

std::shared_ptr<const CCellSet> BuildTpkRepeatProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 130;
    std::vector<CCellSpec>& cells = set->cells;
    AppendTouchGeneralCells(cells, 130, ToolbarSlot(29), 1365);
    // Both value rows have the name "Value" and the tag 0, so neither can tell them apart; hence
    // the shared handler that looks at the parent. The long value belongs to m_i64Param2, the
    // short one to m_i64Param1.
    CCellSpec longValue =
        shortCell(kLongValue, kLongPress, "Value", GridSlot(36), 0, Low32Of<&CPageElement::m_i64Param2>());
    longValue.apply = applyPressValue;
    CCellSpec shortValue =
        shortCell(kShortValue, kShortPress, "Value", GridSlot(36), 0, Low32Of<&CPageElement::m_i64Param1>());
    shortValue.apply = applyPressValue;
    // The row starts disabled. Its id is also the last argument of the "On Press Down" cell below,
    // which links the two.
    CCellSpec picture = PressPictureCell(kPicture, kEffect, 34);
    picture.enabled = false;
    picture.load = loadPicture;
    picture.apply = applyPicture;
    // The time fields have unrelated names: the long press time is in m_DotWidth and the cycle in
    // m_DotHeight.
    cells.insert(cells.end(),
                 {TaggedGroupCell(kEffect, kTopLevel, "Visual Effect", GridSlot(3), 32),
                  PressEffectCell(kPress, kEffect, "On Press Down", GridSlot(4),
                                  {{"None", GridSlot(None), kPressNone},
                                   {"Inverse Color", GridSlot(6), kPressInverse},
                                   {"Show Icon", GridSlot(7), kPressIcon},
                                   {"Show Cropped BgImg", GridSlot(8), kPressBgCutout}},
                                  33, kPicture),
                  picture,
                  TaggedGroupCell(kStyle, kTopLevel, "Style", GridSlot(Style), 48),
                  KeyModeCell(kMode, kStyle, 1, Field<&CPageElement::m_bUnfixedChar>()),
                  shortCell(kLongTime, kStyle, "Long Press Time(ms)", GridSlot(LongTime), 50,
                            Field<&CPageElement::m_DotWidth>()),
                  TaggedGroupCell(kLongPress, kStyle, "Long Press ", GridSlot(LongPress), 0),
                  shortCell(kCycle, kLongPress, "Cycle(ms)", GridSlot(Cycle), 0, Field<&CPageElement::m_DotHeight>()),
                  longValue,
                  TaggedGroupCell(kShortPress, kStyle, "Short Press", GridSlot(ShortPress), 0),
                  shortValue,
                  TaggedGroupCell(kContent, kTopLevel, "Content", GridSlot(Content), 64),
                  VpResourceCell(kVpResource, kContent, 65, kVpAddress),
                  VpAddressCell(kVpAddress, kContent, 66),
                  WideIntegerCell(kMinValue, kContent, "Min Value", GridSlot(MinValue), 67,
                                  Low32Of<&CPageElement::m_i64MinValue>()),
                  WideIntegerCell(kMaxValue, kContent, "Max Value", GridSlot(MaxValue), 68,
                                  Low32Of<&CPageElement::m_i64MaxValue>()),
                  TaggedGroupCell(kReturn, kTopLevel, "Return", GridSlot(39), 80)});
    // The flag ids go in the order of the enum. kReturn is passed three times because this kind
    // has no sub-groups for its flags, unlike the ring and slider tables.
    AppendKeyReturnCells(cells, {kUpPage, kDownPage, kUpVp, kDownVp, kCyclingVp, kUpStatus, kDownStatus}, kReturn,
                         kReturn, kReturn);
    AppendTouchControlCells(cells, kControl, kEnableVp, kStatusVp, 96);
    TouchControlTexts(*set);
    return set;
}

} // namespace

void RegisterTpkRepeatPropertySet(CPropertySetTable& table)
{
    table.Register(130, MakePropertySet(BuildTpkRepeatProperties(), CPropertySet::Rebuild::Always));
}
