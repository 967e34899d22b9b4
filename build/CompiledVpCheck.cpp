/*
 * Gathers doubtful VP addresses and cut texts while a record is built, and prints them as warnings
 * when the check goes out of scope. Constructing a check makes it the thread's current one, and
 * the static Note and NoteCutText write into whichever is current, so field encoders need no
 * reference to it. The icon test at the end stands apart: it uses no check and prints at once.
 */
#include "build/CompiledVpCheck.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "build/CPageRecordBuilder.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"
#include "project/VpAddressForms.h"
#include "resources/ClibIconTable.h"
#include "page/ResourceNames.h"

namespace {

// The check being made on this thread (the compile runs on one).
thread_local CompiledVpCheck* t_current = nullptr;

// The element kind's name: its type name, or its Chinese caption in the
// Chinese language.
QString kindName(int kind)
{
    const ElementKindInfo* info = FindElementKind(kind);
    if (!info)
        return QString::number(kind);
    // A kind without a Chinese caption falls back to its type name in that language too.
    if (theApp.m_editorState.m_nLanguage == 1 && info->captionZh)
        return QString::fromUtf8(info->captionZh);
    return QString::fromLatin1(info->typeName);
}

} // namespace

CompiledVpCheck::CompiledVpCheck(const CPageElement& element, uint16_t page)
    : CompiledVpCheck(kindName(element.m_elementType), element.m_elementID, page)
{
}

// m_outer takes the current check before the body replaces it, which links nested checks into a
// chain. They must end in the reverse order of their start, as scoped locals do, or t_current
// would be left pointing at a destroyed check.
CompiledVpCheck::CompiledVpCheck(const QString& what, int id, uint16_t page)
    : m_what(what), m_id(id), m_page(page), m_outer(t_current)
{
    t_current = this;
}

CompiledVpCheck::~CompiledVpCheck()
{
    // Unlinking comes first, so anything noted from here on goes to the outer check and cannot
    // change m_noted while the loop walks it.
    t_current = m_outer;
    for (const QString& vp : m_noted) {
        const VpPlace place = PlaceOfVp(vp);
        if (place == VpPlace::NoHexForm) {
            // What the record gets from such a text.
            const auto gets = static_cast<uint32_t>(HexIdFromName(vp));
            // A result of all ones is told in words as no VP; any other number is shown as the hex
            // address the record receives.
            const QString module = gets == 0xFFFFFFFFu ? OutputTextOf(OutputText::CompiledNoVp) : VpHexText(gets);
            theApp.PrintOutput(OutputTextOf(OutputText::CompiledVpTextNamesNoVp,
                                            {QString::number(m_page), m_what, QString::number(m_id), vp, module}));
            continue;
        }
        const int text = place == VpPlace::NoArea ? OutputText::CompiledVpInNoArea : OutputText::CompiledVpOffStep;
        theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(text),
                                           {QString::number(m_page), m_what, QString::number(m_id), vp}));
    }
    for (const QString& line : m_cutLines)
        theApp.PrintOutput(line);
}

void CompiledVpCheck::NoteCutText(const QString& text, const QString& kept, int bytes, int limit)
{
    CompiledVpCheck* check = t_current;
    if (!check)
        return;
    // The line is composed now and only printed later. Unlike addresses, cut texts are not
    // compared with earlier ones, so the same text cut twice gives two lines.
    check->m_cutLines << OutputTextOf(OutputText::CompiledTextCut,
                                      {QString::number(check->m_page), check->m_what,
                                       QString::number(check->m_id), text, QString::number(bytes),
                                       QString::number(limit), kept});
}

void CompiledVpCheck::Note(const QString& address)
{
    CompiledVpCheck* check = t_current;
    // Addresses are compared as text, so one used by several fields is warned of once, while two
    // spellings of the same address count separately.
    if (!check || check->m_noted.contains(address))
        return;
    const VpPlace place = PlaceOfVp(address);
    // "0xFFFF" is the "none" of a new Decimal Icon's location pointer.
    const bool namesNone = address == QLatin1String("0xFFFF");
    // "0xFFFF" is excused only when it is classed as having no hex form; classed as in no area or
    // off step, it is still noted.
    if (place == VpPlace::NoArea || place == VpPlace::OffStep || (place == VpPlace::NoHexForm && !namesNone))
        check->m_noted << address;
}

namespace {

bool namesNoIcon(const QString& name)
{
    return name.isEmpty() || name == QLatin1String("None") || name == QString::fromUtf8("无");
}

// Whether the source of icons an element shows holds the named icon.
bool sourceHolds(const QString& library, const QString& icon)
{
    const bool libraryIcon = icon.left(3).compare(QLatin1String("LDI"), Qt::CaseInsensitive) == 0;
    if (CPageRecordBuilder::IsResourceRefSet(library) == 0)
        return !libraryIcon; // an icon of the project's, or none the project has
    const ClibIconPackage* pack = theApp.m_projectManager.FindIconLibrary(library.left(6));
    // The null test has to come before the lookup. An unknown library, or a name without the "LDI"
    // prefix, counts as not held and leads to a warning.
    return pack && libraryIcon && pack->FindIcon(LibraryIconIdFromName(icon)) != 0;
}

} // namespace

void WarnOfIconsOutsideTheirSource(const CPageElement& e, uint16_t page)
{
    QStringList icons;
    switch (e.m_elementType) {
    case kTypeStaticIcon:
    case kTypeIndexedIcon:
    case kTypeDecimalIcon: icons << e.m_strIcon; break;
    case kTypeBitIcon: icons << e.m_strIcon << e.m_strTitle; break;
    default: return;
    }
    const bool library = CPageRecordBuilder::IsResourceRefSet(e.m_strIconLibrary) != 0;
    const QString source = library ? e.m_strIconLibrary.left(6) : theApp.m_Multilingual.Tree(7);
    // A Bit Icon may name the same icon in both fields; it is then reported once.
    icons.removeDuplicates();
    for (const QString& icon : icons)
        if (!namesNoIcon(icon) && !sourceHolds(e.m_strIconLibrary, icon))
            theApp.PrintOutput(FillTextMarkers(
                theApp.m_Multilingual.Output(OutputText::CompiledIconOutsideSource),
                {QString::number(page), kindName(e.m_elementType), QString::number(e.m_elementID), icon, source}));
}
