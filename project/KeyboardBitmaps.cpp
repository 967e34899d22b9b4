/*
 * Paints a built-in keyboard into an image from its layout record. The resource number picks the
 * keyboard, the screen size to lay it out for and the size of the image; the record's rectangles
 * and key codes then drive the fills, outlines and labels.
 */
#include "project/KeyboardBitmaps.h"

#include "project/BuiltInKeyboard.h"

#include <QFont>
#include <QPainter>

namespace {

QString keyLabel(uint16_t code)
{
    switch (code) {
    case kKeyDelete: return QStringLiteral("DEL");
    case kKeyCapsLock: return QStringLiteral("Caps");
    case kKeyEnter: return QStringLiteral("Enter");
    case kKeyCursorLeft: return QStringLiteral("<-");
    case kKeyCursorRight: return QStringLiteral("->");
    case kKeyEscape: return QStringLiteral("Esc");
    case kKeyClear: return QStringLiteral("CLR");
    // Without a case of its own this code would go to the default, whose low byte 0x20 is a blank.
    case 0x2020: return QStringLiteral("Space");
    default: return QString(QChar(code & 0xFF));
    }
}

QRect qrect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

} // namespace

QImage BuiltInKeyboardBitmap(int resourceId)
{
    int index = 0, screenW = 0, screenH = 0, w = 0, h = 0;
    switch (resourceId) {
    case 513: index = kKeyboardNumber, screenW = 800, screenH = 480, w = 800, h = 480; break;
    case 514: index = kKeyboardNumber, screenW = 480, screenH = 272, w = 320, h = 240; break;
    case 515: index = kKeyboardEnglish, screenW = 800, screenH = 480, w = 480, h = 360; break;
    case 516: index = kKeyboardEnglish, screenW = 480, screenH = 272, w = 240, h = 180; break;
    default: return QImage();
    }
    // The layout of a screen of the bitmap's size class, moved to the
    // corner.
    const BuiltInKeyboard k = BuildKeyboard(index, screenW, screenH, QString());
    const int x0 = k.rcKeyboard.left, y0 = k.rcKeyboard.top;
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, k.rcKeyboard.Width(), k.rcKeyboard.Height()), QColor(64, 72, 88));
    const CRect text(k.rcText.left - x0, k.rcText.top - y0, k.rcText.right - x0, k.rcText.bottom - y0);
    p.fillRect(qrect(text), Qt::white);
    QFont font(QStringLiteral("Arial"));
    for (int i = 0; i < k.nKeyCount; ++i) {
        const QRect key = qrect(k.rcKeys[size_t(i)]);
        const uint16_t code = k.wKeyCodes[size_t(i)];
        p.fillRect(key, code < 8 ? QColor(150, 160, 176) : QColor(224, 228, 236));
        p.setPen(QColor(32, 32, 32));
        // The pen draws one pixel past a rectangle's width and height, so the outline is shrunk by
        // one to stay inside the key.
        p.drawRect(key.adjusted(0, 0, -1, -1));
        // Two fifths of the shorter side, but at least 8 pixels: a 40 x 30 key gets 12, a 15 x 15
        // key 8 in place of 6.
        font.setPixelSize(std::max(8, std::min(key.width(), key.height()) * 2 / 5));
        p.setFont(font);
        p.drawText(key, Qt::AlignCenter, keyLabel(code));
    }
    p.end();
    return image;
}
