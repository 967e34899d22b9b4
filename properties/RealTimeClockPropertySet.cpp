// The Real Time Clock's property set (kind 104): the module's date and
// time in one of eleven formats, stored as their English literals, in one
// of the project's fonts with its colours, transparency and spacing.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/TextStyleCells.h"

using namespace panetext;

namespace {

// Builds the clock's property grid as one table of cell specs. The ids below link each row to its
// parent group, and a row may carry text slots, a default value and a binding to an element
// member. Shared helpers supply the name, geometry, font, colour, spacing and VP rows; the date
// format row is written out here. The finished table is wrapped and registered under kind 104, and
// its closing hook redraws the element.
enum ClockCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kFormat,
    kDateFormat,
    kControl,
};

// The formats in the order of their module codes.
std::vector<CellOption> dateFormats()
{
    // The format row maps by option text, so these literals are themselves the stored values. "MM"
    // and "mm" differ only in case, and so do "DD" and "dd" inside the longer formats, so the
    // spelling must be kept exactly.
    return {{"HH:mm:ss", GridSlot(182)},
            {"YYYY-MM-dd", GridSlot(183)},
            {"YYYY-MM-dd HH:mm:ss", GridSlot(184)},
            {"W YYYY-MM-dd", GridSlot(185)},
            {"W YYYY-MM-dd HH:mm:ss", GridSlot(186)},
            {"YYYY", GridSlot(187)},
            {"MM", GridSlot(188)},
            {"DD", GridSlot(189)},
            {"HH", GridSlot(190)},
            {"mm", GridSlot(191)},
            {"ss", GridSlot(192)}};
}

std::shared_ptr<const CCellSet> BuildRealTimeClockProperties()
{
    // Filled through a mutable pointer, then returned as a pointer to const, so users of the
    // finished set cannot alter it.
    auto set = std::make_shared<CCellSet>();
    set->kind = 104;
    std::vector<CCellSpec>& cells = set->cells;
    cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "Name", "Real Time Clock", ToolbarSlot(ToolbarText::RealTimeClock),
                 ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "ID", 104),
        GeometryCell(kX, kGeneral, 1, "X"),
        GeometryCell(kY, kGeneral, 2, "Y"),
        GeometryCell(kWidth, kGeneral, 3, "W"),
        GeometryCell(kHeight, kGeneral, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        TextFontCell(kStyle, "Font", DialogSlot(DlgFont)),
        TextFontSizeCell(kStyle, "FontSize", kSizeLockedByFont, true),
        TextFontColourCell(kStyle, "foreground color"),
        TextBackColourCell(kStyle, "background color"),
        TextTransparentCell(kStyle, "Transparent"),
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        TextSpacingCell(kFormat, "Unfixed char"),
        {.id = kDateFormat,
         .parent = kFormat,
         .type = CellType::List,
         .literal = "Date/Time Format",
         .name = GridSlot(181),
         .description = "RTC format",
         .value = QStringLiteral("HH:mm:ss"),
         .options = dateFormats(),
         .optionsAtRelabel = OptionsAtRelabel::Texts,
         .bind = Field<&CPageElement::m_strDateFormat>(),
         .map = ValueMap::OptionText},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
    };
    // Comes after the assignment above, which replaces the whole vector; the added rows go under
    // the kControl group that closes it.
    AppendTextVpCells(cells, kControl);
    // Captures nothing and takes the element from the context, so the one set can serve whichever
    // clock is selected.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

void RegisterRealTimeClockPropertySet(CPropertySetTable& table) { table.Register(104, MakePropertySet(BuildRealTimeClockProperties())); }
