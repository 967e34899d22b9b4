// The element record of the page files. Fields added by later versions sit
// behind version gates on the archive's version stamp. A gate applies to
// storing as it does to loading, so that a record stored under a version
// reads back under it; this program stores under its own stamp, where
// every gate is open.
#include "page/CPageElement.h"

#include "app/core/TextTable.h"

#include "page/CPageServices.h"

namespace {

// Version stamps at which fields joined the record.
constexpr uint32_t kColorsSince = 283;        // m_ColorA, m_ColorB
constexpr uint32_t kPipSince = 300;           // return flag, pop-up children, VPK texts, gap colour
constexpr uint32_t kVpModeSince = 302;        // m_wVPMode
constexpr uint32_t kWideRangeSince = 333;     // the 64-bit minimum and maximum
constexpr uint32_t kRoleTextsSince = 2017102; // z-order, VP role texts, icon texts
constexpr uint32_t kParamsSince = 2018900;    // 64-bit parameters, m_nParam, the tip record
constexpr uint32_t kFontSizeSince = 2018936;  // m_nFontSize
// Fix-ups of keys stored by older versions.
constexpr uint32_t kKeyColorFixBefore = 2018930;
constexpr uint32_t kKeyDotFixBefore = 2018941;
constexpr uint32_t kOldTipKindUpTo = 2018942;

} // namespace

void CPageElement::Serialize(CArchive& ar) { serializeRecord(ar, false); }

void CPageElement::serializeRecord(CArchive& ar, bool isChild)
{
    const auto v = static_cast<uint32_t>(ar.GetVersion());
    const bool loading = ar.IsLoading();
    ar.Exchange(m_elementID);
    ar.Exchange(m_elementType);
    if (loading && v <= kOldTipKindUpTo && m_elementType == kTypeOldPipChineseTip)
        m_elementType = kTypePipChineseTip;
    ar.Exchange(m_rect);
    ar.Exchange(m_elementColor);
    ar.Exchange(m_BkgColor);
    ar.Exchange(m_FontColor);
    ar.Exchange(m_bTransBkg);
    ar.Exchange(m_bLoop);
    ar.Exchange(m_bUnfixedChar);
    ar.Exchange(m_uValue);
    ar.Exchange(m_uPressType);
    for (QString* s : {&m_strCallKey, &m_strFont, &m_strAlign, &m_strImage, &m_strIcon, &m_strTitle, &m_strTarget,
                       &m_strAddress, &m_strAddressType, &m_strNumberInteger, &m_strNumberDecimal, &m_strDateFormat})
        ar.Exchange(*s);
    ar.Exchange(m_bShowImage);
    ar.Exchange(m_strImageDataFormat);
    ar.Exchange(m_elementName);
    ar.Exchange(m_DotWidth);
    ar.Exchange(m_DotHeight);
    ar.Exchange(m_iMinValue);
    ar.Exchange(m_iMaxValue);
    ar.Exchange(m_bLocked);
    if (v >= kColorsSince) {
        ar.Exchange(m_ColorA);
        ar.Exchange(m_ColorB);
    }
    if (v >= kPipSince) {
        ar.Exchange(m_nReturnFlag);
        if (isChild && ar.IsStoring()) {
            // A pop-up child owns no children of its own.
            int32_t none = 0;
            ar << none;
        } else {
            ar.Exchange(m_bPIPAlive);
        }
        ar.Exchange(m_strMask);
        ar.Exchange(m_strVPKAddress);
        ar.Exchange(m_strVPKValue);
        ar.Exchange(m_ColorGap);
        if (isChild) {
            if (loading && m_bPIPAlive == 1)
                ar.SetError(OutputTextOf(OutputText::PopUpChildWithChildren,
                                         {QString::number(m_elementID), QString::number(m_elementType),
                                          QString::number(ar.Position())}));
        } else {
            serializeChildren(ar);
        }
    }
    if (v >= kVpModeSince)
        ar.Exchange(m_wVPMode);
    if (loading && v < kWideRangeSince && IsKeyKind(m_elementType)) {
        m_i64MaxValue = m_iMaxValue;
        m_i64MinValue = m_iMinValue;
        if (m_strDateFormat.compare(QLatin1String("Signed"), Qt::CaseInsensitive) != 0 &&
            m_strDateFormat.compare(QLatin1String("Unsigned"), Qt::CaseInsensitive) != 0)
            m_strDateFormat = QStringLiteral("Signed");
    }
    if (v >= kWideRangeSince) {
        // The minimum comes first in the file.
        ar.Exchange(m_i64MinValue);
        ar.Exchange(m_i64MaxValue);
    }
    if (v >= kRoleTextsSince) {
        ar.Exchange(m_dwZOrder);
        for (QString* s : {&m_strAddressEnableVP, &m_strAddressFg1VP, &m_strAddressFg2VP, &m_strAddressBgVP,
                           &m_strAddressTspVP, &m_strAddressFontVP, &m_strAddressICON0VP, &m_strAddressICON1VP,
                           &m_strAddressAniVP, &m_strAddressYmaxVP, &m_strAddressYminVP, &m_strAddressRule1VP,
                           &m_strAddressRule2VP})
            ar.Exchange(*s);
        for (QString* s : {&m_strCharSpacing, &m_strReserved1, &m_strIconLibrary, &m_strIconPackVP, &m_strFirstIcon,
                           &m_strReserved2, &m_strReserved3, &m_strReserved4, &m_strReserved5, &m_strReserved6})
            ar.Exchange(*s);
    }
    if (v >= kParamsSince) {
        ar.Exchange(m_i64Param1);
        ar.Exchange(m_i64Param2);
        ar.Exchange(m_i64Param3);
        for (int32_t& p : m_nParam)
            ar.Exchange(p);
    }
    if (loading && v < kKeyColorFixBefore && IsKeyKind(m_elementType)) {
        // Old versions gave keys a green that the module took as a colour.
        if (m_ColorA == 0x00FF00)
            m_ColorA = 0;
        NoteProjectModified();
    }
    if (v >= kFontSizeSince)
        ar.Exchange(m_nFontSize);
    if (loading && v < kKeyDotFixBefore && IsKeyKind(m_elementType)) {
        m_DotWidth = 0;
        m_DotHeight = 0;
    }
}

void CPageElement::serializeChildren(CArchive& ar)
{
    const auto v = static_cast<uint32_t>(ar.GetVersion());
    if (m_bPIPAlive != 1)
        return;
    if (ar.IsStoring()) {
        // A key with pop-up children always writes all three records: a
        // missing one would shift everything after it. A missing child is
        // written with the defaults of its role.
        const auto store = [&](const std::unique_ptr<CPageElement>& child, int type) {
            if (child)
                child->serializeRecord(ar, true);
            else
                MakeDefaultChild(type)->serializeRecord(ar, true);
        };
        store(m_pPipTitle, kTypePipTitle);
        store(m_pPipWindow, kTypePipWindow);
        if (v >= kParamsSince)
            store(m_pPipTip, kTypePipChineseTip);
        return;
    }
    auto title = std::make_unique<CPageElement>();
    title->serializeRecord(ar, true);
    m_pPipTitle = std::move(title);
    auto window = std::make_unique<CPageElement>();
    window->serializeRecord(ar, true);
    m_pPipWindow = std::move(window);
    auto tip = std::make_unique<CPageElement>();
    if (v >= kParamsSince)
        tip->serializeRecord(ar, true);
    tip->m_elementType = kTypePipChineseTip;
    m_pPipTip = std::move(tip);
}
