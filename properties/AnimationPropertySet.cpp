// The Animation's property set (kind 105): an element that plays one of the
// project's animations, opaque or with a key colour, looped or once, at a
// play speed; four VPs let the module switch it at run time. The element
// takes the size of its animation.
#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"

using namespace panetext;

namespace {

// The ids tie the cells together: a cell names its group by id as its parent, and the load and
// apply code reaches other cells through them, as applyAnimation does to reload the geometry. The
// enum is unscoped so that its values pass as plain int ids.
enum AnimationCell : int {
    kGeneral,
    kName,
    kId,
    kX,
    kY,
    kWidth,
    kHeight,
    kStyle,
    kTransparent,
    kKeyColour,
    kFormat,
    kLoop,
    kSpeed,
    kContent,
    kAnimation,
    kControl,
    kEnableVp,
    kAnimationVp,
    kKeyColourVp,
    kTransparentVp,
};

// The speed is a duration, so the slowest play is the largest number. The speed cell clamps to
// these two: 50 becomes 100 and 5000 becomes 2000. The lower bound is also the cell's default and
// what it shows without an animation.
constexpr int kSlowest = 2000; // milliseconds per frame
constexpr int kFastest = 100;

// The stored word is the literal "None" in every interface language. An empty name would count as
// an animation here, which is why applyAnimation turns empty text into "None" before it asks.
bool hasAnimation(const CPageElement& e) { return e.m_strIcon != QLatin1String("None"); }

// Loop and speed mean something only with an animation: without one they
// show the defaults, disabled, and the element keeps its own values.
void showPlayCells(CCellContext& ctx)
{
    const bool with = hasAnimation(*ctx.model);
    if (with) {
        // Read back from the element, because the cells may still show the defaults from a time
        // without an animation.
        ctx.Reload(kLoop);
        ctx.Reload(kSpeed);
    } else {
        ctx.ShowValue(kLoop, Grid(False));
        ctx.ShowValue(kSpeed, kFastest);
    }
    ctx.Enable(kLoop, with);
    ctx.Enable(kSpeed, with);
}

// Rebuilds the list from the project's present animations, with the none entry first, then looks
// up the element's name among them. This can change the element: a name that is not found is
// replaced by "None".
void loadAnimation(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    // The cell outlives one load, so without this each load would add the whole list once more.
    p->RemoveAllOptions();
    p->AddOption(NoneText());
    AddAnimationOptions(p, project.GetAnimationList());
    if (const CAniPackage* a = project.FindAnimation(e->m_strIcon)) {
        p->SetValue(a->GetName());
        return;
    }
    // An animation the project no longer has: none, as the element's change.
    ctx.Change(e->m_strIcon, QStringLiteral("None"));
    // The cell shows the translated word while the element holds the literal "None";
    // applyAnimation maps the one back to the other.
    p->SetValue(NoneText());
}

// Stores the choice first, since the steps after it read the element and not the cell: the image
// mark, the play cells and the fit to the animation's size. The four geometry cells are reloaded
// only when the fit reports success.
void applyAnimation(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // Empty text and the translated none entry both become the literal. Other text is stored as it
    // was typed, even when no animation has that name.
    e->m_strIcon = text.isEmpty() || text == NoneText() ? QStringLiteral("None") : text;
    ctx.pane.CheckElementImageMark(e, &ctx.grid);
    showPlayCells(ctx);
    // A name of no animation keeps the element's size.
    if (hasAnimation(*e) && FitElementToPicture(e, CPageElement::GetAnimationSize(e->m_strIcon)))
        for (int id : {kX, kY, kWidth, kHeight})
            ctx.Reload(id);
}

// Takes the usual geometry cell for its binding and turns off the editing. `which` picks the
// measure: 3 for the width and 4 for the height.
CCellSpec sizeCell(int id, int which, const char* description)
{
    // The size is the animation's: shown, never typed.
    CCellSpec c = GeometryCell(id, kGeneral, which, description);
    // The value still changes on screen, through the reloads in applyAnimation after a new
    // animation is chosen.
    c.enabled = false;
    c.spin = {};
    return c;
}

// Shared by the transparent and loop cells. The cell shows a text, while the element stores the
// code of the chosen option, translated both ways by the OptionCode map. The caller gives the
// field through `bind`.
CCellSpec trueFalseCell(int id, int parent, const char* literal, UiText name, const char* description,
                        TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = literal,
            .name = name,
            .description = description,
            .value = QStringLiteral("False"),
            .options = TrueFalseOptions(-1),
            .optionsAtRelabel = OptionsAtRelabel::Texts,
            .bind = bind,
            .map = ValueMap::OptionCode};
}

// Describes the whole pane once, as data: cells with only a binding are loaded and stored through
// it, and those with a rule of their own carry load and apply functions. The transparent cell is
// prepared ahead of the table because it gets both.
std::shared_ptr<const CCellSet> BuildAnimationProperties()
{
    auto set = std::make_shared<CCellSet>();
    // The same number stands in the id cell below and in the registration at the end of the file;
    // the three must agree.
    set->kind = 105;
    // The key colour is chosen only for a transparent animation.
    CCellSpec transparent = trueFalseCell(kTransparent, kStyle, "Transparent", GridSlot(Transparent), "Transparent",
                                          Field<&CPageElement::m_bTransBkg>());
    // Replaces the plain load, so it has to fill the cell itself as well as set the state of the
    // key colour cell.
    transparent.load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
        QVariant shown;
        if (CCellContext::ToShown(c, c.bind.get(*ctx.model), &shown))
            p->SetValue(shown);
        // Any value but 0 counts as transparent here, so an element that holds 1 also gets its key
        // colour enabled.
        ctx.Enable(kKeyColour, ctx.model->m_bTransBkg != 0);
    };
    // A text that maps to no option leaves the element as it was, and the key colour cell then
    // follows the value still stored.
    transparent.apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
        QVariant stored;
        if (CCellContext::ToStored(c, p->GetValue(), &stored))
            c.bind.set(*ctx.model, stored);
        ctx.Enable(kKeyColour, ctx.model->m_bTransBkg == -1);
    };
    // Each group stands ahead of the cells that name it as parent; keep that order when adding a
    // cell.
    set->cells = {
        GroupCell(kGeneral, kTopLevel, "General", GridSlot(General)),
        NameCell(kName, kGeneral, "11~~", "Animation", ToolbarSlot(22), ValueTextAt::Relabel),
        IdCell(kId, kGeneral, "11~~", 105),
        GeometryCell(kX, kGeneral, 1, "x"),
        GeometryCell(kY, kGeneral, 2, "y"),
        sizeCell(kWidth, 3, "w"),
        sizeCell(kHeight, 4, "H"),
        GroupCell(kStyle, kTopLevel, "Style", GridSlot(Style)),
        transparent,
        {.id = kKeyColour,
         .parent = kStyle,
         .type = CellType::Colour,
         .literal = "Transparent Color",
         .name = GridSlot(TransparentColor),
         .description = "Font",
         .value = QVariant::fromValue<uint>(0xFFFFFF),
         .bind = Field<&CPageElement::m_BkgColor>()},
        GroupCell(kFormat, kTopLevel, "Format", GridSlot(71)),
        trueFalseCell(kLoop, kFormat, "Loop-Play", GridSlot(178), "LOOP", Field<&CPageElement::m_bLoop>()),
        {.id = kSpeed,
         .parent = kFormat,
         .literal = "Play Speed",
         .name = GridSlot(179),
         .description = "loop speed(default 100ms)",
         .value = QVariant(kFastest),
         .spin = {true, kFastest, kSlowest},
         .bind = Field<&CPageElement::m_uValue>(),
         .limit = {CellLimit::Kind::Clamp, kFastest, kSlowest}},
        GroupCell(kContent, kTopLevel, "Content", GridSlot(Content)),
        {.id = kAnimation,
         .parent = kContent,
         .type = CellType::EditList,
         .literal = "Animation",
         .name = ToolbarSlot(22),
         .description = "动画文件",
         .value = QStringLiteral("None"),
         .options = {{"None"}},
         .load = loadAnimation,
         .apply = applyAnimation},
        GroupCell(kControl, kTopLevel, "Parameter modification", GridSlot(52)),
        N16VpCell(kEnableVp, kControl, "Enable VP", GridSlot(53), "Enable Address",
                  Field<&CPageElement::m_strAddressEnableVP>()),
        N16VpCell(kAnimationVp, kControl, "Animation VP", GridSlot(180), "Animation  Address",
                  Field<&CPageElement::m_strAddressAniVP>()),
        N16VpCell(kKeyColourVp, kControl, "Transparent color VP", GridSlot(122), "BackgroundColor Address",
                  Field<&CPageElement::m_strAddressBgVP>()),
        N16VpCell(kTransparentVp, kControl, "Transparent VP", GridSlot(88), "Transparent Address",
                  Field<&CPageElement::m_strAddressTspVP>()),
    };
    // The loop and speed cells follow the element shown, not the last edit.
    set->afterLoad = showPlayCells;
    // Runs whichever cell was applied, so cells that have only a binding need no redraw of their
    // own.
    set->afterApply = [](CCellContext& ctx, CMFCPropertyGridProperty*, int) { ctx.model->Redraw(); };
    return set;
}

} // namespace

// The set is built at this call and filed under the kind it was built for.
void RegisterAnimationPropertySet(CPropertySetTable& table) { table.Register(105, MakePropertySet(BuildAnimationProperties())); }
