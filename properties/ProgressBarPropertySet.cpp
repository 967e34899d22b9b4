// The Progress Bar's property set (kind 120): a bar showing one VP's value
// between a minimum and a maximum, as a colour bar or a row (column) of
// icons, growing in one of four directions, with the value the canvas
// previews it at. Its twelve styles (mode x 4 + direction) decide which
// cells mean something: one matrix, used by the loader and by the edits
// alike.
#include "app/core/CCorvaneApp.h"
#include "fw/text/StrToL.h"
#include "page/CPageElement.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

#include <QFileInfo>

#include <algorithm>

using namespace panetext;

namespace {

enum ProgressBarCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kMode,
    kDirection,
    kColourA,
    kColourB,
    kTransparent,
    kGapColour,
    kGapWidth,
    kStepWidth,
    kContent,
    kVpType,
    kVpAddress,
    kIcon,
    kMin,
    kMax,
    kControl,
    kEnableVp,
    kColourAVp,
    kColourBVp,
    kIconVp,
    kGapColourVp,
    kTransparentVp,
    kPreview,
    kPreviewValue,
};

// Three modes times four directions give styles 0 to 11. The element keeps that one number in
// m_uValue and the code takes it apart by dividing by 4, so a fifth direction would shift the
// meaning of stored styles.
constexpr int kStyleCount = 12;
constexpr int kModeColour = 0, kModeIcon = 1, kModeFillIcon = 2;
constexpr int kOutValueRefused = 66; // "ERROR:Failed!"

int modeOf(int style) { return style / 4; }
// Styles whose bar runs across (left-right): the icon fixes the height.
bool runsAcross(int style) { return style % 4 < 2; }

// Which cells a style enables: the colour bar all of its own, the icon
// modes the one free dimension (and the gap for the filled icons).
void enableForStyle(CCellContext& ctx, int style)
{
    if (style < 0 || style >= kStyleCount)
        return;
    const int mode = modeOf(style);
    const bool colour = mode == kModeColour;
    // In the icon modes exactly one of width and height stays open. Style 5, icon mode right to
    // left, keeps the width editable and closes the height, which fitToIcon takes from the
    // picture; style 7 does the reverse. The gap is closed for styles 4 to 7 and open for the
    // rest.
    ctx.Enable(kWidth, colour || runsAcross(style));
    ctx.Enable(kHeight, colour || !runsAcross(style));
    ctx.Enable(kColourA, colour);
    ctx.Enable(kColourB, colour);
    ctx.Enable(kGapWidth, colour || mode == kModeFillIcon);
    ctx.Enable(kStepWidth, colour);
    ctx.Enable(kIcon, !colour);
}

bool hasIcon(const CPageElement& e) { return e.m_strIcon != QLatin1String("None"); }

// An icon style takes the icon's height (across) or width (up or down),
// kept on the screen; an icon of no known size leaves the element.
void fitToIcon(CCellContext& ctx)
{
    CPageElement* e = ctx.model;
    const int style = e->m_uValue;
    if (style < 4 || style >= kStyleCount || !hasIcon(*e))
        return;
    const CSize icon = theApp.m_projectManager.GetIconSize(e->m_strIcon, QString());
    if (icon.cx <= 0 || icon.cy <= 0)
        return;
    // For a 40 x 24 icon and an element of 200 x 60, style 4 gives 200 x 24 and style 6 gives 40 x
    // 60: the length along the bar stays, the thickness is the icon's.
    const CSize size = runsAcross(style) ? CSize(e->m_rect.Width(), icon.cy) : CSize(icon.cx, e->m_rect.Height());
    if (!FitElementToPicture(e, size))
        return;
    // The fit may also have moved the element back onto the screen, so the position cells are read
    // again along with the size cells.
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
}

const CellOption* optionShown(const CCellSpec& c, const QString& text)
{
    for (const CellOption& o : c.options)
        if (o.Shown() == text)
            return &o;
    return nullptr;
}

// Shows one stored number in two cells: style 9 becomes the third mode and the second direction.
// The options are picked by position here while applyStyle reads their codes, so the options of
// both cells must stay listed in code order, starting at 0.
void loadStyle(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty*)
{
    const int style = ctx.model->m_uValue;
    if (style < 0 || style >= kStyleCount)
        return;
    const CCellSpec* mode = ctx.set.Find(kMode);
    const CCellSpec* direction = ctx.set.Find(kDirection);
    ctx.ShowValue(kMode, mode->options[static_cast<size_t>(modeOf(style))].Shown());
    ctx.ShowValue(kDirection, direction->options[static_cast<size_t>(style % 4)].Shown());
    enableForStyle(ctx, style);
}

// "Mode" and "Direction": the pair shown makes the style.
void applyStyle(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty*)
{
    // Both cells share this function, so whichever was edited, the style is made anew from the two
    // texts. Should one cell be absent or show a text outside its options, the element keeps its
    // former style.
    CPageElement* e = ctx.model;
    const CMFCPropertyGridProperty* modeCell = ctx.Cell(kMode);
    const CMFCPropertyGridProperty* directionCell = ctx.Cell(kDirection);
    if (!modeCell || !directionCell)
        return;
    const CellOption* mode = optionShown(*ctx.set.Find(kMode), modeCell->GetValue().toString());
    const CellOption* direction = optionShown(*ctx.set.Find(kDirection), directionCell->GetValue().toString());
    if (!mode || !direction)
        return;
    // Fill Icon Mode with R->L gives 2 * 4 + 1 = 9. The number has to be stored before fitToIcon
    // runs, because that function reads the style from the element.
    e->m_uValue = mode->code * 4 + direction->code;
    // A colour bar carries no icon. The element's entry is cleared, so going back to an icon mode
    // starts from none, and fitToIcon leaves the size alone until an icon is chosen.
    if (mode->code == kModeColour) {
        e->m_strIcon = QStringLiteral("None");
        ctx.ShowValue(kIcon, NoneText());
    }
    enableForStyle(ctx, e->m_uValue);
    fitToIcon(ctx);
}

// Rebuilds the address list for the element's present VP type, with the none entry first. The
// element is read, not changed. The N16 and N32 fillers get the first eight characters of the
// address, the system one the whole text; with another type the list stays at the none entry.
void loadVpAddressOptions(CCellContext& ctx, CMFCPropertyGridProperty* p)
{
    const CPageElement* e = ctx.model;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    const QString& type = e->m_strAddressType;
    if (type == QLatin1String("VP_N16"))
        ctx.pane.FillN16VpOptions(p, e->m_strAddress.left(8));
    else if (type == QLatin1String("VP_N32"))
        ctx.pane.FillN32VpOptions(p, e->m_strAddress.left(8));
    else if (type == QLatin1String("VP_REG"))
        ctx.pane.FillSystemVpOptions(p, e->m_strAddress);
}

void loadIcon(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    ctx.pane.FillIconOptions(p, e->m_strIcon.left(6));
    if (auto* combo = dynamic_cast<CMyComboGridProperty*>(p))
        combo->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
    // A colour bar shows the none text whatever entry the element still holds; the element itself
    // is not touched. This comes last so that nothing the filler did remains in the cell.
    if (e->m_uValue >= 0 && e->m_uValue < 4)
        p->SetValue(NoneText());
}

// The icon is named by the project's icon entry. A picture file's path
// (the browse button's) names the entry of its file name; a path that
// names no icon of the project is refused, the cell shows the icon again.
bool iconEntry(const QString& text, QString* entry)
{
    if (text.isEmpty() || text == NoneText()) {
        *entry = QStringLiteral("None");
        return true;
    }
    // Without a slash of either kind the text counts as an entry already, such as one picked from
    // the list, and is taken as it stands without a lookup.
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'))) {
        *entry = text;
        return true;
    }
    QString file = text;
    // QFileInfo treats the backslash as a separator on Windows alone, so both kinds are made one
    // before the name is cut out. From icons\000012_bar.v2.png, completeBaseName gives
    // 000012_bar.v2 and the lookup is made with 000012.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = theApp.m_projectManager.GetIconFullName(QFileInfo(file).completeBaseName().left(6));
    if (name.isEmpty() || name == QLatin1String("None"))
        return false;
    *entry = name;
    return true;
}

void applyIcon(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    QString entry;
    // On refusal the element is still unchanged, and loadIcon rebuilds the cell from it. The
    // message is printed first because loadIcon may replace the text it quotes.
    if (!iconEntry(p->GetValue().toString(), &entry)) {
        theApp.PrintOutput(Output(kOutValueRefused) + QStringLiteral(" ") + p->GetValue().toString());
        loadIcon(ctx, c, p);
        return;
    }
    e->m_strIcon = entry;
    // The two differ when a path was resolved to an entry: the cell then shows the entry instead
    // of the path. For none the cell is left with its text, since the stored word is not the shown
    // one.
    if (entry != p->GetValue().toString() && entry != QLatin1String("None"))
        p->SetValue(entry);
    fitToIcon(ctx);
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
}

// The range's cap: a 32-bit VP's values, else a 16-bit VP's.
uint32_t rangeCap(const CPageElement& e)
{
    // Decided by the address's prefix, not by the VP type cell. The higher cap is the largest int,
    // so a capped value still fits the int fields it is stored in.
    return e.m_strAddress.startsWith(QLatin1String("0x02")) ? 2147483647u : 65535u;
}

// Serves both ends of the range and keeps the minimum at or below the maximum by stopping the
// edited end at the other one, which is not moved. With 10 to 100 held, a minimum of 150 becomes
// 100 and a maximum of 5 becomes 10.
void applyRange(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The cap comes before the comparison with the other end: at a 16-bit VP, 70000 becomes 65535
    // first. The comparisons are unsigned, which is why the held fields are cast too.
    uint32_t v = std::min(static_cast<uint32_t>(p->GetValue().toInt()), rangeCap(*e));
    if (c.id == kMax) {
        if (v < static_cast<uint32_t>(e->m_iMinValue))
            v = static_cast<uint32_t>(e->m_iMinValue);
        e->m_iMaxValue = static_cast<int>(v);
    } else {
        if (v > static_cast<uint32_t>(e->m_iMaxValue))
            v = static_cast<uint32_t>(e->m_iMaxValue);
        e->m_iMinValue = static_cast<int>(v);
    }
    ctx.ShowValue(p, static_cast<int>(v));
}

std::shared_ptr<const CCellSet> BuildProgressBarProperties()
{
    auto set = std::make_shared<CCellSet>();
    set->kind = 120;
    const auto colour = [](int id, const char* literal, UiText name, const char* description,
                           TBinding<CPageElement> bind) {
        return CCellSpec{.id = id,
                         .parent = kStyle,
                         .type = CellType::Colour,
                         .literal = literal,
                         .name = name,
                         .description = description,
                         .value = QVariant::fromValue<uint>(0xFFFFFF),
                         .bind = bind};
    };
    const auto number = [](int id, int parent, const char* literal, UiText name, const char* description, int value,
                           SpinRange spin, TBinding<CPageElement> bind) {
        return CCellSpec{.id = id,
                         .parent = parent,
                         .literal = literal,
                         .name = name,
                         .description = description,
                         .value = QVariant(value),
                         .spin = spin,
                         .bind = bind};
    };
    CCellSpec width = GeometryCell(kWidth, kGeneral, 3, "Element width");
    width.spin.min = 1;
    CCellSpec height = GeometryCell(kHeight, kGeneral, 4, "Element height");
    height.spin.min = 1;
    CCellSpec min = number(kMin, kContent, "Min Value", GridSlot(MinValue), "进度条最大值", 0, {true, 0, 2147483647},
                           Field<&CPageElement::m_iMinValue>());
    min.apply = applyRange;
    CCellSpec max = number(kMax, kContent, "Max Value", GridSlot(MaxValue), "进度条最小值", 0, {true, 0, 2147483647},
                           Field<&CPageElement::m_iMaxValue>());
    max.apply = applyRange;
    // Order matters: a group has to stand before its cells, or BuildCells leaves those cells out,
    // and loading runs down the same list. The transparent cell holds True as -1 and False as 0,
    // so another held value matches no option and leaves the cell's text as it was.
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", "Progress Bar", ToolbarSlot(12), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "Element Name", 120),
        GeometryCell(kX, kGeneral, 1, "x Position"),
        GeometryCell(kY, kGeneral, 2, "y Position"),
        width,
        height,
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        {.id = kMode,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Mode",
         .name = DialogSlot(124),
         .description = "Mode",
         .value = QStringLiteral("Horizontal:Left to Right"),
         .options = {{"Color Mode", GridSlot(101), kModeColour},
                     {"Icon Mode", GridSlot(102), kModeIcon},
                     {"Fill Icon Mode", GridSlot(103), kModeFillIcon}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .load = loadStyle,
         .apply = applyStyle},
        {.id = kDirection,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Direction",
         .name = GridSlot(136),
         .description = "Direction",
         .value = QStringLiteral("Horizontal:Left to Right"),
         .options = {{"L->R", GridSlot(104), 0},
                     {"R->L", GridSlot(105), 1},
                     {"Up->Dn", GridSlot(106), 2},
                     {"Dn->Up", GridSlot(107), 3}},
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .load = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty*) {}, // with "Mode"
         .apply = applyStyle},
        colour(kColourA, "Forecolor 1", GridSlot(109), "渐变颜色1", Field<&CPageElement::m_ColorA>()),
        colour(kColourB, "Forecolor 2", GridSlot(110), "渐变颜色2", Field<&CPageElement::m_ColorB>()),
        {.id = kTransparent,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Transparent",
         .name = GridSlot(Transparent),
         .description = "是否透明",
         .value = QStringLiteral("False"),
         .options = TrueFalseOptions(-1),
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_bTransBkg>(),
         .map = ValueMap::OptionCode},
        colour(kGapColour, "Gap/Transparent Color", GridSlot(GapTransparentColor), "间隔颜色",
               Field<&CPageElement::m_ColorGap>()),
        number(kGapWidth, kStyle, "Gap Width", GridSlot(112), "条状进度块间距", 0, {true, 0, 50},
               Field<&CPageElement::m_DotHeight>()),
        number(kStepWidth, kStyle, "Step Width", GridSlot(113), "进度块", 1, {true, 1, 50},
               Field<&CPageElement::m_DotWidth>()),
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kVpType,
         .parent = kContent,
         .type = CellType::List,
         .literal = "VP Resource",
         .name = GridSlot(83),
         .description = "VP Resource",
         .value = QStringLiteral("VP_STR"),
         .options = {{"VP_N16"}, {"VP_N32"}, {"VP_REG"}},
         .bind = Field<&CPageElement::m_strAddressType>(),
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             // The new type goes into the element first, because loadVpAddressOptions reads it
             // there. The held address is not rewritten; just the list offered for it changes.
             c.bind.set(*ctx.model, p->GetValue());
             if (CMFCPropertyGridProperty* address = ctx.Cell(kVpAddress))
                 loadVpAddressOptions(ctx, address);
         }},
        {.id = kVpAddress,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "VP Address",
         .name = GridSlot(VpAddress),
         .description = "VP",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CPageElement::m_strAddress>(),
         .map = ValueMap::VpAddress,
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) { loadVpAddressOptions(ctx, p); }},
        {.id = kIcon,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "Icon",
         .name = GridSlot(108),
         .description = "ICON file",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .load = loadIcon,
         .apply = applyIcon},
        min,
        max,
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
        N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                  Field<&CPageElement::m_strAddressEnableVP>()),
        N16VpCell(kColourAVp, kControl, "Foreground color1 VP", GridSlot(114), "ForegroundColor1 Address",
                  Field<&CPageElement::m_strAddressFg1VP>()),
        N16VpCell(kColourBVp, kControl, "Foreground color2 VP", GridSlot(115), "ForegroundColor2 Address",
                  Field<&CPageElement::m_strAddressFg2VP>()),
        N16VpCell(kIconVp, kControl, "ICON VP", GridSlot(116), "ICON Address",
                  Field<&CPageElement::m_strAddressICON0VP>()),
        N16VpCell(kGapColourVp, kControl, "Transparent color VP", GridSlot(122), "Transparent color Address",
                  Field<&CPageElement::m_strAddressBgVP>()),
        N16VpCell(kTransparentVp, kControl, "Transparent VP", GridSlot(88), "Transparent Address",
                  Field<&CPageElement::m_strAddressTspVP>()),
        GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)),
        {.id = kPreviewValue,
         .parent = kPreview,
         .literal = "Character",
         .name = GridSlot(91),
         .description = "Preview",
         .value = QVariant(0),
         .spin = {true, 0, 2147483647},
         // The preview lives in the element's name as decimal text; the
         // drawing reads its run-time copy.
         .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             e->m_nPreviewValue = StrToL(e->m_elementName, 10);
             ctx.ShowValue(p, e->m_nPreviewValue);
         },
         .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
             CPageElement* e = ctx.model;
             int v = p->GetValue().toInt();
             // With a range of 0 to 100, typing 250 gives 100. The cell, the run-time copy and the
             // name are then set together, so the drawing and the stored text agree.
             if (v > e->m_iMaxValue)
                 v = e->m_iMaxValue;
             else if (v < e->m_iMinValue)
                 v = e->m_iMinValue;
             ctx.ShowValue(p, v);
             e->m_nPreviewValue = v;
             e->m_elementName = QString::number(v);
         }},
    };
    // Runs after an edit in this set even if it matched no cell, so the canvas follows changes of
    // value, size and style without the cells asking for it.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterProgressBarPropertySet(CPropertySetTable& table)
{
    // The number registered has to equal the kind set in the table, since building and loading
    // find the grid by the table's kind.
    table.Register(120, MakePropertySet(BuildProgressBarProperties()));
}
