// The property sets of a pop-up title (kind 113): the Pop Title's (shown
// for the titles of keyboards, menus and the clock, kinds 116 and 117)
// and the PIP Number Title's (the number keyboard's, kind 115). Both edit
// the title's place, font, colours, transparency, alignment and character
// spacing; the Pop Title adds a mask and a preview text, the number title
// the number format.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"
#include "properties/TextStyleCells.h"

using namespace panetext;

namespace {

// One id list serves both titles. The digit cells appear only in the number title, the preview
// group and its value only in the Pop Title; the mask cell has no id here.
enum TitleCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kFont,
    kFontColour,
    kBackColour,
    kTransparent,
    kFormat,
    kAlign,
    kSpacing,
    kIntegerDigits,
    kDecimalDigits,
    kPreview,
    kPreviewValue,
};

// Runs in place of a plain read of the binding, because the font decides whether the spacing can
// be chosen at all.
void loadSpacing(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // With a system text font the cell shows the default text and is locked, whatever
    // m_bUnfixedChar holds. The stored flag is not touched here; applyFont is what resets it.
    if (IsSystemTextFont(e->m_strFont)) {
        p->SetValue(Dialog(DlgDefault));
        p->Enable(false);
        return;
    }
    // The options are taken by position: -1 shows the second, "Shrink", and any other value the
    // first, "Default".
    p->SetValue(e->m_bUnfixedChar == -1 ? c.options[1].Shown() : c.options[0].Shown());
    // Undoes the lock that an earlier load or applyFont may have left on this cell.
    p->Enable(true);
}

void applyFont(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The font is stored first, since the measuring below works from the element and not from the
    // cell.
    e->m_strFont = p->GetValue().toString();
    // The title takes the height of its font's characters.
    if (e->GetParentArea())
        e->SetViewRect(e->GetTextRect());
    else
        e->m_rect.bottom = e->m_rect.top + e->GetFontCellSize().cy;
    // A system text font takes no spacing of its own: the flag goes to 0, the code of "Default",
    // and the spacing cell is brought to the same state loadSpacing would give it.
    if (IsSystemTextFont(e->m_strFont)) {
        e->m_bUnfixedChar = 0;
        ctx.ShowValue(kSpacing, Dialog(DlgDefault));
        ctx.Enable(kSpacing, false);
    } else {
        ctx.Enable(kSpacing, true);
    }
    // The rectangle may have changed above, so the four geometry cells are read again; otherwise
    // they would go on showing the place and size from before the font change.
    for (int id : {kX, kY, kWidth, kHeight})
        ctx.Reload(id);
    theApp.ShowElementGeometry(e);
    e->ApplyFont();
}

// Stores the flag itself instead of leaving it to the binding, so that the background colour cell
// can follow in the same step.
void applyTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    QVariant stored;
    // ToStored turns the shown text into its option code. If it fails, the flag keeps its old
    // value and the line below only confirms the present state.
    if (CCellContext::ToStored(c, p->GetValue(), &stored))
        ctx.model->m_bTransBkg = static_cast<int16_t>(stored.toInt());
    // -1 is the code for transparent, so choosing it locks the background colour, and 0 opens it
    // again.
    ctx.Enable(kBackColour, ctx.model->m_bTransBkg != -1);
}

// The colour cells have no handlers of their own: the binding passed in does both the reading and
// the writing.
CCellSpec colourCell(int id, const char* literal, int slot, const char* description, TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = kStyle,
            .type = CellType::Colour,
            .literal = literal,
            .name = GridSlot(slot),
            .description = description,
            .value = QVariant::fromValue<uint>(0),
            .bind = bind};
}

// The cells both titles have; `number` for the PIP Number Title's.
std::vector<CCellSpec> titleCells(bool number)
{
    // In these shared cells `number` changes only the name, some descriptions and the font cell's
    // type, a text cell for the number title and a list for the Pop Title. Both go through
    // applyFont.
    std::vector<CCellSpec> cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "name", number ? "PIP Number Title" : "Pop Title", GridSlot(number ? 17 : 16),
                 ValueTextAt::Relabel),
        PartIdCell(kId, kGeneral, number ? "element id" : "element ID"),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GeometryCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        {.id = kFont,
         .parent = kStyle,
         .type = number ? CellType::Text : CellType::List,
         .literal = "Font",
         .name = DialogSlot(DlgFont),
         .description = number ? "Font Size" : "Font Type",
         .value = QStringLiteral("24 ASCII/GB2312 (FW*)"),
         .bind = Field<&CPageElement::m_strFont>(),
         .apply = applyFont},
        colourCell(kFontColour, "Font Color", 62, number ? "Font Color" : "Foreground color",
                   Field<&CPageElement::m_FontColor>()),
        colourCell(kBackColour, "Background Color", 63, number ? "Background color" : "Background Color",
                   Field<&CPageElement::m_BkgColor>()),
        {.id = kTransparent,
         .parent = kStyle,
         .type = CellType::List,
         .literal = "Transparent",
         .name = GridSlot(Transparent),
         .description = number ? "Font Transparent" : "Transparent",
         .value = QStringLiteral("False"),
         .options = TrueFalseOptions(-1),
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_bTransBkg>(),
         .map = ValueMap::OptionCode,
         .apply = applyTransparent},
    };
    if (!number) {
        // The ready-made mask cell is copied so that its load alone can be replaced; the rest
        // stays as TextMaskCell built it.
        CCellSpec mask = TextMaskCell(kStyle, "Mask");
        // No mask on the title of the Chinese keyboard.
        mask.load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
            const bool chinese = ctx.model->m_uValue == 5;
            // Only the cell is emptied for the Chinese keyboard; the element's m_strMask stays as
            // it was.
            p->SetValue(chinese ? QString() : ctx.model->m_strMask);
            p->Enable(!chinese);
        };
        cells.push_back(mask);
    }
    cells.push_back(GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)));
    cells.push_back({.id = kAlign,
                     .parent = kFormat,
                     .type = CellType::List,
                     .literal = "Align",
                     .name = GridSlot(72),
                     .description = "Align",
                     .value = QStringLiteral("Left"),
                     .options = {{"Left", GridSlot(73)}, {"Right", GridSlot(74)}, {"Center", GridSlot(75)}},
                     .optionsAtRelabel = OptionsAtRelabel::Texts,
                     .bind = Field<&CPageElement::m_strAlign>(),
                     .map = ValueMap::OptionText});
    // Keep "Default" first and "Shrink" second: loadSpacing picks these options by index, while
    // the binding uses their codes, 0 and -1. Swapping them would show the wrong text for the
    // stored flag.
    cells.push_back({.id = kSpacing,
                     .parent = kFormat,
                     .type = CellType::List,
                     .literal = "Char Spacing",
                     .name = GridSlot(79),
                     .description = "Unfixed char",
                     .value = QStringLiteral("Default"),
                     .options = {{"Default", DialogSlot(DlgDefault), 0}, {"Shrink", GridSlot(80), -1}},
                     .optionsAtRelabel = OptionsAtRelabel::Texts,
                     .bind = Field<&CPageElement::m_bUnfixedChar>(),
                     .map = ValueMap::OptionCode,
                     .load = loadSpacing});
    if (number) {
        // The "Auto" entry is a word, so the option texts are renewed when the language changes.
        // The decimal digits below set no such rule.
        cells.push_back({.id = kIntegerDigits,
                         .parent = kFormat,
                         .type = CellType::List,
                         .literal = "Integer Digits",
                         .name = GridSlot(92),
                         .description = "0",
                         .value = QStringLiteral("Auto"),
                         .options = DigitOptions(1, true),
                         .optionsAtRelabel = OptionsAtRelabel::Texts,
                         .bind = Field<&CPageElement::m_strNumberInteger>(),
                         .map = ValueMap::OptionTextOrSame});
        cells.push_back({.id = kDecimalDigits,
                         .parent = kFormat,
                         .type = CellType::List,
                         .literal = "Decimal Digits",
                         .name = GridSlot(93),
                         .description = "(0-表示无小数，1-输出1位小数)",
                         .value = QStringLiteral("0"),
                         .options = DigitOptions(0, false),
                         .bind = Field<&CPageElement::m_strNumberDecimal>()});
    } else {
        cells.push_back(GroupCell(kPreview, kTopLevel, "Character Preview", GridSlot(90)));
        // The preview text is kept in the element's m_elementName, so writing that field elsewhere
        // changes what this cell shows.
        cells.push_back({.id = kPreviewValue,
                         .parent = kPreview,
                         .literal = "Character",
                         .name = GridSlot(91),
                         .value = QStringLiteral("123456"),
                         .bind = Field<&CPageElement::m_elementName>()});
    }
    return cells;
}

// The table of both title kinds; the PIP Number Title's (`number`) has
// its own kind and rows.
std::shared_ptr<const CCellSet> titleTable(bool number)
{
    auto set = std::make_shared<CCellSet>();
    // Has to agree with the number each set is registered under below: 115 for the number title,
    // 116 for the Pop Title.
    set->kind = number ? 115 : 116;
    set->cells = titleCells(number);
    // Sets the background colour cell's state from the loaded element; after that,
    // applyTransparent keeps it in step with each new choice.
    set->afterLoad = [](CCellContext& ctx) {
        ctx.Enable(kBackColour, ctx.model->m_bTransBkg == 0);
    };
    // Redraws after an applied change to any cell, so cells that have only a binding, such as the
    // colours, need no apply handler just to refresh the title.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

// These two builders fix the flag, so that each registered set gets its own table, with nothing
// shared between them.
std::shared_ptr<const CCellSet> BuildPopTitleProperties() { return titleTable(false); }
std::shared_ptr<const CCellSet> BuildPipNumberTitleProperties() { return titleTable(true); }

} // namespace

void RegisterPopTitlePropertySets(CPropertySetTable& table)
{
    table.Register(116, MakePropertySet(BuildPopTitleProperties()));
    table.Register(115, MakePropertySet(BuildPipNumberTitleProperties()));
}
