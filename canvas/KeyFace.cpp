/*
 * Paints one keyboard key as a filled, framed rectangle with a centred label chosen from its
 * 16-bit code.
 */
#include "canvas/KeyFace.h"

#include "fw/gfx/CDC.h"
#include "project/BuiltInKeyboard.h"

#include <QFont>
#include <QPainter>

QString KeyFaceLabel(uint16_t code)
{
    switch (code) {
    case kKeyDelete: return QStringLiteral("DEL");
    case kKeyCapsLock: return QStringLiteral("Caps");
    case kKeyEnter: return QStringLiteral("Enter");
    case kKeyCursorLeft: return QStringLiteral("<-");
    case kKeyCursorRight: return QStringLiteral("->");
    case kKeyEscape: return QStringLiteral("Esc");
    case kKeyClear: return QStringLiteral("CLR");
    case 0x2020: return QStringLiteral("Space");
    // The label is made from the low byte alone: 0x4161 gives "a", and the high byte is dropped.
    default: return QString(QChar(code & 0xFF));
    }
}

void PaintKeyFace(fw::gfx::CDC& dc, const CRect& rect, uint16_t code, int fontHeight, bool numberPad)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const uint32_t face = numberPad ? 0xE0E0E0u : 0xD0D0D0u;
    dc.FillSolidRect(rect, face);
    dc.FrameRect(rect, 0x404040u);
    QPainter& p = dc.Painter();
    // Saved and restored so that the font and pen set here do not carry over into later drawing
    // with the same painter.
    p.save();
    QFont font(QStringLiteral("Arial"));
    // Qt needs a pixel size above zero, so 0 or less becomes 1.
    font.setPixelSize(std::max(1, fontHeight));
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    p.drawText(rect.ToQRect(), Qt::AlignCenter, KeyFaceLabel(code));
    p.restore();
}
