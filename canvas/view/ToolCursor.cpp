/*
 * Turns a tool code into a pointer in two steps: the table gives the cursor number, and the number
 * picks the badge text that is painted beside a cross. ToolCursor keeps what it made in a static
 * hash, so a number is painted on its first use and looked up afterwards. The first call needs a
 * running QGuiApplication, since it builds pixmaps, and the hash has no lock, so calls belong on
 * the GUI thread.
 */
#include "canvas/view/ToolCursor.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

struct ToolCursorEntry {
    int tool;
    int resource;
    const char* label;
};

// Tool code, cursor number and the badge of the kind it makes.
constexpr ToolCursorEntry kCursors[] = {
    {100, 384, "Key"},  {101, 386, "Abc"},  {102, 393, "Txt"},  {103, 387, "123"},  {104, 402, "RTC"},
    {105, 392, "Ani"},  {106, 391, "Ico"},  {107, 395, "Bmp"},  {109, 394, "Grf"},  {118, 398, "Pad"},
    {119, 550, "List"}, {120, 396, "Bar"},  {121, 388, "Idx"},  {122, 389, "Dec"},  {123, 385, "VK"},
    {124, 397, "Tmr"},  {125, 390, "Bit"},  {126, 380, "QR"},   {128, 483, "Sld"},  {129, 484, "Rng"},
    {130, 485, "Rpt"},  {131, 486, "Tgl"},  {132, 487, "Drg"},  {133, 488, "Sl2"},  {134, 489, "Rn2"},
    {135, 496, "Clk"},  {136, 507, "C/E"},  {137, 493, "Hnd"},  {138, 494, "RBr"},  {139, 509, "Esc"},
    {140, 504, "Del"},  {141, 502, "<-"},   {142, 503, "->"},   {143, 508, "Ent"},  {144, 505, "Cap"},
    {145, 506, "Buf"},  {146, 501, "Scr"},  {147, 418, "Tch"},  {148, 512, "KB"},   {149, 510, "Pd1"},
    {150, 511, "Pd2"},
};

constexpr int kArrowCursor = 383;

QCursor makeCursor(const QString& label)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The cross, white under black so that it shows on any page.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
        p.setPen(QPen(colour, width));
        p.drawLine(7, 0, 7, 14);
        p.drawLine(0, 7, 14, 7);
    }
    // Covers columns 10 to 31 and rows 17 to 29: inside the 32 x 32 pixmap and below the cross,
    // which ends near row 14.
    const QRect badge(10, 17, 22, 13);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 200));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk by one to stay within the badge.
    p.drawRect(badge.adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(badge, Qt::AlignCenter, label);
    p.end();
    return QCursor(pixmap, 7, 7);
}

} // namespace

int ToolCursorResource(int tool)
{
    for (const ToolCursorEntry& c : kCursors)
        if (c.tool == tool)
            return c.resource;
    return kArrowCursor;
}

QString ToolCursorLabel(int resource)
{
    for (const ToolCursorEntry& c : kCursors)
        if (c.resource == resource)
            return QString::fromLatin1(c.label);
    return {};
}

const QCursor& ToolCursor(int tool)
{
    static QHash<int, QCursor> made;
    const int resource = ToolCursorResource(tool);
    // Keyed by cursor number, not tool code, so all codes without a table entry, such as 108,
    // share the one arrow.
    auto it = made.find(resource);
    if (it == made.end())
        it = made.insert(resource, resource == kArrowCursor ? QCursor(Qt::ArrowCursor)
                                                            : makeCursor(ToolCursorLabel(resource)));
    return it.value();
}
