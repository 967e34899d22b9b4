// The checks and option fillers that every property set shares.
#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "canvas/CWorkArea.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/PropertyGrid.h"
#include "page/CPageElement.h"
#include "project/BitmapKeyMark.h"
#include "project/CProjectConfig.h"
#include "project/ProjectTexts.h"
#include "project/VpAddressForms.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertyCells.h"
#include "properties/VpOptionCache.h"

#include <QFile>

#include <algorithm>

using namespace panetext;

// Searches two levels: the top-level properties and their direct sub-items, in grid order, and the
// first match wins. A property nested deeper, such as the keyboard font that RefreshAllFontOptions
// reaches by position, is not found here. The name is compared exactly, so callers pass the text
// the grid shows, as CheckElementImageMark does with Grid(Transparent).
CMFCPropertyGridProperty* CPropertiesWnd::FindPropertyByName(const QString& name, const CMFCPropertyGridCtrl* grid)
{
    if (!grid)
        return nullptr;
    for (int i = 0; i < grid->GetPropertyCount(); ++i) {
        CMFCPropertyGridProperty* p = grid->GetProperty(i);
        if (p->GetName() == name)
            return p;
        for (int j = 0; j < p->GetSubItemsCount(); ++j)
            if (CMFCPropertyGridProperty* s = p->GetSubItem(j); s && s->GetName() == name)
                return s;
    }
    return nullptr;
}

// Looks at the direct sub-items of one property alone, which tells apart equal names that stand in
// different groups. The property's own name is not compared, and a null property gives null.
CMFCPropertyGridProperty* CPropertiesWnd::FindSubItemByName(const QString& name,
                                                            const CMFCPropertyGridProperty* property)
{
    if (!property)
        return nullptr;
    for (int j = 0; j < property->GetSubItemsCount(); ++j)
        if (CMFCPropertyGridProperty* s = property->GetSubItem(j); s && s->GetName() == name)
            return s;
    return nullptr;
}

namespace {
// Moves or sizes the element's page rectangle (and its window's).
void placeElement(CPageElement* element, const CRect& rect)
{
    // An element that has a parent area gets the rectangle through SetPageRect; without one there
    // is no window to keep in step, so the field is written directly.
    if (element->GetParentArea())
        element->SetPageRect(rect);
    else
        element->m_rect = rect;
}

// Writes an integer back in the type the property already holds, for instance when ApplyElementId
// restores the old number. A plain int would change the type of the value; it is used just when
// the property has no valid value yet.
void showInteger(CMFCPropertyGridProperty* p, int value)
{
    QVariant n(value);
    if (p->GetValue().isValid())
        n.convert(p->GetValue().metaType());
    p->SetValue(n);
}
} // namespace

// The codes of `which` are 1 for x, 2 for y, 3 for width and 4 for height; another code changes
// nothing. Moves keep the size and resizes keep the top left corner. On a screen 800 wide, an
// element 50 wide may go to x = 750 at most, so 760 is refused and the rectangle stays as it was.
void CPropertiesWnd::ApplyElementGeometry(CPageElement* element, int which, int64_t value)
{
    if (!element)
        return;
    // Redraw runs here while the element still has its old rectangle and again at the end with the
    // new one; both calls are needed when the element moves or shrinks.
    element->Redraw();
    const CProjectManager& project = theApp.m_projectManager;
    // Signed 64-bit arithmetic: no sum wraps, an element wider than the
    // screen leaves no room rather than all of it, and a negative value is
    // refused.
    const int64_t screenW = project.GetScreenWidth();
    const int64_t screenH = project.GetScreenHeight();
    const CRect r = element->m_rect;
    const int64_t left = r.left, top = r.top;
    const int64_t w = r.Width(), h = r.Height();
    // Elements of type 120 may shrink to 1 pixel, all others to 10. ElementGeometryRange repeats
    // this rule and the two must stay equal.
    const int64_t smallest = element->m_elementType == 120 ? 1 : 10;
    bool refused = false;
    if (which >= 1 && which <= 4 && value < 0) {
        refused = true;
    } else {
        switch (which) {
        case 1:
            // The room left is the screen less the element's width. An element 900 wide on a
            // screen of 800 gives -100, so every x from 0 up is refused.
            if (value > screenW - w)
                refused = true;
            else
                placeElement(element, CRect(static_cast<int>(value), r.top, static_cast<int>(value + w), r.bottom));
            break;
        case 2:
            if (value > screenH - h)
                refused = true;
            else
                placeElement(element, CRect(r.left, static_cast<int>(value), r.right, static_cast<int>(value + h)));
            break;
        case 3:
            // Two different outcomes: a width past the right edge is refused with a message, while
            // one below the smallest size is ignored without one. With left = 700 on a screen of
            // 800, 101 is refused, 100 is taken and 5 leaves the element unchanged.
            if (value > screenW - left)
                refused = true;
            else if (value >= smallest)
                placeElement(element, CRect(r.left, r.top, static_cast<int>(left + value), r.bottom));
            break;
        case 4:
            if (value > screenH - top)
                refused = true;
            else if (value >= smallest)
                placeElement(element, CRect(r.left, r.top, r.right, static_cast<int>(top + value)));
            break;
        default: break;
        }
    }
    if (refused)
        theApp.PrintOutput(Output(OutValueTooLarge));
    element->Redraw();
}

// Gives the limits that ApplyElementGeometry enforces, with the same codes for `which`. On false
// neither *min nor *max is written, so the caller must test the result before reading them. Both
// pointers must be valid.
bool CPropertiesWnd::ElementGeometryRange(const CPageElement* element, int which, qlonglong* min, qlonglong* max)
{
    if (!element)
        return false;
    const CProjectManager& project = theApp.m_projectManager;
    const int64_t screenW = project.GetScreenWidth();
    const int64_t screenH = project.GetScreenHeight();
    const CRect r = element->m_rect;
    const int64_t smallest = element->m_elementType == 120 ? 1 : 10;
    int64_t low = 0, high = -1;
    switch (which) {
    case 1: high = screenW - r.Width(); break;
    case 2: high = screenH - r.Height(); break;
    // For a width the range starts at the smallest size and ends at the screen's edge: left = 700
    // on a screen of 800 gives 10 to 100.
    case 3: low = smallest, high = screenW - r.left; break;
    case 4: low = smallest, high = screenH - r.top; break;
    default: return false;
    }
    // An empty range counts as no range. An element at left = 795 on a screen of 800 has 5 pixels
    // of room but needs 10, so no width fits.
    if (high < low)
        return false;
    *min = low;
    *max = high;
    return true;
}

// Checks the range first, then whether the number is free, and changes the element after both have
// passed. Each refusal puts the element's present number back into the grid, so the grid does not
// keep a number the element lacks.
void CPropertiesWnd::ApplyElementId(CMFCPropertyGridProperty* property, CPageElement* element, uint32_t newId)
{
    if (!property || !element)
        return;
    const uint32_t limit = CProjectConfig::GetElementLimit(element->m_elementType);
    // The limit itself is already out of range, which is why the message names limit - 1: a limit
    // of 128 allows 0 to 127. The parameter is unsigned, so a negative number cast by a caller
    // arrives as a very large one.
    if (newId >= limit) {
        showInteger(property, element->m_elementID);
        theApp.PrintOutput(Format(Output(OutIdRange), static_cast<long long>(limit) - 1));
        return;
    }
    // Reserves the number in the page's pool of the kind; non-zero when
    // another element of the pool has it.
    if (element->TakeNumber(static_cast<int>(newId)) != 0) {
        showInteger(property, element->m_elementID);
        theApp.PrintOutput(Format(Output(OutIdExists), static_cast<long long>(newId)));
        return;
    }
    // The order matters: the release runs while m_elementID still holds the old number, the
    // default names are made after the new number is in place, and the reservation comes last, for
    // the new number.
    element->ReleaseNumber();
    element->m_elementID = static_cast<int>(newId);
    element->InitDefaultNames();
    element->ReserveNumber();
}

// Three results are possible: "None" for no VP, the hex form for a VP, and a null QString for text
// that names none. TakeVpOfGrid tests isNull, so the refusal must stay a null string and not
// become "None".
QString CPropertiesWnd::NormalizeVpAddressText(const QString& text)
{
    // The none text of the current language is accepted as well, but what is returned is the fixed
    // word "None", so the stored value does not depend on the language.
    const QString typed = text.trimmed();
    if (typed.isEmpty() || typed == NoneText() || PlaceOfVp(typed) == VpPlace::NoVp)
        return QStringLiteral("None");
    // Either display form names its VP in either mode, in ASCII or in
    // full-width forms; any other text names none, an area number past the
    // end of its area too ("1:0x8000" is no first VP of the next area).
    QString hex;
    return VpHexFormOfTypedText(typed, &hex) ? hex : QString();
}

// Prints a message and refuses nothing: TakeVpOfGrid stores the VP after this call whatever its
// place is. A place other than NoArea or OffStep passes without a message.
void CPropertiesWnd::WarnOfVpPlace(const QString& stored)
{
    VpKind kind = VpKind::String;
    const VpPlace place = PlaceOfVp(stored, &kind);
    if (place == VpPlace::NoArea) {
        theApp.PrintOutput(FillTextMarkers(Output(OutputText::VpInNoArea), {stored}));
    } else if (place == VpPlace::OffStep) {
        // The kinds' names as the resource tree shows their VP folders.
        int folder = 34;
        switch (kind) {
        case VpKind::String: folder = 34; break;
        case VpKind::Number16: folder = 35; break;
        case VpKind::Number32: folder = 36; break;
        case VpKind::Number64: folder = 37; break;
        case VpKind::Graph: folder = 38; break;
        case VpKind::Bitmap: folder = 39; break;
        }
        // The bounds and the step belong to the kind that PlaceOfVp reported, so the message can
        // tell the user which addresses of that area would fit.
        uint32_t first = 0, last = 0, step = 1;
        VpAreaBounds(kind, &first, &last, &step);
        theApp.PrintOutput(FillTextMarkers(Output(OutputText::VpOffStep),
                                           {stored, theApp.m_Multilingual.Tree(folder), VpHexText(first),
                                            VpHexText(last), QString::number(step)}));
    }
}

// Turns the text of a grid into the form an element stores. On false *stored is left untouched, so
// a caller that passes the element's own field keeps the former VP.
bool CPropertiesWnd::TakeVpOfGrid(const QString& shown, QString* stored)
{
    const QString vp = NormalizeVpAddressText(shown);
    if (vp.isNull()) {
        theApp.PrintOutput(OutputTextOf(OutputText::VpTextNamesNoVp, {shown.trimmed()}));
        return false;
    }
    WarnOfVpPlace(vp);
    *stored = vp;
    return true;
}

// The widths are the family codes fillVpFamily works with: 16, 32 and 64 for numbers and 128 for
// strings, to which two areas belong. The text must match exactly, two digits after "0x". An
// unknown area gives 0, which a caller must test, because fillVpFamily would treat 0 as strings.
int CPropertiesWnd::GetVpWidthOfArea(const QString& area)
{
    if (area == QLatin1String("0x00") || area == QLatin1String("0x01"))
        return 128;
    if (area == QLatin1String("0x08"))
        return 16;
    if (area == QLatin1String("0x02"))
        return 32;
    if (area == QLatin1String("0x03"))
        return 64;
    return 0;
}

namespace {
// The project's VPs of a list as options, sorted by address, each once;
// in area display mode by their area form.
void fillVpOptions(CMFCPropertyGridProperty* p, const QList<CAddress*>& list) { vpoptions::AddVps(p, list); }

} // namespace

// Chooses the text for a held VP in this order: the none text, the VP's name in hex form, or its
// area form in area display mode. It changes no stored value.
QString CPropertiesWnd::ShownVpText(const QString& held)
{
    if (PlaceOfVp(held) == VpPlace::NoVp)
        return NoneText();
    // A VP without a record is shown as the element holds it: the element
    // keeps it and the module gets it.
    const QString name = vpoptions::VpName(held);
    if (theApp.m_projectManager.g_VpDisplayMode != kVpDisplayArea)
        return name;
    // The area form of a VP off its area's step names another VP (it
    // counts two addresses); such a VP is shown in its hex form.
    const QString area = VpAddressToDisplay(name);
    // The area form is turned back into an address and compared with the held one. The first 8
    // characters are the address, "0x" and six digits as in "0xFFFF00"; a name may follow them.
    // Case is ignored because hex digits come in both.
    const QString named = VpDisplayToAddress(area);
    return QStringView(named).left(8).compare(QStringView(held).left(8), Qt::CaseInsensitive) == 0 ? area : name;
}

// Replaces the whole option list with the none text and the 16-bit VPs, then returns the text to
// show. The property's value is not set here, unlike in fillVpFamily; that is left to the caller.
QString CPropertiesWnd::FillVpOptionsAndGetText(CMFCPropertyGridProperty* property, const QString& address)
{
    if (!property)
        return QString();
    property->RemoveAllOptions();
    property->AddOption(NoneText());
    fillVpOptions(property, theApp.m_projectManager.GetVpN16List());
    return ShownVpText(address);
}

// Adds the VPs of one family and sets the value. It neither empties the list nor adds the none
// text, so a caller that fills a property again does both first, as fillContentVps of the QR Code
// does.
void CPropertiesWnd::fillVpFamily(CMFCPropertyGridProperty* property, const QString& address, int family)
{
    if (!property)
        return;
    CProjectManager& project = theApp.m_projectManager;
    const QString key = address.left(8);
    // The string list is the starting choice, so 128 and any code the switch does not name end
    // with strings.
    const QList<CAddress*>* list = &project.GetVpStringList();
    switch (family) {
    case 16: list = &project.GetVpN16List(); break;
    case 32: list = &project.GetVpN32List(); break;
    case 64: list = &project.GetVpN64List(); break;
    default: break;
    }
    fillVpOptions(property, *list);
    // The search uses the address alone, so a VP whose name has changed since it was stored is
    // still found and shown under its present name. Without a match the text passed in is shown.
    const CAddress* found = vpoptions::Find(*list, key);
    property->SetValue(ShownVpText(found ? found->GetName() : address));
}

void CPropertiesWnd::FillN16VpOptions(CMFCPropertyGridProperty* p, const QString& a) { fillVpFamily(p, a, 16); }
void CPropertiesWnd::FillN32VpOptions(CMFCPropertyGridProperty* p, const QString& a) { fillVpFamily(p, a, 32); }
void CPropertiesWnd::FillN64VpOptions(CMFCPropertyGridProperty* p, const QString& a) { fillVpFamily(p, a, 64); }
void CPropertiesWnd::FillStringVpOptions(CMFCPropertyGridProperty* p, const QString& a) { fillVpFamily(p, a, 128); }

// Appends a fixed list of registers that does not depend on the project. Options already there,
// such as a none entry, stay in front.
void CPropertiesWnd::FillSystemVpOptions(CMFCPropertyGridProperty* property, const QString& text)
{
    if (!property)
        return;
    static const char* const registers[] = {
        "0xFFFF00-Timer_Ctrl0", "0xFFFF01-Timer_Ctrl1", "0xFFFF02-Timer_Ctrl2", "0xFFFF03-Timer_Ctrl3",
        "0xFFFF04-Timer_Ctrl4", "0xFFFF05-Timer_Ctrl5", "0xFFFF06-Timer_Ctrl6", "0xFFFF07-Timer_Ctrl7",
        "0xFFFF20-Buzzer",      "0xFFFF21-Backlight",   "0xFFFF22-ScreenSaverBacklight",
        "0xFFFF40-Chinese_English"};
    for (const char* r : registers)
        property->AddOption(QString::fromLatin1(r));
    // For an empty text or "None" the value is left as it is, so the caller decides what an unset
    // register shows.
    if (!text.isEmpty() && text != QLatin1String("None"))
        property->SetValue(text);
}

// Offers the project's icons by ascending number and shows the one whose key is the first six
// characters of the name. Existing options are kept, and no none entry is added even though the
// none text may become the value.
void CPropertiesWnd::FillIconOptions(CMFCPropertyGridProperty* property, const QString& name)
{
    if (!property)
        return;
    CProjectManager& project = theApp.m_projectManager;
    // Sorts a copy of the pointers, so the project's own list keeps its order. The sort is stable:
    // icons with equal numbers stay in list order.
    std::vector<const CUnit*> icons(project.GetIconList().begin(), project.GetIconList().end());
    std::stable_sort(icons.begin(), icons.end(), [](const CUnit* a, const CUnit* b) { return a->m_nId < b->m_nId; });
    for (const CUnit* u : icons)
        property->AddOption(u->GetName());
    QString value = project.GetIconFullName(name.left(6));
    if (value.isEmpty() || value == QLatin1String("None"))
        value = NoneText();
    property->SetValue(value);
}

namespace {
// The non-empty names of the font lists in the order system (when the
// model supports "SysFont"), module, user and, when asked for and the
// model has TrueType fonts, extension.
QStringList fontNames(bool withExtension)
{
    CProjectManager& project = theApp.m_projectManager;
    CFontLibrary& fonts = theApp.m_fontLibrary;
    QStringList names;
    const auto add = [&names](const CFontLibrary::FontList& list) {
        for (const auto& f : list)
            if (!f.name.isEmpty())
                names << f.name;
    };
    if (project.ModelSupports(QStringLiteral("SysFont")))
        add(fonts.GetSystemFontList());
    add(fonts.GetModuleFontList());
    add(fonts.GetUserFontList());
    if (withExtension && project.ModelHasTtf())
        add(fonts.GetExtFontList());
    return names;
}
} // namespace

// Fills the font property of one grid, found by its name in the current language and not by
// position. The search does not stop at a match, so with several font properties the last one is
// filled. Names must match the panetext entries, so the grid has to be relabelled before this runs
// in a new language.
void CPropertiesWnd::FillFontOptions(CMFCPropertyGridCtrl* grid, int includeExtension)
{
    if (!grid)
        return;
    CMFCPropertyGridProperty* target = nullptr;
    const QString& font = Dialog(DlgFont);
    const QString& labelFont = Grid(LabelFont);
    for (int i = 0; i < grid->GetPropertyCount(); ++i) {
        CMFCPropertyGridProperty* p = grid->GetProperty(i);
        for (int j = 0; j < p->GetSubItemsCount(); ++j)
            if (CMFCPropertyGridProperty* s = p->GetSubItem(j); s && (s->GetName() == font || s->GetName() == labelFont))
                target = s;
    }
    if (!target)
        return;
    target->RemoveAllOptions();
    for (const QString& n : fontNames(includeExtension != 0))
        target->AddOption(n);
    // The font can be picked from the list but not typed, so a name outside the list cannot be
    // entered.
    target->AllowEdit(false);
}

// Fills the font lists of all grids that have one, in two ways: three grids by property name
// through FillFontOptions, the others by fixed position. The lists are emptied first and then
// filled in one walk over the fonts, which also notes whether the heights 16 and 24 occur.
void CPropertiesWnd::RefreshAllFontOptions()
{
    FillFontOptions(&m_wndPropListStringVariable, 0);
    FillFontOptions(&m_wndPropListRtcTachometer, 0);
    FillFontOptions(&m_wndPropListTachometer, 0);

    CProjectManager& project = theApp.m_projectManager;
    CFontLibrary& fonts = theApp.m_fontLibrary;
    // The text font is expected as the first sub-item of the second top-level property. Inserting
    // a group or a cell before it in one of these grids makes this reach a different property.
    const auto firstOfSecond = [](CMFCPropertyGridCtrl& g) -> CMFCPropertyGridProperty* {
        CMFCPropertyGridProperty* p = g.GetProperty(1);
        return p ? p->GetSubItem(0) : nullptr;
    };
    // The keyboard font lies three levels deep: fourth top-level property, third sub-item, first
    // sub-item. The same dependence on the order of the cells holds here.
    const auto keyboardFont = [](CMFCPropertyGridCtrl& g) -> CMFCPropertyGridProperty* {
        CMFCPropertyGridProperty* call = g.GetProperty(3);
        CMFCPropertyGridProperty* kb = call ? call->GetSubItem(2) : nullptr;
        return kb ? kb->GetSubItem(0) : nullptr;
    };
    // The order carries meaning: the first four entries also receive the extension fonts below,
    // the last two do not. A new entry must be placed, and the loop's bound of 4 adapted,
    // accordingly.
    CMFCPropertyGridProperty* text[6] = {firstOfSecond(m_wndPropListStaticString),
                                         firstOfSecond(m_wndPropListNumberVariable),
                                         firstOfSecond(m_wndPropListRealTimeClock), firstOfSecond(m_wndPropListTimer),
                                         firstOfSecond(m_wndPropListPipNumberTitle),
                                         firstOfSecond(m_wndPropListPopTitle)};
    CMFCPropertyGridProperty* keys[2] = {keyboardFont(m_wndPropListTouchKey), keyboardFont(m_wndPropListVirtualKey)};
    for (auto* p : text)
        if (p)
            p->RemoveAllOptions();
    for (auto* p : keys)
        if (p)
            p->RemoveAllOptions();
    const int w = project.GetScreenWidth();
    const int h = project.GetScreenHeight();
    // Small means exactly 480x272 or 320x240, in either orientation; any other size, even a
    // smaller one, follows the rule for the large screens.
    const bool small = (w == 480 && h == 272) || (w == 272 && h == 480) || (w == 320 && h == 240) ||
                       (w == 240 && h == 320);
    bool seen16 = false;
    bool seen24 = false;
    // The keyboards take fonts of the cell height their screen's keyboards
    // are drawn in: the system and module fonts of 24, and of 16 too on the
    // small screens; the user's fonts of 16 on the small screens, of 24 on
    // the others.
    const auto keyboardHeight = [small](bool user, int height) {
        if (user)
            return height == (small ? 16 : 24);
        return height == 24 || (small && height == 16);
    };
    const auto walk = [&](const CFontLibrary::FontList& list, bool user) {
        for (const auto& f : list) {
            if (f.name.isEmpty())
                continue;
            for (auto* p : text)
                if (p)
                    p->AddOption(f.name);
            // Both flags count named fonts of the system, module and user lists, whether or not
            // the keyboards were offered them. Extension fonts are added outside this walk and do
            // not count.
            if (f.height == 16)
                seen16 = true;
            if (f.height == 24)
                seen24 = true;
            if (keyboardHeight(user, f.height))
                for (auto* p : keys)
                    if (p)
                        p->AddOption(f.name);
        }
    };
    if (project.ModelSupports(QStringLiteral("SysFont")))
        walk(fonts.GetSystemFontList(), false);
    walk(fonts.GetModuleFontList(), false);
    walk(fonts.GetUserFontList(), true);
    if (project.ModelHasTtf())
        for (const auto& f : fonts.GetExtFontList())
            if (!f.name.isEmpty())
                for (int i = 0; i < 4; ++i)
                    if (text[i])
                        text[i]->AddOption(f.name);
    for (auto* p : text)
        if (p)
            p->AllowEdit(false);
    for (auto* p : keys)
        if (p)
            p->AllowEdit(false);
    // On a small screen one font of either height is enough, so both messages appear together or
    // not at all. On other screens a missing 24 is reported even when a 16 exists.
    if (small) {
        if (!seen16 && !seen24) {
            theApp.PrintOutput(Grid(NoFont16));
            theApp.PrintOutput(Grid(NoFont24));
        }
    } else if (!seen24) {
        theApp.PrintOutput(Grid(NoFont24));
    }
}

namespace {
// A file name of the project's tables that stays inside its folder: no
// folder part, not "." or "..".
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}
} // namespace

// Returns 0 when there is no image file to read and 1 once the file was opened, with or without a
// key colour in it. When a colour is found, the element and the grid are changed together; the
// element is not redrawn here.
int CPropertiesWnd::CheckElementImageMark(CPageElement* element, CMFCPropertyGridCtrl* grid)
{
    if (!element || !grid)
        return 0;
    CProjectManager& project = theApp.m_projectManager;
    QString path;
    if (element->m_elementType == 105) {
        // Packages are matched by the first six characters of their names. The search goes on past
        // a match whose first frame has no file, so a later package with the same key can still
        // supply the image.
        const QString key = element->m_strIcon.left(6);
        for (CAniPackage* a : project.GetAnimationList()) {
            if (!a || a->GetName().left(6) != key || a->m_frames.isEmpty() || !isPlainFileName(a->GetName()) ||
                !isPlainFileName(a->m_frames[0]))
                continue;
            // The animation's folder is its key; the folder and the frame
            // are found under the names they have, in whatever case.
            const QString frame = fw::FileIn(project.GetAnimationsDir(), key + u'/' + a->m_frames[0]);
            if (QFile::exists(frame)) {
                path = frame;
                break;
            }
        }
        if (path.isEmpty())
            return 0;
    } else {
        // Only an icon of the table names a file; a typed name never
        // becomes a path of its own.
        const QString file = project.GetIconBmpFileName(element->m_strIcon);
        if (!isPlainFileName(file))
            return 0;
        path = fw::FileIn(project.GetIconsDir(), file);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The header is all that is needed, so the pixels of a large bitmap are not read.
    const QByteArray header = file.read(bmpmark::kHeaderSize);
    uint32_t key = 0;
    if (!bmpmark::ReadKeyColour(header, &key))
        return 1;
    if (CMFCPropertyGridProperty* t = FindPropertyByName(Grid(Transparent), grid)) {
        // The flag is stored as -1 for true, and just when the grid has a Transparent property;
        // without one the element's flag stays as it is.
        element->m_bTransBkg = -1;
        t->SetValue(Grid(True));
    }
    // The background colour comes first; the gap colour is set when the grid has no such colour
    // property. A missing property and one of another type both end as null in the cast, so one
    // test covers the two.
    if (auto* c = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(FindPropertyByName(Grid(TransparentColor), grid))) {
        element->m_BkgColor = key;
        c->SetColor(key);
    } else if (auto* g =
                   dynamic_cast<fw::CMFCPropertyGridColorProperty*>(FindPropertyByName(Grid(GapTransparentColor), grid))) {
        element->m_ColorGap = key;
        g->SetColor(key);
    }
    return 1;
}

// Applies a VP cell. The element changes after ToStored has accepted the text, but the cell is
// shown anew in both cases: an accepted VP appears in its display form, and a refused text is
// replaced by the VP the element still holds.
bool TakeElementVp(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    QVariant stored;
    const bool taken = CCellContext::ToStored(c, p->GetValue(), &stored);
    if (taken)
        e->m_strAddress = stored.toString();
    ctx.ShowValue(p, CPropertiesWnd::ShownVpText(e->m_strAddress));
    return taken;
}
