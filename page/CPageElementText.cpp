// The texts of the text-bearing kinds: which text an element shows, in
// which alignment and layout, handed to its font simulator; the clock and
// timer texts; and the text rectangle that sizes a text element by its
// font.
#include "page/CPageElement.h"
#include "page/TextElementDraw.h"

#include "app/core/CMainWindowLink.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/CDC.h"
#include "page/CPageServices.h"
#include "page/HashEscapes.h"

#include <cstring>

namespace {

// Shared by all elements. An invalid value means the real clock, so passing a null QDateTime to
// SetPreviewNow lifts a fixed time again.
QDateTime g_previewNow; // null: the current time

// Bytes up to the first zero, at most `cap`.
int narrowLength(const QByteArray& bytes, int cap)
{
    // The search ends at the array's size, so text without a zero byte is still measured within
    // its bounds.
    const int n = static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size())));
    return std::min(n, cap);
}

} // namespace

QDateTime CPageElement::PreviewNow() { return g_previewNow.isValid() ? g_previewNow : QDateTime::currentDateTime(); }

void CPageElement::SetPreviewNow(const QDateTime& fixed) { g_previewNow = fixed; }

void CPageElement::FormatClockText(int code) { FormatClockText(code, PreviewNow()); }

// The result goes into m_elementName, replacing what was there; the drawing code then reads it
// from that field. Codes 1 to 10 choose a format and other codes give the time alone, so 05:07:09
// appears as "05" for code 8 and in full for code 0.
void CPageElement::FormatClockText(int code, const QDateTime& now)
{
    static const char* const kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const QDate d = now.date();
    const QTime t = now.time();
    const auto n2 = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString year = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    const QString date = year + u'-' + n2(d.month()) + u'-' + n2(d.day());
    const QString time = n2(t.hour()) + u':' + n2(t.minute()) + u':' + n2(t.second());
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, the first entry of
    // the table.
    const QString weekday = QString::fromLatin1(kWeekdays[d.dayOfWeek() % 7]);
    switch (code) {
    case 1: m_elementName = date; break;
    case 2: m_elementName = date + u' ' + time; break;
    case 3: m_elementName = weekday + u' ' + date; break;
    case 4: m_elementName = weekday + u' ' + date + u' ' + time; break;
    case 5: m_elementName = year; break;
    case 6: m_elementName = n2(d.month()); break;
    case 7: m_elementName = n2(d.day()); break;
    case 8: m_elementName = n2(t.hour()); break;
    case 9: m_elementName = n2(t.minute()); break;
    case 10: m_elementName = n2(t.second()); break;
    default: m_elementName = time; break;
    }
}

void CPageElement::DrawTextContent(fw::gfx::CDC* dc) { DrawTextContent(dc, m_rect); }

// Chooses text, length limit, alignment and trim flag by element kind, then draws with the
// element's colours. Kinds without a case draw nothing. Drawing is not read-only: the clock case
// rewrites m_elementName each time.
void CPageElement::DrawTextContent(fw::gfx::CDC* dc, const CRect& box)
{
    if (!dc)
        return;
    QByteArray text;
    int cap = kMaxDecodedTextBytes;
    int alignment = AlignmentCode(m_strAlign);
    int trimmed = m_bUnfixedChar == -1 ? 1 : 0;
    // A mask hides the name behind four copies of its first character, whatever the name's length:
    // mask "*#" gives "****".
    const auto nameOrMask = [this]() {
        if (m_strMask.isEmpty())
            return m_elementName;
        const QChar c = m_strMask.at(0);
        return QString(4, c);
    };
    switch (m_elementType) {
    case kTypeStringVariable:
    case kTypePipTitle:
        text = ToNarrowString(nameOrMask());
        break;
    case kTypeNumberVariable:
        text = ToNarrowString(nameOrMask());
        cap = 20;
        break;
    case kTypeRealTimeClock:
        FormatClockText(RtcFormatCode(m_strDateFormat));
        text = ToNarrowString(m_elementName);
        // Clocks ignore m_strAlign and use alignment code 1.
        alignment = 1;
        break;
    case kTypeTimer:
        UpdateTimerText(PreviewNow().time());
        text = ToNarrowString(m_elementName);
        break;
    case kTypeStaticString:
        if (m_strTitle.isEmpty())
            return;
        // The decoder's limit is one less than the zero-filled buffer, which leaves room for a
        // closing zero for narrowLength to find.
        text = QByteArray(256, '\0');
        DecodeHashEscapes(255, text.data(), m_strTitle);
        break;
    case kTypeTachometer:
    case kTypeRtcTachometer:
        text = ToNarrowString(m_elementName);
        alignment = 0;
        trimmed = 0;
        break;
    default:
        return;
    }
    if (text.isNull())
        return;
    // Counted in bytes of the converted text, not in QString characters. Empty text ends here,
    // before the simulator's colours are touched.
    const int length = narrowLength(text, cap);
    if (length == 0)
        return;
    m_fontSimulator.SetColors(m_FontColor, m_BkgColor, m_bTransBkg);
    m_fontSimulator.DrawString(text.constData(), length, box, alignment, dc, trimmed);
}

CSize CPageElement::GetFontCellSize()
{
    const CFontLibrary& fonts = FontLibrary();
    const uint16_t id = fonts.GetFontIdByName(m_strFont);
    // For ids above 223 the cell comes from m_nFontSize, half as wide as high. A size of 0 is
    // replaced by 32 and stored in the element, so this query can change it; the cell is then 16
    // by 32.
    if (id > 223) {
        if (m_nFontSize == 0)
            m_nFontSize = 32;
        return CSize(m_nFontSize / 2, m_nFontSize);
    }
    const CFontSize size = fonts.GetFontSize(m_strFont);
    return CSize(size.width, size.height);
}

CRect CPageElement::GetTextRect() { return GetTextRect(MainWindowZoom(), PageServices().ScreenHeight()); }

// Works in view pixels: left and right stay as in m_viewRect, and the height becomes the zoomed
// font cell, cut to a whole number. A cell 24 high at zoom 1.5 gives 36. Other kinds get their
// view rectangle back unchanged.
CRect CPageElement::GetTextRect(float zoom, int screenHeight)
{
    CRect r = m_viewRect;
    switch (m_elementType) {
    case kTypeStringVariable:
    case kTypeStaticString:
    case kTypeNumberVariable:
    case kTypeRealTimeClock:
    case kTypePipTitle:
    case kTypePipWindow:
    case kTypeTimer:
        break;
    default:
        return r;
    }
    const int h = static_cast<int>(static_cast<float>(GetFontCellSize().cy) * zoom);
    r.bottom = r.top + h;
    const int limit = static_cast<int>(static_cast<float>(screenHeight) * zoom);
    // Text that would pass the screen's lower edge moves up without losing height: top 460 and
    // height 36 against limit 480 become 444 to 480.
    if (r.bottom > limit) {
        r.top -= r.bottom - limit;
        r.bottom = r.top + h;
    }
    return r;
}

void DrawTextElement(CPageElement& e, fw::gfx::CDC* dc)
{
    if (!dc)
        return;
    // The clip below must not outlast this element, so the saved state is restored even when the
    // intersection returns zero and nothing is drawn.
    dc->SaveDC();
    if (dc->IntersectClipRect(e.m_rect)) {
        // A transparent background leaves the page showing around the
        // text's pixels; otherwise the text stands on the key colour.
        if (e.m_bTransBkg != -1)
            dc->FillSolidRect(e.m_rect, e.m_BkgColor & 0xFFFFFF);
        e.m_fontSimulator.SetDrawingOrigin(0, 0);
        e.DrawTextContent(dc);
    }
    dc->RestoreDC();
}
