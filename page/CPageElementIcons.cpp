// Icons of the icon kinds: one icon by id, a Decimal Icon's digits, and the
// part of a full-size picture under a rectangle.
#include "page/CPageElement.h"


#include "app/core/CMultilingual.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/PictureCache.h"
#include "fw/text/StrToL.h"
#include "page/CPageServices.h"

#include <QPainter>
#include <QSet>

namespace {

// True when the name has fewer than six characters or the number at characters 3 to 5 is zero:
// "abc000" means no library, "abc012" means library 12. DrawIconImage and DrawDecimalIcon both
// branch on this test, so the file lookup and the base id follow the same rule.
bool noLibrary(const QString& library)
{
    return library.size() < 6 || StrToL(QStringView(library).mid(3, 3), 10) == 0;
}

// Decimal digits only, with at most one minus sign, in front.
bool isNumberText(const QString& text)
{
    const int from = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Rejects an empty string and a lone minus sign, so the loop below has at least one character
    // to test.
    if (text.size() <= from)
        return false;
    // QChar::isDigit also accepts the digits of other scripts; the 0x7F bound narrows the text to
    // 0 to 9.
    for (int i = from; i < text.size(); ++i)
        if (!text[i].isDigit() || text[i].unicode() > 0x7F)
            return false;
    return true;
}

// Ten to the power n, with 1 for n = 0. The callers pass at most kMaxDigits, so the product stays
// inside 64 bits.
uint64_t power10(int n)
{
    uint64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// 64-bit arithmetic holds 19 digits; a row asks for at most 18.
constexpr int kMaxDigits = 18;

// A picture file that exists but cannot be decoded is named once in the
// prompt output, not at every painting.
void reportUnreadable(const QString& path)
{
    // The set lives as long as the program, so a path stays silent after its first report even if
    // the file changes later.
    static QSet<QString> reported;
    if (reported.contains(path))
        return;
    reported.insert(path);
    const CPageServices& services = PageServices();
    services.PrintOutput(PageOutputLine(OutputText::CannotReadPicture, {services.SavedPath(path)}));
}

} // namespace

// Finds the icon's file and paints it at the corner of m_rect plus position. Returns 1 when a
// decodable picture was found, otherwise 0, which callers use to try another id. With draw 0
// nothing is painted, yet position still moves by the icon's width when advance is set;
// DrawDecimalIcon measures a row that way.
int CPageElement::DrawIconImage(fw::gfx::CDC* dc, int id, const QString& library, CPoint* position, int advance,
                                int draw)
{
    CPageServices& services = PageServices();
    QString path;
    QString fileName;
    if (noLibrary(library)) {
        fileName = services.GetIconFileNameById(id);
        if (fileName.isEmpty())
            return 0;
        path = pictureFileIn(services.GetIconsDir(), bmpFileName(fileName));
    } else {
        QString stored;
        if (!services.FindLibraryIcon(m_strIconLibrary, id, &stored))
            return 0;
        const QString tail = stored.right(4);
        // A bit icon chooses its file by state: "1" takes m_strIcon, "0" takes m_strTitle. Another
        // value leaves fileName empty, which ends in the return 0 below.
        if (m_elementType == kTypeBitIcon) {
            if (m_elementName == QLatin1String("1"))
                fileName = m_strIcon + tail;
            else if (m_elementName == QLatin1String("0"))
                fileName = m_strTitle + tail;
        } else if (m_elementType == kTypeDecimalIcon || m_elementType == kTypeIndexedIcon) {
            // A decimal icon asks for ids other than the one held in m_strIcon, so the name has to
            // come from the entry found for id: its last 11 characters, seven of them before the
            // four-character ending.
            fileName = stored.right(11);
        } else {
            fileName = m_strIcon + tail;
        }
        path = pictureFileIn(services.GetIconLibraryDir(), m_strIconLibrary + QLatin1Char('/') + fileName);
    }
    if (fileName.isEmpty())
        return 0;
    bool isFile = false;
    const QImage picture = fw::gfx::CachedPicture(path, &isFile);
    if (!isFile)
        return 0;
    // A broken picture shows as a missing one (the placeholder where the
    // kind has one), with a line naming it.
    if (picture.isNull()) {
        reportUnreadable(path);
        return 0;
    }
    const int iconWidth = picture.isNull() ? 0 : picture.width();
    const int x = m_rect.left + (position ? position->x : 0);
    const int y = m_rect.top + (position ? position->y : 0);
    if (draw && dc && !picture.isNull()) {
        const bool png = fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && services.ModelSupports("png");
        if (png) {
            // Blended with its own alpha at the end of the element's drawing.
            if (QImage* canvas = m_dibDC.Canvas()) {
                QPainter p(canvas);
                // The canvas starts at the top left of Area(), so page coordinates are shifted by
                // it: x = 120 with an area starting at 100 lands in column 20.
                p.drawImage(QPoint(x - m_dibDC.Area().left, y - m_dibDC.Area().top), picture);
            }
        } else {
            // The clip to m_rect must not outlive this icon, so each way out of this branch passes
            // through RestoreDC.
            dc->SaveDC();
            if (!dc->IntersectClipRect(m_rect)) {
                dc->RestoreDC();
                return 0;
            }
            if (m_bTransBkg == -1)
                dc->TransparentBlt(x, y, picture, m_BkgColor);
            else
                dc->BitBlt(x, y, picture, picture.rect());
            dc->RestoreDC();
        }
    }
    if (advance && position)
        position->x += iconWidth;
    return 1;
}

// Splits the value into integer and fraction digits and draws one icon per character.
// m_elementName holds the digits without a point: "12345" with two decimals shows 123 and 45, and
// "5" shows 0 and 05. Text that is not a number is replaced by "0" in the member itself.
void CPageElement::DrawDecimalIcon(fw::gfx::CDC* dc, QString alignment)
{
    if (m_elementName.isEmpty() || !isNumberText(m_elementName))
        m_elementName = QStringLiteral("0");
    const int decimals = std::clamp(int(StrToL(m_strNumberDecimal, 10)), 0, kMaxDigits);
    const bool negative = m_elementName.startsWith(QLatin1Char('-'));
    const QString digits = negative ? m_elementName.mid(1) : m_elementName;
    const int length = int(digits.size());
    int integers = m_strNumberInteger == QLatin1String("Auto") ? std::max(1, length - decimals)
                                                               : int(StrToL(m_strNumberInteger, 10));
    // Integer and decimal places together stay within kMaxDigits; decimals have priority and the
    // integer part takes what is left.
    integers = std::clamp(integers, 0, kMaxDigits - decimals);

    uint64_t magnitude = 0;
    // A value too long for its places shows as all nines: "12345" in two integer places and one
    // decimal becomes 999, drawn as 99 and 9. Otherwise the digits number at most 18 and the
    // conversion cannot overflow.
    if (integers + decimals < length)
        magnitude = power10(integers + decimals) - 1;
    else
        magnitude = digits.toULongLong();
    const uint64_t scale = power10(decimals);
    QString integerText = QString::number(magnitude / scale);
    QString fractionText = QString::number(magnitude % scale);
    if (integerText.size() < integers)
        integerText = QString(integers - integerText.size(), QLatin1Char('0')) + integerText;
    if (fractionText.size() < decimals)
        fractionText = QString(decimals - fractionText.size(), QLatin1Char('0')) + fractionText;

    const int base = noLibrary(m_strIconLibrary) ? StrToL(QStringView(m_strIcon).mid(2, 4), 10)
                                                 : StrToL(QStringView(m_strIcon).mid(3, 4), 10);
    const QString library = m_strIconLibrary;

    auto row = [&](CPoint& at, int draw) {
        auto digit = [&](int d) {
            // A digit without an icon falls back to the next lower id, down to the icon for 0.
            for (int id = base + d; id >= base; --id)
                if (DrawIconImage(dc, id, library, &at, 1, draw))
                    return;
        };
        if (negative)
            DrawIconImage(dc, base + 11, library, &at, 1, draw);
        for (const QChar c : integerText)
            digit(c.digitValue());
        if (decimals > 0) {
            if (!DrawIconImage(dc, base + 10, library, &at, 1, draw)) {
                const int last = integerText.isEmpty() ? 0 : integerText.back().digitValue();
                DrawIconImage(dc, base + last, library, &at, 1, draw);
            }
            for (const QChar c : fractionText)
                digit(c.digitValue());
        }
    };
    // The same lambda runs twice, first to add up the widths and then to paint, so fallback icons
    // count with their real width in the alignment.
    CPoint measure(0, 0);
    row(measure, 0);
    const int total = measure.x;
    CPoint at(0, 0);
    if (alignment == QLatin1String("Center"))
        at.x = (m_rect.Width() - total) / 2;
    else if (alignment == QLatin1String("Right"))
        at.x = m_rect.Width() - total;
    row(at, 1);
}

// Paints the source rectangle of the picture at the target's origin. When the path is empty, or
// the file is missing or undecodable, an area of the same size is filled with the fallback colour
// instead. Only a null target returns 0.
int CPageElement::DrawPictureCutout(fw::gfx::CDC* target, CRect source, const QString& path, COLORREF fallback)
{
    if (!target)
        return 0;
    bool isFile = false;
    const QImage picture = path.isEmpty() ? QImage() : fw::gfx::CachedPicture(path, &isFile);
    if (isFile) {
        if (!picture.isNull()) {
            target->BitBlt(0, 0, picture, source.ToQRect());
            return 1;
        }
        reportUnreadable(path);
    }
    target->FillSolidRect(CRect(0, 0, source.Width(), source.Height()), fallback & 0xFFFFFF);
    return 1;
}
