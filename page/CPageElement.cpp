/*
 * Gives a page element its starting values, copies it, and derives its names, timer text, icon
 * square and contrast colour. A copy runs from Clone through CopyFrom, which takes the plain
 * fields first and then the three pop-up children, filling gaps with MakeDefaultChild. That in
 * turn relies on InitDefaultNames, which reads the kind table by m_elementType, so type and number
 * must be set before it is called. Screen size, language and the default font name come from the
 * shared PageServices object.
 */
#include "page/CPageElement.h"

#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <algorithm>
#include <cstdlib>

VQ_IMPLEMENT_SERIAL(CPageElement, 0)

CPageElement::CPageElement()
    : m_strCallKey(QStringLiteral("None")),
      m_strFont(PageServices().GetFontNameById(kDefaultFontId)),
      m_strAlign(QStringLiteral("Left")),
      m_strIcon(QStringLiteral("None")),
      m_strTarget(QStringLiteral("None")),
      m_strAddress(QStringLiteral("None")),
      m_strAddressType(QStringLiteral("VP_N16")),
      m_strNumberInteger(QStringLiteral("Auto")),
      m_strNumberDecimal(QStringLiteral("0")),
      m_strDateFormat(QStringLiteral("HH:mm:ss")),
      m_strImageDataFormat(QStringLiteral("Horizontal")),
      m_strVPKAddress(QStringLiteral("None")),
      m_strVPKValue(QStringLiteral("0x0000"))
{
}

CPageElement::~CPageElement()
{
    // m_pParent is not owned. DetachWindow clears it when the canvas goes first, so this call is
    // made only while a parent is still recorded.
    if (m_pParent)
        m_pParent->RemoveElementWindow(this);
}

// The result is a plain CPageElement even when called on a derived object, and it has no parent,
// because CopyFrom leaves m_pParent alone.
std::unique_ptr<CPageElement> CPageElement::Clone() const
{
    auto copy = std::make_unique<CPageElement>();
    copy->CopyFrom(this);
    return copy;
}

// The list is kept by hand: a new model field that is not added here is lost in every copy. Window
// state, selection, caption, m_dwZOrder and the drawing caches keep the target's own values.
void CPageElement::copyModelFields(const CPageElement& s)
{
    m_elementID = s.m_elementID;
    m_elementType = s.m_elementType;
    m_rect = s.m_rect;
    m_viewRect = s.m_viewRect;
    m_elementColor = s.m_elementColor;
    m_BkgColor = s.m_BkgColor;
    m_FontColor = s.m_FontColor;
    m_bTransBkg = s.m_bTransBkg;
    m_bLoop = s.m_bLoop;
    m_bUnfixedChar = s.m_bUnfixedChar;
    m_uValue = s.m_uValue;
    m_uPressType = s.m_uPressType;
    m_strCallKey = s.m_strCallKey;
    m_strFont = s.m_strFont;
    m_strAlign = s.m_strAlign;
    m_strImage = s.m_strImage;
    m_strIcon = s.m_strIcon;
    m_strTitle = s.m_strTitle;
    m_strTarget = s.m_strTarget;
    m_strAddress = s.m_strAddress;
    m_strAddressType = s.m_strAddressType;
    m_strNumberInteger = s.m_strNumberInteger;
    m_strNumberDecimal = s.m_strNumberDecimal;
    m_strDateFormat = s.m_strDateFormat;
    m_bShowImage = s.m_bShowImage;
    m_strImageDataFormat = s.m_strImageDataFormat;
    m_elementName = s.m_elementName;
    m_DotWidth = s.m_DotWidth;
    m_DotHeight = s.m_DotHeight;
    m_iMinValue = s.m_iMinValue;
    m_iMaxValue = s.m_iMaxValue;
    m_i64MaxValue = s.m_i64MaxValue;
    m_i64MinValue = s.m_i64MinValue;
    m_bLocked = s.m_bLocked;
    m_ColorA = s.m_ColorA;
    m_ColorB = s.m_ColorB;
    m_nReturnFlag = s.m_nReturnFlag;
    m_bPIPAlive = s.m_bPIPAlive;
    m_strMask = s.m_strMask;
    m_strVPKAddress = s.m_strVPKAddress;
    m_strVPKValue = s.m_strVPKValue;
    m_ColorGap = s.m_ColorGap;
    m_wVPMode = s.m_wVPMode;
    m_i64Param1 = s.m_i64Param1;
    m_i64Param2 = s.m_i64Param2;
    m_i64Param3 = s.m_i64Param3;
    // A std::array, so the assignment copies all kParamCount entries by value.
    m_nParam = s.m_nParam;
    m_strAddressEnableVP = s.m_strAddressEnableVP;
    m_strAddressFg1VP = s.m_strAddressFg1VP;
    m_strAddressFg2VP = s.m_strAddressFg2VP;
    m_strAddressBgVP = s.m_strAddressBgVP;
    m_strAddressTspVP = s.m_strAddressTspVP;
    m_strAddressFontVP = s.m_strAddressFontVP;
    m_strAddressICON0VP = s.m_strAddressICON0VP;
    m_strAddressICON1VP = s.m_strAddressICON1VP;
    m_strAddressAniVP = s.m_strAddressAniVP;
    m_strAddressYmaxVP = s.m_strAddressYmaxVP;
    m_strAddressYminVP = s.m_strAddressYminVP;
    m_strAddressRule1VP = s.m_strAddressRule1VP;
    m_strAddressRule2VP = s.m_strAddressRule2VP;
    m_strCharSpacing = s.m_strCharSpacing;
    m_strReserved1 = s.m_strReserved1;
    m_strIconLibrary = s.m_strIconLibrary;
    m_strIconPackVP = s.m_strIconPackVP;
    m_strFirstIcon = s.m_strFirstIcon;
    m_strReserved2 = s.m_strReserved2;
    m_strReserved3 = s.m_strReserved3;
    m_strReserved4 = s.m_strReserved4;
    m_strReserved5 = s.m_strReserved5;
    m_strReserved6 = s.m_strReserved6;
    m_nFontSize = s.m_nFontSize;
}

void CPageElement::CopyFrom(const CPageElement* source)
{
    if (!source || source == this)
        return;
    copyModelFields(*source);
    // Already the source's flag, since the fields were copied just above. When it is 0, children
    // this element already has stay as they are.
    if (m_bPIPAlive == 0)
        return;
    // A child the source lacks is made as the default child of its role:
    // one of kind 0 would make the page unreadable once saved.
    const auto copyChild = [this](std::unique_ptr<CPageElement>& mine, const CPageElement* theirs, int role) {
        // An existing child is reused, so pointers to it stay valid. A new one gets the source's
        // element number, which m_elementID holds by now.
        if (!mine)
            mine = MakeDefaultChild(role);
        if (theirs)
            mine->CopyFrom(theirs);
    };
    copyChild(m_pPipTitle, source->m_pPipTitle.get(), kTypePipTitle);
    copyChild(m_pPipWindow, source->m_pPipWindow.get(), kTypePipWindow);
    copyChild(m_pPipTip, source->m_pPipTip.get(), kTypePipChineseTip);
}

void CPageElement::InitDefaultNames()
{
    // Cleared before the lookup, so an unknown kind ends with an empty caption and its other
    // fields untouched.
    m_strCaption.clear();
    const ElementKindInfo* kind = FindElementKind(m_elementType);
    if (!kind)
        return;
    if (kind->setsColor)
        m_elementColor = kind->color;
    if (kind->captionEn) {
        const QString text = PageServices().Language() == 1 ? QString::fromUtf8(kind->captionZh)
                                                            : QString::fromUtf8(kind->captionEn);
        // The number is put into the suffix alone, so a percent sign in the caption text is not
        // taken as a place marker. Element 7 gets the caption text followed by " 7".
        m_strCaption = text + QStringLiteral(" %1").arg(m_elementID);
    }
    if (kind->pipName)
        m_elementName = QString::fromLatin1(kind->pipName).arg(m_elementID);
    if (m_elementType == kTypePipTitle) {
        m_uPressType = kPipTitlePressType;
        m_strAddress = QString::fromLatin1(kPipTitleAddress);
    }
}

QString CPageElement::GetTypeName(int code)
{
    const ElementKindInfo* kind = FindElementKind(code);
    return kind ? QString::fromLatin1(kind->typeName) : QString();
}

void CPageElement::UpdateTimerText() { UpdateTimerText(QTime::currentTime()); }

// At 09:05:07 the three branches give "09:05:07", "05:07" and "07"; any unrecognised format falls
// to seconds only.
void CPageElement::UpdateTimerText(const QTime& now)
{
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (m_strDateFormat == QLatin1String("HH:mm:ss"))
        m_elementName = two(now.hour()) + ':' + two(now.minute()) + ':' + two(now.second());
    else if (m_strDateFormat == QLatin1String("mm:ss"))
        m_elementName = two(now.minute()) + ':' + two(now.second());
    else
        m_elementName = two(now.second());
}

void CPageElement::FitIconCenterSquare()
{
    if (m_strMask != QLatin1String("Icon Center"))
        return;
    int side = std::min(m_rect.Width(), m_rect.Height());
    // An odd side puts the pivot on a pixel.
    if (side % 2 == 0)
        side -= 1;
    // The top left corner stays put while the square is cut, so 120 x 80 becomes 79 x 79, with 39
    // pixels on either side of the middle one.
    m_rect.right = m_rect.left + side;
    m_rect.bottom = m_rect.top + side;
    const CPageServices& project = PageServices();
    // Shifts without resizing: a right edge of 810 on a screen 800 wide moves the square 10 pixels
    // left.
    if (m_rect.right > project.ScreenWidth())
        m_rect.OffsetRect(project.ScreenWidth() - m_rect.right, 0);
    if (m_rect.bottom > project.ScreenHeight())
        m_rect.OffsetRect(0, project.ScreenHeight() - m_rect.bottom);
}

int CPageElement::ContrastColor(COLORREF& color)
{
    COLORREF result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = static_cast<int>((color >> shift) & 0xFF);
        // Channels from 98 to 156 go to 255, because their inverse would lie close to the
        // original. For 0xC88010, the low byte 16 gives 239, 128 gives 255 and 200 gives 55,
        // making 0x37FFEF.
        const int contrast = std::abs(c - 127) < 30 ? 255 : 255 - c;
        result |= static_cast<COLORREF>(contrast) << shift;
    }
    // Written only after the loop, which still reads the old channels; the top byte comes out 0.
    color = result;
    return 1;
}

std::unique_ptr<CPageElement> CPageElement::MakeDefaultChild(int type) const
{
    auto child = std::make_unique<CPageElement>();
    child->m_elementType = type;
    child->m_elementID = m_elementID;
    // Must follow the two assignments above: the type selects the kind's entry and the number goes
    // into the names.
    child->InitDefaultNames();
    return child;
}
