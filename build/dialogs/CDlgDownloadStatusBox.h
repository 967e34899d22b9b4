#pragma once
// The download's result box: one row (the download succeeded or failed) or
// two rows (the download succeeded, and the read-back succeeded or failed),
// each a success or failure picture with its words centred under it.
#include <QDialog>
#include <QImage>

class QPushButton;

class CDlgDownloadStatusBox : public QDialog {
public:
    explicit CDlgDownloadStatusBox(QWidget* parent = nullptr);

    int m_nRows = 1;          // 1 or 2
    int m_bDownloadOk = 0;
    int m_bVerifyRowOk = 0;

    // The 40 x 40 pictures of a success and of a failure, on the grey
    // RGB(128, 128, 128) that is drawn transparent.
    static QImage StatusBitmap(bool success);

    // Paints the rows on the box's background (width `width`).
    void PaintRows(QPainter& painter, int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_wndOk;
};
