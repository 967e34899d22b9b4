/*
 * Describes the property rows for the text style of an element, from font, size and colours to
 * spacing, alignment and VPs, as cells that a property set adds to its own table. The builders at
 * the end only fill in the descriptions; the load and apply functions they name carry values
 * between the grid and the CPageElement. The rows hang together through the font, which decides
 * whether size and spacing can be edited, and a change of font or size ends in FitElementToText.
 * Where element kinds differ, the caller passes rule bits, which travel in the cell's param and
 * are tested at load or apply.
 */
#include "properties/TextStyleCells.h"

#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"

#include <algorithm>

using namespace panetext;

namespace {

// Font indexes below 224 have a fixed cell, so their size follows from the font; from 224 on the
// user chooses it.
constexpr int kScalableFrom = 224;
// For rows with kAutoNeedsFont160, AUTO spacing is offered only from this font index on.
constexpr int kWideAutoFrom = 160;

bool fixedCellFont(const QString& font) { return CPageElement::FontIndexOf(font) < kScalableFrom; }

// The cell height of the element's font as it is shown; a scalable size
// of 0 reads as 32, which the element then keeps (a loader's change).
int shownCellHeight(CCellContext& ctx)
{
    CPageElement* e = ctx.model;
    const int before = e->m_nFontSize;
    const int height = e->GetFontCellSize().cy;
    const int after = e->m_nFontSize;
    // GetFontCellSize may have altered the size as a side effect. The old value is put back first
    // so that ctx.Change sees a real change from before to after.
    if (after != before) {
        e->m_nFontSize = before;
        ctx.Change(e->m_nFontSize, after);
    }
    return height;
}

// Default and Shrink, and AUTO when `withAuto`, in the language in force.
void addSpacingOptions(CMFCPropertyGridProperty* p, bool withAuto)
{
    // AUTO has to stay the third entry: loadSpacing tells from the number of options whether the
    // list contains it.
    p->AddOption(Dialog(DlgDefault));
    p->AddOption(Grid(80));
    if (withAuto)
        p->AddOption(Grid(81));
}

void applyFont(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    e->m_strFont = p->GetValue().toString();
    // These fonts have no choice of spacing, so the row shows Default and is locked until another
    // font is picked.
    if (IsSystemTextFont(e->m_strFont)) {
        // The stored code stays: another font brings it back.
        e->m_bUnfixedChar = 0;
        ctx.ShowValue(kTextSpacing, Dialog(DlgDefault));
        ctx.Enable(kTextSpacing, false);
    } else {
        ctx.Enable(kTextSpacing, true);
    }
    // Not every kind has a size row, so both the description and the live cell are looked up
    // before use.
    const CCellSpec* size = ctx.set.Find(kTextFontSize);
    if (size && ctx.Cell(kTextFontSize)) {
        const bool fixed = fixedCellFont(e->m_strFont);
        // With a fixed font the size is overwritten by the cell height, so the size typed for an
        // earlier scalable font is not kept.
        if (fixed) {
            e->m_nFontSize = e->GetFontCellSize().cy;
            ctx.ShowValue(kTextFontSize, e->m_nFontSize);
        }
        if (size->param & kSizeLockedByFont)
            ctx.Enable(kTextFontSize, !fixed);
    }
    // Comes last because the text rectangle depends on both the font and the size settled above.
    FitElementToText(ctx);
}

void loadFontSize(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // With kSizeShowsStored the stored number is shown untouched, even a 0. Otherwise the cell
    // height is shown, and reading it may also settle a stored 0 as 32.
    ctx.ShowValue(p, c.param & kSizeShowsStored ? e->m_nFontSize : shownCellHeight(ctx));
    // Locking at load has a bit of its own, apart from kSizeLockedByFont, which acts when the font
    // is changed; a kind may use either one alone.
    if (c.param & kSizeLockedAtLoad)
        p->Enable(!fixedCellFont(e->m_strFont));
}

void applyFontSize(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The entry is limited first, but for a fixed font the next step replaces it with the font's
    // own height. The cell then shows the outcome, so a typed size visibly falls back.
    e->m_nFontSize = std::clamp(p->GetValue().toInt(), kMinScalableFontSize, kMaxScalableFontSize);
    if (fixedCellFont(e->m_strFont))
        e->m_nFontSize = e->GetFontCellSize().cy;
    ctx.ShowValue(p, e->m_nFontSize);
    FitElementToText(ctx);
}

void loadTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    QVariant shown;
    // A stored code that matches no option leaves the cell as it was.
    if (CCellContext::ToShown(c, QVariant(static_cast<int>(ctx.model->m_bTransBkg)), &shown))
        ctx.ShowValue(p, shown);
    // The background colour matters only while it is drawn, so its row is open only for a stored
    // 0.
    ctx.Enable(kTextBackColour, ctx.model->m_bTransBkg == 0);
}

void applyTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    QVariant stored;
    // Text that cannot be mapped to a code leaves the element's value unchanged.
    if (CCellContext::ToStored(c, p->GetValue(), &stored))
        ctx.model->m_bTransBkg = static_cast<int16_t>(stored.toInt());
    ctx.Enable(kTextBackColour, ctx.model->m_bTransBkg != -1);
}

void loadSpacing(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    if (IsSystemTextFont(e->m_strFont)) {
        ctx.ShowValue(p, Dialog(DlgDefault));
        p->Enable(false);
        return;
    }
    // AUTO needs support from the device model and, for rows with the rule bit, also a font index
    // of at least 160.
    const bool withAuto = ModelHasAutoCharWidth() &&
                          (!(c.param & kAutoNeedsFont160) || CPageElement::FontIndexOf(e->m_strFont) >= kWideAutoFrom);
    // The font can differ from one element to the next while the grid stays, so the list is
    // adjusted at each load, and only when its length does not fit.
    if (withAuto && p->GetOptionCount() < 3) {
        p->AddOption(Grid(81));
    } else if (!withAuto && p->GetOptionCount() >= 3) {
        p->RemoveAllOptions();
        addSpacingOptions(p, false);
    }
    // The code decides where there is one; an empty code falls back on m_bUnfixedChar. So an empty
    // code with -1 shows Shrink, with 0 Default, while "1" shows Shrink whatever the flag says.
    // Anything else leaves the cell's text alone.
    const QString& code = e->m_strCharSpacing;
    if (code == QLatin1String("0") || (code.isEmpty() && e->m_bUnfixedChar == 0))
        ctx.ShowValue(p, Dialog(DlgDefault));
    else if (code == QLatin1String("1") || (code.isEmpty() && e->m_bUnfixedChar == -1))
        ctx.ShowValue(p, Grid(80));
    else if (code == QLatin1String("2"))
        ctx.ShowValue(p, Grid(81)); // also where the list lacks it
    // Undoes the lock that an element with a system font may have left on the same row.
    p->Enable(true);
}

// Code and flag are written together so that they agree. AUTO and Default both store 0 in the
// flag, so only the code tells them apart. The comparison uses the texts in the language in force,
// the same ones addSpacingOptions puts in the list.
void applySpacing(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    if (text == Dialog(DlgDefault)) {
        e->m_strCharSpacing = QStringLiteral("0");
        e->m_bUnfixedChar = 0;
    } else if (text == Grid(80)) {
        e->m_strCharSpacing = QStringLiteral("1");
        e->m_bUnfixedChar = -1;
    } else if (text == Grid(81)) {
        e->m_strCharSpacing = QStringLiteral("2");
        e->m_bUnfixedChar = 0;
    }
}

CCellSpec colourCell(int id, int parent, const char* literal, int slot, const char* description, uint32_t colour,
                     TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::Colour,
            .literal = literal,
            .name = GridSlot(slot),
            .description = description,
            .value = QVariant::fromValue<uint>(colour),
            .bind = bind};
}

} // namespace

bool IsSystemTextFont(const QString& font)
{
    const int id = CPageElement::FontIndexOf(font);
    // Both ends belong to the range: indexes 3 and 15 are system fonts, 2 and 16 are not.
    return id >= 3 && id <= 15;
}

bool IsScalableTextFont(const QString& font) { return !fixedCellFont(font); }

// The answer depends on the project's device model and on its rotation, so it is asked for anew at
// each use and not kept.
bool ModelHasAutoCharWidth()
{
    const CProjectManager& project = theApp.m_projectManager;
    return theApp.m_devModels.GetModelAutoWidthByName(project.m_config.m_strDeviceModel, project.m_nRotation) != 0;
}

// Has its own apply next to the binding because a new font also affects the spacing row, the size
// row and the element's rectangle.
CCellSpec TextFontCell(int parent, const char* description, UiText name)
{
    return {.id = kTextFont,
            .parent = parent,
            .type = CellType::List,
            .literal = "Font",
            .name = name,
            .description = description,
            .value = QStringLiteral("24 ASCII/GB2312 (FW*)"),
            .bind = Field<&CPageElement::m_strFont>(),
            .apply = applyFont};
}

// The rule is a set of kSize bits kept in param, where loadFontSize and applyFont read it.
CCellSpec TextFontSizeCell(int parent, const char* description, int rule, bool textsAtBuild)
{
    return {.id = kTextFontSize,
            .parent = parent,
            .type = CellType::EditList,
            .literal = "Font Size",
            .name = DialogSlot(30),
            .description = description,
            .value = QVariant(0),
            .param = rule,
            .textsAtBuild = textsAtBuild,
            .load = loadFontSize,
            .apply = applyFontSize};
}

CCellSpec TextFontColourCell(int parent, const char* description)
{
    return colourCell(kTextFontColour, parent, "Font Color", 62, description, 0, Field<&CPageElement::m_FontColor>());
}

CCellSpec TextBackColourCell(int parent, const char* description)
{
    return colourCell(kTextBackColour, parent, "Background Color", 63, description, 0xFFFFFF,
                      Field<&CPageElement::m_BkgColor>());
}

// True is stored as -1. The option map is used from within the load and apply functions, which
// also switch the background colour row.
CCellSpec TextTransparentCell(int parent, const char* description)
{
    return {.id = kTextTransparent,
            .parent = parent,
            .type = CellType::List,
            .literal = "Transparent",
            .name = GridSlot(Transparent),
            .description = description,
            .value = QStringLiteral("False"),
            .options = TrueFalseOptions(-1),
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .map = ValueMap::OptionCode,
            .load = loadTransparent,
            .apply = applyTransparent};
}

// The table lists only Default and Shrink. AUTO is added when the options are refilled, if the
// model has it, and loadSpacing then corrects the list for the element's font.
CCellSpec TextSpacingCell(int parent, const char* description, int rule)
{
    return {.id = kTextSpacing,
            .parent = parent,
            .type = CellType::List,
            .literal = "Char Spacing",
            .name = GridSlot(79),
            .description = description,
            .value = QStringLiteral("Default"),
            .param = rule,
            .options = {{"Default", DialogSlot(DlgDefault)}, {"Shrink", GridSlot(80)}},
            .optionsAtRelabel = OptionsAtRelabel::Filler,
            .relabelOptions = [](CCellContext&, const CCellSpec&,
                                 CMFCPropertyGridProperty* p) { addSpacingOptions(p, ModelHasAutoCharWidth()); },
            .load = loadSpacing,
            .apply = applySpacing};
}

// The multi-line entries are added after the plain ones, so Left, Right and Center keep their
// places in either form.
CCellSpec TextAlignCell(int parent, const char* description, bool multiLine)
{
    std::vector<CellOption> options = {{"Left", GridSlot(73)}, {"Right", GridSlot(74)}, {"Center", GridSlot(75)}};
    if (multiLine)
        options.insert(options.end(), {{"Multi-Line Left", GridSlot(76)},
                                       {"Multi-Line Right", GridSlot(77)},
                                       {"Multi-Line Center", GridSlot(78)}});
    return {.id = kTextAlign,
            .parent = parent,
            .type = CellType::List,
            .literal = "Align",
            .name = GridSlot(72),
            .description = description,
            .value = QStringLiteral("Left"),
            .options = std::move(options),
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .bind = Field<&CPageElement::m_strAlign>(),
            .map = ValueMap::OptionText};
}

CCellSpec TextMaskCell(int parent, const char* description)
{
    return {.id = kTextMask,
            .parent = parent,
            .literal = "Mask",
            .name = GridSlot(67),
            .description = description,
            .value = QStringLiteral("0"),
            .bind = Field<&CPageElement::m_strMask>(),
            .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                // Only the first character is kept, and only if its code lies in 1 to 255: "é"
                // (233) is stored, "€" (8364) becomes an empty mask. An empty entry is accepted as
                // no mask.
                QString mask = p->GetValue().toString().left(1);
                if (!mask.isEmpty() && (mask[0].unicode() == 0 || mask[0].unicode() > 255))
                    mask.clear();
                ctx.model->m_strMask = mask;
                ctx.ShowValue(p, mask);
            }};
}

// The start is clamped to 0..10, so from = 7 with Auto gives Auto, 7, 8, 9, and a start of 10 or
// more gives no digits at all.
std::vector<CellOption> DigitOptions(int from, bool withAuto)
{
    std::vector<CellOption> out;
    if (withAuto)
        out.push_back({"Auto", GridSlot(Auto)});
    static const char* const d[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = std::clamp(from, 0, 10); i <= 9; ++i)
        out.push_back({d[i]});
    return out;
}

// Adds to the end of the caller's table, so the caller decides where these rows stand and which
// group they belong to.
void AppendTextVpCells(std::vector<CCellSpec>& cells, int parent)
{
    cells.push_back(N16VpCell(kTextEnableVp, parent, "Enable VP", GridSlot(53), "Enable Address",
                              Field<&CPageElement::m_strAddressEnableVP>()));
    cells.push_back(N16VpCell(kTextFontVp, parent, "Font VP", GridSlot(85), "Font Address",
                              Field<&CPageElement::m_strAddressFontVP>()));
    cells.push_back(N16VpCell(kTextFg1Vp, parent, "Foreground color VP", GridSlot(86), "ForegroundColor Address",
                              Field<&CPageElement::m_strAddressFg1VP>()));
    cells.push_back(N16VpCell(kTextBgVp, parent, "Background color VP", GridSlot(87), "BackgroundColor Address",
                              Field<&CPageElement::m_strAddressBgVP>()));
    cells.push_back(N16VpCell(kTextTspVp, parent, "Transparent VP", GridSlot(88), "Transparent Address",
                              Field<&CPageElement::m_strAddressTspVP>()));
}

// Resizes the element to its text, then brings the grid and the rest of the program in line. To be
// called after font and size are final, as both applyFont and applyFontSize do.
void FitElementToText(CCellContext& ctx)
{
    CPageElement* e = ctx.model;
    if (e->GetParentArea()) {
        e->SetViewRect(e->GetTextRect());
    } else {
        // An element without a window: its page rectangle at zoom 1.
        const CRect view = e->m_viewRect;
        // The page rectangle stands in for the view rectangle while GetTextRect runs, which at
        // zoom 1 makes its result usable as the new m_rect. The real view rectangle is put back
        // straight after.
        e->m_viewRect = e->m_rect;
        e->m_rect = e->GetTextRect(1.0f, theApp.m_projectManager.GetScreenHeight());
        e->m_viewRect = view;
    }
    // Follows the change of rectangle in both branches, so that the geometry rows show the new
    // position and size.
    ctx.pane.SyncGeometryProperties(e, ctx.set.kind);
    theApp.ShowElementGeometry(e);
    e->ApplyFont();
}
