/*
 * Shows how a download went, and with two rows also a verify, as a painted tick or cross with a
 * caption above an OK button. The constructor lays out only the button; each paint event has
 * PaintRows read the row count and result fields and draw the pictures afresh. A change to those
 * fields therefore shows only at the next repaint.
 */
#include "build/dialogs/CDlgDownloadStatusBox.h"

#include "app/core/CCorvaneApp.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : int { kTextOk = 7, kTextSuccessful = 23, kTextFailed = 24, kTextDownload = 105, kTextVerify = 110 };

constexpr int kBitmapSize = 40;
constexpr int kBitmapTop = 30;
constexpr int kTextTop = 70;
// StatusBitmap fills its background with this colour and keyed() masks by it, so both must use the
// same value and no visible part of a picture may have it.
const QRgb kTransparentKey = qRgb(128, 128, 128);

// A picture with its key colour drawn transparent.
QPixmap keyed(const QImage& image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(kTransparentKey, Qt::MaskInColor)));
    return pixmap;
}

} // namespace

CDlgDownloadStatusBox::CDlgDownloadStatusBox(QWidget* parent) : QDialog(parent), m_wndOk(new QPushButton(this))
{
    setObjectName(QStringLiteral("DownloadStatusBox421"));
    setWindowTitle(theApp.m_strProductName);
    m_wndOk->setObjectName(QStringLiteral("Ok1237"));
    m_wndOk->setText(theApp.m_Multilingual.Dialog(kTextOk));
    m_wndOk->setDefault(true);
    connect(m_wndOk, &QPushButton::clicked, this, [this] { done(Accepted); });
    auto* layout = new QVBoxLayout(this);
    // The stretch pushes the button to the bottom and leaves the space above it free for the
    // painted rows.
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_wndOk);
    row->addStretch(1);
    layout->addLayout(row);
    setFixedSize(280, 150);
}

QImage CDlgDownloadStatusBox::StatusBitmap(bool success)
{
    QImage image(kBitmapSize, kBitmapSize, QImage::Format_RGB32);
    image.fill(kTransparentKey);
    QPainter p(&image);
    // Smoothed edges would mix with the grey key into shades the mask does not match, leaving a
    // fringe round the disc.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(success ? QColor(40, 170, 60) : QColor(210, 40, 40));
    p.drawEllipse(QRect(1, 1, kBitmapSize - 2, kBitmapSize - 2));
    QPen mark(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    if (success) {
        QPainterPath tick;
        tick.moveTo(11, 21);
        tick.lineTo(18, 28);
        tick.lineTo(30, 13);
        p.drawPath(tick);
    } else {
        p.drawLine(13, 13, 27, 27);
        p.drawLine(27, 13, 13, 27);
    }
    return image;
}

void CDlgDownloadStatusBox::PaintRows(QPainter& painter, int width) const
{
    const CMultilingual& t = theApp.m_Multilingual;
    const QFontMetrics metrics(painter.font());
    // A picture at (x, 30) and its words centred under it, from y = 70.
    const auto row = [&](int x, bool ok, const QString& word) {
        painter.drawPixmap(x, kBitmapTop, keyed(StatusBitmap(ok)));
        const QString text = word + t.Dialog(ok ? kTextSuccessful : kTextFailed);
        // Half the text width is taken off the picture's centre: with x = 120 and a text 100 wide,
        // it starts at 90 and is centred on 140.
        const int textX = x - metrics.horizontalAdvance(text) / 2 + kBitmapSize / 2;
        // drawText expects the baseline, so the ascent is added to put the top of the text at
        // kTextTop.
        painter.drawText(textX, kTextTop + metrics.ascent(), text);
    };
    if (m_nRows == 2) {
        // The two rows tell a download that went through; no other is shown.
        if (!m_bDownloadOk)
            return;
        // At the fixed width of 280 the pictures start at x = 60 and x = 180, so their centres lie
        // 60 either side of the middle.
        row(width / 2 - 80, true, t.Dialog(kTextDownload));
        row(width / 2 + 40, m_bVerifyRowOk != 0, t.Dialog(kTextVerify));
    } else {
        row(width / 2 - 20, m_bDownloadOk != 0, t.Dialog(kTextDownload));
    }
}

void CDlgDownloadStatusBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    PaintRows(painter, width());
}
