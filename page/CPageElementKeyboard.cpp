// The built-in keyboards a key calls: the repaint of their preview areas on
// the page, the press that shows one preview and hides the others, and the
// key faces the keyboard tools paint into a page's background picture.
#include "page/CPageElement.h"

#include "canvas/CWorkArea.h"
#include "fw/gfx/CDC.h"
#include "fw/text/StrToL.h"
#include "project/CProjectManager.h"

#include <QFont>
#include <QPainter>

namespace {

CProjectManager& project() { return CurrentProject(); }

bool isKey(int kind) { return kind == kTypeTouchKey || kind == kTypeVirtualKey; }

// A COLORREF keeps red in its low byte, but these greys have three equal channels, so the byte
// order makes no difference here.
constexpr COLORREF kFrame = 0x000000;
constexpr COLORREF kNormalFill = 0xE0E0E0;
constexpr COLORREF kFunctionFill = 0xA0A0A0;
constexpr COLORREF kCorner = 0x808080;
constexpr COLORREF kTextLight = 0xFFFFFF;
constexpr COLORREF kTextDark = 0x000000;

// The character of one byte of a key code; nothing for 0.
QString byteText(int byte)
{
    // Only the low eight bits count, and they map straight to the Latin-1 character: 0x141 becomes
    // 0x41, "A".
    byte &= 0xFF;
    return byte == 0 ? QString() : QString(QChar(byte));
}

// Draws the text twice, light first and then dark one pixel down and right, which leaves a light
// edge at the upper left. The order matters, since the dark copy has to lie on top.
void drawLabel(fw::gfx::CDC* dc, const QFont& font, int x, int y, int height, const QString& text)
{
    if (text.isEmpty())
        return;
    QPainter& p = dc->Painter();
    p.save();
    p.setFont(font);
    // The box is far wider than the text needs, so a rough width guess never cuts a label: two
    // characters at height 16 get 132 by 20 pixels.
    const QRect box(x, y, 4 * height * static_cast<int>(text.size()) + 4, height + 4);
    p.setPen(fw::gfx::ToQColor(kTextLight));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.setPen(fw::gfx::ToQColor(kTextDark));
    p.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.restore();
}

} // namespace

// Returns the position of the action in the table, or -1 when the text does not match exactly. The
// result indexes m_keyboards, so the table has to keep the order of the kKeyboard constants and
// hold kKeyboardCount entries.
int CPageElement::KeyboardOfAction(const QString& action)
{
    static const char* const kActions[] = {"Keyboard Number(PIP)", "Keyboard English(PIP)", "Keyboard Password(PIP)",
                                           "Keyboard RTC(PIP)"};
    for (int i = 0; i < kKeyboardCount; ++i)
        if (action == QLatin1String(kActions[i]))
            return i;
    return -1;
}

void CPageElement::invalidateKeyboardArea(int index)
{
    if (!m_pParent || index < 0 || index >= kKeyboardCount)
        return;
    // rcKeyboard is kept in page coordinates, while the work area repaints in view coordinates.
    m_pParent->InvalidateView(PageToViewRect(project().m_keyboards[static_cast<size_t>(index)].rcKeyboard));
}

void CPageElement::InvalidateNumberKeyboardArea() { invalidateKeyboardArea(kKeyboardNumber); }
void CPageElement::InvalidateEnglishKeyboardArea() { invalidateKeyboardArea(kKeyboardEnglish); }
void CPageElement::InvalidatePasswordKeyboardArea() { invalidateKeyboardArea(kKeyboardPassword); }
void CPageElement::InvalidateRtcKeyboardArea() { invalidateKeyboardArea(kKeyboardRtc); }

void CPageElement::invalidateOwnKeyboardArea()
{
    if (!m_pParent || !isKey(m_elementType))
        return;
    const int index = KeyboardOfAction(m_strCallKey);
    if (index >= 0 && project().m_keyboards[static_cast<size_t>(index)].bValid)
        invalidateKeyboardArea(index);
}

// OnLButtonDown calls this before it changes the selection, so the selected count is the one from
// before the press. A plain press turns the key's own preview on and Ctrl+click turns it off; with
// two or more elements selected it stays as it was. The other previews are hidden in each of these
// cases.
void CPageElement::keyboardPreviewPress(UINT flags)
{
    if (!m_pParent || !isKey(m_elementType))
        return;
    const int index = KeyboardOfAction(m_strCallKey);
    auto& keyboards = project().m_keyboards;
    if (index < 0 || !keyboards[static_cast<size_t>(index)].bValid)
        return;
    if (m_pParent->m_elementTable.GetSelectedCount() <= 1) {
        const bool ctrlClick = (flags & (MK_CONTROL | MK_LBUTTON)) == (MK_CONTROL | MK_LBUTTON);
        keyboards[static_cast<size_t>(index)].bPreview = ctrlClick ? 0 : 1;
        invalidateKeyboardArea(index);
    }
    for (int other = 0; other < kKeyboardCount; ++other) {
        if (other == index)
            continue;
        keyboards[static_cast<size_t>(other)].bPreview = 0;
        invalidateKeyboardArea(other);
    }
}

// Translates the key's action text into what its face shows. The same action can look different on
// the number pad and on the alphanumeric keyboard, and an action not listed here leaves the label
// as constructed.
CPageElement::KeyFaceLabel CPageElement::KeyFaceLabelOf(bool numberPad) const
{
    KeyFaceLabel label;
    const QString& key = m_strCallKey;
    const auto function = [&](const char* alphanumeric, const char* pad) {
        label.function = true;
        label.upper = QString::fromUtf8(numberPad ? pad : alphanumeric);
    };
    if (key == QLatin1String("Esc")) {
        function("Close", "ESC");
    } else if (key == QLatin1String("VP := DelLastChar(VP)")) {
        function("DEL", "DEL");
    } else if (key == QLatin1String("Move Cursor Left")) {
        // The number pad prints an arrow character; the alphanumeric keyboard leaves the text
        // empty and names a bitmap, which drawFace prefers over text.
        function("", "\u2190");
        if (!numberPad)
            label.arrow = 517;
    } else if (key == QLatin1String("Move Cursor Right")) {
        function("", "\u2192");
        if (!numberPad)
            label.arrow = 518;
    } else if (key == QLatin1String("Enter")) {
        function("OK", "OK");
    } else if (key == QLatin1String("CapLock")) {
        function("Cap", "CAP");
    } else if (key == QLatin1String("VP := Value") && m_strAddress == QLatin1String("0x000000-BUFF")) {
        if (m_strTitle.isEmpty() || (!numberPad && m_strTitle == QLatin1String("0")))
            label.upper = QStringLiteral("C");
    } else if (key == QLatin1String("Buf := Con(Buff,Cap/Nom(Byte0/Byte1))")) {
        // The code as "0x%04X", or a decimal number; 0 when it cannot be read.
        const QString code = m_strTitle.trimmed();
        const bool hex = code.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        const int v = static_cast<int>(StrToL(code, hex ? 16 : 10));
        // The high byte is the shifted character and the low byte the plain one. 0x2131 gives "!"
        // above "1"; 0x4161 gives only "A", because a capital letter needs no second line. The
        // number pad looks at the low byte alone and accepts digits, minus and point.
        const int high = (v >> 8) & 0xFF, low = v & 0xFF;
        if (numberPad) {
            if (low == '-' || low == '.' || (low >= '0' && low <= '9'))
                label.upper = byteText(low);
        } else if (v == 0x2020) {
            label.upper = QStringLiteral("Space");
        } else {
            label.upper = byteText(high);
            if (!(high >= 'A' && high <= 'Z'))
                label.lower = byteText(low);
        }
    }
    return label;
}

// Builds the arrow in code and returns a null image for other ids. Only the left arrow is drawn;
// 518 is its mirror image.
QImage CPageElement::KeyArrowBitmap(int id)
{
    if (id != 517 && id != 518)
        return {};
    // A black arrow on the function keys' grey, pointing left (517) or
    // right (518).
    QImage arrow(32, 15, QImage::Format_RGB32);
    arrow.fill(fw::gfx::ToQColor(kFunctionFill));
    QPainter p(&arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPoint head[] = {{2, 7}, {11, 0}, {11, 14}};
    p.drawPolygon(head, 3);
    // The shaft covers rows 5 to 9, centred on row 7 where the tip of the head lies.
    p.drawRect(11, 5, 19, 5);
    p.end();
    return id == 518 ? arrow.mirrored(true, false) : arrow;
}

namespace {

// Paints fill, frame, corners and label in that order, each over the one before. SaveDC and
// RestoreDC bracket the work, and only a null dc returns 0.
int drawFace(fw::gfx::CDC* dc, const CRect& r, int f, const CPageElement::KeyFaceLabel& label)
{
    if (!dc)
        return 0;
    dc->SaveDC();
    dc->FillSolidRect(r, label.function ? kFunctionFill : kNormalFill);
    dc->FrameRect(r, kFrame);
    // Softens the corners by overwriting the frame's corner pixels, so it has to follow FrameRect.
    // Right and bottom are exclusive, hence the minus one.
    for (const CPoint& c : {CPoint(r.left, r.top), CPoint(r.right - 1, r.top), CPoint(r.left, r.bottom - 1),
                            CPoint(r.right - 1, r.bottom - 1)})
        dc->SetPixel(c.x, c.y, kCorner);

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::SansSerif);
    // Qt refuses a pixel size of zero or less, so the height is at least 1.
    font.setPixelSize(std::max(1, f));
    font.setWeight(QFont::Bold);
    const int width = r.Width(), height = r.Height();
    const auto xFor = [&](const QString& text) {
        // Centres on an estimate of half the font height per character: "OK" at height 16 counts
        // as 16 pixels and starts 22 pixels into a key 60 wide.
        return r.left + (width - f * static_cast<int>(text.size()) / 2) / 2;
    };
    const int y = r.top + (height - f) / 2;
    if (label.arrow) {
        const QImage picture = CPageElement::KeyArrowBitmap(label.arrow);
        // Both sizes come from the key's width, so a 60 pixel wide key gets a 42 by 18 arrow
        // whatever its height.
        const int w = width * 7 / 10, h = width * 3 / 10;
        if (!picture.isNull() && w > 0 && h > 0) {
            QPainter& p = dc->Painter();
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRect(r.left + (width - w) / 2, r.top + (height - h) / 2, w, h), picture);
            p.restore();
        }
    } else if (label.lower.isEmpty()) {
        drawLabel(dc, font, xFor(label.upper), y, f, label.upper);
    } else {
        const int x = xFor(label.upper);
        // The two lines sit half a font height above and below the centred position: on a key 40
        // high with height 16, y is 12 and the lines start at 4 and 20. An underscore sits low in
        // its cell, so it is raised by another half to clear the lower character.
        int upperY = y - f / 2;
        if (label.upper == QLatin1String("_"))
            upperY -= f / 2;
        drawLabel(dc, font, x, upperY, f, label.upper);
        drawLabel(dc, font, x, y + f / 2, f, label.lower);
    }
    dc->RestoreDC();
    return 1;
}

} // namespace

int CPageElement::DrawKeyFace(fw::gfx::CDC* dc, int fontHeight)
{
    return drawFace(dc, m_rect, fontHeight, KeyFaceLabelOf(false));
}

// Differs from DrawKeyFace only in asking for the number pad's labels.
int CPageElement::DrawNumberKeyFace(fw::gfx::CDC* dc, int fontHeight)
{
    return drawFace(dc, m_rect, fontHeight, KeyFaceLabelOf(true));
}
