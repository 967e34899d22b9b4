/*
 * Keeps a picture of one glyph cell, rendered by the font maker on Show, and copies it to the
 * window on each paint.
 */
#include "dialogs/CFontPreview.h"

#include "fonts/maker/CFontMaker.h"

#include <QPainter>

CFontPreview::CFontPreview(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFontPreview::SetCellRect(CFontMaker& maker, const QRect& rect)
{
    // The maker's cell starts at the origin because the picture has its own coordinates; only the
    // window takes the rectangle's position.
    maker.SetCellRect(QRect(QPoint(0, 0), rect.size()));
    setGeometry(rect);
}

void CFontPreview::Show(CFontMaker& maker, unsigned code, int markRow)
{
    // A fresh picture of the cell's size: the maker only ever grows one.
    m_image = QImage(std::max(1, maker.CellWidth()), std::max(1, maker.CellHeight()), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until filled.
    m_image.fill(Qt::black);
    maker.PreviewChar(code, markRow, &m_image);
    ++m_nDraws;
    update();
}

void CFontPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The constructor declares the widget opaque, so Qt clears nothing and each paint must cover
    // the whole area.
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(QPoint(0, 0), m_image);
}
