// Keeping the names that elements hold valid: renaming a resource on every
// element of a page, replacing references the project does not hold, and
// bringing the elements of pages of older projects up to date.
#include "canvas/CElementTable.h"

#include "page/CPageServices.h"

namespace {

// The stored text for "no reference". The comparison is exact, so an empty field does not count as
// none and is looked up like a name.
const QString kNone = QStringLiteral("None");
const QString kDefaultTextFont = QStringLiteral("--x24 ASCII (VW)");

bool isNone(const QString& s) { return s == kNone; }

// Resource names carry their identifier in their first six characters.
void renameIfMatches(QString& field, const QString& oldName, const QString& newName)
{
    // Only the first six characters are compared, but the whole field is replaced: "ABC123-x"
    // matches the old name "ABC123-y". An empty old name is refused, since it would match every
    // empty field.
    if (!oldName.isEmpty() && field.left(6) == oldName.left(6))
        field = newName;
}

bool inIconTable(const QString& name) { return !PageServices().GetIconFileName(name).isEmpty(); }

void checkAddress(QString& field)
{
    // "None" is skipped first because it is a marker and not an address to look up.
    if (!isNone(field) && !PageServices().AddressExists(field))
        field = kNone;
}

void checkAddresses(std::initializer_list<QString*> fields)
{
    for (QString* f : fields)
        checkAddress(*f);
}

// A font the library does not hold becomes the default font. Without a
// font library the project cannot tell which fonts exist, and the name
// stays as it is.
void checkFont(QString& font)
{
    const CPageServices& project = PageServices();
    // 0xFFFF is the answer for a name that was not found; any other identifier keeps the font.
    if (project.GetFontIdByName(font) != 0xFFFF)
        return;
    const QString fallback = project.GetFontNameById(CPageElement::kDefaultFontId);
    if (!fallback.isEmpty())
        font = fallback;
}

void checkPage(QString& target)
{
    if (!isNone(target) && PageServices().GetPageId(target) < 0)
        target = kNone;
}

// An icon of an icon library ("LDI...") is kept; any other name must be in
// the icon table.
void checkIconOrLibraryIcon(QString& field)
{
    if (isNone(field) || field.left(3) == QLatin1String("LDI"))
        return;
    if (!inIconTable(field))
        field = kNone;
}

void checkIcon(QString& field)
{
    if (!isNone(field) && !inIconTable(field))
        field = kNone;
}

// A Bit Icon picture from the source its selector names: 0 icons, 1
// background images.
void checkBitIconPicture(QString& field, int source)
{
    if (isNone(field))
        return;
    // A selector other than 0 or 1 names no source, so the picture is dropped whatever its name.
    if (source == 0)
        checkIconOrLibraryIcon(field);
    else if (source == 1) {
        if (PageServices().GetBkgImageName(field).isEmpty())
            field = kNone;
    } else {
        field = kNone;
    }
}

// Moves an element that sticks out past the screen's right or bottom edge
// to 0 on that axis, and cuts it to the screen when it is larger.
void fitToScreen(CRect& r)
{
    const CPageServices& project = PageServices();
    const int sw = project.ScreenWidth();
    const int sh = project.ScreenHeight();
    // The right edge is exclusive, so one equal to the screen width still fits. On a screen 800
    // wide, 700..900 becomes 0..200 and 100..1100 becomes 0..800. Negative left and top edges are
    // not corrected here.
    if (r.right > sw) {
        const int w = r.Width();
        r.left = 0;
        r.right = w > sw ? sw : w;
    }
    if (r.bottom > sh) {
        const int h = r.Height();
        r.top = 0;
        r.bottom = h > sh ? sh : h;
    }
}

} // namespace

// The switch picks the types whose m_strIcon is treated as an icon name. Bit Icons and tachometers
// keep a second picture in m_strTitle, so both fields are renamed.
void CElementTable::RenameIconReferences(const QString& oldName, const QString& newName)
{
    for (CPageElement* e : m_elements) {
        switch (e->m_elementType) {
        case kTypeTouchKey:
        case kTypeStaticIcon:
        case kTypeProgressBar:
        case kTypeIndexedIcon:
        case kTypeDecimalIcon:
            renameIfMatches(e->m_strIcon, oldName, newName);
            break;
        case kTypeBitIcon:
        case kTypeTachometer:
            renameIfMatches(e->m_strIcon, oldName, newName);
            renameIfMatches(e->m_strTitle, oldName, newName);
            break;
        default:
            break;
        }
    }
}

void CElementTable::RenameImageReferences(const QString& oldName, const QString& newName)
{
    // "None" is passed over so that an old name of "None" cannot give a picture to a key that has
    // none.
    for (CPageElement* e : m_elements)
        if (e->m_elementType == kTypeTouchKey && !isNone(e->m_strIcon))
            renameIfMatches(e->m_strIcon, oldName, newName);
}

// A key can name a page twice, in its own target and in that of its pop-up window child. Both are
// renamed, each independently of the other.
void CElementTable::RenamePageReferences(const QString& oldName, const QString& newName)
{
    for (CPageElement* e : m_elements) {
        if (!IsKeyKind(e->m_elementType))
            continue;
        if (e->HasPipChildren() && e->PipWindow() && !isNone(e->PipWindow()->m_strTarget))
            renameIfMatches(e->PipWindow()->m_strTarget, oldName, newName);
        if (!isNone(e->m_strTarget))
            renameIfMatches(e->m_strTarget, oldName, newName);
    }
}

// Corrects one element in place: first its page rectangle, then the names it holds. The same field
// means different things by type, for instance m_strIcon is an animation for kTypeAnimation, so
// each case picks its own check. A new type or reference field needs its entry here, or its names
// stay unchecked.
void CElementTable::ValidateReferences(CPageElement* element)
{
    if (!element)
        return;
    CPageElement& e = *element;
    fitToScreen(e.m_rect);
    switch (e.m_elementType) {
    case kTypeTouchKey:
    case kTypeVirtualKey: {
        checkPage(e.m_strTarget);
        // A key's picture may be an icon or a background image, so it is dropped only when neither
        // table knows it.
        if (!isNone(e.m_strIcon) && PageServices().GetIconFileName(e.m_strIcon).isEmpty() &&
            PageServices().GetBkgImageFileName(e.m_strIcon).isEmpty())
            e.m_strIcon = kNone;
        if (e.HasPipChildren()) {
            // The children are tested one by one, because a key with pop-up children may still
            // lack the window or the title.
            if (CPageElement* window = e.PipWindow())
                checkPage(window->m_strTarget);
            if (CPageElement* title = e.PipTitle())
                checkFont(title->m_strFont);
        }
        checkAddresses({&e.m_strAddress, &e.m_strAddressEnableVP});
        break;
    }
    case kTypeStringVariable:
    case kTypeStaticString:
    case kTypeNumberVariable:
    case kTypeRealTimeClock:
    case kTypeTimer:
        checkFont(e.m_strFont);
        checkAddresses({&e.m_strAddress, &e.m_strAddressEnableVP, &e.m_strAddressFontVP, &e.m_strAddressFg1VP,
                        &e.m_strAddressBgVP, &e.m_strAddressTspVP});
        break;
    case kTypeAnimation:
        if (!isNone(e.m_strIcon) && !PageServices().HasAnimation(e.m_strIcon))
            e.m_strIcon = kNone;
        checkAddresses({&e.m_strAddressEnableVP, &e.m_strAddressBgVP, &e.m_strAddressTspVP, &e.m_strAddressAniVP});
        break;
    case kTypeStaticIcon:
    case kTypeIndexedIcon:
    case kTypeDecimalIcon:
    case kTypeBitIcon:
    case kTypeTachometer:
        // A Bit Icon has a source selector for each picture: m_nReturnFlag for m_strIcon and
        // m_uValue for m_strTitle. For the other types here, m_strIcon may come from an icon
        // library while m_strTitle must be in the icon table.
        if (e.m_elementType == kTypeBitIcon) {
            checkBitIconPicture(e.m_strIcon, e.m_nReturnFlag);
            checkBitIconPicture(e.m_strTitle, e.m_uValue);
        } else {
            checkIconOrLibraryIcon(e.m_strIcon);
            checkIcon(e.m_strTitle);
        }
        checkAddresses({&e.m_strAddress, &e.m_strAddressBgVP, &e.m_strAddressTspVP, &e.m_strAddressICON0VP,
                        &e.m_strAddressICON1VP});
        break;
    case kTypeBitmap:
        checkAddresses({&e.m_strAddressEnableVP, &e.m_strAddressFg1VP, &e.m_strAddressBgVP, &e.m_strAddressTspVP});
        break;
    case kTypeGraph:
        checkAddresses({&e.m_strAddress, &e.m_strAddressFg1VP, &e.m_strAddressYmaxVP, &e.m_strAddressYminVP,
                        &e.m_strAddressRule1VP, &e.m_strAddressRule2VP});
        break;
    case kTypeDrawPad:
    case kTypeQrCode:
        checkAddresses({&e.m_strAddress, &e.m_strAddressEnableVP});
        break;
    case kTypeProgressBar:
        // Unlike the icon types above, the bar's icon gets no exception for "LDI" names: it must
        // be in the icon table.
        checkIcon(e.m_strIcon);
        checkAddresses({&e.m_strAddress, &e.m_strAddressEnableVP, &e.m_strAddressFg1VP, &e.m_strAddressFg2VP,
                        &e.m_strAddressBgVP, &e.m_strAddressTspVP, &e.m_strAddressICON0VP});
        break;
    // Types not listed are only fitted to the screen.
    default:
        break;
    }
}

void CElementTable::ValidateAllReferences()
{
    for (CPageElement* e : m_elements)
        ValidateReferences(e);
}

void CElementTable::ValidatePageFunction(CPageEvent* function)
{
    // A missing function is passed over, so the list may hold null entries.
    if (function)
        checkAddress(function->m_strVpAddress);
}

void CElementTable::ValidatePageFunctions()
{
    for (CPageEvent* f : m_pageFunctions)
        ValidatePageFunction(f);
}

// Sets the default font without asking whether the present one exists, so a valid choice is
// overwritten too. Clocks and timers keep theirs, although ValidateReferences checks their fonts
// as well.
void CElementTable::RefreshTextElements()
{
    for (CPageElement* e : m_elements)
        if (e->m_elementType == kTypeStringVariable || e->m_elementType == kTypeStaticString ||
            e->m_elementType == kTypeNumberVariable)
            e->m_strFont = kDefaultTextFont;
}

// Grows the bars whose m_uValue is above 3 by half an icon at both ends, held to the screen. With
// an icon 20 wide, a bar at 5..300 becomes 0..310 on a wide enough screen. The result replaces
// m_rect, so a second call would grow the bar again.
void CElementTable::FitProgressBarsToIcon()
{
    const CPageServices& project = PageServices();
    for (CPageElement* e : m_elements) {
        if (e->m_elementType != kTypeProgressBar || e->m_uValue <= 3 || isNone(e->m_strIcon))
            continue;
        const CSize icon = project.GetIconSize(e->m_strIcon, QString());
        CRect& r = e->m_rect;
        if (e->m_uValue == 4 || e->m_uValue == 5) {
            // Horizontal: the icon's half widens the bar on either side.
            r.right = std::min(r.right + icon.cx / 2, project.ScreenWidth());
            r.left = std::max(r.left - icon.cx / 2, 0);
        } else {
            r.bottom = std::min(r.bottom + icon.cy / 2, project.ScreenHeight());
            r.top = std::max(r.top - icon.cy / 2, 0);
        }
    }
}

// Derives the type tag from the first four characters of the address: "0x080100" gives "0x08" and
// so VP_N16. An unlisted prefix leaves the tag alone. "0x00" counts only for draw pads and "0x02"
// only for the other three types.
void CElementTable::NormalizeVpTypeTags()
{
    for (CPageElement* e : m_elements) {
        const QString prefix = e->m_strAddress.left(4);
        switch (e->m_elementType) {
        case kTypeDrawPad:
            if (prefix == QLatin1String("0x08"))
                e->m_strAddressType = QStringLiteral("VP_N16");
            else if (prefix == QLatin1String("0x00"))
                e->m_strAddressType = QStringLiteral("VP_STR");
            break;
        case kTypeProgressBar:
        case kTypeIndexedIcon:
        case kTypeBitIcon:
            if (prefix == QLatin1String("0x08"))
                e->m_strAddressType = QStringLiteral("VP_N16");
            else if (prefix == QLatin1String("0x02"))
                e->m_strAddressType = QStringLiteral("VP_N32");
            break;
        default:
            break;
        }
    }
}

void CElementTable::ConvertLegacyElements()
{
    for (CPageElement* e : m_elements) {
        if (e->m_elementType == kTypeTachometer)
            e->m_wVPMode = 4; // the picture style
        // The test for an existing tip also makes a repeated conversion harmless: the second run
        // finds the tip and skips the key.
        if (!IsKeyKind(e->m_elementType) || !e->HasPipChildren() || e->PipTip())
            continue;
        // A key with pop-up children gets the Chinese tip that older
        // versions did not have; a tip it has already is kept.
        e->SetPipTip(e->MakeDefaultChild(kTypePipChineseTip));
    }
}
