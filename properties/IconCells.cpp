/*
 * Builds the property cells for an element's icons, transparency and content VP, and holds the
 * rules that keep those cells in step with the element's fields. The icon cells have empty loads
 * because the library in use decides which of them are shown: LoadIconRows settles the library
 * first and then each picture. Rules that span several cells find their partners through the
 * IconRows registered for the set's kind, so a kind has to register before its cells are loaded;
 * without that entry the loading and colour detection rules return at once. Edits handled here
 * write the element's fields directly, while corrections made by the loading rules go through
 * ctx.Change.
 */
#include "properties/IconCells.h"

#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "project/CProjectManager.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"

#include <algorithm>
#include <map>

using namespace panetext;

namespace {

// The resource tree's "Icons": the library row's option for the
// project's own icons (the same in both languages).
constexpr UiText kIconsText{TextArea::ResourceTree, 7};
// "True(Auto)".
constexpr int kTrueAuto = 117;

// The map is created by the first call, so kinds may register during static initialisation in
// whatever order their files are initialised.
std::map<int, IconRows>& registry()
{
    static std::map<int, IconRows> rows;
    return rows;
}

const IconRows* rowsOf(const CCellContext& ctx) { return IconRowsOf(ctx.set.kind); }

// A kind without an auto key field reads as 0, so the tests for 1 ("True(Auto)") fail for it
// without a separate check.
int autoKey(const IconRows& rows, const CPageElement& e)
{
    switch (rows.autoKey) {
    case AutoKeyField::PressType: return e.m_uPressType;
    case AutoKeyField::VpMode: return e.m_wVPMode;
    case AutoKeyField::None: break;
    }
    return 0;
}

// For AutoKeyField::None nothing is written, which leaves m_wVPMode alone in kinds that use it for
// something else.
void setAutoKey(const IconRows& rows, CPageElement& e, int value)
{
    switch (rows.autoKey) {
    case AutoKeyField::PressType: e.m_uPressType = value; break;
    case AutoKeyField::VpMode: e.m_wVPMode = uint16_t(value); break;
    case AutoKeyField::None: break;
    }
}

// The project's icons as the list's options after "None", the icon shown.
void fillProjectIcons(CCellContext& ctx, CMFCPropertyGridProperty* list, const QString& icon)
{
    // Emptied first, since the list is refilled at each load and library change and the options
    // would otherwise pile up.
    list->RemoveAllOptions();
    list->AddOption(NoneText());
    ctx.pane.FillIconOptions(list, icon.left(6));
}

// An icon of zero or negative width or height counts as not held by the library. "No icon" counts
// as missing as well, so callers end up with the literal "None" for each spelling of it.
bool libraryIconMissing(const QString& icon, const QString& library)
{
    if (IsNoIconName(icon))
        return true;
    const CSize size = theApp.m_projectManager.GetIconSize(icon, library);
    return size.cx <= 0 || size.cy <= 0;
}

} // namespace

bool IsNoIconName(const QString& name)
{
    // The comparison is case-sensitive and ignores blanks at both ends. The Chinese word is tested
    // by itself, so a page holding it is read as none whichever language is current.
    const QString n = name.trimmed();
    return n.isEmpty() || n == QLatin1String("None") || n == QString::fromUtf8("无") || n == NoneText();
}

QString StoredIconName(const QString& shown)
{
    return IsNoIconName(shown) ? QStringLiteral("None") : shown.trimmed();
}

// Leading zeros are accepted: "0012" gives 12. The digit test is on the characters themselves, so
// digits of other scripts are refused.
int ParseDecimalText(const QString& text)
{
    if (text.isEmpty())
        return -1;
    int64_t value = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        value = value * 10 + (ch.unicode() - '0');
        // Checking after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot overflow however long the text is. "2147483647" is returned as
        // a number, "2147483648" gives -1.
        if (value > INT32_MAX)
            return -1;
    }
    return int(value);
}

QString IconNameOfNumber(const QString& library, int number)
{
    // "%04d" sets only a minimum width, so 10000 would produce a five-digit name; the upper bound
    // prevents that. The lower bound also catches the -1 of ParseDecimalText. Number 12 becomes
    // "DI0012" in "ICO000" and "LDI0012" in another library.
    if (number < 0 || number > kMaxIconNumber)
        return {};
    return QString::asprintf(library.left(6) == QLatin1String("ICO000") ? "DI%04d" : "LDI%04d", number);
}

bool ModelHasIconLibraries()
{
    const CProjectManager& p = theApp.m_projectManager;
    return theApp.m_devModels.GetModelLibIcon(p.m_config.m_strDeviceModel, p.m_nRotation) != 0;
}

bool IsChooserLibrary(const QString& library)
{
    // "ICO000" is accepted by its own test, whatever IsNoneResourceRef answers for it.
    return !CProjectManager::IsNoneResourceRef(library) || library.left(6) == QLatin1String("ICO000");
}

// The way back from StoredIconName: the stored "None" appears in the current language, and other
// names pass unchanged.
QString ShownIconName(const QString& stored) { return IsNoIconName(stored) ? NoneText() : stored; }

// Registering a kind again replaces its entry. Map entries stay in place when others are added, so
// pointers handed out by IconRowsOf remain usable while further kinds register.
void RegisterIconRows(IconRows rows) { registry()[rows.kind] = std::move(rows); }

const IconRows* IconRowsOf(int kind)
{
    const auto it = registry().find(kind);
    return it == registry().end() ? nullptr : &it->second;
}

// Pass a real cell id: a picture lacking one of its two cells holds kNoCell there and would match
// that value. The result points into `rows` and lasts only as long as its picture vector is
// unchanged.
const IconPicture* PictureOfCell(const IconRows& rows, int cell)
{
    for (const IconPicture& p : rows.pictures)
        if (p.list == cell || p.chooser == cell)
            return &p;
    return nullptr;
}

// ---- Cells ----

CCellSpec IconLibraryCell(int id, int parent, const char* literal, const char* description)
{
    // The load is empty because this value cannot be settled alone: LoadIconRows fills the
    // options, may reset the stored library and then derives the picture cells from it.
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = literal,
            .name = {TextArea::ResourceTree, 9},
            .description = description,
            .value = QStringLiteral("None"),
            .options = {{"Icons", kIconsText}},
            .load = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty*) {}, // LoadIconRows
            .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) { ApplyIconLibrary(ctx, p); }};
}

CCellSpec IconListCell(int id, int parent, const char* literal, UiText name, const char* description)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .literal = literal,
            .name = name,
            .description = description,
            .value = QStringLiteral("None"),
            .options = {{"None"}},
            .load = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty*) {}}; // LoadIconRows
}

CCellSpec IconChooserCell(int id, int parent, UiText name)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::IconChooser,
            .literal = "Icon",
            .name = name,
            .value = QStringLiteral("None"),
            .libraryName = "ICO000",
            .textsAtBuild = true,
            .valueText = GridSlot(None),
            .load = [](CCellContext&, const CCellSpec&, CMFCPropertyGridProperty*) {}}; // LoadIconRows
}

CCellSpec TransparentCell(int id, int parent, const char* description, bool withAuto)
{
    // The handlers capture nothing, so `withAuto` travels in the cell's param, where load and
    // apply read it back.
    CCellSpec c{.id = id,
                .parent = parent,
                .type = CellType::List,
                .literal = "Transparent",
                .name = GridSlot(Transparent),
                .description = description,
                .value = QStringLiteral("False"),
                .param = withAuto ? 1 : 0,
                .options = TrueFalseOptions(1),
                .optionsAtRelabel = OptionsAtRelabel::Texts,
                .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                    const IconRows* rows = rowsOf(ctx);
                    const CPageElement& e = *ctx.model;
                    // An index into the options: 0 is "True", 1 "False", 2 "True (Auto)".
                    // Transparency is on only when m_bTransBkg is -1. With -1 and an auto key of 1
                    // a cell built with `withAuto` shows index 2; without `withAuto` the same
                    // element shows index 0.
                    int shown = 1; // "False"
                    if (e.m_bTransBkg == -1)
                        shown = c.param && rows && autoKey(*rows, e) == 1 ? 2 : 0;
                    if (size_t(shown) < c.options.size())
                        p->SetValue(c.options[size_t(shown)].Shown());
                },
                .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                    const IconRows* rows = rowsOf(ctx);
                    CPageElement& e = *ctx.model;
                    const QString text = p->GetValue().toString();
                    // Both the current language's text and the English literal are recognised; any
                    // other text is taken as "False".
                    const bool isTrue = text == c.options[0].Shown() || text == QLatin1String("True");
                    const bool isAuto = c.param && c.options.size() > 2 &&
                                        (text == c.options[2].Shown() || text == QLatin1String(c.options[2].literal));
                    e.m_bTransBkg = isTrue || isAuto ? -1 : 0;
                    // Choosing plain "True" or "False" resets the auto key field to 0. This
                    // happens even in a cell without "True (Auto)", so a kind whose m_wVPMode has
                    // another meaning must register AutoKeyField::None, as VpMode is the default.
                    if (rows)
                        setAutoKey(*rows, e, isAuto ? 1 : 0);
                    // Has to come after both fields are stored, since DetectAutoKeyColour returns
                    // unless transparency is on and the auto key is 1.
                    if (isAuto)
                        DetectAutoKeyColour(ctx);
                }};
    // Load and apply reach this option by index 2, so it must directly follow "True" and "False".
    if (withAuto)
        c.options.push_back({"True (Auto)", GridSlot(kTrueAuto), 2});
    return c;
}

CCellSpec TransparentColourCell(int id, int parent, const char* description)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::Colour,
            .literal = "Transparent Color",
            .name = GridSlot(TransparentColor),
            .description = description,
            .value = QVariant::fromValue<uint>(0xFFFFFF),
            .bind = {[](const CPageElement& e) { return QVariant::fromValue<uint>(e.m_BkgColor); }, nullptr},
            .apply = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                CPageElement& e = *ctx.model;
                if (auto* colour = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(p))
                    e.m_BkgColor = colour->GetColor();
                // With transparency already on, only the colour changes; the auto key field and
                // the "Transparent" row stay as they are.
                if (e.m_bTransBkg == -1)
                    return;
                e.m_bTransBkg = -1;
                const IconRows* rows = rowsOf(ctx);
                if (!rows)
                    return;
                // A colour picked by hand switches to plain "True": the auto key is cleared and
                // the other row is made to show options[0], so that the row agrees with the fields
                // just written.
                setAutoKey(*rows, e, 0);
                if (const CCellSpec* t = ctx.set.Find(rows->transparent))
                    ctx.ShowValue(rows->transparent, t->options[0].Shown());
            }};
}

// ---- Rules ----

void LoadIconPicture(CCellContext& ctx, const IconPicture& picture, bool libraryMode)
{
    CPageElement* e = ctx.model;
    QString& icon = e->*picture.icon;
    CMFCPropertyGridProperty* list = ctx.Cell(picture.list);
    CMFCPropertyGridProperty* chooser = ctx.Cell(picture.chooser);
    // The list also serves in library mode when the picture has no chooser cell. If there is no
    // list either, the stored icon is left untouched.
    if (!libraryMode || !chooser) {
        ctx.Show(picture.chooser, false);
        if (!list)
            return;
        ctx.Show(picture.list, true);
        // The project is asked by the first six characters, the length of a "DI%04d" name such as
        // "DI0012". An empty answer means the project does not hold the icon. `icon` refers to the
        // element's own field, so the options below are filled for the name as corrected here.
        const QString full = theApp.m_projectManager.GetIconFullName(icon.left(6));
        ctx.Change(icon, full.isEmpty() ? QStringLiteral("None") : full);
        fillProjectIcons(ctx, list, icon);
        return;
    }
    ctx.Show(picture.list, false);
    const QString& library = e->m_strIconLibrary;
    if (auto* c = dynamic_cast<CDlgPropertyGrid*>(chooser)) {
        c->SetLibraryName(library.left(6));
        // Each chooser loaded takes over as the pane's current one, so with several pictures the
        // last one stays.
        ctx.pane.m_pIconChooser = c;
    }
    // Corrected before the value is set, so the chooser does not show an icon the library lacks.
    if (libraryIconMissing(icon, library))
        ctx.Change(icon, QStringLiteral("None"));
    ctx.Show(picture.chooser, true);
    chooser->SetValue(ShownIconName(icon));
}

void LoadIconRows(CCellContext& ctx)
{
    const IconRows* rows = rowsOf(ctx);
    if (!rows)
        return;
    CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    const bool libraries = ModelHasIconLibraries();
    // On a model without icon libraries the row is hidden and the stored library is kept as it is;
    // libraryMode below is then false regardless of that name.
    if (CMFCPropertyGridProperty* library = ctx.Cell(rows->library)) {
        library->Show(libraries, false);
        if (libraries) {
            library->RemoveAllOptions();
            library->AddOption(kIconsText.Get());
            AddIconLibraryOptions(library);
            const QString& stored = e->m_strIconLibrary;
            // Libraries are looked up by the first six characters of the stored text, the same
            // part ApplyIconLibrary keeps. The row shows the library's full name, or "ICO000"
            // itself when the project lists no such library.
            if (const ClibIconPackage* found = IsNoIconName(stored) ? nullptr : project.FindIconLibrary(stored.left(6)))
                library->SetValue(found->GetName());
            else if (stored.left(6) == QLatin1String("ICO000"))
                library->SetValue(QStringLiteral("ICO000"));
            else {
                ctx.Change(e->m_strIconLibrary, QStringLiteral("None"));
                library->SetValue(kIconsText.Get());
            }
        }
    }
    // Worked out only now, because the row above may just have reset the stored library to "None".
    const bool libraryMode = libraries && !IsNoIconName(e->m_strIconLibrary);
    for (const IconPicture& picture : rows->pictures) {
        LoadIconPicture(ctx, picture, libraryMode);
        if (libraries && !libraryMode && rows->fixedListAtLoad)
            if (CMFCPropertyGridProperty* list = ctx.Cell(picture.list))
                list->AllowEdit(false);
    }
}

void ApplyIconLibrary(CCellContext& ctx, CMFCPropertyGridProperty* changed)
{
    const IconRows* rows = rowsOf(ctx);
    CPageElement* e = ctx.model;
    const QString value = changed->GetValue().toString().trimmed();
    const bool icons = value == kIconsText.Get() || value == QLatin1String("Icons") || IsNoIconName(value);
    // The option's text is a library's name, of which only the leading six characters are stored;
    // they are the key LoadIconRows later searches by.
    e->m_strIconLibrary = icons ? QStringLiteral("None") : value.left(6);
    if (!rows)
        return;
    const bool libraryMode = IsChooserLibrary(e->m_strIconLibrary);
    for (const IconPicture& picture : rows->pictures) {
        QString& icon = e->*picture.icon;
        if (libraryMode) {
            // Written directly before LoadIconPicture runs, so that its own check passes Change a
            // value the field already has.
            if (libraryIconMissing(icon, e->m_strIconLibrary))
                icon = QStringLiteral("None");
            LoadIconPicture(ctx, picture, true);
            continue;
        }
        ctx.Show(picture.chooser, false);
        CMFCPropertyGridProperty* list = ctx.Cell(picture.list);
        if (!list)
            continue;
        fillProjectIcons(ctx, list, icon);
        // Icons are only picked here, not typed: this is reached through the library row, and the
        // list gets the same fixed form that fixedListAtLoad gives at a load.
        list->AllowEdit(false);
        if (auto* combo = dynamic_cast<CMyComboGridProperty*>(list))
            combo->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
        list->Show(true, false);
    }
}

// `stored` is written only on success, so a caller's value survives a refusal. With library
// "ICO000" a typed "12" becomes "DI0012", with "ICO003" it becomes "LDI0012", and "10000" is
// refused. Without a library "12" is stored as typed, and a text with any non-digit is never
// renamed.
bool ChosenIconName(const QString& library, const QString& shown, QString* stored)
{
    QString name = StoredIconName(shown);
    const bool digits = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (digits && library.left(3) == QLatin1String("ICO")) {
        // A number the names cannot carry is refused, never cut.
        name = IconNameOfNumber(library, ParseDecimalText(name));
        if (name.isEmpty()) {
            theApp.PrintOutput(theApp.m_Multilingual.Output(OutputText::IconNumberRange));
            return false;
        }
    }
    *stored = name;
    return true;
}

void DetectAutoKeyColour(CCellContext& ctx)
{
    const IconRows* rows = rowsOf(ctx);
    CPageElement& e = *ctx.model;
    // Does nothing in plain "True" or "False", so a colour picked by hand is not overwritten.
    if (!rows || e.m_bTransBkg != -1 || autoKey(*rows, e) != 1)
        return;
    e.DetectTransparentColor();
    // The cast gives null when the kind has no colour cell; the element still keeps the detected
    // colour.
    if (auto* colour = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(ctx.Cell(rows->colour)))
        colour->SetColor(e.m_BkgColor);
}

void IconRowsAfterBuild(CCellContext& ctx)
{
    const IconRows* rows = rowsOf(ctx);
    if (!rows)
        return;
    for (const IconPicture& picture : rows->pictures) {
        if (auto* list = dynamic_cast<CMyComboGridProperty*>(ctx.Cell(picture.list)))
            list->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
        // This sets the pane's chooser before any load; LoadIconPicture replaces it once a library
        // is in use.
        if (auto* chooser = dynamic_cast<CMyComboGridProperty*>(ctx.Cell(picture.chooser)))
            ctx.pane.m_pIconChooser = chooser;
    }
}

// Only appends, so the caller empties the list and adds its own leading options first, as
// LoadIconRows does with "Icons".
void AddIconLibraryOptions(CMFCPropertyGridProperty* property)
{
    if (!property)
        return;
    // Adapts a grid property to the option target that the project manager fills, passing each
    // text straight on.
    struct Target : COptionPropertyTarget {
        CMFCPropertyGridProperty* p;
        explicit Target(CMFCPropertyGridProperty* p) : p(p) {}
        void AddOption(const QString& text) override { p->AddOption(text); }
    } target(property);
    CProjectManager& project = theApp.m_projectManager;
    project.FillIconLibraryOptions(project.GetIconLibraryList(), target);
}

CCellSpec IconVpTypeCell(int id, int parent, const char* value, const char* description, int addressCell)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::List,
            .literal = "VP Resource",
            .name = GridSlot(83),
            .description = description,
            .value = QString::fromUtf8(value),
            .param = addressCell,
            .options = {{"VP_N16"}, {"VP_N32"}, {"VP_REG"}},
            .bind = Field<&CPageElement::m_strAddressType>(),
            .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
                // Stored before the reload, because the address cell's load reads this field to
                // choose which VPs to offer. The address cell's id comes from param, as the
                // handler captures nothing.
                ctx.model->m_strAddressType = p->GetValue().toString();
                ctx.Reload(c.param);
            }};
}

CCellSpec IconVpAddressCell(int id, int parent, const char* description)
{
    return {.id = id,
            .parent = parent,
            .type = CellType::EditList,
            .literal = "VP Address",
            .name = GridSlot(VpAddress),
            .description = description,
            .value = QStringLiteral("None"),
            .options = {{"None"}},
            .bind = Field<&CPageElement::m_strAddress>(),
            .map = ValueMap::VpAddress,
            .load = [](CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p) {
                const CPageElement* e = ctx.model;
                // Rebuilt at each load, since a change of type calls this again with another set
                // of VPs. A type matching none of the names below leaves "None" as the only
                // option.
                p->RemoveAllOptions();
                p->AddOption(NoneText());
                const QString& type = e->m_strAddressType;
                // Two spellings of the 16-bit type are understood, and likewise of the 32-bit type
                // below. Those lists receive the first eight characters of the address, the system
                // registers the whole text.
                if (type == QLatin1String("VP_N16") || type == QLatin1String("16 bit number"))
                    ctx.pane.FillN16VpOptions(p, e->m_strAddress.left(8));
                else if (type == QLatin1String("VP_N32") || type == QLatin1String("32 bit number"))
                    ctx.pane.FillN32VpOptions(p, e->m_strAddress.left(8));
                else if (type == QLatin1String("VP_REG"))
                    ctx.pane.FillSystemVpOptions(p, e->m_strAddress);
            }};
}

// The order of the pushes is the order of the rows, with the kind's own VPs between the library
// and colour rows. `iconVps` must be a different vector from `cells`, as a vector cannot insert a
// range of itself.
void AppendIconVpCells(std::vector<CCellSpec>& cells, int parent, const std::vector<CCellSpec>& iconVps,
                       const char* colourDescription)
{
    cells.push_back(N16VpCell(kIconEnableVp, parent, "Enable VP", GridSlot(53), "Enable Address",
                              Field<&CPageElement::m_strAddressEnableVP>()));
    cells.push_back(N16VpCell(kIconLibraryVp, parent, "IconLibrary VP", {TextArea::ResourceTree, 10},
                              "IconLibrary Address", Field<&CPageElement::m_strIconPackVP>()));
    cells.insert(cells.end(), iconVps.begin(), iconVps.end());
    cells.push_back(N16VpCell(kIconColourVp, parent, "Transparent color VP", GridSlot(122), colourDescription,
                              Field<&CPageElement::m_strAddressBgVP>()));
    cells.push_back(N16VpCell(kIconTransparentVp, parent, "Transparent VP", GridSlot(88), "Transparent Address",
                              Field<&CPageElement::m_strAddressTspVP>()));
}

CCellSpec IconVpCell(int id, int parent)
{
    return N16VpCell(id, parent, "ICON VP", GridSlot(116), "ICON Address", Field<&CPageElement::m_strAddressICON0VP>());
}

bool TakeChosenIcon(CCellContext& ctx, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // Cleared before the name is formed: on a model without libraries a typed "12" then stays "12"
    // instead of becoming a library name. The clearing stands even if the choice is refused.
    if (!ModelHasIconLibraries())
        e->m_strIconLibrary = QStringLiteral("None");
    QString icon;
    if (!ChosenIconName(e->m_strIconLibrary, p->GetValue().toString(), &icon)) {
        // m_strIcon has not been touched yet, so the cell returns to the last accepted icon.
        p->SetValue(ShownIconName(e->m_strIcon));
        return false;
    }
    e->m_strIcon = icon;
    e->m_strFirstIcon = icon;
    return true;
}

void IconSetAfterBuild(CCellContext& ctx)
{
    IconRowsAfterBuild(ctx);
    ctx.Show(kIconLibraryVp, ModelHasIconLibraries());
}

void IconSetAfterLoad(CCellContext& ctx)
{
    LoadIconRows(ctx);
    // Tested again at each load, so the row follows the project's model as it is then, not as it
    // was at the build.
    ctx.Show(kIconLibraryVp, ModelHasIconLibraries());
}

CCellSpec IconSizeCell(int id, int parent, int which, const char* description)
{
    // An ordinary geometry cell with its spin buttons and editing switched off, so it keeps
    // showing the element's size.
    CCellSpec c = GeometryCell(id, parent, which, description);
    c.spin.on = false;
    c.enabled = false;
    return c;
}
