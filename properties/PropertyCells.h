#pragma once
// Property sets as tables of cells.
//
// A kind's property set is declared once, as a table: its groups and cells
// in build order, each cell with its name (the English literal of the
// build and the UI-text slot the relabeler sets), its type, its options,
// its spin range, its description and where its value lives in the
// element. One builder, one relabeler, one loader and one plain applier
// walk every table; the kind's own file holds its table and only the rules
// a table cannot say.
//
// How to write the property set of a kind
// ----------------------------------------
// 1. One file per kind, properties/<Kind>PropertySet.cpp. In it an enum of
//    cell ids (any numbers, unique within the grid; the key-call cells of
//    KeyCallGroups.h use 1000 and up) and the kind's builder,
//    Build<Kind>Properties(), which returns the table, a CCellSet:
//
//      auto set = std::make_shared<CCellSet>();
//      set->kind = 102;
//      set->cells = {
//          GroupCell(kGeneral, kTopLevel, "General", GridSlot(panetext::General)),
//          NameCell(kName, kGeneral, "name", "Static String", ToolbarSlot(20), ValueTextAt::Relabel),
//          IdCell(kId, kGeneral, "ID", 102),
//          GeometryCell(kX, kGeneral, 1, "x"), ... (the shared cells below),
//          {.id = kAlign, .parent = kFormat, .type = CellType::List,
//           .literal = "Align", .name = GridSlot(72), .description = "Align",
//           .value = QStringLiteral("Left"),
//           .options = {{"Left", GridSlot(73)}, {"Right", GridSlot(74)}},
//           .optionsAtRelabel = OptionsAtRelabel::Texts,
//           .bind = Field<&CPageElement::m_strAlign>(), .map = ValueMap::OptionText},
//      };
//
//    Cells follow their group in the table; a cell's position in its group
//    is its place among the cells of the same parent, so the table's order
//    is the positions the Parts give.
// 2. Register it: a Register<Kind>PropertySet(CPropertySetTable&) that
//    calls `table.Register(kind, MakePropertySet(set, rebuild))`,
//    declared in PropertySets.h and called from RegisterAllPropertySets.
//    A grid whose cells depend on the element (a mode, a style) is one
//    table: cells of one variant carry its number in `variant`, the set's
//    `variantOf` names the element's variant, and a show that rebuilds
//    builds that variant. Where each variant has a builder of its own
//    (the Tachometer's styles, the RTC Tachometer's modes), that builder
//    declares the variant's rows and the table is assembled from them.
// 3. Rules a table cannot say:
//    - per cell (each gets the context, the cell and the property): `load`
//      replaces the plain load (the cell's value from its binding), `apply`
//      replaces the plain store; `fill` refills the cell's options before
//      it is loaded (VP lists, pages, icons); `relabelOptions` refills them
//      at a relabel (model-dependent lists); `param` is a number for rules
//      that several cells share;
//    - per set: `afterBuild`, `afterLoad`, `afterRelabel` and `afterApply`
//      (which runs after every applied change, matched or not).
//    Rules reach cells by id through the context (Cell, Show, Enable,
//    ShowValue, Reload, and Remove and Make for a single cell) and change the element at load time only through
//    CCellContext::Change, which records the change as an undo step.
//
// What the walkers do
// -------------------
// - Build: empties the grid, hides its header, sets the flat look and the
//   marking of modified values (unless `marksModified` is off), makes
//   every cell in table order (of a set built in variants, the cells of
//   the variant asked for; never the cells not `built`, which rules make;
//   name: the literal, or the slot's text for `textsAtBuild` cells and
//   sets without a relabeler), adds each group to its parent after its
//   last cell.
// - Relabel: names from their slots, value texts (`valueText` with
//   `ValueTextAt::Relabel`), options refilled as `optionsAtRelabel` says.
// - Load: for each cell in table order its `fill`, then its `load` or the
//   plain load: the bound field shown through `map` (a language-free
//   stored value shown in the current language), then `afterLoad`.
// - Apply: the changed property is matched by name (the current
//   language's text, or the fixed literal) against the cells in
//   `applyOrder` (table order when empty); the first match's `apply` or
//   plain store runs (the shown value mapped back to what is stored,
//   clamped or refused by `limit`), then `afterApply`. A name that matches
//   nothing changes nothing.
//
// Every edit through a grid is one undo step and sets the project's
// modified flag (the pane records both before the applier runs); a loader
// never changes an element silently.
//
// A window of its own (the script editor) builds its grids from tables
// the same way: its tables are sets of a CCellWindow, which holds their
// grids, is the model their rules work on and records a loader's change.
#include "app/core/CMultilingual.h"
#include "fw/base/Geometry.h"
#include "fw/ui/PropertyGrid.h"
#include "properties/PropertySets.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class CCellWindow;
class CPageElement;
class CPropertiesWnd;
class CAddress;
class CAniPackage;
class CUnit;
class CWorkArea;

using fw::CMFCPropertyGridCtrl;
using fw::CMFCPropertyGridProperty;

// A text of the UI text table: its area and its number (0: no text).
struct UiText {
    TextArea area = TextArea::PropertyGrid;
    int number = 0;
    bool IsSet() const { return number != 0; }
    // The text in the language in force.
    const QString& Get() const;
};
constexpr UiText GridSlot(int n) { return {TextArea::PropertyGrid, n}; }
constexpr UiText DialogSlot(int n) { return {TextArea::Dialogs, n}; }
constexpr UiText KeyboardSlot(int n) { return {TextArea::Keyboards, n}; }
constexpr UiText ToolbarSlot(int n) { return {TextArea::Toolbar, n}; }
constexpr UiText OutputSlot(int n) { return {TextArea::Output, n}; }

enum class CellType {
    Group,       // a group or sub-group; holds the cells whose parent it is
    Text,        // plain property; its value's type is that of `value` (text, integer)
    List,        // the pane's list property, options only
    EditList,    // the pane's list property, typing allowed
    Colour,      // the pane's colour property, with its "other..." button
    IconChooser, // the icon-library chooser (a list property with a picker button)
};

// One option: the literal stored in the element (also the option's text
// at build), the UI text it shows in (none: the literal in every
// language) and the code stored by ValueMap::OptionCode.
struct CellOption {
    const char* literal = "";
    UiText text{};
    int code = 0;
    QString Shown() const { return text.IsSet() ? text.Get() : QString::fromUtf8(literal); }
};

// How a stored value is shown and a shown one stored.
enum class ValueMap {
    Plain,      // the same value (type kept)
    OptionText, // a stored literal, shown as its option's text; another text leaves the cell or the field
    OptionTextOrSame, // as OptionText, but a value that is no option is shown and stored as it is
    OptionCode, // a stored number, shown as the text of the option with that code; as above
    NoneText,   // a name or address: "None" or empty shown as the current "None"; stored as the literal "None"
    VpAddress,  // as NoneText, and a shown VP text stored in the stored form (area form converted)
};

// What the relabeler does with a cell's options.
enum class OptionsAtRelabel {
    Keep,   // left as they are
    Texts,  // emptied and refilled with the options' texts of the language in force
    Filler, // emptied; the cell's relabelOptions fills them
};

// When a cell's `valueText` becomes its value.
enum class ValueTextAt { Never, Relabel, Load };

struct SpinRange {
    bool on = false;
    int min = 0;
    int max = 0;
    // The arrows keep to the range, a typed text reaches the applier whole
    // (the cell's value is a text).
    bool typedBeyond = false;
    // A whole number typed beyond the range reaches the cell's rule, which
    // refuses it with its own line; otherwise the grid refuses it with the
    // line of a value outside the range.
    bool beyondToRule = false;
};

// A range check of a plain store: a value outside is clamped to the range
// or refused; either way the cell shows the value stored afterwards.
struct CellLimit {
    enum class Kind { None, Clamp, Refuse };
    Kind kind = Kind::None;
    int64_t min = 0;
    int64_t max = 0;
};

template <class Model>
class TCellContext;

// Where a cell's value lives in the model: a getter and, for values the
// plain applier stores, a setter. Field<&Class::m_member>() binds a member.
template <class Model>
struct TBinding {
    QVariant (*get)(const Model&) = nullptr;
    void (*set)(Model&, const QVariant&) = nullptr;
};

namespace cells_detail {
template <class T>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
template <class T>
QVariant ToVariant(const T& v)
{
    if constexpr (std::is_same_v<T, QString>)
        return QVariant(v);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return QVariant::fromValue<uint>(v);
    else if constexpr (std::is_same_v<T, int64_t>)
        return QVariant::fromValue<qlonglong>(v);
    else
        return QVariant(static_cast<int>(v));
}
template <class T>
T FromVariant(const QVariant& v)
{
    if constexpr (std::is_same_v<T, QString>)
        return v.toString();
    else if constexpr (std::is_same_v<T, uint32_t>)
        return static_cast<T>(v.toUInt());
    else if constexpr (std::is_same_v<T, int64_t>)
        return static_cast<T>(v.toLongLong());
    else
        return static_cast<T>(v.toInt());
}
} // namespace cells_detail

template <auto Member>
constexpr auto Field()
{
    using Info = cells_detail::MemberOf<decltype(Member)>;
    using M = typename Info::Class;
    using T = typename Info::Type;
    return TBinding<M>{[](const M& m) { return cells_detail::ToVariant<T>(m.*Member); },
                       [](M& m, const QVariant& v) { m.*Member = cells_detail::FromVariant<T>(v); }};
}

constexpr int kTopLevel = -1;
constexpr int kNoCell = -1;

template <class Model>
struct TCellSpec {
    using Context = TCellContext<Model>;
    // A rule of the cell: the context, the cell and the property (for an
    // applier the changed one, a property of this cell's name).
    using Rule = void (*)(Context&, const TCellSpec&, CMFCPropertyGridProperty*);

    int id = kNoCell;
    int parent = kTopLevel; // the id of the group that holds it
    CellType type = CellType::Text;
    const char* literal = ""; // the name at build; the fixed name when `name` is not set
    UiText name{};            // the name after relabel
    const char* description = "";
    QVariant value{};         // the value at build; its type is the cell's value type
    fw::DWORD_PTR tag = 0;    // the data word
    SpinRange spin{};
    SpinRange (*spinAtBuild)(const TCellSpec&) = nullptr; // a range read when the grid is built
    bool enabled = true;
    bool shown = true;
    // False: the builder leaves the cell out; a rule makes it when the
    // element needs it (TCellContext::Make).
    bool built = true;
    // 0: the cell is in every variant of the grid; otherwise only in the
    // variant of that number (see TCellSet::variantOf).
    int variant = 0;
    bool colourDefaultButton = true; // colour cells: the automatic "Default" button
    const char* libraryName = "";    // icon choosers: the library at build
    int param = 0;                   // a number the cell's shared rules read

    std::vector<CellOption> options{}; // at build: their literals (or texts: textsAtBuild)
    // The name, the options and the value (when `valueText` is set) take
    // the texts of the language at build (a set without a relabeler does
    // this for every cell).
    bool textsAtBuild = false;
    OptionsAtRelabel optionsAtRelabel = OptionsAtRelabel::Keep;
    Rule relabelOptions = nullptr;

    UiText valueText{}; // a value that follows the language
    ValueTextAt valueTextAt = ValueTextAt::Never;

    TBinding<Model> bind{};
    ValueMap map = ValueMap::Plain;
    CellLimit limit{};

    Rule fill = nullptr;  // the options before the cell is loaded
    Rule load = nullptr;  // in place of the plain load
    Rule apply = nullptr; // in place of the plain store
    // Once the property is made (at the build, or by Make); the context
    // has no model then.
    Rule made = nullptr;

    // The name the cell has now: the slot's text, or the literal.
    QString CurrentName() const { return name.IsSet() ? name.Get() : QString::fromUtf8(literal); }
};

template <class Model>
struct TCellSet {
    using Context = TCellContext<Model>;
    using Spec = TCellSpec<Model>;

    int kind = 0; // the kind whose grid the set fills
    std::vector<Spec> cells;
    // The order in which the applier compares names; table order when empty.
    std::vector<int> applyOrder;
    // False for sets without a relabeler: names take their texts at build.
    bool relabels = true;
    // False for a builder that adds to what the grid holds.
    bool clearsAtBuild = true;
    // A grid built in variants: the variant a show builds for the model
    // (the cells of variant 0 and of that one). BuildAllPropertyGrids
    // builds variant 0.
    int (*variantOf)(const Model&) = nullptr;
    // False for a grid whose changed values are not shown bold.
    bool marksModified = true;

    void (*afterBuild)(Context&) = nullptr;
    void (*afterLoad)(Context&) = nullptr;
    void (*afterRelabel)(Context&) = nullptr;
    // After every applied change; `cell` is the matched cell's id or kNoCell.
    void (*afterApply)(Context&, CMFCPropertyGridProperty* changed, int cell) = nullptr;

    const Spec* Find(int id) const;
};

// A window other than the properties pane with grids built from tables:
// the host of its grids and the model of their rules.
class CCellWindow {
public:
    virtual ~CCellWindow() = default;
    // The grid the set of a kind fills, or null.
    virtual CMFCPropertyGridCtrl* GridOfKind(int kind) = 0;
    // Before a loader changes the window's records.
    virtual void NoteLoaderChange(CCellWindow* model) = 0;
    // The window shows its selection again (ShowAgainLater).
    virtual void RefreshAfterEdit() = 0;
};

// What holds the grid of a set: the pane for elements and pages.
template <class Model>
struct TCellHost {
    using Type = CPropertiesWnd;
};
template <>
struct TCellHost<CCellWindow> {
    using Type = CCellWindow;
};
template <class Model>
using CellHost = typename TCellHost<Model>::Type;

// What the rules of a set work with: the pane, the grid, the set and the
// model (the element, or the page for the page's set; null while a grid
// is built).
template <class Model>
class TCellContext {
public:
    TCellContext(CellHost<Model>& pane, CMFCPropertyGridCtrl& grid, const TCellSet<Model>& set, Model* model)
        : pane(pane), grid(grid), set(set), model(model)
    {
    }

    CellHost<Model>& pane;
    CMFCPropertyGridCtrl& grid;
    const TCellSet<Model>& set;
    Model* model;

    // The cell's property in the grid, null when the grid has none.
    CMFCPropertyGridProperty* Cell(int id) const { return grid.FindItemByKey(id); }
    void Show(int id, bool show) const;
    void Enable(int id, bool enable) const;
    // A value into the cell, converted to the cell's type.
    void ShowValue(int id, const QVariant& value) const;
    void ShowValue(CMFCPropertyGridProperty* property, const QVariant& value) const;
    // A single cell taken out of its group, or made anew: Remove takes the
    // cell out (deleted once a change notification being handled has
    // returned; nothing for a top-level cell); Make makes the table's cell
    // in the texts of the language in force and adds it at the end of its
    // group. Make gives the cell the grid holds already, and null when the
    // table has no such cell or its group is not in the grid.
    void Remove(int id) const;
    CMFCPropertyGridProperty* Make(int id) const;
    // The cell's plain load again: it shows the value stored.
    void Reload(int id) const;
    void Reload(CMFCPropertyGridProperty* property) const;
    // A loader's change of a model field: when the value differs, the
    // pane records the change (an undo step for an element, the modified
    // flag) before it is made. An applier's changes are recorded already.
    template <class T>
    void Change(T& field, const T& value) const;
    // The pane shows its element again once the change being applied has
    // returned: the grid of a kind that is rebuilt at a show is rebuilt
    // then, never under the notification that asked for it.
    void ShowAgainLater() const;

    // The shown form of a stored value of the cell, and back; false when
    // the value has no such form (the cell or field is then left).
    static bool ToShown(const TCellSpec<Model>& cell, const QVariant& stored, QVariant* shown);
    static bool ToStored(const TCellSpec<Model>& cell, const QVariant& shown, QVariant* stored);

private:
    void noteChange() const;
};

// The walkers. Build makes the cells (of every variant, and of `variant`);
// Relabel sets the texts of the language in force; Load fills the grid
// from the model; Apply writes one changed property back. Relabel, Load
// and Apply pass over the cells the grid does not hold.
template <class Model>
void BuildCells(CellHost<Model>& pane, const TCellSet<Model>& set, int variant = 0);
template <class Model>
void RelabelCells(CellHost<Model>& pane, const TCellSet<Model>& set);
template <class Model>
void LoadCells(CellHost<Model>& pane, const TCellSet<Model>& set, Model* model);
template <class Model>
void ApplyCell(CellHost<Model>& pane, const TCellSet<Model>& set, Model* model, CMFCPropertyGridProperty* changed);

// The registration of a table: the pane's four operations over it.
CPropertySet MakePropertySet(std::shared_ptr<const TCellSet<CPageElement>> set,
                             CPropertySet::Rebuild rebuild = CPropertySet::Rebuild::Never);
CPropertySet MakePropertySet(std::shared_ptr<const TCellSet<CWorkArea>> set);

using CCellSpec = TCellSpec<CPageElement>;
using CCellSet = TCellSet<CPageElement>;
using CCellContext = TCellContext<CPageElement>;

// The first step of the applier of a cell that holds the element's VP
// (m_strAddress): the text is taken as the cell stores it, and the cell
// shows the VP the element then holds; false when the text was refused.
bool TakeElementVp(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p);

// ---- Cells that most element kinds share ----
// A group.
CCellSpec GroupCell(int id, int parent, const char* literal, UiText name);
// The disabled "Name" cell showing the kind's display text; `at` says when
// the text is set (the Touch Key's loader, the other kinds' relabelers).
CCellSpec NameCell(int id, int parent, const char* description, const char* value, UiText text, ValueTextAt at);
// "ID": spin 0 to the kind's element limit − 1 at build; the shared
// identifier check (refusals restore the stored identifier).
CCellSpec IdCell(int id, int parent, const char* description, int kind);
// "ID" of a key's pop-up part: its key's identifier, shown, not editable.
CCellSpec PartIdCell(int id, int parent, const char* description);
// "X", "Y", "Width", "Height": the shared geometry check; the cell shows
// the element's geometry afterwards, a refused value included.
CCellSpec GeometryCell(int id, int parent, int which, const char* description);
// The fixed "True" / "False" options.
std::vector<CellOption> TrueFalseOptions(int trueCode);
// The names of a resource list (pages, pictures, icons) as options,
// sorted by identifier, each once.
void AddUnitOptions(CMFCPropertyGridProperty* property, const QList<CUnit*>& list);
// The names of the project's animations as options, by identifier.
void AddAnimationOptions(CMFCPropertyGridProperty* property, const QList<CAniPackage*>& list);
// The project's VPs of a list as options, sorted by address, in the form
// the project shows them.
void AddVpOptions(CMFCPropertyGridProperty* property, const QList<CAddress*>& list);
// "Target Page": the project's pages; a page the project no longer holds
// is reported once ("WARNING:Target page(%s)does not exist!") and the
// element's target reset to "None" (recorded as the element's change).
CCellSpec TargetPageCell(int id, int parent, const char* description);
// A page of the project in another field (the same rules).
CCellSpec PageNameCell(int id, int parent, const char* literal, UiText name, const char* description,
                   TBinding<CPageElement> bind);
// A VP of the 16-bit list ("Enable VP" and its like): the project's 16-bit
// VPs offered, the bound address shown (its first eight characters) and a
// chosen text stored in the stored form.
CCellSpec N16VpCell(int id, int parent, const char* literal, UiText name, const char* description,
                    TBinding<CPageElement> bind);
// Sizes the element to a picture of `size`: it keeps its left-top corner
// where the picture fits on the screen, else it moves back onto the screen,
// but never past the screen's left or top edge. A picture of no size (one
// the project does not know) leaves the element as it is; false then.
bool FitElementToPicture(CPageElement* element, CSize size);

template <class Model>
template <class T>
void TCellContext<Model>::Change(T& field, const T& value) const
{
    if (field == value)
        return;
    noteChange();
    field = value;
}
