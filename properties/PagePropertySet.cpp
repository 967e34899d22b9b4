// The page's property set (kind 108): name, identifier and screen size,
// background colour or picture, and the automatic jump. Changes to the
// page are not recorded for undo; they mark the project modified.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

using namespace panetext;

namespace {

using PageCell = TCellSpec<CWorkArea>;
using PageContext = TCellContext<CWorkArea>;

// Cell ids, unique within this set: a cell names its group by id in .parent, and handlers reach
// other cells by id, as loadImage does with kColour.
enum PageCellId : int {
    kGeneral,
    kName,
    kId,
    kWidth,
    kHeight,
    kStyle,
    kColour,
    kImage,
    kJump,
    kTarget,
    kDelay,
};

// A group gets no parent, binding or handler; the cells under it join it by naming its id as their
// parent.
PageCell group(int id, const char* literal, UiText name)
{
    return {.id = id, .type = CellType::Group, .literal = literal, .name = name};
}

// A disabled cell showing a text of the page or the project.
PageCell shownOnly(int id, const char* literal, UiText name, const char* value, const char* description,
                   QVariant (*get)(const CWorkArea&))
{
    // With a null setter the cell can show the page's value but has nothing to write it back with.
    // Designated initializers must follow the member order of TCellSpec.
    return {.id = id,
            .parent = kGeneral,
            .type = CellType::Text,
            .literal = literal,
            .name = name,
            .description = description,
            .value = QString::fromLatin1(value),
            .enabled = false,
            .bind = {get, nullptr}};
}

// The picture cell has no binding, so this handler does all of its reading: it fills the list
// afresh from the project, then shows the name found for the stored picture.
void loadImage(PageContext& ctx, const PageCell&, CMFCPropertyGridProperty* p)
{
    CWorkArea& page = *ctx.model;
    const CProjectManager& project = theApp.m_projectManager;
    // Each load adds the full list again, so the options of the load before have to go first.
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    AddUnitOptions(p, project.GetBkgImageList());
    const QString name = project.GetBkgImageName(page.m_strBkgImage);
    if (name.isEmpty()) {
        // A picture the project does not hold is dropped.
        ctx.Change(page.m_strBkgImage, QStringLiteral("None"));
        // "None" has two forms: the page stores the literal, while the cell shows the text in the
        // language in force. Compare m_strBkgImage with the literal and the cell's text with
        // NoneText().
        p->SetValue(NoneText());
        // The colour cell's own load goes by the stored picture name. If it ran before the picture
        // was dropped, it left the cell disabled, so the cell is enabled here.
        ctx.Enable(kColour, true);
    } else {
        p->SetValue(name);
    }
}

void applyImage(PageContext& ctx, const PageCell&, CMFCPropertyGridProperty* p)
{
    CWorkArea& page = *ctx.model;
    const QString text = p->GetValue().toString();
    if (text == NoneText()) {
        ctx.Enable(kColour, true);
        // Going back to no picture hands the page the colour it still holds, through the same call
        // the colour cell's apply makes.
        page.SetBackgroundColor(page.m_bkgColor);
    } else {
        ctx.Enable(kColour, false);
        page.SetBackgroundImage(text, true);
    }
}

void loadTarget(PageContext& ctx, const PageCell&, CMFCPropertyGridProperty* p)
{
    CWorkArea& page = *ctx.model;
    const CProjectManager& project = theApp.m_projectManager;
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    AddUnitOptions(p, project.GetPageList());
    // Only the first six characters, the part the ID cell shows of a page name, are looked up, so
    // the rest of the stored name need not match. "None" is shorter than six and is looked up
    // whole.
    const QString name = project.GetPageName(page.m_strTarget.left(6));
    if (name.isEmpty()) {
        // An empty target or "None" becomes "None" without a message; only a real name that leads
        // nowhere is reported. The message must come before the Change below, which overwrites the
        // name it quotes.
        if (!page.m_strTarget.isEmpty() && page.m_strTarget != QLatin1String("None"))
            theApp.PrintOutput(Format(Output(OutTargetMissing), page.m_strTarget));
        ctx.Change(page.m_strTarget, QStringLiteral("None"));
        p->SetValue(NoneText());
    } else {
        p->SetValue(name);
    }
}

std::shared_ptr<const TCellSet<CWorkArea>> BuildPageProperties()
{
    auto set = std::make_shared<TCellSet<CWorkArea>>();
    // The same number as in the Register call at the end of the file; change both together.
    set->kind = 108;
    set->cells = {
        group(kGeneral, "General", GridSlot(General)),
        shownOnly(kName, "Name", DialogSlot(DlgName), "Page", "Name",
                  [](const CWorkArea& page) { return QVariant(page.m_strPageName); }),
        shownOnly(kId, "ID", {}, "  ", "ID", [](const CWorkArea& page) { return QVariant(page.m_strPageName.left(6)); }),
        shownOnly(kWidth, "Width", DialogSlot(DlgWidth), "0", "the screen width", [](const CWorkArea&) {
            // The size is the project's, so the page argument is unused and each page shows the
            // same width.
            return QVariant(QString::number(theApp.m_projectManager.GetScreenWidth()));
        }),
        shownOnly(kHeight, "Height", DialogSlot(DlgHeight), "0", "the screen height", [](const CWorkArea&) {
            return QVariant(QString::number(theApp.m_projectManager.GetScreenHeight()));
        }),
        group(kStyle, "Style", GridSlot(Style)),
        {.id = kColour,
         .parent = kStyle,
         .type = CellType::Colour,
         .literal = "Color",
         .name = GridSlot(Color),
         .description = "Page Background Color",
         .value = QVariant::fromValue<uint>(0xFEC0D2),
         .load =
             [](PageContext& ctx, const PageCell&, CMFCPropertyGridProperty* p) {
                 if (auto* colour = dynamic_cast<CMyPropertyGridColorProperty*>(p)) {
                     colour->SetColor(ctx.model->m_bkgColor);
                     // The colour can be edited only while the page holds no picture; applyImage
                     // keeps to this rule when the choice changes.
                     colour->Enable(ctx.model->m_strBkgImage == QLatin1String("None"));
                 }
             },
         .apply =
             [](PageContext& ctx, const PageCell&, CMFCPropertyGridProperty* p) {
                 if (auto* c = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(p))
                     ctx.model->SetBackgroundColor(c->GetColor());
             }},
        {.id = kImage,
         .parent = kStyle,
         .type = CellType::EditList,
         .literal = "Background Image",
         .name = GridSlot(BackgroundImage),
         .description = "Page Background Picture",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .load = loadImage,
         .apply = applyImage},
        group(kJump, "Auto Jump", GridSlot(AutoJump)),
        {.id = kTarget,
         .parent = kJump,
         .type = CellType::EditList,
         .literal = "Target",
         .name = GridSlot(Target),
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .bind = Field<&CWorkArea::m_strTarget>(),
         .map = ValueMap::NoneText,
         .load = loadTarget},
        {.id = kDelay,
         .parent = kJump,
         .type = CellType::Text,
         .literal = "Delay(sec)",
         .name = GridSlot(DelaySec),
         .description = "页面跳转延时",
         .value = QVariant(0),
         .spin = {true, 0, 3600},
         .bind = Field<&CWorkArea::m_dwTime>()},
    };
    // The picture folder is set on the grid cell itself, not in its spec, so this waits until the
    // cells are built.
    set->afterBuild = [](PageContext& ctx) {
        if (auto* image = dynamic_cast<CMyComboGridProperty*>(ctx.Cell(kImage)))
            image->SetPropertyResourceFolder(CProjectManager::GetBkgImagesRelDir());
    };
    return set;
}

} // namespace

void RegisterPagePropertySet(CPropertySetTable& table) { table.Register(108, MakePropertySet(BuildPageProperties())); }
