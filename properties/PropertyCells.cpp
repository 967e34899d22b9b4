/*
 * Turns tables of cell descriptions into property grids and moves values between grid and model.
 * BuildCells makes the properties, RelabelCells puts them in the language in force, LoadCells
 * shows the model's values, and ApplyCell finds the cell behind an edited property and stores its
 * value. A cell's own load or apply function takes precedence over the generic binding, whose
 * values ToShown and ToStored translate. The passes reach pane, grid, table and model through a
 * TCellContext. MakePropertySet wraps a shared table into a pane's callbacks; the remaining
 * functions make common cells and fill option lists.
 */
#include "properties/PropertyCells.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageElement.h"
#include "project/CProjectConfig.h"
#include "project/VpAddressForms.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/VpOptionCache.h"

#include <algorithm>

const QString& UiText::Get() const { return theApp.m_Multilingual.Text(area, number); }

namespace {

// The system's button-face colour as 0x00BBGGRR: the colour of the
// automatic "Default" button of the colour cells.
constexpr uint32_t kButtonFaceColour = 0xF0F0F0;

// A set that gets relabelled is built in its literals and receives its texts in RelabelCells. A
// set without that pass takes its texts at once, as does a cell marked textsAtBuild.
template <class Model>
QString buildName(const TCellSet<Model>& set, const TCellSpec<Model>& c)
{
    return !set.relabels || c.textsAtBuild ? c.CurrentName() : QString::fromUtf8(c.literal);
}

// The cell's property; `texts`: in the texts of the language in force
// rather than the build's literals.
template <class Model>
CMFCPropertyGridProperty* makeProperty(const TCellSet<Model>& set, const TCellSpec<Model>& c, bool texts)
{
    // With texts set, the name, the options and, where the cell has one, the value text come from
    // the language in force; the description stays the table's. The caller owns the property until
    // a group or the grid takes it.
    const QString name = texts ? c.CurrentName() : buildName(set, c);
    const QString description = QString::fromUtf8(c.description);
    const QVariant value = texts && c.valueText.IsSet() ? QVariant(c.valueText.Get()) : c.value;
    CMFCPropertyGridProperty* p = nullptr;
    switch (c.type) {
    case CellType::Group: p = new CMFCPropertyGridProperty(name, c.tag); break;
    case CellType::Text: p = new CMFCPropertyGridProperty(name, value, description, c.tag); break;
    case CellType::List:
    case CellType::EditList: {
        auto* combo = new CMyComboGridProperty(name, value, description, c.tag);
        combo->AllowEdit(c.type == CellType::EditList);
        p = combo;
        break;
    }
    case CellType::Colour: {
        auto* colour = new CMyPropertyGridColorProperty(name, value.toUInt(), nullptr, description, c.tag);
        colour->EnableOtherButton(QStringLiteral("Others..."));
        if (c.colourDefaultButton)
            colour->EnableAutomaticButton(QStringLiteral("Default"), kButtonFaceColour);
        p = colour;
        break;
    }
    case CellType::IconChooser:
        p = new CDlgPropertyGrid(name, value, description, QString::fromUtf8(c.libraryName));
        p->SetData(c.tag);
        break;
    }
    // The key is the way back from a property to its cell: Reload finds the description by it.
    p->SetKey(c.id);
    const SpinRange spin = c.spinAtBuild ? c.spinAtBuild(c) : c.spin;
    if (spin.on) {
        p->EnableSpinControl(true, spin.min, spin.max);
        p->AllowTypingBeyondSpin(spin.typedBeyond);
        p->PassTypedBeyondSpin(spin.beyondToRule);
    }
    for (const CellOption& o : c.options)
        p->AddOption(texts ? o.Shown() : QString::fromUtf8(o.literal));
    if (!c.enabled)
        p->Enable(false);
    if (!c.shown)
        p->Show(false, false);
    return p;
}

// The value a property holds as the applier reads it: a colour cell's
// colour, another cell's value.
QVariant valueOf(const CMFCPropertyGridProperty* p)
{
    if (const auto* colour = dynamic_cast<const fw::CMFCPropertyGridColorProperty*>(p))
        return QVariant::fromValue<uint>(colour->GetColor());
    return p->GetValue();
}

const CellOption* optionWithText(const std::vector<CellOption>& options, const QString& text)
{
    // Two passes rather than one loop with both tests: a text shown in the present language wins
    // over another option's literal that happens to read the same.
    for (const CellOption& o : options)
        if (o.Shown() == text)
            return &o;
    // The stored form is language-free: an option's literal is understood
    // in every language.
    for (const CellOption& o : options)
        if (text == QString::fromUtf8(o.literal))
            return &o;
    return nullptr;
}


template <class Model>
void plainLoad(const TCellContext<Model>& ctx, const TCellSpec<Model>& c, CMFCPropertyGridProperty* p)
{
    // Cells without a getter and contexts without a model, as in building and relabelling, are
    // left alone. When ToShown knows no text for the held value, the cell keeps what it shows.
    if (!c.bind.get || !ctx.model)
        return;
    QVariant shown;
    if (TCellContext<Model>::ToShown(c, c.bind.get(*ctx.model), &shown))
        ctx.ShowValue(p, shown);
}

template <class Model>
void plainStore(TCellContext<Model>& ctx, const TCellSpec<Model>& c, CMFCPropertyGridProperty* p)
{
    if (!c.bind.set || !ctx.model)
        return;
    QVariant stored;
    // A value that cannot be translated leaves the model untouched; apart from VP addresses, the
    // cell goes on showing the text entered.
    if (!TCellContext<Model>::ToStored(c, valueOf(p), &stored)) {
        // A VP text that names no VP: the cell shows the VP held again.
        if (c.map == ValueMap::VpAddress)
            ctx.ShowValue(p, CPropertiesWnd::ShownVpText(c.bind.get(*ctx.model).toString()));
        return;
    }
    if (c.map == ValueMap::VpAddress) {
        // The cell shows the VP taken as every VP row shows it.
        c.bind.set(*ctx.model, stored);
        ctx.ShowValue(p, CPropertiesWnd::ShownVpText(stored.toString()));
        return;
    }
    if (c.limit.kind != CellLimit::Kind::None) {
        // With a clamping limit of 0 to 50, 60 is stored as 50, while -3 and a text that is no
        // number are stored as 0. With a refusing limit the same inputs leave the model as it was
        // and the cell is loaded again.
        bool ok = false;
        const qlonglong v = stored.toLongLong(&ok);
        const bool outside = !ok || v < c.limit.min || v > c.limit.max;
        if (outside && c.limit.kind == CellLimit::Kind::Refuse) {
            ctx.Reload(p);
            return;
        }
        if (outside) {
            QVariant clamped = QVariant::fromValue<qlonglong>(!ok || v < c.limit.min ? c.limit.min : c.limit.max);
            clamped.convert(stored.metaType());
            stored = clamped;
        }
        c.bind.set(*ctx.model, stored);
        ctx.Reload(p);
        return;
    }
    c.bind.set(*ctx.model, stored);
}

void noteLoaderChange(CPropertiesWnd& pane, CPageElement* element) { pane.NoteLoaderChange(element); }
void noteLoaderChange(CPropertiesWnd& pane, CWorkArea* page) { pane.NoteLoaderChange(page); }
void noteLoaderChange(CCellWindow& window, CCellWindow* model) { window.NoteLoaderChange(model); }

} // namespace

template <class Model>
const TCellSpec<Model>* TCellSet<Model>::Find(int id) const
{
    for (const Spec& c : cells)
        if (c.id == id)
            return &c;
    return nullptr;
}

// A cell may be absent from the grid, for example one of another variant. Here and in Enable,
// ShowValue, Remove and Reload that is no error: the call does nothing.
template <class Model>
void TCellContext<Model>::Show(int id, bool show) const
{
    if (CMFCPropertyGridProperty* p = Cell(id))
        p->Show(show, false);
}

template <class Model>
void TCellContext<Model>::Enable(int id, bool enable) const
{
    if (CMFCPropertyGridProperty* p = Cell(id))
        p->Enable(enable);
}

template <class Model>
void TCellContext<Model>::ShowValue(int id, const QVariant& value) const
{
    ShowValue(Cell(id), value);
}

template <class Model>
void TCellContext<Model>::ShowValue(CMFCPropertyGridProperty* p, const QVariant& value) const
{
    if (p)
        p->SetValue(value);
}

template <class Model>
void TCellContext<Model>::Remove(int id) const
{
    CMFCPropertyGridProperty* p = Cell(id);
    if (p && p->GetParent())
        p->GetParent()->RemoveSubItem(p);
}

// Makes a cell on demand, for one the build left out. Calling it again gives the property already
// there. The group must exist in the grid, otherwise nullptr comes back; the cell joins the group
// without a given place and with its initial value, since nothing is loaded here.
template <class Model>
CMFCPropertyGridProperty* TCellContext<Model>::Make(int id) const
{
    if (CMFCPropertyGridProperty* p = Cell(id))
        return p;
    const TCellSpec<Model>* c = set.Find(id);
    CMFCPropertyGridProperty* group = c ? Cell(c->parent) : nullptr;
    if (!group || !group->IsGroup())
        return nullptr;
    CMFCPropertyGridProperty* p = makeProperty(set, *c, true);
    if (c->made)
        c->made(const_cast<TCellContext&>(*this), *c, p);
    group->AddSubItem(p);
    return p;
}

template <class Model>
void TCellContext<Model>::Reload(int id) const
{
    Reload(Cell(id));
}

// Brings back what the model holds, discarding the text in the cell. A cell's load function is
// called even when the context has no model, so in building and relabelling this is for cells
// whose loader does without one.
template <class Model>
void TCellContext<Model>::Reload(CMFCPropertyGridProperty* p) const
{
    const TCellSpec<Model>* c = p ? set.Find(p->GetKey()) : nullptr;
    if (!c)
        return;
    if (c->load)
        c->load(const_cast<TCellContext&>(*this), *c, p);
    else
        plainLoad(*this, *c, p);
}

template <class Model>
void TCellContext<Model>::ShowAgainLater() const
{
    // The lambda keeps the host's address and not this context: the contexts are locals of the
    // passes and are gone once the notification is over. The host has to outlive the deferred
    // call.
    CellHost<Model>* p = &pane;
    grid.RunAfterNotification([p] { p->RefreshAfterEdit(); });
}

template <class Model>
void TCellContext<Model>::noteChange() const
{
    if (model)
        noteLoaderChange(pane, model);
}

template <class Model>
bool TCellContext<Model>::ToShown(const TCellSpec<Model>& c, const QVariant& stored, QVariant* shown)
{
    switch (c.map) {
    case ValueMap::Plain: *shown = stored; return true;
    case ValueMap::OptionText:
    case ValueMap::OptionTextOrSame: {
        const QString s = stored.toString();
        for (const CellOption& o : c.options)
            if (s == QString::fromUtf8(o.literal)) {
                *shown = o.Shown();
                return true;
            }
        if (c.map == ValueMap::OptionTextOrSame) {
            *shown = s;
            return true;
        }
        return false;
    }
    case ValueMap::OptionCode: {
        const int n = stored.toInt();
        // With the options of TrueFalseOptions(-1), -1 shows the True text, 0 the False text, and
        // 1 has no match. Of equal codes the first listed is taken.
        for (const CellOption& o : c.options)
            if (o.code == n) {
                *shown = o.Shown();
                return true;
            }
        return false;
    }
    case ValueMap::NoneText: {
        const QString s = stored.toString();
        *shown = s.isEmpty() || s == QLatin1String("None") ? panetext::NoneText() : s;
        return true;
    }
    case ValueMap::VpAddress: *shown = CPropertiesWnd::ShownVpText(stored.toString()); return true;
    }
    return false;
}

// The way back from ToShown, but not a strict inverse: under NoneText an empty text is stored as
// the word None, and an option's literal is accepted beside its shown text. Option and none values
// are stored free of the language, so a value chosen in one language can be shown in another.
template <class Model>
bool TCellContext<Model>::ToStored(const TCellSpec<Model>& c, const QVariant& shown, QVariant* stored)
{
    switch (c.map) {
    case ValueMap::Plain: *stored = shown; return true;
    case ValueMap::OptionText:
    case ValueMap::OptionTextOrSame:
    case ValueMap::OptionCode: {
        const CellOption* o = optionWithText(c.options, shown.toString());
        if (!o && c.map == ValueMap::OptionTextOrSame) {
            *stored = shown.toString();
            return true;
        }
        if (!o)
            return false;
        *stored = c.map == ValueMap::OptionCode ? QVariant(o->code) : QVariant(QString::fromUtf8(o->literal));
        return true;
    }
    case ValueMap::NoneText: {
        const QString s = shown.toString();
        *stored = s.isEmpty() || s == panetext::NoneText() ? QStringLiteral("None") : s;
        return true;
    }
    case ValueMap::VpAddress: {
        QString vp;
        if (!CPropertiesWnd::TakeVpOfGrid(shown.toString(), &vp))
            return false;
        *stored = vp;
        return true;
    }
    }
    return false;
}

template <class Model>
void BuildCells(CellHost<Model>& pane, const TCellSet<Model>& set, int variant)
{
    if (!pane.GridOfKind(set.kind))
        return;
    CMFCPropertyGridCtrl& grid = *pane.GridOfKind(set.kind);
    if (set.clearsAtBuild)
        grid.RemoveAll();
    grid.EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
    grid.SetVSDotNetLook();
    grid.MarkModifiedProperties(set.marksModified);
    std::vector<std::pair<int, CMFCPropertyGridProperty*>> made;
    std::vector<CMFCPropertyGridProperty*> top;
    TCellContext<Model> making(pane, grid, set, nullptr);
    const auto find = [&made](int id) -> CMFCPropertyGridProperty* {
        // Searched from the end, so with a repeated id the group made last takes the cells that
        // follow it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (it->first == id)
                return it->second;
        return nullptr;
    };
    for (const TCellSpec<Model>& c : set.cells) {
        // Variant 0 marks a cell common to the variants; a cell of variant 2 is built just when 2
        // is asked for. Leaving out a group leaves out its cells too, as they then find no group
        // with its id.
        if (!c.built || (c.variant != 0 && c.variant != variant))
            continue;
        CMFCPropertyGridProperty* p = makeProperty(set, c, !set.relabels || c.textsAtBuild);
        if (c.made)
            c.made(making, c, p);
        made.emplace_back(c.id, p);
        if (c.parent == kTopLevel) {
            top.push_back(p);
        } else if (CMFCPropertyGridProperty* parent = find(c.parent); parent && parent->IsGroup()) {
            parent->AddSubItem(p);
        } else {
            // A table whose cell names no group before it: the cell is
            // left out rather than put in a wrong place.
            delete p;
            // The entry goes too, so that no later cell is hung on the deleted property.
            made.pop_back();
        }
    }
    // Each top-level group goes into the grid complete.
    for (CMFCPropertyGridProperty* p : top)
        grid.AddProperty(p);
    TCellContext<Model> ctx(pane, grid, set, nullptr);
    if (set.afterBuild)
        set.afterBuild(ctx);
}

template <class Model>
void RelabelCells(CellHost<Model>& pane, const TCellSet<Model>& set)
{
    if (!pane.GridOfKind(set.kind))
        return;
    CMFCPropertyGridCtrl& grid = *pane.GridOfKind(set.kind);
    TCellContext<Model> ctx(pane, grid, set, nullptr);
    for (const TCellSpec<Model>& c : set.cells) {
        CMFCPropertyGridProperty* p = ctx.Cell(c.id);
        if (!p)
            continue;
        if (c.name.IsSet())
            p->SetName(c.name.Get());
        if (c.valueTextAt == ValueTextAt::Relabel && c.valueText.IsSet())
            p->SetValue(c.valueText.Get());
        switch (c.optionsAtRelabel) {
        case OptionsAtRelabel::Keep: break;
        case OptionsAtRelabel::Texts:
            // The list is renewed but the cell's value is not; a value shown as an option's text
            // changes language at the next load.
            p->RemoveAllOptions();
            for (const CellOption& o : c.options)
                p->AddOption(o.Shown());
            break;
        case OptionsAtRelabel::Filler:
            p->RemoveAllOptions();
            if (c.relabelOptions)
                c.relabelOptions(ctx, c, p);
            break;
        }
    }
    if (set.afterRelabel)
        set.afterRelabel(ctx);
}

template <class Model>
void LoadCells(CellHost<Model>& pane, const TCellSet<Model>& set, Model* model)
{
    if (!model || !pane.GridOfKind(set.kind))
        return;
    CMFCPropertyGridCtrl& grid = *pane.GridOfKind(set.kind);
    TCellContext<Model> ctx(pane, grid, set, model);
    // Cells load in table order, so a loader that sets another cell has to reckon with that cell's
    // own loading if it comes later. The progress bar's Direction cell has an empty loader and so
    // keeps what Mode showed in it.
    for (const TCellSpec<Model>& c : set.cells) {
        CMFCPropertyGridProperty* p = ctx.Cell(c.id);
        if (!p)
            continue;
        // Options are filled before the value is shown, and a cell's load comes last, so its value
        // wins over the text set in between.
        if (c.fill)
            c.fill(ctx, c, p);
        if (c.valueTextAt == ValueTextAt::Load && c.valueText.IsSet())
            p->SetValue(c.valueText.Get());
        if (c.load)
            c.load(ctx, c, p);
        else
            plainLoad(ctx, c, p);
    }
    if (set.afterLoad)
        set.afterLoad(ctx);
}

template <class Model>
void ApplyCell(CellHost<Model>& pane, const TCellSet<Model>& set, Model* model, CMFCPropertyGridProperty* changed)
{
    if (!model || !changed || !pane.GridOfKind(set.kind))
        return;
    CMFCPropertyGridCtrl& grid = *pane.GridOfKind(set.kind);
    TCellContext<Model> ctx(pane, grid, set, model);
    // The cell is found by its name in the language in force, not by its key, so a grid built in
    // literals has to be relabelled before its edits can match translated names. Where two cells
    // share a name, the first in table order wins, or the first in applyOrder when that is given.
    const QString name = changed->GetName();
    const TCellSpec<Model>* match = nullptr;
    // A cell of another variant, which the grid does not hold, is never
    // the one changed.
    const auto tryCell = [&](const TCellSpec<Model>& c) {
        if (!match && c.type != CellType::Group && c.CurrentName() == name && ctx.Cell(c.id))
            match = &c;
    };
    if (set.applyOrder.empty()) {
        for (const TCellSpec<Model>& c : set.cells)
            tryCell(c);
    } else {
        // With an order given, cells missing from it are not matched, so it has to name each cell
        // whose edits are to be stored.
        for (int id : set.applyOrder)
            if (const TCellSpec<Model>* c = set.Find(id))
                tryCell(*c);
    }
    if (match) {
        if (match->apply)
            match->apply(ctx, *match, changed);
        else
            plainStore(ctx, *match, changed);
    }
    // Called for an edit without a match too, with kNoCell in place of the id, though no cell was
    // applied then.
    if (set.afterApply)
        set.afterApply(ctx, changed, match ? match->id : kNoCell);
}

// The templates are defined in this file, so other files can link just to the versions
// instantiated here. A new model type needs its own lines in this list, and a noteLoaderChange
// overload above.
template struct TCellSet<CPageElement>;
template struct TCellSet<CWorkArea>;
template class TCellContext<CPageElement>;
template class TCellContext<CWorkArea>;
template void BuildCells(CPropertiesWnd&, const TCellSet<CPageElement>&, int);
template void BuildCells(CPropertiesWnd&, const TCellSet<CWorkArea>&, int);
template void RelabelCells(CPropertiesWnd&, const TCellSet<CPageElement>&);
template void RelabelCells(CPropertiesWnd&, const TCellSet<CWorkArea>&);
template void LoadCells(CPropertiesWnd&, const TCellSet<CPageElement>&, CPageElement*);
template void LoadCells(CPropertiesWnd&, const TCellSet<CWorkArea>&, CWorkArea*);
template void ApplyCell(CPropertiesWnd&, const TCellSet<CPageElement>&, CPageElement*, CMFCPropertyGridProperty*);
template void ApplyCell(CPropertiesWnd&, const TCellSet<CWorkArea>&, CWorkArea*, CMFCPropertyGridProperty*);
template struct TCellSet<CCellWindow>;
template class TCellContext<CCellWindow>;
template void BuildCells(CCellWindow&, const TCellSet<CCellWindow>&, int);
template void RelabelCells(CCellWindow&, const TCellSet<CCellWindow>&);
template void LoadCells(CCellWindow&, const TCellSet<CCellWindow>&, CCellWindow*);
template void ApplyCell(CCellWindow&, const TCellSet<CCellWindow>&, CCellWindow*, CMFCPropertyGridProperty*);

CPropertySet MakePropertySet(std::shared_ptr<const TCellSet<CPageElement>> set, CPropertySet::Rebuild rebuild)
{
    CPropertySet s;
    s.rebuild = rebuild;
    // The lambdas hold copies of the shared pointer and so keep the table alive as long as the
    // property set, whose callbacks run after this function has returned.
    s.build = [set](CPropertiesWnd& pane) { BuildCells(pane, *set); };
    if (set->variantOf)
        s.buildForElement = [set](CPropertiesWnd& pane, CPageElement* e) {
            // Without an element variant 0 is built, which means the common cells alone.
            BuildCells(pane, *set, e ? set->variantOf(*e) : 0);
        };
    s.load = [set](CPropertiesWnd& pane, CPageElement* e) { LoadCells(pane, *set, e); };
    s.apply = [set](CPropertiesWnd& pane, WPARAM, LPARAM p) {
        ApplyCell(pane, *set, pane.GetCurrentElement(), reinterpret_cast<CMFCPropertyGridProperty*>(p));
    };
    if (set->relabels)
        s.relabel = [set](CPropertiesWnd& pane) { RelabelCells(pane, *set); };
    return s;
}

CPropertySet MakePropertySet(std::shared_ptr<const TCellSet<CWorkArea>> set)
{
    // The page's pane receives the page object in the element's place.
    CPropertySet s;
    s.build = [set](CPropertiesWnd& pane) { BuildCells(pane, *set); };
    // The pointer merely travels under the element's type and is cast back to CWorkArea before
    // use; nothing on this path may read it as an element.
    s.load = [set](CPropertiesWnd& pane, CPageElement* e) { LoadCells(pane, *set, reinterpret_cast<CWorkArea*>(e)); };
    s.apply = [set](CPropertiesWnd& pane, WPARAM, LPARAM p) {
        ApplyCell(pane, *set, reinterpret_cast<CWorkArea*>(pane.GetCurrentElement()),
                  reinterpret_cast<CMFCPropertyGridProperty*>(p));
    };
    if (set->relabels)
        s.relabel = [set](CPropertiesWnd& pane) { RelabelCells(pane, *set); };
    return s;
}

// ---- Shared cells ----

CCellSpec GroupCell(int id, int parent, const char* literal, UiText name)
{
    return {.id = id, .parent = parent, .type = CellType::Group, .literal = literal, .name = name};
}

CCellSpec NameCell(int id, int parent, const char* description, const char* value, UiText text, ValueTextAt at)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::Text,
            .literal = "Name",
            .name = DialogSlot(panetext::DlgName),
            .description = description,
            .value = QString::fromUtf8(value),
            .enabled = false,
            .valueText = text,
            .valueTextAt = at};
}

CCellSpec IdCell(int id, int parent, const char* description, int kind)
{
    // The ID has a getter but no setter: an edit goes through the pane's ApplyElementId. The
    // spin's top is the project's limit for the kind less one, so a limit of 128 offers 127 at
    // most, and it is asked when the property is made.
    return {.id = id,
            .parent = parent,
            .literal = "ID",
            .description = description,
            .value = QVariant(0),
            .spinAtBuild = [](const CCellSpec& c) {
                // A typed ID at or above the limit is refused by the ID's
                // rule, with the range in its line.
                return SpinRange{.on = true,
                                 .max = static_cast<int>(CProjectConfig::GetElementLimit(c.param)) - 1,
                                 .beyondToRule = true};
            },
            .param = kind,
            .bind = {[](const CPageElement& e) { return QVariant(e.m_elementID); }, nullptr},
            .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                ctx.pane.ApplyElementId(p, ctx.model, p->GetValue().toUInt());
            }};
}

CCellSpec PartIdCell(int id, int parent, const char* description)
{
    // With no setter and no apply function, plainStore returns at once, so the ID would not change
    // here even if the cell were enabled.
    return {.id = id,
            .parent = parent,
            .literal = "ID",
            .description = description,
            .value = QVariant(0),
            .enabled = false,
            .bind = {[](const CPageElement& e) { return QVariant(e.m_elementID); }, nullptr}};
}

// The argument which is 1 for x, 2 for y, 3 for width and 4 for height, and travels on as param,
// by which the apply and made functions tell the four apart.
CCellSpec GeometryCell(int id, int parent, int which, const char* description)
{
    static const char* const literals[] = {"X", "Y", "Width", "Height"};
    const bool size = which >= 3;
    CCellSpec c{.id = id,
                .parent = parent,
                .literal = literals[std::clamp(which, 1, 4) - 1],
                .name = which == 3 ? DialogSlot(panetext::DlgWidth)
                        : which == 4 ? DialogSlot(panetext::DlgHeight)
                                     : UiText{},
                .description = description,
                .value = QVariant(0),
                // A typed place or size beyond the screen is refused by
                // the geometry's rule, with its line.
                .spin = {.on = true, .min = size ? 10 : 0, .max = 1366, .beyondToRule = true},
                .param = which,
                .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                    ctx.pane.ApplyElementGeometry(ctx.model, c.param, p->GetValue().toLongLong());
                    // A refused or ignored value is not kept in the cell.
                    ctx.Reload(p);
                },
                // A text refused by the grid is told with the range the
                // element can take where it stands now, not the spin's.
                .made = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                    // The range function outlives this context, so it captures the pane and the
                    // number by value and asks for the current element whenever it is called.
                    CPropertiesWnd* pane = &ctx.pane;
                    const int which = c.param;
                    p->SetTakenRange([pane, which](qlonglong* min, qlonglong* max) {
                        return CPropertiesWnd::ElementGeometryRange(pane->GetCurrentElement(), which, min, max);
                    });
                }};
    switch (which) {
    case 1: c.bind.get = [](const CPageElement& e) { return QVariant(e.m_rect.left); }; break;
    case 2: c.bind.get = [](const CPageElement& e) { return QVariant(e.m_rect.top); }; break;
    case 3: c.bind.get = [](const CPageElement& e) { return QVariant(e.m_rect.Width()); }; break;
    default: c.bind.get = [](const CPageElement& e) { return QVariant(e.m_rect.Height()); }; break;
    }
    return c;
}

std::vector<CellOption> TrueFalseOptions(int trueCode)
{
    // The code for True varies with the field behind the cell, as with the -1 of the progress
    // bar's transparency. It must not be 0: both options would then share a code and ToShown would
    // show True for it.
    return {{"True", GridSlot(panetext::True), trueCode}, {"False", GridSlot(panetext::False), 0}};
}

namespace {
// The project's option fillers writing into a grid cell.
struct CellOptionTarget : COptionPropertyTarget {
    CMFCPropertyGridProperty* p;
    explicit CellOptionTarget(CMFCPropertyGridProperty* p) : p(p) {}
    void AddOption(const QString& text) override { p->AddOption(text); }
};
} // namespace

void AddUnitOptions(CMFCPropertyGridProperty* property, const QList<CUnit*>& list)
{
    if (!property)
        return;
    CellOptionTarget target(property);
    theApp.m_projectManager.FillUnitOptions(list, target);
}

void AddAnimationOptions(CMFCPropertyGridProperty* property, const QList<CAniPackage*>& list)
{
    if (!property)
        return;
    CellOptionTarget target(property);
    theApp.m_projectManager.FillAnimationOptions(list, target);
}

void AddVpOptions(CMFCPropertyGridProperty* property, const QList<CAddress*>& list)
{
    if (!property)
        return;
    vpoptions::AddVps(property, list);
}

CCellSpec TargetPageCell(int id, int parent, const char* description)
{
    return PageNameCell(id, parent, "Target Page", GridSlot(11), description, Field<&CPageElement::m_strTarget>());
}

CCellSpec PageNameCell(int id, int parent, const char* literal, UiText name, const char* description,
                   TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .literal = literal,
            .name = name,
            .description = description,
            .value = QStringLiteral("None"),
            .options = {{"None"}},
            .bind = bind,
            .map = ValueMap::NoneText,
            .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                CPageElement* e = ctx.model;
                const CProjectManager& project = theApp.m_projectManager;
                p->RemoveAllOptions();
                p->AddOption(panetext::NoneText());
                AddUnitOptions(p, project.GetPageList());
                const QString page = c.bind.get(*e).toString();
                // Pages are looked up by the first six characters of the held text, and the cell
                // shows the project's present name for that page, which may differ from the held
                // one. The element's text is not refreshed by this.
                const QString name = project.GetPageName(page.left(6));
                if (!name.isEmpty()) {
                    p->SetValue(name);
                    return;
                }
                // Reported once: the reset is the element's change.
                if (!page.isEmpty() && page != QLatin1String("None"))
                    theApp.PrintOutput(panetext::Format(panetext::Output(panetext::OutTargetMissing), page));
                // An empty text is turned into None without a message, and a held None is left
                // alone, so loading twice neither reports nor notes the change a second time.
                if (page != QLatin1String("None")) {
                    ctx.pane.NoteLoaderChange(e);
                    c.bind.set(*e, QStringLiteral("None"));
                }
                p->SetValue(panetext::NoneText());
            }};
}

CCellSpec N16VpCell(int id, int parent, const char* literal, UiText name, const char* description,
                    TBinding<CPageElement> bind)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .literal = literal,
            .name = name,
            .description = description,
            .value = QStringLiteral("None"),
            .options = {{"None"}},
            .bind = bind,
            .map = ValueMap::VpAddress,
            .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                p->RemoveAllOptions();
                p->AddOption(panetext::NoneText());
                ctx.pane.FillN16VpOptions(p, c.bind.get(*ctx.model).toString().left(8));
            }};
}

// Resizes the element to the picture with its top left corner kept where the screen allows. False
// means nothing was changed, on a null element or an empty size; true says the fit was made, even
// if the rectangle is the same.
bool FitElementToPicture(CPageElement* element, CSize size)
{
    if (!element || size.cx <= 0 || size.cy <= 0)
        return false;
    const CProjectManager& project = theApp.m_projectManager;
    CRect r(element->m_rect.left, element->m_rect.top, element->m_rect.left + size.cx,
            element->m_rect.top + size.cy);
    const int sw = project.GetScreenWidth(), sh = project.GetScreenHeight();
    // On a screen 800 wide, left 700 and width 200 end at 900, so the element moves 100 to the
    // left, to 600. With width 1000 the move stops at 700, so left becomes 0 and the right side
    // stays beyond the screen; the size is not cut. A negative left is brought to 0 in the same
    // step.
    const int dx = std::min(std::max(r.right - sw, 0), r.left);
    const int dy = std::min(std::max(r.bottom - sh, 0), r.top);
    r = CRect(r.left - dx, r.top - dy, r.right - dx, r.bottom - dy);
    if (element->GetParentArea())
        element->SetViewRect(element->PageToViewRect(r));
    else
        element->m_rect = r;
    return true;
}
