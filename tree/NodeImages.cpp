/*
 * Draws the small node pictures of the resource tree in code and chooses which one a node kind
 * shows. A caller turns a kind into an index with NodeImageIndex and passes that to NodeImage,
 * which paints the picture on first request and afterwards returns it from a cache. The two
 * functions are tied only by these numbers, so the switch cases, the badge table and the returned
 * indices have to change together.
 */
#include "tree/NodeImages.h"

#include "tree/ProjectNodeType.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// Side of the square pixmap; the folder and sheet shapes use fixed coordinates that fit 15 pixels
// and do not scale with it.
constexpr int kSize = 15;
// Sizes both the badge table and the icon cache, and is the upper bound NodeImage checks.
constexpr int kCount = 45;

// A badge: a rounded square of a category's colour with a short text.
struct Badge {
    const char* text;
    QRgb colour;
    bool root; // roots have a darker frame
};

void drawFolder(QPainter& p)
{
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 12, 9);
    p.drawRect(1, 2, 5, 2);
}

void drawSheet(QPainter& p, QColor line)
{
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 9, 12);
    // Changed only after the page is drawn, so the outline stays grey and just the three text
    // lines, at y = 4, 7 and 10, take the caller's colour.
    p.setPen(line);
    for (int y = 4; y <= 10; y += 3)
        p.drawLine(5, y, 10, y);
}

void drawBadge(QPainter& p, const Badge& b)
{
    p.setPen(b.root ? QColor(40, 40, 40) : QColor(b.colour).darker(140));
    p.setBrush(QColor(b.colour));
    // Spans 0.5 to 13.5, so its centre is (7, 7), the same as that of the 14 x 14 text rectangle
    // below.
    p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 2, kSize - 2), 3, 3);
    QFont f;
    // Two characters such as "32" need the smaller font to fit the badge.
    f.setPixelSize(strlen(b.text) > 1 ? 7 : 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kSize - 1, kSize - 1), Qt::AlignCenter, QString::fromLatin1(b.text));
}

// Does not check the index; NodeImage has done so before calling.
QPixmap drawImage(int index)
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined content, and the shapes leave parts of it uncovered.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (index) {
    case 0: drawFolder(p); return pixmap;
    case 1: drawSheet(p, QColor(150, 150, 150)); return pixmap;
    case 3: drawSheet(p, QColor(40, 90, 200)); return pixmap;
    default: break;
    }
    // Position is the image index, so the empty entries at 0, 1 and 3, drawn by the switch above,
    // must stay to keep the rest in place.
    static const std::array<Badge, kCount> badges = {{
        {"", 0, false},           {"", 0, false},          {"P", 0xFF2F6FD0, true},   {"", 0, false},
        {"I", 0xFF2E9E4A, true},  {"i", 0xFF46B864, false}, {"B", 0xFF7A4FC0, true},  {"b", 0xFF9A72D8, false},
        {"A", 0xFFD0702F, true},  {"a", 0xFFE08C50, false}, {"V", 0xFF505A6E, true},  {"32", 0xFF1F7A8C, true},
        {"32", 0xFF3795A8, false}, {"64", 0xFF1F5C8C, true}, {"64", 0xFF3777A8, false}, {"S", 0xFF8C1F6A, true},
        {"s", 0xFFA83787, false}, {"BM", 0xFF6E6E1F, true}, {"bm", 0xFF8C8C37, false}, {"G", 0xFF1F8C3C, true},
        {"g", 0xFF37A855, false}, {"L", 0xFF8C8C8C, true},  {"L", 0xFFC03030, true},   {"L", 0xFFC03030, false},
        {"L", 0xFF30A030, false}, {"F", 0xFF404040, true},  {"f", 0xFF606060, false}, {"16", 0xFF5C1F8C, true},
        {"16", 0xFF7737A8, false}, {"U", 0xFF8C5C1F, true}, {"u", 0xFFA87737, false}, {"R", 0xFF303030, true},
        {"T", 0xFFB03060, false}, {"1", 0xFFB03060, false}, {"2", 0xFFB03060, false}, {"3", 0xFFB03060, false},
        {"4", 0xFFB03060, false}, {"5", 0xFFB03060, false}, {"6", 0xFFB03060, false}, {"7", 0xFFB03060, false},
        {"r", 0xFF505050, false}, {"=", 0xFF2F6FD0, true},  {"~", 0xFF2F6FD0, false},  {"IP", 0xFF2E9E4A, true},
        {"ip", 0xFF46B864, false},
    }};
    drawBadge(p, badges[static_cast<size_t>(index)]);
    return pixmap;
}

} // namespace

QIcon NodeImage(int index)
{
    // Filled lazily, because a QPixmap needs the running GUI application.
    static std::array<QIcon, kCount> cache;
    if (index < 0 || index >= kCount)
        return QIcon();
    QIcon& icon = cache[static_cast<size_t>(index)];
    if (icon.isNull())
        icon = QIcon(drawImage(index));
    return icon;
}

// Several kinds may share a picture, and a kind matched by neither a case nor the timer range gets
// 0, the folder.
int NodeImageIndex(int kind, bool hasPassword)
{
    switch (kind) {
    case NODE_PAGES_ROOT: case NODE_GLOBAL_PAGES_ROOT: return 2;
    case NODE_PAGE: case NODE_GLOBAL_PAGE: return 3;
    case NODE_ICONS_ROOT: return 4;
    case NODE_ICON: return 5;
    case NODE_BACKGROUNDS_ROOT: return 6;
    case NODE_BACKGROUND: return 7;
    case NODE_ANIMATIONS_ROOT: return 8;
    case NODE_ANIMATION: return 9;
    case NODE_VP_ROOT: return 10;
    case NODE_VP32_ROOT: return 11;
    case NODE_VP32: return 12;
    case NODE_VP64_ROOT: return 13;
    case NODE_VP64: return 14;
    case NODE_VPSTR_ROOT: return 15;
    case NODE_VPSTR: case NODE_STRING_BUFFER: return 16;
    case NODE_BITMAP_VP_ROOT: return 17;
    case NODE_BITMAP_VP: return 18;
    case NODE_GRAPH_VP_ROOT: return 19;
    case NODE_GRAPH_VP: return 20;
    case NODE_USB_LOCK: return hasPassword ? 22 : 21;
    case NODE_FONT: return 25;
    case NODE_FONT_ITEM: return 26;
    case NODE_VP16_ROOT: return 27;
    case NODE_VP16: return 28;
    case NODE_USRBIN_ROOT: return 29;
    case NODE_USRBIN_FILE: return 30;
    case NODE_SYSREG_ROOT: return 31;
    case NODE_SYSREG: return 40;
    case NODE_WAVES_ROOT: case NODE_LUA_ROOT: return 41;
    case NODE_WAVE: case NODE_LUA_FILE: return 42;
    case NODE_ICONLIB_ROOT: return 43;
    case NODE_ICONLIB_ICON: return 44;
    default:
        return kind >= NODE_TIMER_VP && kind < NODE_TIMER_VP + 8 ? 32 : 0;
    }
}
